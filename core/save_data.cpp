/*
 * Converts the player's record to and from JSON and applies the rules for battles, ranking
 * rewards, characters and clubs. Characters and clubs are found by linear search on their id, and
 * unlocking searches first, so it does not add an id twice. Some of these changes are also
 * reported to the quest hook.
 */
#include "core/save_data.hpp"

#include <algorithm>

#include "core/quest_type.hpp"

namespace golf {

nlohmann::ordered_json SaveData::ToJsonObject() const {
  // Integers, strings and booleans only: writing cannot fail.
  return json_io::WriteValue(*this, json_io::Path());
}

std::string SaveData::ToJson() const { return json_io::Dump(ToJsonObject()); }

ParseResult<SaveData> SaveData::FromJson(std::string_view text) {
  return json_io::ReadText<SaveData>(text);
}

void SaveData::AddBattle(bool win) {
  battlesPlayed += 1;
  if (win) {
    battlesWin += 1;
  } else {
    battlesLoses += 1;
  }
}

void SaveData::RemoveRankingReward(bool isGlobal, const RankingInfo& reward) {
  auto& list = isGlobal ? rewardRankingGlobal : rewardRankingDaily;
  auto it = std::find(list.begin(), list.end(), reward);
  if (it != list.end()) list.erase(it);
}

bool SaveData::CharacterIsUnlocked(int32_t charID) const {
  return std::find(unlockedCharsID.begin(), unlockedCharsID.end(), charID) != unlockedCharsID.end();
}

void SaveData::SetCharacterUnlocked(int32_t charID) {
  if (CharacterIsUnlocked(charID)) return;
  // Reported before the id is added, so while the hook runs this character still counts as locked.
  ReportQuest(1, QuestType::UnlockChar);
  unlockedCharsID.push_back(charID);
}

bool SaveData::ClubIsUnlocked(int32_t clubID) const {
  return std::any_of(clubs.begin(), clubs.end(),
                     [clubID](const ClubSaveData& c) { return c.clubId == clubID; });
}

ClubSaveData& SaveData::SetClubUnlocked(int32_t clubID) {
  auto it = std::find_if(clubs.begin(), clubs.end(),
                         [clubID](const ClubSaveData& c) { return c.clubId == clubID; });
  if (it != clubs.end()) return *it;
  return clubs.emplace_back(ClubSaveData{clubID, 0});
}

int32_t SaveData::ClubLevel(int32_t clubID) const {
  auto it = std::find_if(clubs.begin(), clubs.end(),
                         [clubID](const ClubSaveData& c) { return c.clubId == clubID; });
  // 0 can also be the level of an owned club; ClubIsUnlocked tells the two apart.
  return it != clubs.end() ? it->clubLevel : 0;
}

void SaveData::SetClubLevel(int32_t clubID, int32_t clubLevel) {
  // Read before SetClubUnlocked adds the club, or every club would look owned. Setting club 3 to
  // level 1 for the first time is stored without a report; setting it to 2 later reports 2.
  const bool owned = ClubIsUnlocked(clubID);
  SetClubUnlocked(clubID).clubLevel = clubLevel;
  if (owned) ReportQuest(clubLevel, QuestType::UpdateClub);
}

}  // namespace golf
