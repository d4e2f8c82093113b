/*
 * Checks the steps a custom level passes through when it is saved: bytes to Base64 text, pixels to
 * PNG and back, the JSON record that holds a level with its thumbnail, and the folder tree where
 * records are stored. Record builds the sample records for the record and folder tests; Pattern
 * and ExpectSamePicture make and compare pictures for the PNG tests. The CustomLevelFilesTest
 * cases work on a real directory and often place files there directly, then look at what
 * CustomLevelFiles lists, removes or refuses. Many refusals are matched by a fragment of their
 * error text, so rewording a message can break a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/identifier.hpp"
#include "core/level_editor_file_data.hpp"
#include "editor/custom_level_files.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/png_image.hpp"
#include "tests/support/test_app.hpp"

namespace golf {
namespace {

namespace fs = std::filesystem;

TEST(Base64, RoundTripsEveryPaddingAndRejectsWhatIsNotBase64) {
  // Three bytes need no padding, two need one '=' and one needs two. The last row reaches + and /,
  // the two characters in which standard Base64 differs from the URL-safe alphabet: 0xFB 0xFF
  // splits into 62, 63 and 60, which gives "+/8=".
  const std::vector<std::pair<std::string, std::string>> known = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff", "+/8="}};
  for (const auto& [plain, text] : known) {
    const std::vector<uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(base64::Encode(bytes), text);
    EXPECT_EQ(base64::Decode(text), bytes) << text;
  }
  // "Zh==" carries bits past its one byte: not what an encoder writes.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v-_8=", "Zm 9", "=Zm9", "Zh=="})
    EXPECT_FALSE(base64::Decode(bad)) << bad;
}

// A picture whose pixels say where they are, so a row or channel mix-up shows.
engine::PixelImage Pattern(int width, int height, int channels) {
  // Values are cut to one byte: x * 20 at x = 13 is 260 and is stored as 4. At 12 by 7 the first
  // two channels stay below 256 (11 * 20 = 220, 6 * 36 = 216), so there each column and each row
  // has a value of its own.
  engine::PixelImage image{width, height, channels, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels.push_back(uint8_t(x * 20));
      image.pixels.push_back(uint8_t(y * 36));
      image.pixels.push_back(uint8_t((x * y * 7) & 255));
      if (channels == 4) image.pixels.push_back(uint8_t(255 - x * y));
    }
  }
  return image;
}

// Compares a decoded RGBA picture with its source of 3 or 4 channels; where the source has no
// alpha, 255 is expected. The ASSERT macros return from this function only, so the calling test
// goes on after a mismatch.
void ExpectSamePicture(const engine::PixelImage& rgba, const engine::PixelImage& original) {
  ASSERT_EQ(rgba.channels, 4);
  ASSERT_EQ(rgba.width, original.width);
  ASSERT_EQ(rgba.height, original.height);
  const size_t n = size_t(original.width) * original.height;
  for (size_t p = 0; p < n; ++p)
    for (int c = 0; c < 4; ++c)
      ASSERT_EQ(rgba.pixels[p * 4 + c],
                c < original.channels ? original.pixels[p * original.channels + c] : 255)
          << "pixel " << p << " channel " << c;
}

TEST(PngImage, RoundTripsRgbAndRgbaInTheirOwnColourType) {
  for (const auto& [channels, colourType] : {std::pair{3, 2}, std::pair{4, 6}}) {
    const engine::PixelImage image = Pattern(37, 23, channels);
    const std::vector<uint8_t> bytes = engine::Png::Encode(image);
    // A PNG begins with an 8-byte signature, a 4-byte chunk length, a 4-byte chunk type and two
    // 4-byte sizes, so the bit depth is at 8 + 16 = 24 and the colour type at 25. Type 2 is RGB
    // and type 6 is RGBA. The size check keeps both reads in bounds.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[24], 8) << "bit depth";
    EXPECT_EQ(bytes[25], colourType) << channels << " channels";
    auto back = engine::Png::DecodeRgba(bytes);
    ASSERT_TRUE(back);
    ExpectSamePicture(*back, image);
  }
  std::string error;
  // A 2 by 2 RGB picture needs 2 * 2 * 3 = 12 bytes and gets 3.
  EXPECT_TRUE(engine::Png::Encode({2, 2, 3, {1, 2, 3}}, &error).empty());  // too few bytes
  EXPECT_NE(error.find("cannot encode"), std::string::npos) << error;
  EXPECT_TRUE(engine::Png::Encode({1, 1, 2, {1, 2}}).empty());  // grey+alpha is not a thumbnail
}

TEST(PngImage, ReadsThumbnailsOfEarlierSavesAndRefusesWhatIsNotAWholePng) {
  // Written by the editor's earlier, hand-made encoder (12 x 7 RGB, the pattern above): level
  // files saved with it must still show their thumbnails.
  const auto earlier = base64::Decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAHCAIAAACz0DtzAAAAPUlEQVR4AWNkYGAQIYQYGVSAFDt+xMjgAVTEhx8x"
      "MuQAFYniR4wME4CKZPAjRoYtQEXK+BEjww2gIi38CAAVeA9R3Lqg8wAAAABJRU5ErkJggg==");
  ASSERT_TRUE(earlier);
  auto old = engine::Png::DecodeRgba(*earlier);
  ASSERT_TRUE(old);
  ExpectSamePicture(*old, Pattern(12, 7, 3));

  const std::vector<uint8_t> good = engine::Png::Encode(Pattern(37, 23, 3));
  std::vector<uint8_t> damaged = good;
  // The signature (8 bytes) and the header chunk (25) end at 33, and the next chunk's length and
  // type take 8 more, so its data begins at 41.
  damaged[45] ^= 0x5A;  // inside the picture data: its checksum no longer matches
  std::vector<uint8_t> huge = good;
  // The width is stored big-endian from byte 16, so 37 (0x00000025) becomes 0x7F000025. The
  // header's own checksum is not updated, yet the expected reason is the size limit, so that limit
  // has to be reported ahead of the mismatch.
  huge[16] = 0x7F;  // the header claims a width of about two billion pixels
  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Bad bad[] = {
      {"text", {'n', 'o', 't'}, "not a PNG file"},
      {"empty", {}, "not a PNG file"},
      {"damaged", damaged, "damaged PNG"},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 40), "damaged PNG"},
      {"too large", huge, "at most 4096"},
  };
  for (const Bad& b : bad) {
    std::string error;
    EXPECT_FALSE(engine::Png::DecodeRgba(b.bytes, &error)) << b.what;
    EXPECT_NE(error.find(b.reason), std::string::npos) << b.what << ": " << error;
  }
}

// Builds a level of 1 by 2 cells with one tile entry per cell and one object. The thumbnail is
// five plain bytes and no PNG: the record has to hand them back unchanged. The world is not
// checked here, which lets a later test pass -1.
LevelEditorFileData Record(const std::string& name, int32_t world) {
  LevelData level;
  level.name = name;
  level.mapWidth = 1;
  level.mapHeight = 2;
  level.levelTileMapData = {0x10000u, 0xFFFFFFFFu};
  ObjectData ball;
  ball._position = {0.5f, 0.5f};
  level.objectsData = {ball};
  LevelEditorFileData record;
  record.SetLevelData(level);
  record.SetThumbnail({1, 2, 3, 4, 5});
  record.worldID = world;
  return record;
}

TEST(LevelEditorFileData, KeepsItsKeyOrderAndRejectsRecordsThatAreNotLevelFiles) {
  const LevelEditorFileData record = Record("Comet Run", 3);
  const std::string text = record.ToJson();
  // Order is checked by position in the written text, because comparing the parsed records further
  // down says nothing about it.
  EXPECT_LT(text.find("\"levelDataJson\""), text.find("\"thumbnailJson\""));
  EXPECT_LT(text.find("\"thumbnailJson\""), text.find("\"worldID\""));
  auto back = LevelEditorFileData::FromJson(text);
  ASSERT_TRUE(back) << back.error;
  EXPECT_EQ(*back.value, record);
  EXPECT_EQ(back.value->GetThumbnailTexture(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  auto level = back.value->GetLevelData();
  ASSERT_TRUE(level);
  EXPECT_EQ(level.value->name, "Comet Run");

  struct Bad {
    std::string text;
    std::string reason;
  };
  // The level is JSON text stored as a string inside the JSON record, hence the escaped quotes.
  // The fifth row claims 2 * 1 = 2 cells but brings no tiles. The last two rows carry "{}" as
  // their level, so the error has to name the other key.
  const Bad bad[] = {
      {"not json", ""},
      {"[1, 2]", ""},
      {R"({"thumbnailJson": "", "worldID": 0})", "'levelDataJson' is missing"},
      {R"({"levelDataJson": 5})", "levelDataJson"},
      {R"({"levelDataJson": "{\"mapWidth\": 2, \"mapHeight\": 1}"})",
       "'levelDataJson' is not a level"},
      {R"({"levelDataJson": "{}", "thumbnailJson": "**"})", "'thumbnailJson' is not Base64"},
      {R"({"levelDataJson": "{}", "worldID": "three"})", "worldID"},
  };
  for (const Bad& b : bad) {
    auto parsed = LevelEditorFileData::FromJson(b.text);
    EXPECT_FALSE(parsed) << b.text;
    EXPECT_NE(parsed.error.find(b.reason), std::string::npos) << b.text << " -> " << parsed.error;
  }
}

// GoogleTest builds a new fixture object for each test. dir must stay declared before files:
// members are initialised in declaration order, and files takes its path from dir.
class CustomLevelFilesTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  CustomLevelFiles files{dir.path()};
};

TEST_F(CustomLevelFilesTest, OneFilePerIdPerWorldAndListsOnlyThatWorld) {
  const std::string id = NewIdentifier();
  EXPECT_TRUE(files.List(3).levels.empty());  // no folder, no levels, no complaint
  EXPECT_TRUE(files.List(3).skipped.empty());

  ASSERT_TRUE(files.Write(Record("First", 3), id));
  ASSERT_TRUE(files.Write(Record("Renamed", 3), id));  // same id: the same file, replaced
  // The world picks the folder and the id picks the file name, so the same id in world 2 is a
  // different file.
  EXPECT_TRUE(files.Exists(id, 3));
  EXPECT_FALSE(files.Exists(id, 2));
  EXPECT_EQ(fs::path(*files.FileOf(id, 3)),
            dir.path() / "CustomLevels" / "world_3" / (id + ".json"));
  auto listing = files.List(3);
  ASSERT_EQ(listing.levels.size(), 1u);
  EXPECT_EQ(listing.levels[0].record.GetLevelData().value->name, "Renamed");
  EXPECT_EQ(listing.levels[0].file, *files.FileOf(id, 3));
  EXPECT_TRUE(files.List(2).levels.empty());
  // Each write went through a temporary file of its own, and none is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(files.WorldFolder(3)), {}), 1);

  ASSERT_TRUE(files.Delete(id, 3));
  EXPECT_FALSE(files.Exists(id, 3));
  EXPECT_TRUE(files.Delete(id, 3));  // nothing left to delete is not a failure
}

TEST_F(CustomLevelFilesTest, OnlyJsonFilesAreListedAndOneThatIsNotALevelFileIsNamed) {
  const std::string good = NewIdentifier();
  ASSERT_TRUE(files.Write(Record("Good", 0), good));
  const fs::path folder = files.WorldFolder(0);
  // Each ofstream is a temporary object, closed at the end of its statement, so the text is
  // written out before List reads the folder.
  std::ofstream(folder / "broken.json") << "{\"levelDataJson\": \"{\\\"mapWidth\\\": -1}\"}";
  std::ofstream(folder / "notes.txt") << "hello";
  // What a save killed halfway leaves: a whole level file under a temporary name.
  fs::copy_file(*files.FileOf(good, 0), folder / (good + ".json.tmp-4242"));
  const std::string before = *engine::Files::ReadText(folder / "broken.json");

  auto listing = files.List(0);
  ASSERT_EQ(listing.levels.size(), 1u);
  EXPECT_EQ(listing.levels[0].record.GetLevelData().value->name, "Good");
  // Of the four files in the folder one is listed and one is reported; the text file and the
  // temporary are passed over without an entry in skipped.
  ASSERT_EQ(listing.skipped.size(), 1u);
  EXPECT_NE(listing.skipped[0].find("broken.json"), std::string::npos) << listing.skipped[0];
  EXPECT_NE(listing.skipped[0].find("mapWidth"), std::string::npos) << listing.skipped[0];
  EXPECT_EQ(*engine::Files::ReadText(folder / "broken.json"), before);  // left as it was
}

TEST_F(CustomLevelFilesTest, StaleTemporariesAreRemovedAndNothingElse) {
  const std::string id = NewIdentifier();
  ASSERT_TRUE(files.Write(Record("Kept", 0), id));
  ASSERT_TRUE(files.Write(Record("Kept too", 2), id));
  // One leftover in each of two worlds, so a single call has to visit both to reach the count of
  // 2. The second suffix mixes letters, digits, _ and -.
  const fs::path stale[] = {files.WorldFolder(0) / (id + ".json.tmp-123"),
                            files.WorldFolder(2) / (id + ".json.tmp-AbC_-9")};
  for (const fs::path& file : stale) std::ofstream(file) << "{\"levelDa";
  std::ofstream(files.WorldFolder(0) / "notes.txt") << "mine";

  EXPECT_EQ(files.RemoveStaleTemporaries(), 2);
  for (const fs::path& file : stale) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_TRUE(files.Exists(id, 0));
  EXPECT_TRUE(files.Exists(id, 2));
  EXPECT_TRUE(fs::exists(files.WorldFolder(0) / "notes.txt"));
  EXPECT_EQ(files.RemoveStaleTemporaries(), 0);
  // A data folder that does not exist simply has nothing to remove.
  EXPECT_EQ(CustomLevelFiles(dir.path() / "nowhere").RemoveStaleTemporaries(), 0);
}

TEST_F(CustomLevelFilesTest, AFailedWriteLeavesNoTemporaryAndSaysWhy) {
  const std::string id = NewIdentifier();
  // A folder where the file would go: the rename over it fails.
  fs::create_directories(*files.FileOf(id, 1));
  std::string error;
  EXPECT_FALSE(files.Write(Record("Blocked", 1), id, &error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  // The one entry is the blocking folder itself; a temporary left behind would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(files.WorldFolder(1)), {}), 1);
}

TEST_F(CustomLevelFilesTest, DeletingAListedFileRemovesThatFileWhateverTheIdInsideIt) {
  const std::string id = NewIdentifier();
  ASSERT_TRUE(files.Write(Record("Original", 0), id));
  const fs::path folder = files.WorldFolder(0);
  const fs::path original = *files.FileOf(id, 0);
  // The copy has the same content as the original, so only the path can tell DeleteListed which of
  // the two is meant.
  fs::copy_file(original, folder / "copy of it.json");
  LevelData badId;
  badId.id = "not an id!";
  // A malformed id inside a file does not keep it off the list: odd.json is the third entry
  // expected below.
  LevelEditorFileData odd;
  odd.SetLevelData(badId);
  std::ofstream(folder / "odd.json") << odd.ToJson();

  auto listing = files.List(0);
  ASSERT_EQ(listing.levels.size(), 3u);
  for (const auto& listed : listing.levels) {
    if (listed.file == original) continue;
    std::string error;
    EXPECT_TRUE(files.DeleteListed(listed.file, &error)) << listed.file << ": " << error;
    EXPECT_FALSE(fs::exists(listed.file));
  }
  EXPECT_TRUE(fs::exists(original));  // deleting its copy left it alone
  ASSERT_EQ(files.List(0).levels.size(), 1u);

  // Only level files of this data folder's worlds.
  std::ofstream(folder / "notes.txt") << "mine";
  std::ofstream(folder / (id + ".json.tmp-1")) << "{";
  std::ofstream(dir.path() / "outside.json") << "{}";
  // In turn: a wrong extension, a temporary, a file above CustomLevels, that same file reached
  // through "..", a place beside the world folders, and one a folder too deep. The last two are
  // never created, and still the answer must be a refusal, not success because nothing was there.
  const fs::path refused[] = {folder / "notes.txt",
                              folder / (id + ".json.tmp-1"),
                              dir.path() / "outside.json",
                              folder / ".." / ".." / "outside.json",
                              dir.path() / "CustomLevels" / "outside.json",
                              dir.path() / "CustomLevels" / "world_0" / "sub" / "x.json"};
  for (const fs::path& file : refused) {
    std::string error;
    EXPECT_FALSE(files.DeleteListed(file, &error)) << file;
    EXPECT_NE(error.find("is not a level file"), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));
  EXPECT_TRUE(fs::exists(dir.path() / "outside.json"));
  EXPECT_TRUE(fs::exists(original));
}

TEST_F(CustomLevelFilesTest, IdsThatCouldLeaveTheFolderAreRefused) {
  // The rows of plain A's have 21 and 23 characters, one on either side of the length 22. The
  // first row and those with a single /, + or . among the A's are exactly 22 long, so it is their
  // characters that must get them refused.
  const std::string ids[] = {"../../../../etc/passwd",  "../world_1/AAAAAAAAAAAAAAAAAAAAAA",
                             "AAAAAAAAAAA/AAAAAAAAAA",  "AAAAAAAAAAAAAAAAAAAAA",
                             "AAAAAAAAAAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAAAA+A",
                             "AAAAAAAAAAAAAAAAAAAA.A",  "",
                             std::string(22, '\0')};
  for (const std::string& id : ids) {
    std::string error;
    EXPECT_FALSE(files.Write(Record("Sneaky", 0), id, &error)) << id;
    EXPECT_NE(error.find("is not a level identifier"), std::string::npos) << error;
    EXPECT_FALSE(files.Exists(id, 0));
    // Delete returns true for a valid id whose file is already gone, so false here means the id
    // itself was turned down.
    EXPECT_FALSE(files.Delete(id, 0));
  }
  std::string error;
  // The id is a valid one this time, which leaves the world index as the only cause.
  EXPECT_FALSE(files.Write(Record("Nowhere", -1), NewIdentifier(), &error));
  EXPECT_NE(error.find("not a world index"), std::string::npos);
  // Nothing was written anywhere.
  EXPECT_FALSE(fs::exists(dir.path() / "CustomLevels"));
}

}  // namespace
}  // namespace golf
