// Preferences, files, localisation, random numbers, device facts and the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "engine/platform/device.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/random.hpp"
#include "tests/support/test_app.hpp"

namespace {

using golf::testing::HeadlessGame;
using golf::testing::TempDir;

TEST(Prefs, TypedValuesAndKeys) {
  TempDir dir;
  engine::Prefs prefs(dir.path() / "prefs.sqlite");
  prefs.SetInt("coins", 42);
  // 0.25 has an exact binary form, so the float can be compared with plain equality after its trip
  // through the store.
  prefs.SetFloat("volume", 0.25f);
  prefs.SetString("name", "Zé Órbita");
  EXPECT_EQ(prefs.GetInt("coins"), 42);
  EXPECT_EQ(prefs.GetFloat("volume"), 0.25f);
  EXPECT_EQ(prefs.GetString("name"), "Zé Órbita");
  // The key exists but holds text, so the integer read hands back the caller's default of -1
  // instead of trying to convert.
  EXPECT_EQ(prefs.GetInt("name", -1), -1) << "a string is not an int";
  EXPECT_TRUE(prefs.HasKey("coins"));
  prefs.DeleteKey("coins");
  EXPECT_FALSE(prefs.HasKey("coins"));
  EXPECT_EQ(prefs.GetInt("coins", 7), 7);
}

// Each round forks a child that writes and dies at once, then the parent opens the same file and
// looks for that round's values. Three rounds make the later ones overwrite existing keys, and the
// round number in the value gives away a stale read.
TEST(Prefs, AWriteSurvivesAProcessKilledRightAfterIt) {
  TempDir dir;
  auto file = dir.path() / "prefs.sqlite";
  for (int round = 0; round < 3; ++round) {
    // The parent's own Prefs further down ends with the loop body, so no open store is carried
    // across the next fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::Prefs prefs(file);
      prefs.SetString("SavedData", "round " + std::to_string(round));
      prefs.SetInt("round", round);
      raise(SIGKILL);  // no destructor, no close: only what was committed remains
      // SIGKILL cannot be caught, so this is only a backstop: a child that got past it must not
      // run on into the parent's test code.
      _exit(0);
    }
    int status = 0;
    // Blocks until the child is dead, so the reads below cannot race its writes.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    engine::Prefs prefs(file);
    EXPECT_EQ(prefs.GetString("SavedData"), "round " + std::to_string(round));
    // The default of -1 matches no round; with a default of 0 a lost write in round 0 would go
    // unnoticed.
    EXPECT_EQ(prefs.GetInt("round", -1), round);
  }
}

TEST(Prefs, UnopenableFileIsReportedByName) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "blocked.sqlite");  // a folder, not a file
  try {
    engine::Prefs prefs(dir.path() / "blocked.sqlite");
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // Only the file's own name is looked for, which leaves the rest of the message free to change.
    EXPECT_NE(std::string(e.what()).find("blocked.sqlite"), std::string::npos);
  }
}

// The store held in memory answers every call as the file does, step by step.
TEST(Prefs, InMemoryStoreAnswersLikeTheFile) {
  TempDir dir;
  engine::Prefs file(dir.path() / "prefs.sqlite");
  engine::Prefs memory;
  // The defaulted comparison covers all six members, so one EXPECT_EQ per step checks every
  // answer.
  struct Answers {
    int i;
    float f;
    std::string s;
    bool has, copied, same;
    bool operator==(const Answers&) const = default;
  };
  // Each step changes both stores alike, then reads back what the game reads.
  const std::function<void(engine::Prefs&)> steps[] = {
      [](engine::Prefs& p) { p.SetInt("a", 3); },
      [](engine::Prefs& p) { p.SetString("a", "three"); },  // a key takes the newest type
      [](engine::Prefs& p) { p.SetFloat("b", 0.5f); },
      [](engine::Prefs& p) { p.CopyKey("a", "c"); },
      [](engine::Prefs& p) { p.SetInt("c", 0); },
      [](engine::Prefs& p) { p.DeleteKey("a"); },
      [](engine::Prefs& p) { p.DeleteAll(); },
  };
  // Reading also writes: CopyKey stores into "d". Braces evaluate their items left to right, so
  // the copy is made before SameValue compares "b" with "d". Both stores go through this after
  // each step and so stay in line.
  auto read = [](engine::Prefs& p) {
    return Answers{p.GetInt("a", -1), p.GetFloat("b", -1), p.GetString("a", "none"),
                   p.HasKey("c"),     p.CopyKey("b", "d"), p.SameValue("b", "d")};
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i](file);
    steps[i](memory);
    EXPECT_EQ(read(file), read(memory)) << "after step " << i;
  }
  // A missing key cannot be copied, and it does not count as equal even to itself.
  EXPECT_FALSE(memory.CopyKey("missing", "e"));
  EXPECT_FALSE(memory.SameValue("missing", "missing"));
}

