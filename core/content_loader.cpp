#include "core/content_loader.hpp"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace golf {

using json_io::Json;
using json_io::ReadError;
using json_io::ReadField;

namespace {

// Content names files relative to its own folder; anything that could leave it is refused.
std::filesystem::path SafeRelative(const std::string& name, std::string_view what) {
  const std::filesystem::path path(name);
  bool escapes = name.empty() || path.is_absolute() || path.has_root_name();
  for (const auto& part : path) {
    if (part == "..") escapes = true;
  }
  if (escapes)
    throw ReadError(fmt::format("{} \"{}\" is not a path inside its folder", what, name));
  return path;
}

WorldData ReadWorld(const Json& j, const std::filesystem::path& folder,
                    std::vector<std::string>& problems) {
  WorldData world;
  ReadField(j, "", "worldName", world.worldName);
  ReadField(j, "", "uId", world.uId);
  ReadField(j, "", "worldId", world.worldId);
  ReadField(j, "", "worldModel", world.worldModel);
  ReadField(j, "", "waterColor", world.waterColor);
  ReadField(j, "", "unlocked", world.unlocked);
  ReadField(j, "", "battlePrize", world.battlePrize);
  ReadField(j, "", "worldNameImage", world.worldNameImage);
  ReadField(j, "", "worldThumbnail", world.worldThumbnail);
  ReadField(j, "", "tileset", world.tileset);
  ReadField(j, "", "isVersus", world.isVersus);
  if (world.uId.empty()) throw ReadError("'uId' is missing: saved results are keyed by it");
  std::vector<std::string> levelFiles;
  ReadField(j, "", "levels", levelFiles);
  for (const std::string& file : levelFiles) {
    const auto path = folder / SafeRelative(file, "level file");
    LevelAsset asset{path.string(), ReadTextFile(path)};
    if (!asset.text) problems.push_back(fmt::format("level file {} cannot be read", asset.name));
    world.levelsAsset.push_back(std::move(asset));
  }
  return world;
}

template <class T>
void CheckIdsAreIndices(const std::vector<T>& table, std::string_view what) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].id != static_cast<int32_t>(i)) {
      throw ReadError(fmt::format("{}[{}] has id {}: ids must equal their place in the table", what,
                                  i, table[i].id));
    }
  }
}

void LoadWorlds(const Json& settings, const char* key, const std::filesystem::path& worldsRoot,
                bool versus, std::vector<WorldData>& out, std::vector<std::string>& problems) {
  std::vector<std::string> folders;
  ReadField(settings, "", key, folders);
  for (const std::string& folder : folders) {
    std::filesystem::path relative;
    try {
      relative = SafeRelative(folder, "world folder");
    } catch (const ReadError& e) {
      problems.push_back(e.what());
      continue;
    }
    auto world = LoadWorld(worldsRoot / relative, problems);
    if (!world) {
      problems.push_back(world.error);
      continue;
    }
    if (world.value->isVersus != versus) {
      problems.push_back(fmt::format("world {} is listed in '{}' but has isVersus {}", folder, key,
                                     world.value->isVersus));
    }
    out.push_back(std::move(*world.value));
  }
}

}  // namespace

std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

ParseResult<WorldData> LoadWorld(const std::filesystem::path& worldFolder,
                                 std::vector<std::string>& problems) {
  const auto file = worldFolder / "world.json";
  const auto text = ReadTextFile(file);
  if (!text) return ParseResult<WorldData>::Fail(fmt::format("{}: cannot be read", file.string()));
  auto world = json_io::ParseText<WorldData>(
      *text, [&](const Json& j) { return ReadWorld(j, worldFolder, problems); });
  if (!world) world.error = fmt::format("{}: {}", file.string(), world.error);
  return world;
}

ParseResult<GameContent> LoadGameContent(const std::filesystem::path& assetsRoot,
                                         std::vector<std::string>& problems) {
  const auto file = assetsRoot / "content" / "game.json";
  const auto text = ReadTextFile(file);
  if (!text) {
    return ParseResult<GameContent>::Fail(fmt::format("{}: cannot be read", file.string()));
  }
  auto content = json_io::ParseText<GameContent>(*text, [&](const Json& j) {
    GameContent c;
    int32_t mode = static_cast<int32_t>(c.gameMode);
    ReadField(j, "", "gameMode", mode);
    if (mode < 0 || mode > static_cast<int32_t>(GameModes::VersusMode)) {
      json_io::Fail("gameMode", "a game mode (0-2)");
    }
    c.gameMode = static_cast<GameModes>(mode);
    ReadField(j, "", "developmentBuild", c.developmentBuild);
    ReadField(j, "", "clubs", c.clubs);
    ReadField(j, "", "charactersData", c.charactersData);
    ReadField(j, "", "initialPlayerData", c.initialPlayerData);
    CheckIdsAreIndices(c.clubs, "clubs");
    CheckIdsAreIndices(c.charactersData, "charactersData");
    if (c.clubs.empty()) throw ReadError("'clubs' is empty: a player always holds a club");
    const int32_t club = c.initialPlayerData.equipedClubId;
    if (club < 0 || club >= static_cast<int32_t>(c.clubs.size())) {
      throw ReadError(fmt::format("initialPlayerData.equipedClubId {} names no club", club));
    }
    const auto worldsRoot = assetsRoot / "worlds";
    LoadWorlds(j, "worlds", worldsRoot, false, c.worlds, problems);
    LoadWorlds(j, "versusWorlds", worldsRoot, true, c.versusWorlds, problems);
    return c;
  });
  if (!content) content.error = fmt::format("{}: {}", file.string(), content.error);
  return content;
}

}  // namespace golf
