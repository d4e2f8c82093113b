/*
 * Checks level files for faults that would spoil play and reports each as a line of text.
 * TextProblems runs the stages in order: parsing, the general LevelProblems, then CourseProblems,
 * which looks at how objects stand on the map and match by colour. A stage runs only when the one
 * before found nothing, so later code can rely on what earlier stages established. Main does this
 * for each file, adds the search for a way into the hole when asked, and turns the results into an
 * exit code.
 */
#include "tools/level_check.hpp"

#include <cmath>
#include <map>
#include <ostream>

#include <fmt/format.h>

#include "core/content_loader.hpp"
#include "core/level_check.hpp"
#include "engine/tilemap/tile_word.hpp"
#include "tools/solve.hpp"

namespace golf::level_check {

namespace {

// These are compared with ObjectData::_id, so the numbers must stay those used in level files. Ids
// not listed here are ignored by the course checks.
enum Kind : int32_t {
  kBall = 0,
  kHole = 1,
  kDoor = 6,
  kKey = 7,
  kLever = 8,
  kFloorSwitch = 9,
  kPortal = 10,
  kLaser = 11,
  kBelt = 12,
  kTriangle = 13,
  kTwoStates = 14,
};

const char* KindName(int32_t id) {
  switch (id) {
    case kBall: return "Ball";
    case kHole: return "Hole";
    case kDoor: return "Door";
    case kKey: return "Key";
    case kLever: return "Lever";
    case kFloorSwitch: return "FloorLightSwitch";
    case kPortal: return "Portal";
    default: return "object";
  }
}

// Portals belong here too, so a lever whose only partner of its colour is a portal counts as
// matched.
bool Switchable(int32_t id) {
  return id == kPortal || id == kLaser || id == kBelt || id == kTriangle || id == kTwoStates;
}

// What the cell under `p` is for a ball: empty when open floor (sand and water are floor).
std::string CellProblem(const LevelData& level, engine::Vector2 p) {
  // floor and not a plain cast, which rounds toward zero: x = -0.3 becomes -1 and is refused,
  // where a cast would give column 0.
  const auto x = static_cast<int32_t>(std::floor(p.x));
  const auto y = static_cast<int32_t>(std::floor(p.y));
  if (x < 0 || y < 0 || x >= level.mapWidth || y >= level.mapHeight)
    return fmt::format("is at ({}, {}), outside the {} x {} map", p.x, p.y, level.mapWidth,
                       level.mapHeight);
  // The range test above must come first, as it keeps x and y inside the map for this lookup.
  const uint32_t word = level.TileAt(x, y);
  if (engine::TileWord::IsEmpty(word))
    return fmt::format("is at ({}, {}), on an empty cell with no course", p.x, p.y);
  const uint32_t brush = engine::TileWord::Brush(word);
  if (brush != engine::TileWord::kFloorBrush && brush != engine::TileWord::kSandBrush &&
      brush != engine::TileWord::kWaterBrush)
    return fmt::format("is at ({}, {}), inside a wall", p.x, p.y);
  // Water passes the wall test above only to get a message of its own; a ball or hole there is
  // still a problem.
  if (brush == engine::TileWord::kWaterBrush)
    return fmt::format("is at ({}, {}), in water", p.x, p.y);
  return {};
}

}  // namespace

// Gathers all the problems and does not stop at the first. The lists hold indexes into
// objectsData, so that a message can point at the entry to change.
std::vector<std::string> CourseProblems(const LevelData& level) {
  std::vector<std::string> problems;
  std::vector<size_t> balls, holes;
  std::map<int32_t, std::vector<size_t>> doors, keys, switches, switched, portals;
  for (size_t i = 0; i < level.objectsData.size(); ++i) {
    const ObjectData& o = level.objectsData[i];
    switch (o._id) {
      case kBall: balls.push_back(i); break;
      case kHole: holes.push_back(i); break;
      case kDoor: doors[o.color].push_back(i); break;
      case kKey: keys[o.color].push_back(i); break;
      case kLever:
      case kFloorSwitch: switches[o.color].push_back(i); break;
      default: break;
    }
    // A portal goes into two maps: here for the pair rule, and below as something a switch can act
    // on.
    if (o._id == kPortal) portals[o.color].push_back(i);
    if (Switchable(o._id)) switched[o.color].push_back(i);
  }
  if (balls.size() != 1)
    problems.push_back(fmt::format("it has {} balls; it needs exactly one", balls.size()));
  if (holes.size() != 1)
    problems.push_back(fmt::format("it has {} holes; it needs exactly one", holes.size()));
  for (size_t i : balls)
    if (std::string p = CellProblem(level, level.objectsData[i]._position); !p.empty())
      problems.push_back(fmt::format("objectsData[{}] (Ball) {}", i, p));
  for (size_t i : holes)
    if (std::string p = CellProblem(level, level.objectsData[i]._position); !p.empty())
      problems.push_back(fmt::format("objectsData[{}] (Hole) {}", i, p));

  // Works in one direction, so doors and keys are compared both ways. One partner is enough for a
  // whole colour: two doors of colour 3 with one key of colour 3 pass, but with no such key each
  // door gets a message. An object to switch that has no switch is accepted.
  auto unmatched = [&](const std::map<int32_t, std::vector<size_t>>& those,
                       const std::map<int32_t, std::vector<size_t>>& partners, const char* what) {
    for (const auto& [color, list] : those)
      if (!partners.contains(color))
        for (size_t i : list)
          problems.push_back(fmt::format("objectsData[{}] ({}, colour {}) has no {} of its colour",
                                         i, KindName(level.objectsData[i]._id), color, what));
  };
  unmatched(doors, keys, "key");
  unmatched(keys, doors, "door");
  unmatched(switches, switched, "object to switch");
  // One message for each colour, naming its first portal. Three portals of a colour fail just as
  // one does.
  for (const auto& [color, list] : portals)
    if (list.size() != 2)
      problems.push_back(
          fmt::format("objectsData[{}] (Portal, colour {}) is one of {} portals of "
                      "its colour; portals come in pairs",
                      list.front(), color, list.size()));
  return problems;
}

std::vector<std::string> TextProblems(std::string_view text) {
  auto parsed = LevelData::FromJson(text);
  if (!parsed) return {parsed.error};
  std::vector<std::string> problems = LevelProblems(*parsed.value);
  if (!problems.empty()) return problems;
  return CourseProblems(*parsed.value);
}

// Returns 2 without files, 1 if any file has a problem and 0 if all pass. A file that fails
// doesn't keep the rest from being checked.
int Main(const std::vector<std::filesystem::path>& files, const Options& options, std::ostream& out,
         std::ostream& err) {
  if (files.empty()) {
    err << "golf level check: no level file given\n";
    return 2;
  }
  bool allPass = true;
  for (const std::filesystem::path& file : files) {
    const std::string name = file.string();
    auto text = ReadFileText(file);
    if (!text) {
      out << name << ": " << text.error << "\n";
      allPass = false;
      continue;
    }
    std::vector<std::string> problems = TextProblems(*text.value);
    if (problems.empty() && options.solve) {
      solve::Options search;
      search.threads = options.threads;
      // The result is used without a test because TextProblems has already parsed this same text
      // successfully.
      auto level = LevelData::FromJson(*text.value);
      auto found = solve::Solve(*level.value, search);
      if (!found)
        problems.push_back(found.error);
      else if (found.value->best == 0)
        problems.push_back(
            fmt::format("the hole cannot be reached within {} strokes", found.value->maxStrokes));
    }
    // The "file: problem" form is relied on by SolveVerdict in golf-admin, which strips the path
    // to get at the reason.
    for (const std::string& p : problems) out << name << ": " << p << "\n";
    allPass = allPass && problems.empty();
  }
  return allPass ? 0 : 1;
}

}  // namespace golf::level_check
