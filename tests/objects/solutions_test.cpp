/*
 * Replays recorded shot lists through the simulator and checks that they cover the levels they
 * should. The first test runs once for each JSON file in the solutions folder: parse, run, then
 * judge the result. The second plays nothing. It gathers the level files those lists name and
 * compares them with the world listings and the showcase levels on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/sim.hpp"

namespace golf::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kLevels = GOLF_TEST_LEVELS_DIR;
const fs::path kWorlds = GOLF_SOURCE_WORLDS_DIR;

// A file that cannot be opened gives an empty text, which nlohmann's parse rejects by throwing.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> SolutionFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kLevels / "solutions"))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified, so sorting keeps the order of the tests the same on every
  // machine.
  std::sort(files.begin(), files.end());
  return files;
}

class Solution : public ::testing::TestWithParam<fs::path> {};

// Every shot list holes its level within the level's stroke limit, through the game itself.
TEST_P(Solution, HolesWithinTheStrokeLimit) {
  const fs::path file = GetParam();
  // The list's own folder is passed along as the base for the level path it names.
  auto scenario = sim::ParseScenario(ReadText(file), file.parent_path());
  ASSERT_TRUE(scenario) << scenario.error;
  ASSERT_TRUE(scenario.value->levelFile) << "a shot list names its level file";
  auto result = sim::Run(*scenario.value);
  ASSERT_TRUE(result) << result.error;
  EXPECT_TRUE(result.value->holed) << result.value->levelName;
  EXPECT_FALSE(result.value->timedOut);
  EXPECT_LE(result.value->strokes, result.value->maxStrokes);
  EXPECT_EQ(result.value->unusedSteps, 0) << "the list holds no shots after the hole";
}

std::string FileName(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  // GoogleTest accepts only letters, digits and underscores here, and names must be unique: "a-b"
  // and "a_b" would clash.
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
      '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(ShotLists, Solution, ::testing::ValuesIn(SolutionFiles()), FileName);

// Every level of every shipped world, and every showcase level, has a shot list.
TEST(Solutions, CoverEveryShippedLevelAndEveryShowcase) {
  std::set<fs::path> solved;
  for (const fs::path& file : SolutionFiles()) {
    auto json = nlohmann::json::parse(ReadText(file));
    // Both sides of the comparison are normalised, so "solutions/../x.json" and "x.json" count as
    // one level.
    solved.insert(
        fs::weakly_canonical(file.parent_path() / json["level"]["file"].get<std::string>()));
  }
  std::vector<fs::path> levels;
  for (const auto& world : fs::directory_iterator(kWorlds)) {
    auto listing = nlohmann::json::parse(ReadText(world.path() / "world.json"));
    // An empty listing would otherwise pass without checking anything.
    ASSERT_FALSE(listing["levels"].empty()) << world.path();
    for (const auto& level : listing["levels"])
      levels.push_back(world.path() / level.get<std::string>());
  }
  // The cannon's course needs a tap, which golf sim cannot script: its scene test plays it.
  for (const auto& entry : fs::directory_iterator(kLevels)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("objects_") && name != "objects_cannon.json")
      levels.push_back(entry.path());
  }
  for (const fs::path& level : levels)
    EXPECT_TRUE(solved.count(fs::weakly_canonical(level))) << "no shot list for " << level;
}

}  // namespace
}  // namespace golf::testing