// A game kept in memory writes nothing: no preferences file, no log, no device identifier.
TEST(Prefs, AGameInMemoryLeavesItsDataFolderUnmade) {
  TempDir dir;
  // A subfolder, because the temporary folder itself exists already and would make the check at
  // the end meaningless.
  const auto data = dir.path() / "data";
  auto options = golf::testing::HeadlessOptions(data);
  options.inMemory = true;
  {
    // The inner scope ends the game before the folder is looked for, so anything written during
    // shutdown would be caught as well.
    engine::App app(options);
    EXPECT_TRUE(app.prefs().SetString("SavedData", "{}"));
    EXPECT_EQ(app.prefs().GetString("SavedData"), "{}");
    EXPECT_EQ(app.device().uniqueIdentifier().size(), 32u);
    engine::Log::Warning("a line for no file");
    app.Step(3);
  }
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(Random, RangesFollowTheirBounds) {
  engine::Random rng(123);
  bool sawMin = false;
  for (int i = 0; i < 2000; ++i) {
    int v = rng.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the integer maximum is excluded";
    // With three equally likely values, 2000 draws without a single 0 would be a fault in the
    // range, not bad luck.
    sawMin |= v == 0;
    float f = rng.Range(1.0f, 2.0f);
    ASSERT_GE(f, 1.0f);
    ASSERT_LE(f, 2.0f);
    auto p = rng.insideUnitSphere();
    // Points may lie anywhere inside the sphere; comparing the squared length with 1 saves the
    // square root.
    ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
  }
  EXPECT_TRUE(sawMin);
  // An empty integer range gives its bound back, although the maximum is otherwise excluded.
  EXPECT_EQ(rng.Range(5, 5), 5);
  engine::Random a(9), b(9);
  EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000)) << "same seed, same numbers";
}

TEST(Localization, CurrentLanguageFallsBackToEnglishThenTheKey) {
  TempDir dir;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything reads it.
  std::ofstream(dir.path() / "en.json") << R"({"play": "Play", "only_en": "English only"})";
  std::ofstream(dir.path() / "pt.json") << R"({"play": "Jogar"})";
  HeadlessGame g;
  engine::Localization loc(dir.path());
  EXPECT_EQ(loc.availableLanguages(), (std::vector<std::string>{"en", "pt"}));
  int v = loc.version();
  EXPECT_TRUE(loc.SetLanguage("pt"));
  EXPECT_GT(loc.version(), v);
  EXPECT_EQ(loc.Get("play"), "Jogar");
  EXPECT_EQ(loc.Get("only_en"), "English only");
  int warnings = 0;
  // The listener holds a reference to a local that is destroyed before the game is, so it has to
  // be removed before the test ends.
  int id = g.app->logger().AddListener(
      [&](engine::LogLevel l, const std::string&) { warnings += l == engine::LogLevel::Warning; });
  EXPECT_EQ(loc.Get("no_such_term"), "no_such_term");
  EXPECT_EQ(loc.Get("no_such_term"), "no_such_term");
  EXPECT_EQ(warnings, 1) << "a missing term is logged once";
  g.app->logger().RemoveListener(id);
  EXPECT_FALSE(loc.SetLanguage("xx"));
}

// Games made one after another in a process read the same files: each starts from the files as
// they are then, and a term one game adds is not another's.
TEST(Localization, EveryGameReadsTheFilesAsTheyAreAndKeepsItsOwnTerms) {
  TempDir dir;
  std::ofstream(dir.path() / "en.json")
      << R"({"play": "Play", "quote": "\"Go\" \u00e9 \ud83d\ude00", "count": 3})";
  // This is valid JSON but not an object, and the next file breaks off inside a string. Both are
  // skipped with a warning and neither becomes a language.
  std::ofstream(dir.path() / "pt.json") << "[1]";
  std::ofstream(dir.path() / "xx.json") << R"({"play": "Pl)";
  HeadlessGame g;
  std::vector<std::string> warnings;
  int id = g.app->logger().AddListener([&](engine::LogLevel l, const std::string& text) {
    if (l == engine::LogLevel::Warning) warnings.push_back(text);
  });
  engine::Localization first(dir.path());
  EXPECT_EQ(first.availableLanguages(), std::vector<std::string>{"en"});
  EXPECT_EQ(first.Get("quote"), "\"Go\" \u00e9 \U0001F600");
  EXPECT_FALSE(first.Has("count")) << "only texts are terms";
  first.AddTerms("en", {{"play", "Tap"}});
  first.AddTerms("de", {{"play", "Spielen"}});
  EXPECT_EQ(first.Get("play"), "Tap");
  EXPECT_TRUE(first.SetLanguage("de"));
  EXPECT_EQ(first.availableLanguages(), (std::vector<std::string>{"de", "en"}));

  // Built while the first is still alive: neither its changed "play" nor its added "de" may show
  // here.
  engine::Localization second(dir.path());
  EXPECT_EQ(second.Get("play"), "Play");
  EXPECT_FALSE(second.SetLanguage("de"));
  // Two unreadable files times two Localization objects; the refused SetLanguage adds no warning.
  ASSERT_EQ(warnings.size(), 4u) << "each game reports the files it skips";
  for (const auto& w : warnings) EXPECT_NE(w.find("; skipped"), std::string::npos) << w;

  // The file is replaced between two objects, so terms remembered from the earlier reading would
  // show up as "Play" or as a leftover "quote".
  std::ofstream(dir.path() / "en.json", std::ios::trunc) << R"({"play": "Start"})";
  engine::Localization third(dir.path());
  EXPECT_EQ(third.Get("play"), "Start");
  EXPECT_FALSE(third.Has("quote"));
  g.app->logger().RemoveListener(id);
}

