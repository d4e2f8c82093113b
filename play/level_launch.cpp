/*
 * Turns WORLD:LEVEL text into the game manager's current world and level. The text is checked
 * before the manager is asked for, and both indices are checked against its worlds before the
 * selection is changed.
 */
#include "play/level_launch.hpp"

#include <charconv>

#include <fmt/format.h>

#include "play/game_bootstrap.hpp"

namespace golf {

namespace {
bool ParseIndex(std::string_view text, int32_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars stops at the first character that is no digit, so the end check refuses 3x, and
  // also 0:3:1, which is split at its first colon. The sign test refuses -1.
  return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}
}  // namespace

std::string PrepareLevelLaunch(const std::string& worldColonLevel) {
  const auto colon = worldColonLevel.find(':');
  int32_t world = 0;
  int32_t level = 0;
  if (colon == std::string::npos ||
      !ParseIndex(std::string_view(worldColonLevel).substr(0, colon), world) ||
      !ParseIndex(std::string_view(worldColonLevel).substr(colon + 1), level))
    return "expected WORLD:LEVEL with two whole numbers from 0, e.g. 0:3";
  GameManagerGod* gm = EnsureGameManager();
  if (gm == nullptr) return "the game's content could not be read";
  gm->gameMode = GameModes::ExploreMode;
  if (world >= static_cast<int32_t>(gm->worlds.size()))
    return fmt::format("there is no solo world {} (there are {})", world, gm->worlds.size());
  const auto& levels = gm->worlds[static_cast<size_t>(world)].Levels;
  if (level >= static_cast<int32_t>(levels.size()))
    return fmt::format("world {} has no level {} (it has {})", world, level, levels.size());
  gm->CurrentWorldIndex(world);
  gm->currentLevelInSequence() = gm->GetSequencedLevelCount(level);
  return {};
}

}  // namespace golf
