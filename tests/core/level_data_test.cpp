/*
 * Pins down the stored form of a level: LevelData::FromJson turns JSON text into a record and
 * ToJson turns the record back into text. Both return a result holding either a value or an error
 * that names the field at fault. FromJson checks types, number ranges and the tile count, but lets
 * positions far off the map through. Two kinds of equality are kept apart: SameContent compares
 * the stored fields, while == and the hash go by the id alone. SampleLevel supplies the filled
 * record that several tests copy or alter.
 */
#include "core/level_data.hpp"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <unordered_set>

#include <gtest/gtest.h>

#include "engine/tilemap/tile_word.hpp"

namespace golf {
namespace {

// The values are picked to be hard to store: a non-ASCII name, floats with no exact binary form, a
// very small one, the largest finite float, and tile words that use the top bits. A new record
// gets a fresh id, so two calls give levels that are not equal.
LevelData SampleLevel() {
  LevelData level;
  level.name = "Über Bend";
  level.order = 7;
  level.difficulty = 5;
  level.par = 4;
  level.strokes = 6;
  level.mapWidth = 2;
  level.mapHeight = 3;
  level.tileSet = 2;
  level.easyPath = {{1, {0.5f, 0.5f}}, {0, {1.1f, 2.3f}}};
  level.normalPath = {{0, {-0.1f, 1e-7f}}};
  level.hardPath = {{2, {3.4028235e38f, 0.3f}}};
  // The 2 x 3 map needs exactly 6 words; FromJson refuses a list whose length differs from width
  // times height.
  level.levelTileMapData = {
      engine::TileWord::kEmpty,
      engine::TileWord::Make(5, 1),
      engine::TileWord::Make(3, 2, engine::TileWord::kRotated90 | engine::TileWord::kFlipY),
      engine::TileWord::Make(0, 3) | engine::TileWord::kUpdateMark,
      0,
      0xFFFF0000u};
  level.objectsData = {{0, {0.5f, 0.5f}, 0, false, 0, 0}, {7, {1.5f, 2.5f}, 270, true, 3, 2}};
  return level;
}

TEST(LevelData, NewRecordHasDefaultsAndAFreshId) {
  // Two records made in a row must not share an id, because == and std::hash would then treat them
  // as the same level.
  LevelData a, b;
  EXPECT_EQ(a.id.size(), 22u);
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.par, 3);
  EXPECT_EQ(a.strokes, 3);
  EXPECT_EQ(a.order, 0);
  EXPECT_TRUE(a.name.empty());
  EXPECT_TRUE(a.easyPath.empty() && a.normalPath.empty() && a.hardPath.empty());
}

TEST(LevelData, RoundTripKeepsEveryField) {
  const LevelData level = SampleLevel();
  // The id has to travel in the text too. If it were lost, FromJson would give the level a new one
  // and SameContent would fail.
  auto back = LevelData::FromJson(*level.ToJson().value);
  ASSERT_TRUE(back) << back.error;
  EXPECT_TRUE(back.value->SameContent(level));
  // The first word is kEmpty with all 32 bits set, a value that a signed 32-bit reader could not
  // hold.
  EXPECT_EQ(back.value->levelTileMapData[0], 0xFFFFFFFFu);
  EXPECT_TRUE(back.value->levelThumbnail.empty());
}

// Equality follows the field list: a change to any stored field shows.
TEST(LevelData, SameContentSeesEveryField) {
  const LevelData level = SampleLevel();
  // Each entry changes one stored field of a copy. A field that SameContent forgot would make its
  // entry fail, so a newly stored field needs an entry here as well.
  const std::function<void(LevelData&)> changes[] = {
      [](LevelData& l) { l.name += "!"; },
      [](LevelData& l) { l.id += "x"; },
      [](LevelData& l) { ++l.order; },
      [](LevelData& l) { ++l.difficulty; },
      [](LevelData& l) { ++l.par; },
      [](LevelData& l) { ++l.strokes; },
      [](LevelData& l) { ++l.mapWidth; },
      [](LevelData& l) { ++l.mapHeight; },
      [](LevelData& l) { ++l.tileSet; },
      [](LevelData& l) { l.easyPath[1].nodeType = 3; },
      [](LevelData& l) { l.normalPath[0].nextPos.y = 2; },
      [](LevelData& l) { l.hardPath.clear(); },
      [](LevelData& l) { l.levelTileMapData[4] = 1; },
      [](LevelData& l) { l.objectsData[1].velocity = 3; },
      [](LevelData& l) { l.objectsData[1].isActive = false; },
      [](LevelData& l) { l.levelThumbnail.push_back(0); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    // Apart from the entry that edits the id, the copy keeps it, so == would still call the two
    // levels equal.
    LevelData changed = level;
    changes[i](changed);
    EXPECT_FALSE(changed.SameContent(level)) << "change " << i;
  }
  EXPECT_TRUE(LevelData(level).SameContent(level));
}

TEST(LevelData, TextHasKeysInOrderWordsUnsignedAndEmptyThumbnail) {
  LevelData level = SampleLevel();
  level.easyPath.clear();
  level.normalPath.clear();
  level.hardPath.clear();
  // The first word must appear as 4294967295; written as a signed number it would be -1.
  level.levelTileMapData = {0xFFFFFFFFu, 65536, 131072, 196608, 262144, 1};
  // The members are given in the order id, position, rotation, isActive, color, velocity. 0.1f has
  // to print as 0.1, not as the longer 0.10000000149011612 that the same value has as a double.
  level.objectsData = {{1, {4.5f, 0.1f}, 90, true, 2, 1}};
  const std::string expected =
      R"({"name":"Über Bend","id":")" + level.id +
      R"(","order":7,"difficulty":5,"par":4,"strokes":6,"mapWidth":2,"mapHeight":3,"tileSet":2,)"
      R"("easyPath":[],"normalPath":[],"hardPath":[],)"
      R"("levelTileMapData":[4294967295,65536,131072,196608,262144,1],)"
      R"("objectsData":[{"_id":1,"_position":{"x":4.5,"y":0.1},"rotation":90,"isActive":true,)"
      R"("color":2,"velocity":1}],"levelThumbnail":[]})";
  EXPECT_EQ(level.ToJson().value, expected);
}

