// The device storage the game core relies on: the preferences store and the data-folder lock.
#include <sqlite3.h>

#include <fstream>

#include <gtest/gtest.h>

#include "core/game_manager_host.hpp"
#include "engine/platform/data_lock.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/support/test_app.hpp"

namespace golf {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Gathers what the store has set aside in one folder. The directory listing has no fixed order, so
// the tests check the size before they use an entry by index.
std::vector<fs::path> Aside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("prefs.sqlite.damaged-"))
      found.push_back(entry.path());
  return found;
}

// Each kind of damage gets its own temporary folder, so exactly one file set aside can be expected
// every time. The last two checks matter as much as the move: the replacement store must hold none
// of the old keys and must accept writes at once.
TEST(PrefsStore, ADamagedFileIsMovedAsideKeptAndAFreshStoreStarts) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
  };
  const Case cases[] = {
      {"not a database", [](const fs::path& f) { std::ofstream(f) << "this is not SQLite"; }},
      {"another program's tables",
       [](const fs::path& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         // This leaves a sound SQLite database whose table was not made by the store, so a check
         // that the file merely opens as SQLite would not catch this case.
         sqlite3_exec(db, "CREATE TABLE prefs (name TEXT);", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"broken pages",
       [](const fs::path& f) {
         {
           // The inner scope closes the store before the raw handle opens the same file. The value
           // is long on purpose: 20000 characters cannot fit in fewer than five pages of 4096
           // bytes, so there is data beyond the first page to break.
           engine::Prefs good(f);
           good.SetString("SavedData", std::string(20000, 'x'));
         }
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         // Any content still in the write-ahead log is moved into the main file and the log is cut
         // to nothing. Otherwise the pages broken below could be covered by good copies in the
         // log.
         sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
         sqlite3_close(db);
         // Scribble over the pages after the schema page.
         std::fstream file(f, std::ios::in | std::ios::out | std::ios::binary);
         // With 4096-byte pages this is 100 bytes into the second page, and the 3000 bytes of junk
         // end at 7196, before the third page begins at 8192. The first page keeps its header and
         // schema, so the file still looks like a database.
         file.seekp(4096 + 100);
         const std::string junk(3000, '\x5a');
         file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    c.damage(file);
    // The size is taken before the store opens, because afterwards this path holds the fresh
    // store. An equal size on the moved file shows that it was not cut short or rewritten.
    const auto before = fs::file_size(file);
    engine::Prefs prefs(file);
    // Has to be an ASSERT, since the path is dereferenced a few lines further down.
    ASSERT_TRUE(prefs.movedAside()) << c.what;
    const auto kept = Aside(dir.path());
    ASSERT_EQ(kept.size(), 1u) << c.what;
    EXPECT_EQ(*prefs.movedAside(), kept[0]);
    EXPECT_EQ(fs::file_size(kept[0]), before) << c.what;
    EXPECT_FALSE(prefs.HasKey("SavedData")) << c.what;
    EXPECT_TRUE(prefs.SetString("SavedData", "{}")) << c.what;
    EXPECT_EQ(prefs.GetString("SavedData"), "{}");
  }
}

TEST(PrefsStore, AHealthyStoreOpensAsItIs) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  { engine::Prefs(file).SetInt("Sound", 1); }
  // The temporary store above is destroyed at the end of its statement, so this one reads the
  // value back from the file.
  engine::Prefs prefs(file);
  EXPECT_FALSE(prefs.movedAside());
  EXPECT_EQ(prefs.GetInt("Sound"), 1);
  EXPECT_TRUE(Aside(dir.path()).empty());
}

TEST(PrefsStore, AWriteBlockedByAnotherProgramFailsAndKeepsTheOldValue) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.sqlite";
  engine::Prefs prefs(file);
  ASSERT_TRUE(prefs.SetString("SavedData", "old"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // The transaction changes nothing itself. It holds the lock until the ROLLBACK, so both a plain
  // write and a copy have to fail in between.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(prefs.SetString("SavedData", "new"));  // after the store's 2 s busy wait
  EXPECT_FALSE(prefs.CopyKey("SavedData", "SavedDataBackup"));
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Read through the same object that failed to write, so a value kept in memory from the refused
  // write would show up here.
  EXPECT_EQ(prefs.GetString("SavedData"), "old");
  EXPECT_TRUE(prefs.SetString("SavedData", "new"));
  EXPECT_EQ(prefs.GetString("SavedData"), "new");
}

TEST(PrefsStore, CopyKeyKeepsTheValueAsStoredWhateverItsType) {
  TempDir dir;
  engine::Prefs prefs(dir.path() / "prefs.sqlite");
  prefs.SetInt("SavedData", 41);
  ASSERT_TRUE(prefs.CopyKey("SavedData", "SavedDataBackup"));
  EXPECT_EQ(prefs.GetInt("SavedDataBackup"), 41);
  EXPECT_EQ(prefs.GetString("SavedDataBackup", "none"), "none");  // still an int, not ""
  EXPECT_TRUE(prefs.SameValue("SavedData", "SavedDataBackup"));
  prefs.SetString("SavedData", "41");
  EXPECT_FALSE(prefs.SameValue("SavedData", "SavedDataBackup"));  // same digits, other type
  // A copy from a key that does not exist fails and leaves the target as it was, so the 41 copied
  // earlier is still there.
  EXPECT_FALSE(prefs.CopyKey("Missing", "SavedDataBackup"));
  EXPECT_EQ(prefs.GetInt("SavedDataBackup"), 41);
  EXPECT_FALSE(prefs.SameValue("Missing", "SavedData"));
}

TEST(DataFolderLock, ASecondGameOnTheFolderIsRefusedUntilTheFirstLetsGo) {
  TempDir dir;
  const fs::path folder = dir.path() / "data";
  std::string error;
  // The folder does not exist yet, and taking the lock creates it.
  auto first = engine::DataFolderLock::Acquire(folder, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_TRUE(fs::is_directory(folder));
  // Both attempts come from this one process, so the lock must also refuse a second holder within
  // a process, and the process id in the message is the test's own.
  auto second = engine::DataFolderLock::Acquire(folder, &error);
  EXPECT_FALSE(second);
  EXPECT_NE(error.find("already using the data folder " + folder.string()), std::string::npos)
      << error;
  EXPECT_NE(error.find("process " + std::to_string(getpid())), std::string::npos) << error;
  // Another folder is free.
  EXPECT_TRUE(engine::DataFolderLock::Acquire(dir.path() / "other", &error)) << error;
  // Destroying the holder gives the folder back while the process lives on, so the lock lasts as
  // long as the object.
  first.reset();
  EXPECT_TRUE(engine::DataFolderLock::Acquire(folder, &error)) << error;
}

TEST(DataFolderLock, AFolderThatCannotHoldTheLockSaysSo) {
  TempDir dir;
  // The path exists as a regular file, so it can neither be created nor used as a folder.
  std::ofstream(dir.path() / "file") << "x";
  std::string error;
  EXPECT_FALSE(engine::DataFolderLock::Acquire(dir.path() / "file", &error));
  EXPECT_NE(error.find("cannot use the data folder"), std::string::npos) << error;
}

// A store found damaged at start is reported to the player through the game manager.
TEST(PrefsStore, TheGameSaysWhenItsPreferencesWereStartedAfresh) {
  TempDir dir;
  // The broken file has to be in place before the app opens its preferences.
  std::ofstream(dir.path() / "prefs.sqlite") << "not SQLite";
  engine::App app(testing::HeadlessOptions(dir.path()));
  GameManagerHost::Settings settings;
  settings.assetsDir = GOLF_SOURCE_ASSETS_DIR;
  GameManagerHost* host = nullptr;
  app.RegisterScene("InitialScene", [&](engine::Scene& scene) {
    host = &scene.CreateObject("GameManagerGod").AddComponent<GameManagerHost>(settings);
  });
  app.LoadSceneImmediate("InitialScene");
  ASSERT_NE(host->manager(), nullptr);
  // The whole list is compared, so a reset store must not also be reported as an unreadable save.
  EXPECT_EQ(host->manager()->TakeStorageNotices(),
            std::vector<StorageNotice>{StorageNotice::kPreferencesReset});
}

}  // namespace
}  // namespace golf
