/*
 * Turns recorded matches into the opponent of a battle. The text resources of a level are parsed
 * and checked, unusable ones are logged and dropped, and one of the rest is drawn at random. The
 * tutorial route picks its level by the number of battles played, while the search route tries a
 * world's levels in shuffled order over several frames. Both write to the manager only once a
 * recording is in hand, so a failed attempt leaves its battle data as it was.
 */
#include "versus/bot_opponent.hpp"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "core/level_check.hpp"
#include "editor/custom_level_files.hpp"
#include "engine/core/app.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/random.hpp"

namespace golf {

std::vector<MatchTrackingData> LoadBotRecordings(const std::string& levelId) {
  std::vector<MatchTrackingData> recordings;
  // Ids name resource folders: only a real id may become a path.
  if (!CustomLevelFiles::CheckLevelId(levelId).empty()) return recordings;
  const std::string path = kBotRecordingsFolder + levelId;
  for (const engine::Resources::TextAsset& asset : engine::Resources::LoadAllText(path)) {
    auto record = MatchTrackingData::FromJson(asset.text);
    if (!record) {
      engine::Log::Error("Bot recording {}: {}", asset.path, record.error);
      continue;
    }
    // A readable record in the wrong folder is refused too, because its positions and hits only
    // fit the level it was played on.
    if (record.value->levelId != levelId) {
      engine::Log::Error("Bot recording {} is of level {}, not of {}", asset.path,
                         record.value->levelId, levelId);
      continue;
    }
    if (auto problems = MatchProblems(*record.value); !problems.empty()) {
      engine::Log::Error("Bot recording {}: {}", asset.path, JoinProblems(problems));
      continue;
    }
    recordings.push_back(std::move(*record.value));
  }
  return recordings;
}

std::optional<MatchTrackingData> PickBotRecording(const std::string& levelId) {
  engine::Log::Message("Finding bot from level (" + levelId +
                       ") from path: " + kBotRecordingsFolder + levelId);
  std::vector<MatchTrackingData> recordings = LoadBotRecordings(levelId);
  if (recordings.empty()) return std::nullopt;
  // The upper bound is exclusive: three recordings give 0, 1 or 2. The empty list has already
  // returned, so there is an index to draw.
  const int index = engine::Rng::Range(0, static_cast<int>(recordings.size()));
  engine::Log::Message("Bot encontrado!");
  return std::move(recordings[static_cast<size_t>(index)]);
}

std::optional<LevelData> LoadTutorialLevel(int32_t number) {
  const std::string path = kTutorialLevelsPrefix + std::to_string(number);
  const std::optional<std::string> text = engine::Resources::LoadText(path);
  if (!text) {
    engine::Log::Error("The tutorial level {} is missing", path);
    return std::nullopt;
  }
  auto level = ReadLevel(*text);
  if (!level) {
    engine::Log::Error("The tutorial level {} is not a level: {}", path, level.error);
    return std::nullopt;
  }
  return std::move(*level.value);
}

bool SetTutorialBattle(GameManagerGod& gm) {
  // No battles played reads T1, one played reads T2.
  std::optional<LevelData> level = LoadTutorialLevel(gm.playerData.battlesPlayed + 1);
  if (!level) return false;
  // The recordings are looked up by the id inside the level's text, not by the tutorial number.
  std::optional<MatchTrackingData> recording = PickBotRecording(level->id);
  if (!recording) return false;
  recording->clubId = kTutorialOpponentClub;
  gm.tutorialVersusLevelData = std::move(*level);
  gm.botMatchTrackingData = std::make_shared<MatchTrackingData>(std::move(*recording));
  return true;
}

engine::Routine FindLevelWithBot(BotSearch& search) {
  GameManagerGod* gm = GameManagerGod::Instance;
  search.playerWasFound = false;
  search.levelsTried = 0;
  if (gm == nullptr || search.worldCurrentToPlay < 0 ||
      search.worldCurrentToPlay >= static_cast<int32_t>(gm->versusWorlds.size()))
    co_return;
  const std::vector<LevelData>& levels =
      gm->versusWorlds[static_cast<size_t>(search.worldCurrentToPlay)].Levels;
  // Every level once, in a random order: the draws of a search that finds nothing end.
  std::vector<int32_t> order(levels.size());
  std::iota(order.begin(), order.end(), 0);
  // Swaps from the end down: with four levels, i is 4, 3 and 2, and slot i - 1 takes one of the
  // entries 0 to i - 1, itself included.
  for (size_t i = order.size(); i > 1; --i)
    std::swap(order[i - 1], order[static_cast<size_t>(engine::Rng::Range(0, static_cast<int>(i)))]);
  for (int32_t k : order) {
    if (search.cancel) co_return;
    ++search.levelsTried;
    std::optional<MatchTrackingData> recording =
        PickBotRecording(levels[static_cast<size_t>(k)].id);
    // A frame passes after each level, found or not, so the file reading is spread out. `search`
    // is held by reference all that time and must outlive the routine.
    co_await engine::NextFrame();
    if (!recording) continue;
    // The manager may be gone with the game while the frame passed.
    if (GameManagerGod::Instance != gm) co_return;
    search.playerWasFound = true;
    gm->currentLevelRelative = k;
    gm->currentLevelInSequence() = gm->GetSequencedLevelCount(k);
    gm->botMatchTrackingData = std::make_shared<MatchTrackingData>(std::move(*recording));
    co_return;
  }
  engine::Log::Warning("No bot recording in any level of versus world {}",
                       search.worldCurrentToPlay);
}

}  // namespace golf