TEST(LevelData, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  // Unknown keys are skipped inside nested records too, such as 'speed' in a path node and 'extra'
  // in an object. The object gives just its _id, so its position stays at (0, 0).
  auto parsed = LevelData::FromJson(
      R"({"name":"Old","id":"abcdefghijklmnopqrstuv","mapWidth":1,"mapHeight":1,)"
      R"("easyPath":[{"nodeType":0,"nextPos":{"x":1,"y":2},"speed":9}],)"
      R"("levelTileMapData":[65536],"objectsData":[{"_id":3,"extra":[1,2]}],)"
      R"("author":"someone","version":{"major":2}})");
  ASSERT_TRUE(parsed) << parsed.error;
  const LevelData& level = *parsed.value;
  EXPECT_EQ(level.name, "Old");
  EXPECT_EQ(level.id, "abcdefghijklmnopqrstuv");
  EXPECT_EQ(level.par, 3);
  EXPECT_EQ(level.strokes, 3);
  EXPECT_TRUE(level.normalPath.empty());
  EXPECT_TRUE(level.hardPath.empty());
  ASSERT_EQ(level.easyPath.size(), 1u);
  EXPECT_EQ(level.easyPath[0].nextPos, (engine::Vector2{1, 2}));
  ASSERT_EQ(level.objectsData.size(), 1u);
  EXPECT_EQ(level.objectsData[0]._id, 3);
  EXPECT_EQ(level.objectsData[0]._position, (engine::Vector2{0, 0}));

  // Without an id the level is a new record and gets a fresh one.
  auto noId = LevelData::FromJson(R"({"name":"x"})");
  ASSERT_TRUE(noId);
  EXPECT_EQ(noId.value->id.size(), 22u);
}

