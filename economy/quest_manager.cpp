/*
 * Keeps quest progress in the player's record and pays diamonds for reached targets. The first
 * manager registers itself as Instance and as the quest sink, through which reported values reach
 * AddValueQuest. A stored level counts the targets already paid and so selects the current one;
 * once it equals the number of targets, the quest is finished. ReceiveRewardFromQuest is what
 * raises it. The event callback gets true when a target is reached and false when it is paid.
 */
#include "economy/quest_manager.hpp"

#include <algorithm>
#include <limits>

#include "core/game_manager_god.hpp"
#include "economy/record_change.hpp"

namespace golf {

QuestManager::QuestManager(std::vector<Quest> quests, QuestEvent questEvent)
    : quests_(std::move(quests)), questEvent_(std::move(questEvent)) {
  // A further manager neither replaces the first nor takes over the sink.
  if (Instance != nullptr) return;
  Instance = this;
  SetQuestSink([this](int32_t value, QuestType type) { AddValueQuest(value, type); });
}

QuestManager::~QuestManager() {
  // Only the registered manager clears the sink. The sink holds its `this` pointer, so it must go
  // before the object does.
  if (Instance != this) return;
  SetQuestSink({});
  Instance = nullptr;
}

const Quest* QuestManager::FindQuest(int32_t questID) const {
  auto it = std::find_if(quests_.begin(), quests_.end(),
                         [questID](const Quest& q) { return q.id == questID; });
  return it != quests_.end() ? &*it : nullptr;
}

bool QuestManager::Finished(const Quest& quest, const QuestData& data) {
  return data.level >= static_cast<int32_t>(quest.valuesPerLevel.size());
}

int32_t QuestManager::Target(const Quest& quest, const QuestData& data) {
  if (quest.valuesPerLevel.empty()) return 0;
  // The clamp keeps the index valid for finished quests too: level 3 of three targets reads index
  // 2, the last one.
  const size_t level = static_cast<size_t>(
      std::clamp<int32_t>(data.level, 0, static_cast<int32_t>(quest.valuesPerLevel.size()) - 1));
  return quest.valuesPerLevel[level];
}

bool QuestManager::Completed(const Quest& quest, const QuestData& data) {
  return !Finished(quest, data) && data.progress >= Target(quest, data);
}

const QuestData* QuestManager::Progress(const SaveData& save, int32_t questID) {
  auto it = std::find_if(save.quests.begin(), save.quests.end(),
                         [questID](const QuestData& q) { return q.id == questID; });
  return it != save.quests.end() ? &*it : nullptr;
}

QuestData& QuestManager::Entry(SaveData& save, int32_t questID) {
  auto it = std::find_if(save.quests.begin(), save.quests.end(),
                         [questID](const QuestData& q) { return q.id == questID; });
  if (it != save.quests.end()) return *it;
  // Adding an entry can move the others in memory, so pointers and references obtained earlier
  // from Progress or Entry may no longer hold.
  return save.quests.emplace_back(QuestData{questID, 0, 0});
}

void QuestManager::AddValueQuest(int32_t value, QuestType questType) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (!active() || gm == nullptr) return;
  // Only the first quest of this type in the table receives the value.
  auto quest = std::find_if(quests_.begin(), quests_.end(),
                            [questType](const Quest& q) { return q.questType == questType; });
  if (quest == quests_.end()) return;
  QuestData& data = Entry(gm->playerData, quest->id);
  if (Finished(*quest, data)) return;
  const int32_t target = Target(*quest, data);
  const int32_t before = data.progress;
  switch (questType) {
    case QuestType::CompleteLevel:
      // Here `value` is a level number, not an amount to add. With a target of 10, level 7 changes
      // nothing and level 12 sets progress to 10.
      if (value >= target) data.progress = target;
      break;
    // The highest value reported so far is kept, so a lower one never sets progress back.
    case QuestType::UpdateClub: data.progress = std::max(data.progress, value); break;
    default:
      constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
      // Counting never wraps round into a negative number.
      data.progress = value > 0 && data.progress > kMax - value ? kMax : data.progress + value;
      break;
  }
  // The event fires only on the step that crosses the target: with a target of 5, going from 4 to
  // 6 fires it and from 6 to 7 does not.
  if (before < target && data.progress >= target && questEvent_)
    questEvent_(true, quest->title, data.level);
  SavePlayer(*gm);
}

bool QuestManager::HasQuestCompleted() const {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return false;
  for (const QuestData& data : gm->playerData.quests) {
    const Quest* quest = FindQuest(data.id);
    if (quest != nullptr && Completed(*quest, data)) return true;
  }
  return false;
}

int32_t QuestManager::ReceiveRewardFromQuest(int32_t questID) {
  GameManagerGod* gm = GameManagerGod::Instance;
  const Quest* quest = FindQuest(questID);
  if (gm == nullptr || quest == nullptr) return 0;
  const QuestData* stored = Progress(gm->playerData, questID);
  // Each target pays once: a quest short of it (or finished) pays nothing.
  if (stored == nullptr || !Completed(*quest, *stored)) return 0;
  RecordChange change(*gm);
  QuestData& data = Entry(gm->playerData, questID);
  // Copied before the increase, so the event below names the level that was paid.
  const int32_t level = data.level;
  switch (quest->questType) {
    case QuestType::CompleteLevel:
    case QuestType::UsePowerUp:
    // What exceeds the target carries over: 12 against 10 leaves 2 for the next one. This must
    // come before the level rises, because Target reads data.level.
    case QuestType::CollectStars: data.progress -= Target(*quest, data); break;
    default: break;  // these keep counting from the start
  }
  data.level += 1;
  AddCurrency(gm->playerData, Currency::Diamond, quest->reward);
  if (!change.Commit()) return 0;
  if (questEvent_) questEvent_(false, quest->title, level);
  return quest->reward;
}

}  // namespace golf
