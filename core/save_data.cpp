#include "core/save_data.hpp"

#include <algorithm>

#include "core/quest_type.hpp"

namespace golf {

using json_io::Json;
using json_io::OrderedJson;
using json_io::ReadField;

namespace {

template <class Seq, class Write>
OrderedJson WriteList(const Seq& items, Write write) {
  OrderedJson j = OrderedJson::array();
  for (const auto& item : items) j.push_back(write(item));
  return j;
}

OrderedJson WriteLevel(const SavedLevelData& level) {
  OrderedJson j = OrderedJson::object();
  j["levelID"] = level.levelID;
  j["levelState"] = level.levelState;
  j["collectedCoins"] = level.collectedCoins;
  j["gotPar"] = level.gotPar;
  return j;
}

OrderedJson WriteWorld(const SavedWorldData& world) {
  OrderedJson j = OrderedJson::object();
  j["worldID"] = world.worldID;
  j["comleted"] = world.comleted;
  j["levels"] = WriteList(world.levels, WriteLevel);
  return j;
}

OrderedJson WriteClub(const ClubSaveData& club) {
  OrderedJson j = OrderedJson::object();
  j["clubId"] = club.clubId;
  j["clubLevel"] = club.clubLevel;
  return j;
}

OrderedJson WriteQuest(const QuestData& quest) {
  OrderedJson j = OrderedJson::object();
  j["id"] = quest.id;
  j["level"] = quest.level;
  j["progress"] = quest.progress;
  return j;
}

OrderedJson WriteRanking(const RankingInfo& info) { return info.ToJsonObject(); }

}  // namespace

OrderedJson SaveData::ToJsonObject() const {
  OrderedJson j = OrderedJson::object();
  j["playerName"] = playerName;
  j["totalCoins"] = totalCoins;
  j["totalDiamonds"] = totalDiamonds;
  j["totalBattleMedals"] = totalBattleMedals;
  j["currentWorld"] = currentWorld;
  j["currentLevelInSequence"] = currentLevelInSequence;
  j["totalPowerupRewinder"] = totalPowerupRewinder;
  j["totalPowerupTrajectory"] = totalPowerupTrajectory;
  j["selectedCharacter"] = selectedCharacter;
  j["isUnlockedInterstitial"] = isUnlockedInterstitial;
  j["charPerLevelReceived"] = charPerLevelReceived;
  j["charBox"] = charBox;
  j["clubBox"] = clubBox;
  j["trofys"] = trofys;
  j["ticketsUsed"] = ticketsUsed;
  j["winSequence"] = winSequence;
  j["wonLastBattle"] = wonLastBattle;
  j["currentTutorialStep"] = currentTutorialStep;
  j["difficulty"] = difficulty;
  j["medalsToLose"] = medalsToLose;
  j["battlesPlayed"] = battlesPlayed;
  j["battlesWin"] = battlesWin;
  j["battlesLoses"] = battlesLoses;
  j["equipedClubId"] = equipedClubId;
  j["playerSavedExploreWorldData"] = WriteList(playerSavedExploreWorldData, WriteWorld);
  j["unlockedCharsID"] = unlockedCharsID;
  j["clubs"] = WriteList(clubs, WriteClub);
  j["rewardRankingGlobal"] = WriteList(rewardRankingGlobal, WriteRanking);
  j["rewardRankingDaily"] = WriteList(rewardRankingDaily, WriteRanking);
  j["quests"] = WriteList(quests, WriteQuest);
  return j;
}

std::string SaveData::ToJson() const { return json_io::Dump(ToJsonObject()); }

ParseResult<SaveData> SaveData::FromJson(std::string_view text) {
  return json_io::ParseText<SaveData>(text, [](const Json& j) {
    SaveData save;
    ReadJson(j, "", save);
    return save;
  });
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
  return it != clubs.end() ? it->clubLevel : 0;
}

void SaveData::SetClubLevel(int32_t clubID, int32_t clubLevel) {
  const bool owned = ClubIsUnlocked(clubID);
  SetClubUnlocked(clubID).clubLevel = clubLevel;
  if (owned) ReportQuest(clubLevel, QuestType::UpdateClub);
}

void ReadJson(const Json& j, std::string_view path, SavedLevelData& out) {
  ReadField(j, path, "levelID", out.levelID);
  ReadField(j, path, "levelState", out.levelState);
  ReadField(j, path, "collectedCoins", out.collectedCoins);
  ReadField(j, path, "gotPar", out.gotPar);
}

void ReadJson(const Json& j, std::string_view path, SavedWorldData& out) {
  ReadField(j, path, "worldID", out.worldID);
  ReadField(j, path, "comleted", out.comleted);
  ReadField(j, path, "levels", out.levels);
}

void ReadJson(const Json& j, std::string_view path, ClubSaveData& out) {
  ReadField(j, path, "clubId", out.clubId);
  ReadField(j, path, "clubLevel", out.clubLevel);
}

void ReadJson(const Json& j, std::string_view path, QuestData& out) {
  ReadField(j, path, "id", out.id);
  ReadField(j, path, "level", out.level);
  ReadField(j, path, "progress", out.progress);
}

void ReadJson(const Json& j, std::string_view path, SaveData& out) {
  ReadField(j, path, "playerName", out.playerName);
  ReadField(j, path, "totalCoins", out.totalCoins);
  ReadField(j, path, "totalDiamonds", out.totalDiamonds);
  ReadField(j, path, "totalBattleMedals", out.totalBattleMedals);
  ReadField(j, path, "currentWorld", out.currentWorld);
  ReadField(j, path, "currentLevelInSequence", out.currentLevelInSequence);
  ReadField(j, path, "totalPowerupRewinder", out.totalPowerupRewinder);
  ReadField(j, path, "totalPowerupTrajectory", out.totalPowerupTrajectory);
  ReadField(j, path, "selectedCharacter", out.selectedCharacter);
  ReadField(j, path, "isUnlockedInterstitial", out.isUnlockedInterstitial);
  ReadField(j, path, "charPerLevelReceived", out.charPerLevelReceived);
  ReadField(j, path, "charBox", out.charBox);
  ReadField(j, path, "clubBox", out.clubBox);
  ReadField(j, path, "trofys", out.trofys);
  ReadField(j, path, "ticketsUsed", out.ticketsUsed);
  ReadField(j, path, "winSequence", out.winSequence);
  ReadField(j, path, "wonLastBattle", out.wonLastBattle);
  ReadField(j, path, "currentTutorialStep", out.currentTutorialStep);
  ReadField(j, path, "difficulty", out.difficulty);
  ReadField(j, path, "medalsToLose", out.medalsToLose);
  ReadField(j, path, "battlesPlayed", out.battlesPlayed);
  ReadField(j, path, "battlesWin", out.battlesWin);
  ReadField(j, path, "battlesLoses", out.battlesLoses);
  ReadField(j, path, "equipedClubId", out.equipedClubId);
  ReadField(j, path, "playerSavedExploreWorldData", out.playerSavedExploreWorldData);
  ReadField(j, path, "unlockedCharsID", out.unlockedCharsID);
  ReadField(j, path, "clubs", out.clubs);
  ReadField(j, path, "rewardRankingGlobal", out.rewardRankingGlobal);
  ReadField(j, path, "rewardRankingDaily", out.rewardRankingDaily);
  ReadField(j, path, "quests", out.quests);
}

}  // namespace golf
