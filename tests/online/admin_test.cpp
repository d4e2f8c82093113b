// golf-admin: readable output, exit 2 with a clear message on a bad command line, path or value.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/online/store_fixture.hpp"
#include "tools/admin/admin.hpp"

namespace golf::testing {
namespace {

// Runs the admin tool's Main in-process with a made-up argument vector and string streams, then
// judges it by exit code, printed text and what is left in the folder. Commands within a test
// build on each other through the documents they leave behind. Where a write matters, it is
// checked through a separately opened store or by looking for the file itself, so a test does not
// rest on the tool's own word for what it stored.
struct Outcome {
  int code = 0;
  std::string out;
  std::string err;
};

class AdminTest : public ::testing::Test {
 protected:
  StoreDir dir;

  Outcome Admin(std::vector<std::string> args) {
    args.insert(args.begin(), {"golf-admin", "--db", dir.dir.path().string()});
    // The pointers borrow from args, so they are collected only after the insert above, which may
    // move the strings. args lives until Main has returned.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Outcome r;
    r.code = admin::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
};

TEST_F(AdminTest, WritesReadsListsAndDeletesDocuments) {
  Outcome set =
      Admin({"doc", "set", "Users/u1",
             R"({"Name": "Ana", "Matches": [], "At": {"$timestamp": "2024-01-07T00:00:00Z"}})"});
  ASSERT_EQ(set.code, 0) << set.err;
  Outcome update = Admin({"doc", "update", "Users/u1", R"({"Matches": {"$arrayUnion": ["m1"]}})"});
  ASSERT_EQ(update.code, 0) << update.err;

  Outcome get = Admin({"doc", "get", "Users/u1"});
  ASSERT_EQ(get.code, 0) << get.err;
  // Two commits have touched the document in a fresh folder: the set made version 1 and the update
  // version 2.
  EXPECT_NE(get.out.find("Users/u1  version 2"), std::string::npos) << get.out;
  EXPECT_NE(get.out.find("\"Name\": \"Ana\""), std::string::npos) << get.out;
  EXPECT_NE(get.out.find("\"m1\""), std::string::npos) << get.out;
  EXPECT_NE(get.out.find("2024-01-07T00:00:00.000000Z"), std::string::npos) << get.out;

  // A document below u1 must change neither u1's version nor the count of Users, so the listing
  // still says 1 document at version 2.
  ASSERT_EQ(Admin({"doc", "set", "Users/u1/Sub/s", "{}"}).code, 0);
  Outcome list = Admin({"doc", "list", "Users"});
  EXPECT_NE(list.out.find("Users (1 document)"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("  u1  version 2"), std::string::npos) << list.out;
  // Listing a document path shows the collections under it, and a single slash shows those at the
  // top.
  EXPECT_NE(Admin({"doc", "list", "Users/u1"}).out.find("Users/u1/Sub"), std::string::npos);
  EXPECT_NE(Admin({"doc", "list", "/"}).out.find("  Users\n"), std::string::npos);

  ASSERT_EQ(Admin({"doc", "delete", "Users/u1"}).code, 0);
  Outcome gone = Admin({"doc", "get", "Users/u1"});
  // A well-formed request that finds nothing exits 1, which keeps 2 for bad input.
  EXPECT_EQ(gone.code, 1);
  EXPECT_NE(gone.err.find("no document at Users/u1"), std::string::npos);
}

TEST_F(AdminTest, VersionSetWritesTheAlertOfOneBuild) {
  Outcome r = Admin(
      {"version", "set", "Editor_0.1.0", "--block", "--show", "--message", "update_required"});
  ASSERT_EQ(r.code, 0) << r.err;
  // This store stays open across the second command below, so the later read also shows that
  // another connection sees the tool's commit.
  auto store = dir.Open();
  const db::Snapshot v = Read(*store, "Versions/Editor_0.1.0");
  EXPECT_TRUE(v.Boolean("Block"));
  EXPECT_TRUE(v.Boolean("Show"));
  EXPECT_FALSE(v.Boolean("UrlButton"));
  EXPECT_EQ(v.Text("Message"), "update_required");

  // A later call replaces the whole alert: flags not given are false again.
  ASSERT_EQ(Admin({"version", "set", "Editor_0.1.0", "--url-button"}).code, 0);
  const db::Snapshot w = Read(*store, "Versions/Editor_0.1.0");
  EXPECT_FALSE(w.Boolean("Block"));
  EXPECT_FALSE(w.Boolean("Show"));
  EXPECT_TRUE(w.Boolean("UrlButton"));
  // No message was given, so the text becomes update_app and does not stay at the first call's
  // update_required.
  EXPECT_EQ(w.Text("Message"), "update_app");
}

TEST_F(AdminTest, BadInputExitsTwoNamingTheProblemAndWritesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // A path with an odd number of segments names a collection. Users has one, and Editor_1/2 fails
  // the same way, because its slash turns the target into Versions/Editor_1/2 with three.
  const Case cases[] = {
      {{"doc", "get", "Users//x"}, "empty segment"},
      {{"doc", "get", "Users"}, "names a collection"},
      {{"doc", "set", "Users/x", "{\"n\": 1.5}"}, "numbers must be whole"},
      {{"doc", "set", "Users/x", "[1]"}, "must be a JSON object"},
      {{"doc", "set", "Users/x", "{oops"}, "not valid JSON"},
      {{"doc", "set", "Users/x", "{\"__x__\": 1}"}, "reserved"},
      {{"doc", "list", "Users/../x"}, "segment \"..\""},
      {{"version", "set", "Web_1.0"}, "is not PLATFORM_VERSION"},
      {{"version", "set", "Editor_"}, "is not PLATFORM_VERSION"},
      {{"version", "set", "Editor_1/2"}, "names a collection"},
      {{"doc", "frob", "Users/x"}, ""},
  };
  for (const Case& c : cases) {
    Outcome r = Admin(c.args);
    EXPECT_EQ(r.code, 2) << c.args[1] << " " << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // One look after the loop covers every row, as they share the folder: a refused set that was
  // written after all would show up as a collection.
  auto store = dir.Open();
  EXPECT_TRUE(store->ListCollections("").value().empty());
}

TEST_F(AdminTest, AFolderWithoutADatabaseIsNotGivenOneByAReadOrAnUpdate) {
  std::filesystem::remove(dir.file);
  EXPECT_EQ(Admin({"doc", "get", "Users/x"}).code, 1);
  EXPECT_EQ(Admin({"doc", "update", "Users/x", "{\"n\": 1}"}).code, 1);
  // SQLite creates a missing file when it is opened with its defaults, so this catches a command
  // that opens the database before making sure there is one.
  EXPECT_FALSE(std::filesystem::exists(dir.file));
  // Built by hand because Admin puts the fixture's own folder after the --db option.
  std::vector<std::string> noFolder = {"golf-admin", "--db", "/no/such/folder",
                                       "doc",        "get",  "A/b"};
  std::vector<const char*> argv;
  for (auto& a : noFolder) argv.push_back(a.c_str());
  std::ostringstream out, err;
  // A folder that does not exist is a bad value on the command line and exits 2, while a real
  // folder without a database gave 1 above.
  EXPECT_EQ(admin::Main(static_cast<int>(argv.size()), argv.data(), out, err), 2);
  EXPECT_NE(err.str().find("is not a folder"), std::string::npos);
}

}  // namespace
}  // namespace golf::testing
