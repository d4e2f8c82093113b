/*
 * Reads the game settings and the worlds they list into one GameContent. The settings are parsed
 * and checked first, then each world folder is resolved and loaded together with the text of its
 * level files, which is stored here without being parsed. Bad settings fail the whole load, while
 * a world that cannot be loaded is left out and noted in the problems list, so callers should look
 * at that list even after a success.
 */
#include "core/content_loader.hpp"

#include <fstream>
#include <sstream>
#include <tuple>

#include <fmt/format.h>

namespace golf {

namespace {

// Content names files relative to its own folder; anything that could leave it is refused.
std::optional<std::filesystem::path> SafeRelative(const std::string& name, std::string_view what,
                                                  std::string& error) {
  const std::filesystem::path path(name);
  // An empty name would mean the folder itself. The root name test catches Windows paths such as
  // "C:x", which are not absolute yet leave the folder.
  bool escapes = name.empty() || path.is_absolute() || path.has_root_name();
  // Whole components are compared, so "a/../b" is refused although it stays inside, while "..a" is
  // an ordinary name.
  for (const auto& part : path) {
    if (part == "..") escapes = true;
  }
  if (escapes) {
    error = fmt::format("{} \"{}\" is not a path inside its folder", what, name);
    return std::nullopt;
  }
  return path;
}

// world.json: the world's authored fields and the files of its levels.
struct WorldFile : WorldData {
  std::vector<std::string> levels;

  // Joining the two lists keeps world.json one flat object, with "levels" beside the world's own
  // fields.
  static constexpr auto Fields() {
    return std::tuple_cat(WorldData::Fields(),
                          std::tuple{json_io::Field{"levels", &WorldFile::levels}});
  }
};

// content/game.json.
struct GameFile {
  // Held as a plain number so that SettingsProblem can check its range before it becomes a
  // GameModes.
  int32_t gameMode = static_cast<int32_t>(GameModes::ExploreMode);
  bool developmentBuild = false;
  std::vector<std::string> worlds;
  std::vector<std::string> versusWorlds;
  std::vector<Club> clubs;
  std::vector<CharacterData> charactersData;
  SaveData initialPlayerData;

  static constexpr auto Fields() {
    using R = GameFile;
    using json_io::Field;
    return std::tuple{Field{"gameMode", &R::gameMode},
                      Field{"developmentBuild", &R::developmentBuild},
                      Field{"worlds", &R::worlds},
                      Field{"versusWorlds", &R::versusWorlds},
                      Field{"clubs", &R::clubs},
                      Field{"charactersData", &R::charactersData},
                      Field{"initialPlayerData", &R::initialPlayerData}};
  }
};

// Why the table's ids are not their places, or empty.
template <class T>
std::string IdsAreIndices(const std::vector<T>& table, std::string_view what) {
  // Ids 0, 2 give "clubs[1] has id 2"; a duplicate id is caught the same way, as it cannot match
  // both places.
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].id != static_cast<int32_t>(i)) {
      return fmt::format("{}[{}] has id {}: ids must equal their place in the table", what, i,
                         table[i].id);
    }
  }
  return {};
}

// Why the settings cannot start a game, or empty.
std::string SettingsProblem(const GameFile& file) {
  if (file.gameMode < 0 || file.gameMode > static_cast<int32_t>(GameModes::VersusMode))
    return "'gameMode' is not a game mode (0-2)";
  if (auto why = IdsAreIndices(file.clubs, "clubs"); !why.empty()) return why;
  if (auto why = IdsAreIndices(file.charactersData, "charactersData"); !why.empty()) return why;
  // Tested before the equipped club, since with no clubs every id would fail there and the message
  // would hide the cause.
  if (file.clubs.empty()) return "'clubs' is empty: a player always holds a club";
  const int32_t club = file.initialPlayerData.equipedClubId;
  if (club < 0 || club >= static_cast<int32_t>(file.clubs.size()))
    return fmt::format("initialPlayerData.equipedClubId {} names no club", club);
  return {};
}

