#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/level_data.hpp"
#include "core/match_tracking_data.hpp"
#include "engine/core/routine.hpp"

namespace golf {

class GameManagerGod;

// Bot opponents are match records shipped with the game: the text resources under
// "Levels/Bots/" + level id (one file each, any name). The first two battles are played on
// the tutorial levels "Levels/TutorialLevels/T1" and "T2".
inline constexpr const char* kBotRecordingsFolder = "Levels/Bots/";
inline constexpr const char* kTutorialLevelsPrefix = "Levels/TutorialLevels/T";
// The tutorial's opponents play with this club, whatever their recording used.
inline constexpr int32_t kTutorialOpponentClub = 1;

// Every recording shipped for level `levelId`, in path order. A file that is not a match
// record, or is another level's, is logged and left out.
std::vector<MatchTrackingData> LoadBotRecordings(const std::string& levelId);

// Picks one of the level's recordings with equal chances; false when it has none.
std::optional<MatchTrackingData> PickBotRecording(const std::string& levelId);

// Tutorial level `number` (1 or 2), read and checked; none when it is missing or broken.
std::optional<LevelData> LoadTutorialLevel(int32_t number);

// The tutorial battle that comes next (battlesPlayed + 1): its level becomes the manager's
// tutorialVersusLevelData and one of its recordings the opponent's, with the tutorial's club.
// False, changing nothing, when the level or its recordings are missing.
bool SetTutorialBattle(GameManagerGod& gm);

// A search of a versus world for a level that has bot recordings (the battle screen's).
struct BotSearch {
  int32_t worldCurrentToPlay = 0;
  bool playerWasFound = false;
  // Set by the screen's cancel control: the search ends at its next step.
  bool cancel = false;
  int32_t levelsTried = 0;
};

// Tries the world's levels in a random order, each once, one a frame. On success the level
// becomes the battle's (the manager's currentLevelRelative and currentLevelInSequence), its
// recording the opponent's record and `playerWasFound` is set; a world without any recording
// ends with `playerWasFound` false once every level was tried.
engine::Routine FindLevelWithBot(BotSearch& search);

}  // namespace golf
