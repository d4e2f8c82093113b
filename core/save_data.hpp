/*
 * Defines the persistent record of a player and the entries nested in it: worlds with their
 * levels, clubs, quests and pending ranking rewards. Each struct describes itself through a Fields
 * table that pairs a JSON key with a member, and the json_io helpers use it for comparison and for
 * conversion to and from text. Plain counters are changed directly, while the methods of the main
 * record look after the lists whose entries must stay unique and the changes that quests follow.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_fields.hpp"
#include "core/ranking_info.hpp"

namespace golf {

// These numbers are what SavedLevelData::levelState stores, so renumbering them would change the
// meaning of existing saves.
enum class LevelState : int32_t { Locked = 0, Open = 1, Completed = 2 };

struct SavedLevelData {
  std::string levelID;
  // Kept as a plain integer, so a comparison with LevelState needs a cast; a new entry starts as
  // Locked.
  int32_t levelState = 0;  // LevelState
  bool collectedCoins = false;
  bool gotPar = false;

  // The strings are the stored keys. A member can be renamed freely, but a changed string no
  // longer matches the records already saved.
  static constexpr auto Fields() {
    using R = SavedLevelData;
    using json_io::Field;
    return std::tuple{Field{"levelID", &R::levelID}, Field{"levelState", &R::levelState},
                      Field{"collectedCoins", &R::collectedCoins}, Field{"gotPar", &R::gotPar}};
  }
  bool operator==(const SavedLevelData& o) const { return json_io::SameFields(*this, o); }
};

// The results of one solo world. Lists are deques: look-ups that create an entry append
// to them, and entries handed out earlier must stay valid.
struct SavedWorldData {
  std::string worldID;
  bool comleted = false;
  std::deque<SavedLevelData> levels;

  static constexpr auto Fields() {
    using R = SavedWorldData;
    using json_io::Field;
    return std::tuple{Field{"worldID", &R::worldID}, Field{"comleted", &R::comleted},
                      Field{"levels", &R::levels}};
  }
  bool operator==(const SavedWorldData& o) const { return json_io::SameFields(*this, o); }
};

// One unlocked club. Being in the list is what makes it owned, whatever its level, so level 0 does
// not mean locked.
struct ClubSaveData {
  int32_t clubId = 0;
  int32_t clubLevel = 0;

  static constexpr auto Fields() {
    using R = ClubSaveData;
    using json_io::Field;
    return std::tuple{Field{"clubId", &R::clubId}, Field{"clubLevel", &R::clubLevel}};
  }
  bool operator==(const ClubSaveData& o) const { return json_io::SameFields(*this, o); }
};

struct QuestData {
  int32_t id = 0;
  int32_t level = 0;
  int32_t progress = 0;

  static constexpr auto Fields() {
    using R = QuestData;
    using json_io::Field;
    return std::tuple{Field{"id", &R::id}, Field{"level", &R::level},
                      Field{"progress", &R::progress}};
  }
  bool operator==(const QuestData& o) const { return json_io::SameFields(*this, o); }
};

// The whole persistent state of a player.
struct SaveData {
  std::string playerName;
  int32_t totalCoins = 0;
  int32_t totalDiamonds = 0;
  int32_t totalBattleMedals = 0;
  int32_t currentWorld = 0;
  int32_t currentLevelInSequence = 0;
  int32_t totalPowerupRewinder = 0;
  int32_t totalPowerupTrajectory = 0;
  int32_t selectedCharacter = 0;
  bool isUnlockedInterstitial = false;
  int32_t charPerLevelReceived = 0;
  int32_t charBox = 0;
  int32_t clubBox = 0;
  int32_t trofys = 0;
  int32_t ticketsUsed = 0;
  int32_t winSequence = 0;
  bool wonLastBattle = false;
  int32_t currentTutorialStep = 0;  // below 0: tutorial over
  // A new record starts at grade 4, not at the bottom of the scale.
  int32_t difficulty = 4;           // battle grade 0..10
  int32_t medalsToLose = 0;
  // AddBattle raises this together with exactly one of the two counters below, so from a new
  // record 10 played with 6 won leaves 4 lost. Changing one of them alone breaks that sum.
  int32_t battlesPlayed = 0;
  int32_t battlesWin = 0;
  int32_t battlesLoses = 0;
  int32_t equipedClubId = 0;
  // A deque for the same reason as the levels: appending a world keeps references to earlier ones
  // valid. Erasing or inserting in the middle would not.
  std::deque<SavedWorldData> playerSavedExploreWorldData;
  // Used as a set; add ids through SetCharacterUnlocked, which checks for duplicates.
  std::vector<int32_t> unlockedCharsID;
  // Unlike the worlds this is a vector, so appending a club may move the others and invalidate
  // references to them.
  std::vector<ClubSaveData> clubs;
  // Equal rewards may stand here more than once; RemoveRankingReward takes out one per call.
  std::vector<RankingInfo> rewardRankingGlobal;
  std::vector<RankingInfo> rewardRankingDaily;
  std::vector<QuestData> quests;

  // A new member needs an entry here as well, or it is left out of both the saved text and the
  // comparison.
  static constexpr auto Fields() {
    using R = SaveData;
    using json_io::Field;
    return std::tuple{Field{"playerName", &R::playerName},
                      Field{"totalCoins", &R::totalCoins},
                      Field{"totalDiamonds", &R::totalDiamonds},
                      Field{"totalBattleMedals", &R::totalBattleMedals},
                      Field{"currentWorld", &R::currentWorld},
                      Field{"currentLevelInSequence", &R::currentLevelInSequence},
                      Field{"totalPowerupRewinder", &R::totalPowerupRewinder},
                      Field{"totalPowerupTrajectory", &R::totalPowerupTrajectory},
                      Field{"selectedCharacter", &R::selectedCharacter},
                      Field{"isUnlockedInterstitial", &R::isUnlockedInterstitial},
                      Field{"charPerLevelReceived", &R::charPerLevelReceived},
                      Field{"charBox", &R::charBox},
                      Field{"clubBox", &R::clubBox},
                      Field{"trofys", &R::trofys},
                      Field{"ticketsUsed", &R::ticketsUsed},
                      Field{"winSequence", &R::winSequence},
                      Field{"wonLastBattle", &R::wonLastBattle},
                      Field{"currentTutorialStep", &R::currentTutorialStep},
                      Field{"difficulty", &R::difficulty},
                      Field{"medalsToLose", &R::medalsToLose},
                      Field{"battlesPlayed", &R::battlesPlayed},
                      Field{"battlesWin", &R::battlesWin},
                      Field{"battlesLoses", &R::battlesLoses},
                      Field{"equipedClubId", &R::equipedClubId},
                      Field{"playerSavedExploreWorldData", &R::playerSavedExploreWorldData},
                      Field{"unlockedCharsID", &R::unlockedCharsID},
                      Field{"clubs", &R::clubs},
                      Field{"rewardRankingGlobal", &R::rewardRankingGlobal},
                      Field{"rewardRankingDaily", &R::rewardRankingDaily},
                      Field{"quests", &R::quests}};
  }
  bool operator==(const SaveData& o) const { return json_io::SameFields(*this, o); }

  // The record holds no floats, so its text always exists.
  std::string ToJson() const;
  // The same content as ToJson before it is turned into text.
  nlohmann::ordered_json ToJsonObject() const;
  // The result may be a failure instead of a record, so check it before replacing live progress.
  static ParseResult<SaveData> FromJson(std::string_view text);

  // Changes the three battle counters only; winSequence, wonLastBattle and the medals are left to
  // the caller.
  void AddBattle(bool win);
  // Removes the first pending reward equal to `reward` from the chosen list.
  void RemoveRankingReward(bool isGlobal, const RankingInfo& reward);

  bool CharacterIsUnlocked(int32_t charID) const;
  // Does nothing for a character already unlocked, so the quest hook hears of each unlock once.
  void SetCharacterUnlocked(int32_t charID);

  bool ClubIsUnlocked(int32_t clubID) const;
  // Finds the club or appends it at level 0, without a quest report. Use the returned reference at
  // once: a later unlock may leave it dangling.
  ClubSaveData& SetClubUnlocked(int32_t clubID);
  int32_t ClubLevel(int32_t clubID) const;
  // Unlocks the club when needed. The level is stored as given, with no range check, and may also
  // go down.
  void SetClubLevel(int32_t clubID, int32_t clubLevel);
};

}  // namespace golf
