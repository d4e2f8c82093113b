/*
 * Decides whether a level keeps within LevelLimits and words each breach as a readable reason.
 * LevelProblems passes one Problems collector through the map, name, object and path checks, and
 * the collector limits how many reasons are spelled out. Positions are judged relative to the map,
 * so they are checked only once the map size itself has passed. ReadLevel parses a text first and
 * then turns a non-empty list of reasons into a single failure.
 */
#include "core/level_check.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/object_kind_list.hpp"

namespace golf {

namespace {

// Reasons kept in full: 11 problems come out as 8 messages and a closing "3 more", nine entries in
// all.
constexpr size_t kProblemsListed = 8;

// Expands the shared kind list into its ids alone, so a kind added there is accepted here without
// a second edit.
constexpr int32_t kKnownKinds[] = {
#define GOLF_KIND_ID(id, Name, summary) id,
    GOLF_OBJECT_KINDS(GOLF_KIND_ID)
#undef GOLF_KIND_ID
};

// Counts characters, not bytes: UTF-8 continuation bytes look like 10xxxxxx and are skipped, so
// "é" (0xC3 0xA9) counts as 1.
size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

class Problems {
 public:
  template <class... Args>
  void Add(fmt::format_string<Args...> format, Args&&... args) {
    // Past the cap a problem is counted but neither formatted nor stored, which keeps the cost low
    // when thousands of nodes are bad.
    if (list_.size() < kProblemsListed)
      list_.push_back(fmt::format(format, std::forward<Args>(args)...));
    ++count_;
  }
  // Moves the list out, so call it once, after the last Add.
  std::vector<std::string> Take() {
    if (count_ > list_.size()) list_.push_back(fmt::format("{} more", count_ - list_.size()));
    return std::move(list_);
  }

 private:
  std::vector<std::string> list_;
  size_t count_ = 0;
};

// Inside the map grown by the margin on every side; false for NaN too.
bool Placeable(engine::Vector2 p, const LevelData& level) {
  // Both ends are included: with a margin of 8, a 20 x 10 map takes x from -8 to 28 and y from -8
  // to 18.
  const float m = LevelLimits::kPositionMargin;
  return p.x >= -m && p.y >= -m && p.x <= static_cast<float>(level.mapWidth) + m &&
         p.y <= static_cast<float>(level.mapHeight) + m;
}

void CheckPosition(Problems& problems, const LevelData& level, std::string_view list, size_t index,
                   engine::Vector2 p) {
  // Tested before Placeable, which would also refuse NaN and infinity but report them as merely
  // too far away.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
    problems.Add("{}[{}] has a position that is not a finite number", list, index);
  } else if (!Placeable(p, level)) {
    problems.Add("{}[{}] is at ({}, {}), beyond {} cells around the {} x {} map", list, index, p.x,
                 p.y, LevelLimits::kPositionMargin, level.mapWidth, level.mapHeight);
  }
}

void CheckPath(Problems& problems, const LevelData& level, std::string_view name,
               const std::vector<BotNode>& path) {
  // An oversized path gives one message and its nodes are not visited, so the work stays bounded.
  if (path.size() > LevelLimits::kMaxPathNodes) {
    problems.Add("'{}' has {} nodes; at most {} are allowed", name, path.size(),
                 LevelLimits::kMaxPathNodes);
    return;
  }
  for (size_t i = 0; i < path.size(); ++i) CheckPosition(problems, level, name, i, path[i].nextPos);
}

}  // namespace

bool IsKnownObjectKind(int32_t id) {
  for (int32_t known : kKnownKinds)
    if (known == id) return true;
  return false;
}

std::vector<std::string> LevelProblems(const LevelData& level) {
  Problems problems;
  const int32_t side = LevelLimits::kMaxMapSide;
  // An empty map (0 x 0) is a level with nothing built yet, as a new record has.
  const bool mapOk = level.mapWidth >= 0 && level.mapHeight >= 0 && level.mapWidth <= side &&
                     level.mapHeight <= side;
  // The word count is compared only for a map of valid size: a negative side cast to size_t would
  // become a huge number.
  if (!mapOk) {
    problems.Add("the map is {} x {} cells; at most {} x {} are allowed", level.mapWidth,
                 level.mapHeight, side, side);
  } else if (level.levelTileMapData.size() !=
             static_cast<size_t>(level.mapWidth) * static_cast<size_t>(level.mapHeight)) {
    problems.Add("'levelTileMapData' has {} words but the map is {} x {}",
                 level.levelTileMapData.size(), level.mapWidth, level.mapHeight);
  }
  if (const size_t length = Utf8Length(level.name); length > LevelLimits::kMaxNameLength) {
    problems.Add("the name is {} characters long; at most {} are allowed", length,
                 LevelLimits::kMaxNameLength);
  }
  if (level.objectsData.size() > LevelLimits::kMaxObjects) {
    problems.Add("it has {} objects; at most {} are allowed", level.objectsData.size(),
                 LevelLimits::kMaxObjects);
  } else {
    for (size_t i = 0; i < level.objectsData.size(); ++i) {
      const ObjectData& o = level.objectsData[i];
      if (!IsKnownObjectKind(o._id))
        problems.Add("objectsData[{}] has kind {}, which no object has", i, o._id);
      // The kind is checked whatever the map size; a position means nothing without a valid map.
      if (mapOk) CheckPosition(problems, level, "objectsData", i, o._position);
    }
  }
  if (mapOk) {
    CheckPath(problems, level, "easyPath", level.easyPath);
    CheckPath(problems, level, "normalPath", level.normalPath);
    CheckPath(problems, level, "hardPath", level.hardPath);
  }
  return problems.Take();
}

std::string JoinProblems(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& p : problems) {
    if (!text.empty()) text += "; ";
    text += p;
  }
  return text;
}

ParseResult<LevelData> ReadLevel(std::string_view text) {
  auto parsed = LevelData::FromJson(text);
  // A failed parse has no value to check, so it must leave before the dereference below.
  if (!parsed) return parsed;
  if (auto problems = LevelProblems(*parsed.value); !problems.empty())
    return ParseResult<LevelData>::Fail(JoinProblems(problems));
  return parsed;
}

}  // namespace golf