TEST(LevelData, TextsThatAreNotLevelsSayWhy) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Several numbers lie just past a type's range: 4294967296 is 2^32, one more than a tile word
  // holds, and 256 is one more than a byte holds. -1e308 fits a double but not a float, while
  // 1e999 fits neither. The cases with a bad tile word give a map whose cell count matches the
  // list, so the word is at fault and not the length.
  const Case cases[] = {
      {"", "not valid JSON"},
      {"{\"name\":", "not valid JSON"},
      {"[1,2]", "not a JSON object"},
      {R"({"par":"three"})", "'par' is not a 32-bit integer"},
      {R"({"par":2.5})", "'par' is not a 32-bit integer"},
      {R"({"par":3000000000})", "'par' is not a 32-bit integer"},
      {R"({"mapWidth":1,"mapHeight":1,"levelTileMapData":[-1]})",
       "'levelTileMapData[0]' is not an unsigned 32-bit integer"},
      {R"({"mapWidth":1,"mapHeight":1,"levelTileMapData":[4294967296]})",
       "'levelTileMapData[0]' is not an unsigned 32-bit integer"},
      {R"({"mapWidth":1,"mapHeight":3,"levelTileMapData":[1,2,-1]})",
       "'levelTileMapData[2]' is not an unsigned 32-bit integer"},
      {R"({"mapWidth":1,"mapHeight":2,"levelTileMapData":[1,2.5]})",
       "'levelTileMapData[1]' is not an unsigned 32-bit integer"},
      {R"({"mapWidth":1,"mapHeight":1,"levelTileMapData":[-0]})",
       "'levelTileMapData[0]' is not an unsigned 32-bit integer"},
      {R"({"objectsData":[{"_position":{"x":"1"}}]})",
       "'objectsData[0]._position.x' is not a number"},
      {R"({"objectsData":{}})", "'objectsData' is not an array"},
      {R"({"isActive":1,"objectsData":[{"isActive":1}]})",
       "'objectsData[0].isActive' is not true or false"},
      {R"({"levelThumbnail":[256]})", "'levelThumbnail[0]' is not a byte (0-255)"},
      {R"({"mapWidth":3,"mapHeight":2,"levelTileMapData":[0,0,0]})",
       "'levelTileMapData' has 3 words but the map is 3 x 2 (6 cells)"},
      {R"({"mapWidth":-1,"mapHeight":0})", "must not be negative"},
      // Numbers too large for their field name the field instead of failing the whole parse.
      {R"({"name":"x","par":1e999})", "'par' is not a 32-bit integer"},
      {R"({"objectsData":[{"_id":0},{"_position":{"x":1e999}}]})",
       "'objectsData[1]._position.x' is not a number that fits a 32-bit float"},
      {R"({"easyPath":[{"nextPos":{"y":-1e308}}]})",
       "'easyPath[0].nextPos.y' is not a number that fits a 32-bit float"},
      {R"({"mapWidth":1,"mapHeight":1,"levelTileMapData":[1e999]})",
       "'levelTileMapData[0]' is not an unsigned 32-bit integer"},
      // Broken JSON is refused even where the reader would skip the key.
      {R"({"author":[1,,2],"par":2})", "not valid JSON"},
      {R"({"author":tru,"par":2})", "not valid JSON"},
      {R"({"par":2} {"par":3})", "not valid JSON"},
      {"{\"name\":\"a\xff\"}", "not valid JSON"},
  };
  for (const Case& c : cases) {
    auto parsed = LevelData::FromJson(c.text);
    EXPECT_FALSE(parsed) << c.text;
    EXPECT_NE(parsed.error.find(c.reason), std::string::npos)
        << c.text << " gave: " << parsed.error;
  }
}

TEST(LevelData, MinusZeroKeepsItsSign) {
  // Written as an integer or not, and with a "-0" elsewhere in a string or not.
  for (const char* text : {R"({"objectsData":[{"_position":{"x":-0,"y":-0.0}}]})",
                           R"({"name":"a-0","objectsData":[{"_position":{"x":-0.0,"y":-0}}]})"}) {
    auto parsed = LevelData::FromJson(text);
    ASSERT_TRUE(parsed) << parsed.error;
    ASSERT_EQ(parsed.value->objectsData.size(), 1u);
    // -0.0 == 0.0 is true, so a plain comparison would miss a lost sign; signbit reads the sign
    // itself. Both spellings are tried for x and for y, because -0 read as an integer would become
    // plain 0.
    EXPECT_TRUE(std::signbit(parsed.value->objectsData[0]._position.x)) << text;
    EXPECT_TRUE(std::signbit(parsed.value->objectsData[0]._position.y)) << text;
  }
}

TEST(LevelData, HugeAndDeeplyNestedTextsAreRefusedWithoutParsing) {
  // The name alone fills kMaxTextBytes, so the key, quotes and braces around it push the text over
  // the limit.
  std::string huge = R"({"name":")" + std::string(json_io::kMaxTextBytes, 'a') + R"("})";
  auto parsed = LevelData::FromJson(huge);
  EXPECT_FALSE(parsed);
  EXPECT_NE(parsed.error.find("at most"), std::string::npos) << parsed.error;

  // The 5000 opening and 5000 closing brackets balance, which leaves the nesting depth as the one
  // thing wrong. The value belongs to a key the reader would ignore, yet the text is refused.
  const std::string deep = R"({"author":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  parsed = LevelData::FromJson(deep);
  EXPECT_FALSE(parsed);
  EXPECT_NE(parsed.error.find("not valid JSON"), std::string::npos) << parsed.error;
}

