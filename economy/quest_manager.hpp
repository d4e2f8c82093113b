#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/quest_type.hpp"
#include "core/save_data.hpp"
#include "economy/economy_content.hpp"
#include "engine/core/instance.hpp"

namespace golf {

class GameManagerGod;

// The quest ladders and the progress on them, kept in the save record's `quests`. While it
// exists it receives the game's activity through the core's quest hook.
class QuestManager : public engine::SingleInstance<QuestManager> {
 public:
  // A quest reached its target (isComplete) or a level of it was collected.
  using QuestEvent = std::function<void(bool isComplete, const std::string& title, int32_t level)>;

  // Takes the running game's slot unless another manager holds it; then `active()` is false
  // and the manager does nothing.
  explicit QuestManager(std::vector<Quest> quests, QuestEvent questEvent = {});
  ~QuestManager();
  QuestManager(const QuestManager&) = delete;
  QuestManager& operator=(const QuestManager&) = delete;

  bool active() const { return Instance == this; }
  const std::vector<Quest>& quests() const { return quests_; }
  const Quest* FindQuest(int32_t questID) const;

  void AddValueQuest(int32_t value, QuestType questType);
  // Whether a stored quest is ready to collect.
  bool HasQuestCompleted() const;
  // Collects the current level of a completed quest and returns the diamonds paid (0, with
  // nothing changed, when the quest is not completed or not known). Saved in one step.
  int32_t ReceiveRewardFromQuest(int32_t questID);

  // Progress rules, for one quest and its stored entry.
  static bool Finished(const Quest& quest, const QuestData& data);
  static bool Completed(const Quest& quest, const QuestData& data);
  static int32_t Target(const Quest& quest, const QuestData& data);

  // The stored entry of a quest, or none yet.
  static const QuestData* Progress(const SaveData& save, int32_t questID);

 private:
  static QuestData& Entry(SaveData& save, int32_t questID);

  std::vector<Quest> quests_;
  QuestEvent questEvent_;
};

}  // namespace golf