TEST(Resources, TextByPathAndFolderAndNoEscape) {
  TempDir assets;
  std::filesystem::create_directories(assets.path() / "Levels" / "Bots");
  // Written before a.json, so the order checked below has to come from the loader and not from the
  // order of creation.
  std::ofstream(assets.path() / "Levels" / "Bots" / "b.json") << "B";
  std::ofstream(assets.path() / "Levels" / "Bots" / "a.json") << "A";
  auto o = golf::testing::HeadlessOptions(assets.path() / "data");
  o.assetsDir = assets.path();
  engine::App app(o);
  EXPECT_EQ(engine::Resources::LoadText("Levels/Bots/a").value_or(""), "A");
  // The files sit one level further down, in Bots, so this also checks that subfolders are
  // searched.
  auto all = engine::Resources::LoadAllText("Levels");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "a");
  EXPECT_EQ(all[1].text, "B");
  EXPECT_FALSE(engine::Resources::LoadText("../data/prefs.sqlite"));
  EXPECT_FALSE(engine::Resources::LoadText("/etc/passwd"));
}

TEST(Device, IdentifierIsKeptAndOnlyHttpsLinksOpen) {
  TempDir dir;
  std::string first;
  {
    engine::Device d(dir.path(), true);
    first = d.uniqueIdentifier();
  }
  EXPECT_EQ(first.size(), 32u);
  // A second Device on the same folder has to find the stored identifier; a freshly made one would
  // differ.
  EXPECT_EQ(engine::Device(dir.path(), true).uniqueIdentifier(), first);
  EXPECT_EQ(engine::Device::platform(), "Editor");
  EXPECT_TRUE(engine::Device::IsAllowedUrl("https://example.org/page?x=1"));
  // Covers other schemes, https without a host, an address followed by a space and shell
  // characters, and the empty text.
  for (const char* bad : {"http://example.org", "file:///etc/passwd", "https://", "javascript:x",
                          "https://a.org/ $(rm -rf ~)", ""})
    EXPECT_FALSE(engine::Device::IsAllowedUrl(bad)) << bad;
}

TEST(Window, ScreenshotUnderXvfbHasThePortraitShape) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (scripts/test runs under xvfb-run)";
  const char* bin = GOLF_TEST_BIN_DIR;
  TempDir dir;
  auto shot = dir.path() / "shot.png";
  // Leak checks stay off for the windowed child: the X and GL drivers it loads are unloaded at
  // exit, and their allocations can then be neither symbolized nor suppressed.
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(bin) + "/golf --screenshot " +
                    shot.string() + " --frames 5 --data-dir " + (dir.path() / "data").string() +
                    " > " + (dir.path() / "out.txt").string() + " 2>&1";
  // The game runs as a process of its own. Its output goes to a file, which is printed if the exit
  // code is not zero.
  ASSERT_EQ(std::system(cmd.c_str()), 0)
      << engine::Files::ReadText(dir.path() / "out.txt").value_or("");
  std::ifstream png(shot, std::ios::binary);
  ASSERT_TRUE(png);
  // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type at 4 bytes each.
  // Width and height follow at offsets 16 and 20, most significant byte first.
  unsigned char header[24];
  png.read(reinterpret_cast<char*>(header), 24);
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  int w = be32(16), h = be32(20);
  // Cross-multiplied to stay in whole numbers: 540 x 960 passes because 540 * 16 and 960 * 9 are
  // both 8640.
  EXPECT_EQ(w * 16, h * 9) << w << "x" << h;
}

}  // namespace