// JSON has no way to write NaN or infinity, so ToJson returns an error with the path of the field.
TEST(LevelData, WritingRefusesNumbersThatAreNotFinite) {
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    LevelData level = SampleLevel();
    level.objectsData[1]._position.y = bad;
    auto text = level.ToJson();
    EXPECT_FALSE(text);
    EXPECT_NE(text.error.find("'objectsData[1]._position.y'"), std::string::npos) << text.error;
    // A new sample is needed, or the bad object position set above would still be in the level and
    // could be reported as well.
    level = SampleLevel();
    level.hardPath[0].nextPos.x = bad;
    EXPECT_NE(level.ToJson().error.find("'hardPath[0].nextPos.x'"), std::string::npos);
  }
}

// The stored format does not move by a byte: every shipped level and every test fixture reads
// and writes back to the very text it was read from.
TEST(LevelData, ShippedAndFixtureLevelsWriteBackByteForByte) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const fs::path& root : {fs::path(GOLF_SOURCE_ASSETS_DIR) / "worlds",
                               fs::path(GOLF_TEST_SOURCE_DIR) / "tests" / "levels"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const fs::path& p = entry.path();
      // world.json and files lying directly in a 'solutions' folder are skipped; the other .json
      // files under both roots must each read as a level.
      if (p.extension() == ".json" && p.filename() != "world.json" &&
          p.parent_path().filename() != "solutions")
        files.push_back(p);
    }
  }
  // If the walk found nothing, the loop below would pass without comparing anything, so a minimum
  // number of files is required.
  ASSERT_GT(files.size(), 40u);
  for (const fs::path& file : files) {
    // Binary mode keeps line endings as they are on disk. Text mode on Windows would turn CRLF
    // into LF and hide a difference.
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // ToJson writes no final newline, so one at the end of the file is dropped before the
    // comparison. A second one would stay and fail it.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    auto level = LevelData::FromJson(text);
    ASSERT_TRUE(level) << file << ": " << level.error;
    EXPECT_EQ(level.value->ToJson().value, text) << file;
  }
}

TEST(LevelData, EqualityHashAndTextFollowTheId) {
  LevelData a = SampleLevel();
  // b has the id of a but other content; c has the content of a under another id.
  LevelData b;
  b.id = a.id;
  b.name = "something else";
  LevelData c = a;
  c.id = "another";
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_EQ(std::hash<LevelData>{}(a), std::hash<LevelData>{}(b));
  // a and b count as the same key, so the set holds one of them plus c.
  std::unordered_set<LevelData> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(a.ToString(), a.id);
}

TEST(LevelData, FloatsReadBackToTheSameValue) {
  // A fixed seed makes the engine produce the same sequence on each run, so a failure can be
  // repeated.
  std::mt19937 random(1234);
  std::uniform_int_distribution<uint32_t> bits;
  LevelData level;
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach the whole float range, denormals and huge values included, where
    // random decimal numbers would cluster in a small part of it.
    uint32_t raw = bits(random);
    float value;
    // memcpy copies the bits without the undefined behaviour of reading a uint32_t through a float
    // pointer.
    std::memcpy(&value, &raw, sizeof value);
    // About 1 pattern in 256 has all exponent bits set, which means infinity or NaN, and a single
    // one would make ToJson refuse the whole level.
    if (!std::isfinite(value)) continue;
    level.objectsData.push_back({0, {value, -value}, 0, false, 0, 0});
  }
  auto back = LevelData::FromJson(*level.ToJson().value);
  ASSERT_TRUE(back) << back.error;
  // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
  ASSERT_EQ(back.value->objectsData.size(), level.objectsData.size());
  for (size_t i = 0; i < level.objectsData.size(); ++i) {
    ASSERT_EQ(back.value->objectsData[i]._position, level.objectsData[i]._position) << i;
  }
}

TEST(LevelData, CellsAreStoredColumnByColumnFromBottomLeft) {
  // The index is x * height + y: in a map 5 cells high, (2, 0) is 2 * 5 + 0 = 10 and (0, 4) is 0 *
  // 5 + 4 = 4.
  EXPECT_EQ(engine::TileWord::CellIndex(2, 0, 5), 10);
  EXPECT_EQ(engine::TileWord::CellIndex(0, 4, 5), 4);
  LevelData level;
  level.mapWidth = 3;
  level.mapHeight = 5;
  level.levelTileMapData.assign(15, 0);
  level.levelTileMapData[10] = engine::TileWord::Make(9, 4);
  EXPECT_EQ(level.TileAt(2, 0), engine::TileWord::Make(9, 4));
  // Column 3 is one past the last and would index 3 * 5 + 0 = 15, beyond the 15 words; column -1
  // would give -5 + 2 = -3. TileAt answers kEmpty for both.
  EXPECT_EQ(level.TileAt(3, 0), engine::TileWord::kEmpty);
  EXPECT_EQ(level.TileAt(-1, 2), engine::TileWord::kEmpty);
}

}  // namespace
}  // namespace golf
