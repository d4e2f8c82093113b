#include "tools/sim_content.hpp"

#include <algorithm>
#include <tuple>

#include <fmt/format.h>

#include "core/content_loader.hpp"
#include "core/level_check.hpp"

namespace golf::sim {

namespace {

// What a level's place in its world and the save record need: read from the text without its
// tiles and objects.
struct LevelHeader {
  std::string name;
  std::string id;
  int32_t order = 0;
  int32_t difficulty = 0;
  int32_t par = 3;
  int32_t strokes = 3;

  static constexpr auto Fields() {
    using R = LevelHeader;
    using json_io::Field;
    return std::tuple{Field{"name", &R::name},   Field{"id", &R::id},
                      Field{"order", &R::order}, Field{"difficulty", &R::difficulty},
                      Field{"par", &R::par},     Field{"strokes", &R::strokes}};
  }
};

struct Entry {
  LevelData header;
  const std::string* text = nullptr;  // in the catalogue's content
  std::optional<LevelData> whole;     // once played
  std::string problem;                // why the text is not a level, once tried
};

struct World {
  std::vector<Entry> levels;  // in play order
};

// The game's order of worlds: by worldId, equal ones as listed.
void SortWorlds(std::vector<WorldData>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const WorldData& a, const WorldData& b) { return a.worldId < b.worldId; });
}

// A world's levels as the game lists them: texts that are present, in stable `order`. A text
// that cannot even be read for its header is left out, as the game leaves it out.
World Index(const WorldData& world) {
  static const LevelData kBlank;  // copied: a new record would draw a fresh id every time
  World out;
  for (const LevelAsset& asset : world.levelsAsset) {
    if (!asset.text) continue;
    auto header = json_io::ReadText<LevelHeader>(*asset.text);
    if (!header) continue;
    Entry entry;
    entry.header = kBlank;
    entry.header.name = std::move(header.value->name);
    entry.header.id = std::move(header.value->id);
    entry.header.order = header.value->order;
    entry.header.difficulty = header.value->difficulty;
    entry.header.par = header.value->par;
    entry.header.strokes = header.value->strokes;
    entry.text = &*asset.text;
    out.levels.push_back(std::move(entry));
  }
  std::stable_sort(out.levels.begin(), out.levels.end(),
                   [](const Entry& a, const Entry& b) { return a.header.order < b.header.order; });
  return out;
}

}  // namespace

struct SimContent::Catalogue {
  GameContent texts;  // as read: the worlds' level texts live here
  std::shared_ptr<const GameContent> base;
  std::vector<World> solo;
  std::vector<World> versus;
};

SimContent::SimContent(std::filesystem::path assetsDir) : assetsDir_(std::move(assetsDir)) {}

SimContent::~SimContent() = default;

std::shared_ptr<const GameContent> SimContent::base() {
  if (catalogue_) return catalogue_->base;
  catalogue_ = std::make_unique<Catalogue>();
  // Unreadable content leaves the game without worlds, as it would start; the scenario's world
  // is then reported missing.
  std::vector<std::string> problems;
  if (auto read = LoadGameContent(assetsDir_, problems)) catalogue_->texts = std::move(*read.value);
  GameContent& texts = catalogue_->texts;
  SortWorlds(texts.worlds);
  SortWorlds(texts.versusWorlds);
  for (const WorldData& world : texts.worlds) catalogue_->solo.push_back(Index(world));
  for (const WorldData& world : texts.versusWorlds) catalogue_->versus.push_back(Index(world));

  auto base = std::make_shared<GameContent>(texts);
  for (auto* list : {&base->worlds, &base->versusWorlds})
    for (WorldData& world : *list) world.levelsAsset.clear();
  catalogue_->base = std::move(base);
  return catalogue_->base;
}

std::string SimContent::InstallLevels(GameManagerGod& gm, const std::optional<Place>& played) {
  base();
  std::string problem;
  auto install = [&](std::vector<WorldData>& worlds, std::vector<World>& index, bool versus) {
    for (size_t w = 0; w < worlds.size() && w < index.size(); ++w) {
      std::vector<Entry>& entries = index[w].levels;
      std::vector<LevelData>& levels = worlds[w].Levels;
      levels.clear();
      levels.reserve(entries.size());
      for (size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        const bool here = played && played->versus == versus &&
                          played->world == static_cast<int32_t>(w) &&
                          played->index == static_cast<int32_t>(i);
        if (here && !entry.whole && entry.problem.empty()) {
          auto whole = ReadLevel(*entry.text);
          if (whole)
            entry.whole = std::move(*whole.value);
          else
            entry.problem = std::move(whole.error);
        }
        if (here && !entry.problem.empty())
          problem =
              fmt::format("level.index {} of world {} is not a level: {}", i, w, entry.problem);
        levels.push_back(here && entry.whole ? *entry.whole : entry.header);
      }
    }
  };
  install(gm.worlds, catalogue_->solo, false);
  install(gm.versusWorlds, catalogue_->versus, true);
  return problem;
}

}  // namespace golf::sim
