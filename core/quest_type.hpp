#pragma once

#include <cstdint>
#include <functional>

namespace golf {

enum class QuestType : int32_t {
  CompleteLevel = 0,
  UsePowerUp = 1,
  UpdateClub = 2,
  UnlockChar = 3,
  PlatineLevels = 4,
  CollectStars = 5,
};

// The quest manager receives activity through this hook while it exists; the save record
// reports club levels and unlocked characters without knowing about quests.
using QuestSink = std::function<void(int32_t value, QuestType questType)>;

// Sets the hook for the running game (one game per thread); an empty function removes it.
void SetQuestSink(QuestSink sink);
// Reports to the hook when one is set.
void ReportQuest(int32_t value, QuestType questType);

}  // namespace golf