// Appends the worlds that load to out in listed order. A skipped one leaves no gap, so positions
// in out can differ from those in the settings.
void LoadWorlds(const std::vector<std::string>& folders, std::string_view key,
                const std::filesystem::path& worldsRoot, bool versus, std::vector<WorldData>& out,
                std::vector<std::string>& problems) {
  for (const std::string& folder : folders) {
    std::string error;
    const auto relative = SafeRelative(folder, "world folder", error);
    if (!relative) {
      problems.push_back(std::move(error));
      continue;
    }
    auto world = LoadWorld(worldsRoot / *relative, problems);
    if (!world) {
      problems.push_back(world.error);
      continue;
    }
    // A wrong isVersus is only reported; the world is still added.
    if (world.value->isVersus != versus) {
      problems.push_back(fmt::format("world {} is listed in '{}' but has isVersus {}", folder, key,
                                     world.value->isVersus));
    }
    out.push_back(std::move(*world.value));
  }
}

}  // namespace

ParseResult<std::string> ReadFileText(const std::filesystem::path& path, size_t maxBytes) {
  using Result = ParseResult<std::string>;
  // With an error code, file_size reports a missing file here instead of throwing.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Result::Fail(fmt::format("{} cannot be read: {}", path.string(), ec.message()));
  // Refused before reading: a huge file would take the memory and the time of a whole start.
  if (size > maxBytes) {
    return Result::Fail(
        fmt::format("{} is {} bytes; at most {} are read", path.string(), size, maxBytes));
  }
  // Binary mode keeps the bytes as they are, without newline conversion on Windows.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result::Fail(fmt::format("{} cannot be read", path.string()));
  std::ostringstream text;
  text << in.rdbuf();
  // Only the input stream is tested: an empty file sets the fail state on the output stream, and
  // is a valid empty text.
  if (in.bad()) return Result::Fail(fmt::format("{} cannot be read", path.string()));
  return Result::Ok(std::move(text).str());
}

// Drops the reason for a failure; callers that report it need ReadFileText.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
  return std::move(ReadFileText(path).value);
}

ParseResult<WorldData> LoadWorld(const std::filesystem::path& worldFolder,
                                 std::vector<std::string>& problems) {
  using Result = ParseResult<WorldData>;
  const auto file = worldFolder / "world.json";
  auto text = ReadFileText(file);
  if (!text) return Result::Fail(std::move(text.error));
  auto parsed = json_io::ReadText<WorldFile>(*text.value);
  if (!parsed) return Result::Fail(fmt::format("{}: {}", file.string(), parsed.error));
  WorldFile& read = *parsed.value;
  if (read.uId.empty())
    return Result::Fail(
        fmt::format("{}: 'uId' is missing: saved results are keyed by it", file.string()));
  // Moves just the WorldData part out of the parsed file, so read.levels is still intact for the
  // loop below.
  WorldData world = std::move(static_cast<WorldData&>(read));
  for (const std::string& name : read.levels) {
    std::string error;
    const auto relative = SafeRelative(name, "level file", error);
    // A name that leaves the folder fails the whole world, whereas an unreadable level file is
    // only noted.
    if (!relative) return Result::Fail(fmt::format("{}: {}", file.string(), error));
    const auto path = worldFolder / *relative;
    auto level = ReadFileText(path);
    if (!level) problems.push_back(level.error);
    // Added even when the file could not be read, with its path and no text, so later levels keep
    // their places.
    world.levelsAsset.push_back({path.string(), std::move(level.value)});
  }
  return Result::Ok(std::move(world));
}

ParseResult<GameContent> LoadGameContent(const std::filesystem::path& assetsRoot,
                                         std::vector<std::string>& problems) {
  using Result = ParseResult<GameContent>;
  const auto file = assetsRoot / "content" / "game.json";
  auto text = ReadFileText(file);
  if (!text) return Result::Fail(std::move(text.error));
  auto parsed = json_io::ReadText<GameFile>(*text.value);
  if (!parsed) return Result::Fail(fmt::format("{}: {}", file.string(), parsed.error));
  GameFile& settings = *parsed.value;
  if (auto why = SettingsProblem(settings); !why.empty())
    return Result::Fail(fmt::format("{}: {}", file.string(), why));

  GameContent content;
  // The cast relies on the range check in SettingsProblem above.
  content.gameMode = static_cast<GameModes>(settings.gameMode);
  content.developmentBuild = settings.developmentBuild;
  content.clubs = std::move(settings.clubs);
  content.charactersData = std::move(settings.charactersData);
  content.initialPlayerData = std::move(settings.initialPlayerData);
  const auto worldsRoot = assetsRoot / "worlds";
  LoadWorlds(settings.worlds, "worlds", worldsRoot, false, content.worlds, problems);
  LoadWorlds(settings.versusWorlds, "versusWorlds", worldsRoot, true, content.versusWorlds,
             problems);
  return Result::Ok(std::move(content));
}

}  // namespace golf
