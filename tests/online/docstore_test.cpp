// The document store's own promises: paths, the stored form, every kind of write and field
// instruction, preconditions, queries, limits and damaged files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <set>

#include "online/db/codec.hpp"
#include "online/db/ids.hpp"
#include "online/db/path.hpp"
#include "tests/online/store_fixture.hpp"

namespace golf::testing {
namespace {

using db::Code;
using db::FieldValue;
using db::Timestamp;
using db::Value;

// Tests storage from its pure parts up to the file on disk: first path rules, id generation and
// the byte form of fields, then commits and queries on a real SQLite store, then foreign files.
// Store tests send a CommitRequest and read back a Snapshot, and every such test has a folder of
// its own, so its commits are counted from zero. The versions those commits hand out are what the
// precondition tests compare. Tests of damage go round the store and change bytes or rows
// directly.
Timestamp At(int64_t micros) { return Timestamp(std::chrono::microseconds(micros)); }

TEST(DocPaths, AreCheckedSegmentBySegment) {
  struct Case {
    std::string path;
    bool valid;
    bool document;
  };
  // An even number of segments names a document: the long Ranking path has eight. In the bad UTF-8
  // row, C3 opens a two-byte character and 28 cannot continue it. The last row comes to 1501
  // bytes, as Users/ adds six to the 1495 letters, and is too long.
  const Case cases[] = {
      {"Users", true, false},
      {"Users/abc", true, true},
      {"Ranking/Daily/List/x/Groups/g/Users/u", true, true},
      {"RedeemCode/gift code with spaces!", true, true},
      {"Levels/ação", true, true},
      {"", false, false},
      {"Users//abc", false, false},
      {"/Users/abc", false, false},
      {"Users/abc/", false, false},
      {"Users/..", false, false},
      {"Users/.", false, false},
      {"Users/__meta__", false, false},
      {"Users/a\nb", false, false},
      {"Users/\xC3\x28", false, false},  // invalid UTF-8
      {"Users/" + std::string(1495, 'a'), false, false},
  };
  for (const Case& c : cases) {
    auto p = db::Path::Parse(c.path);
    EXPECT_EQ(p.ok(), c.valid) << c.path;
    // The document column means something only for valid rows, so a path accepted by mistake fails
    // on the check above and not twice.
    if (p && c.valid) {
      EXPECT_EQ(p.value().IsDocument(), c.document) << c.path;
    }
    if (!p) {
      EXPECT_EQ(p.error().code, Code::kInvalidArgument);
    }
  }
  // Parse takes both kinds of path, while these two insist on their own kind and refuse the other.
  EXPECT_FALSE(db::Path::Document("Users"));
  EXPECT_FALSE(db::Path::Collection("Users/a"));
}

TEST(DocIds, AreTwentyUrlSafeCharactersThatDoNotRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = db::NewDocumentId();
    ASSERT_EQ(id.size(), 20u);
    for (char c : id)
      ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
    seen.insert(id);
  }
  // A set drops duplicates, so holding all 2000 ids means that no two were equal.
  EXPECT_EQ(seen.size(), 2000u);
}

TEST(DocCodec, KeepsEveryKindAndRefusesDamage) {
  // The text needs its explicit length of 10 because it holds a zero byte, where a plain literal
  // would be cut off; ç and ã take two bytes each. The time lies one microsecond before the epoch,
  // so the sign has to survive as well.
  const db::Fields fields{
      {"null", Value()},
      {"yes", true},
      {"no", false},
      {"min", std::numeric_limits<int64_t>::min()},
      {"max", std::numeric_limits<int64_t>::max()},
      {"text", std::string("a\0b ação", 10)},
      {"when", At(-1)},
      {"list", Value(Value::Array{1, "x", Value(Value::Array{true})})},
      {"empty", Value(Value::Array{})},
  };
  const std::string blob = db::EncodeFields(fields);
  auto back = db::DecodeFields(blob);
  ASSERT_TRUE(back) << back.error().ToString();
  EXPECT_EQ(back.value(), fields);

  // One field at a time, as queries test their filters.
  for (const auto& [name, value] : fields) EXPECT_EQ(db::DecodeField(blob, name).value(), value);
  // By name, aaa sorts before every field, middle falls between max and min, and zzz comes after
  // yes. An absent field is not an error: the lookup succeeds and holds no value, unlike the
  // damaged input below.
  for (const char* absent : {"aaa", "middle", "zzz"})
    EXPECT_FALSE(db::DecodeField(blob, absent).value()) << absent;

  // Tries every proper prefix, from no bytes to all but the last, since a shortened blob must be
  // refused and never read as a document with fewer fields.
  for (size_t cut = 0; cut < blob.size(); ++cut) {
    EXPECT_FALSE(db::DecodeFields(blob.substr(0, cut))) << "cut at " << cut;
    EXPECT_FALSE(db::DecodeField(blob.substr(0, cut), "yes")) << "cut at " << cut;
  }
  std::string newer = blob;
  // The first byte is the format number. An unknown one is refused by name, as reading the rest by
  // today's rules could give wrong fields.
  newer[0] = 2;
  auto refused = db::DecodeFields(newer);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("format 2"), std::string::npos);
  // Bytes left over after the last field count as damage too.
  EXPECT_FALSE(db::DecodeFields(blob + "x"));
}

class StoreTest : public ::testing::Test {
 protected:
  StoreDir dir;
  // Declared after dir, so the folder exists before the store opens and is removed only after the
  // store is released.
  std::shared_ptr<db::SqliteStore> store = dir.Open();

  db::Result<db::CommitResult> Commit(const db::CommitRequest& c) { return store->Commit(c); }
  // The ASSERT leaves only Put, so when a write fails the test is marked failed but its next lines
  // still run.
  void Put(const std::string& path, db::WriteFields f) {
    auto r = Commit(SetOne(path, std::move(f)));
    ASSERT_TRUE(r) << r.error().ToString();
  }
};

TEST_F(StoreTest, SetReplacesUpdateMergesDeleteRemoves) {
  Put("Users/a", {{"Name", "Ana"}, {"Coins", 5}});
  const db::Snapshot first = Read(*store, "Users/a");
  ASSERT_TRUE(first.exists);
  EXPECT_EQ(first.Text("Name"), "Ana");

  ASSERT_TRUE(Commit(UpdateOne("Users/a", {{"Coins", 7}})));
  db::Snapshot updated = Read(*store, "Users/a");
  EXPECT_EQ(updated.Text("Name"), "Ana");
  EXPECT_EQ(updated.Integer("Coins"), 7);
  EXPECT_GT(updated.version, first.version);
  // Both times belong to the document and not to one write: createTime stays as it was through
  // updates and full replacements, while updateTime moves on with each commit.
  EXPECT_EQ(updated.createTime, first.createTime);
  EXPECT_GT(updated.updateTime, first.updateTime);

  // A set on an existing document drops the fields it does not name, so Name is gone, but the
  // document is still the same one and keeps its creation time.
  Put("Users/a", {{"Coins", 1}});
  db::Snapshot replaced = Read(*store, "Users/a");
  EXPECT_FALSE(replaced.Has("Name"));
  EXPECT_EQ(replaced.createTime, first.createTime);

  db::CommitRequest del;
  del.writes.push_back({db::Write::Kind::kDelete, "Users/a", {}});
  ASSERT_TRUE(Commit(del));
  EXPECT_FALSE(Read(*store, "Users/a").exists);
  // Version 0 stands for a missing document. Preconditions use the same 0 to say that a document
  // was missing when read.
  EXPECT_EQ(Read(*store, "Users/a").version, 0);
  ASSERT_TRUE(Commit(del)) << "deleting a missing document is no error";
}

TEST_F(StoreTest, AnUpdateOfAMissingDocumentFailsTheWholeCommit) {
  db::CommitRequest batch;
  // The valid write stands first, so it has to be undone, or held back, when the second one fails.
  batch.writes.push_back({db::Write::Kind::kSet, "Users/kept", {{"n", 1}}});
  batch.writes.push_back({db::Write::Kind::kUpdate, "Users/missing", {{"n", 1}}});
  auto r = Commit(batch);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, Code::kNotFound);
  EXPECT_FALSE(Read(*store, "Users/kept").exists);
  // The failed commit must not use up a commit number either.
  EXPECT_EQ(store->LastCommit().value(), 0);
}

TEST_F(StoreTest, FieldInstructionsApplyAtCommit) {
  Put("C/x", {{"n", 10}, {"text", "ten"}, {"list", Value(Value::Array{"a", "b"})}});
  struct Case {
    const char* name;
    db::WriteFields update;
    const char* field;
    Value expected;
  };
  // The rows run in order on one document and build on each other: n goes from 10 to 15 to -5, and
  // the last union starts from the four entries left by an earlier row. A missing field or one
  // that holds text counts as 0 for an increment. A union also drops repeats within its own
  // arguments, so {1, 1} adds a single 1.
  const Case cases[] = {
      {"increment", {{"n", FieldValue::Increment(5)}}, "n", 15},
      {"negative increment", {{"n", FieldValue::Increment(-20)}}, "n", -5},
      {"increment of a missing field", {{"m", FieldValue::Increment(-3)}}, "m", -3},
      {"increment of text", {{"text", FieldValue::Increment(2)}}, "text", 2},
      {"union keeps order, adds only new",
       {{"list", FieldValue::ArrayUnion({"b", "c", "c", "a", "d"})}},
       "list",
       Value(Value::Array{"a", "b", "c", "d"})},
      {"union of a missing field",
       {{"fresh", FieldValue::ArrayUnion({1, 1})}},
       "fresh",
       Value(Value::Array{1})},
      {"union tells kinds apart",
       {{"list", FieldValue::ArrayUnion({Value(1), Value(true)})}},
       "list",
       Value(Value::Array{"a", "b", "c", "d", 1, true})},
  };
  for (const Case& c : cases) {
    auto r = Commit(UpdateOne("C/x", c.update));
    ASSERT_TRUE(r) << c.name << ": " << r.error().ToString();
    EXPECT_EQ(Read(*store, "C/x").Field(c.field), c.expected) << c.name;
  }

  // Two timestamps in one commit must both equal the commit's own time, so they are filled in from
  // one value and not from two readings of the clock.
  auto stamped = Commit(SetOne("C/t", {{"a", FieldValue::ServerTimestamp()},
                                       {"b", FieldValue::ServerTimestamp()},
                                       {"n", FieldValue::Increment(4)}}));
  ASSERT_TRUE(stamped);
  const db::Snapshot t = Read(*store, "C/t");
  EXPECT_EQ(t.TimestampField("a"), stamped.value().commitTime);
  EXPECT_EQ(t.TimestampField("b"), stamped.value().commitTime);
  EXPECT_EQ(t.Integer("n"), 4) << "a full write starts from an empty document";
}

TEST_F(StoreTest, DocumentsAboveOneMebibyteAreRefused) {
  const std::string path = "Big/doc";
  // Encodes 20000 letters and takes them off again, which leaves what the path, the field name and
  // the lengths cost. The limit less this is the longest text that fits.
  const size_t base =
      db::EncodedSize(path, {{"t", std::string(20000, 'x')}}) - 20000;  // same length prefix
  const size_t fits = db::kMaxDocumentBytes - base;
  Put(path, {{"t", std::string(fits, 'x')}});
  EXPECT_EQ(db::EncodedSize(path, Read(*store, path).fields), db::kMaxDocumentBytes);

  // One letter too many in the text is enough to pass the limit, and the slightly longer path can
  // only add to it.
  auto tooBig = Commit(SetOne("Big/other", {{"t", std::string(fits + 1, 'x')}}));
  ASSERT_FALSE(tooBig);
  EXPECT_EQ(tooBig.error().code, Code::kInvalidArgument);
  EXPECT_FALSE(Read(*store, "Big/other").exists);

  // Growing past the limit through an instruction is refused the same way, leaving it as it was.
  const int64_t version = Read(*store, path).version;
  // The document sits exactly at the limit, so any new field is too much. The request itself is
  // tiny, so the size has to be judged after the instruction is applied to the stored fields.
  auto grown = Commit(UpdateOne(path, {{"more", FieldValue::ArrayUnion({"y"})}}));
  ASSERT_FALSE(grown);
  EXPECT_EQ(Read(*store, path).version, version);
}

TEST_F(StoreTest, ACommitHoldsAtMostFiveHundredWrites) {
  // Tries the limit itself and one write more. Each count has its own collection, so the documents
  // of the first round cannot hide a partly applied second one.
  for (size_t count : {db::kMaxWritesPerCommit, db::kMaxWritesPerCommit + 1}) {
    // Appended, not "N" + ...: g++ 12 at -O3 reports a false -Wrestrict overlap there.
    const std::string collection = std::string("N").append(std::to_string(count));
    db::CommitRequest c;
    for (size_t i = 0; i < count; ++i)
      c.writes.push_back({db::Write::Kind::kSet,
                          collection + "/" + std::to_string(i),
                          {{"i", static_cast<int64_t>(i)}}});
    auto r = Commit(c);
    EXPECT_EQ(r.ok(), count <= db::kMaxWritesPerCommit) << count;
    db::Query q;
    q.collection = collection;
    // The refused commit must leave 0 documents, not the first 500.
    EXPECT_EQ(store->RunQuery(q).value().size(), r.ok() ? count : 0u);
  }
}

TEST_F(StoreTest, PreconditionsCatchEveryChangeSinceTheRead) {
  Put("F/flag", {{"v", 0}});
  const int64_t read = Read(*store, "F/flag").version;

  db::CommitRequest stale = SetOne("F/flag", {{"v", 1}});
  // Holds the commit to the version just read. The first commit passes and raises the version, so
  // sending the same request again no longer matches.
  stale.preconditions.push_back({"F/flag", read});
  ASSERT_TRUE(Commit(stale));
  auto again = Commit(stale);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, Code::kFailedPrecondition);

  // Deleted and made again with the same content: still not the document that was read.
  const int64_t before = Read(*store, "F/flag").version;
  db::CommitRequest del;
  del.writes.push_back({db::Write::Kind::kDelete, "F/flag", {}});
  ASSERT_TRUE(Commit(del));
  Put("F/flag", {{"v", 1}});
  // The write goes to F/other while the precondition guards F/flag: a commit can depend on
  // documents it only read.
  db::CommitRequest aba = SetOne("F/other", {{"v", 2}});
  // The number belongs to the deleted document. Versions have to go on rising across a delete,
  // because a count that started over could come round to the same number and let this commit
  // through.
  aba.preconditions.push_back({"F/flag", before});
  EXPECT_FALSE(Commit(aba));
  EXPECT_FALSE(Read(*store, "F/other").exists);

  // "Was missing when read" holds only while it stays missing.
  db::CommitRequest create = SetOne("F/new", {{"v", 1}});
  create.preconditions.push_back({"F/new", 0});
  ASSERT_TRUE(Commit(create));
  EXPECT_FALSE(Commit(create));
}

TEST_F(StoreTest, QueriesFilterOrderAndLimitLikeTheHostedDatabases) {
  Put("R/u1", {{"Medals", 5}, {"Team", "red"}});
  Put("R/u2", {{"Medals", 9}, {"Team", "blue"}});
  Put("R/u3", {{"Medals", 5}, {"Team", "red"}});
  Put("R/u4", {{"Team", "red"}});  // no medals: left out of a medals order
  Put("R/u5", {{"Medals", true}, {"Team", 1}});
  Put("R/u1/Sub/s", {{"Medals", 100}});  // a sub-collection is not part of R

  // The query is taken by value, so setting the collection here leaves the caller's copy alone,
  // and one query can be changed and run again.
  auto ids = [this](db::Query q) {
    q.collection = "R";
    auto r = store->RunQuery(q);
    EXPECT_TRUE(r) << (r ? "" : r.error().ToString());
    std::vector<std::string> out;
    if (r)
      for (auto& s : r.value()) out.push_back(s.id());
    return out;
  };
  using V = std::vector<std::string>;
  db::Query byMedals;
  // The true asks for descending order, so 9 comes first, then the two fives, and the boolean
  // last.
  byMedals.orderBy = db::Query::OrderBy{"Medals", true};
  EXPECT_EQ(ids(byMedals), (V{"u2", "u1", "u3", "u5"}));  // integers above booleans; ties by id
  byMedals.limit = 2;
  EXPECT_EQ(ids(byMedals), (V{"u2", "u1"}));

  db::Query red;
  // Without an order the results come by id, and u4 is included because nothing asks for its
  // missing Medals.
  red.equals.push_back({"Team", "red"});
  EXPECT_EQ(ids(red), (V{"u1", "u3", "u4"}));
  red.orderBy = db::Query::OrderBy{"Medals", false};
  // The limit applies after filter and order. Ordering by Medals drops u4, u1 and u3 tie at 5, and
  // the lower id wins the one place.
  red.limit = 1;
  EXPECT_EQ(ids(red), (V{"u1"}));

  db::Query one;
  one.equals.push_back({"Team", 1});
  EXPECT_EQ(ids(one), (V{"u5"})) << "the integer 1 is not true, nor the text \"1\"";

  db::Query bad;
  bad.collection = "R";
  // A limit of zero is refused as a mistake and does not quietly return nothing.
  bad.limit = 0;
  EXPECT_EQ(store->RunQuery(bad).error().code, Code::kInvalidArgument);
  // Cleared first, so that the second refusal can only come from the path, which names a document.
  bad.limit.reset();
  bad.collection = "R/u1";
  EXPECT_EQ(store->RunQuery(bad).error().code, Code::kInvalidArgument);

  EXPECT_EQ(store->ListCollections("").value(), (V{"R"}));
  EXPECT_EQ(store->ListCollections("R/u1").value(), (V{"Sub"}));
  // A document without sub-collections gives an empty list and not an error.
  EXPECT_TRUE(store->ListCollections("R/u2").value().empty());
}

TEST_F(StoreTest, CommitTimesNeverGoBackwards) {
  int64_t now = 1'000'000;
  // A second store on the same folder whose clock reads now by reference, so the test moves time
  // by changing the variable.
  auto clocked = dir.Open({[&now] { return At(now); }, 1000});
  auto a = clocked->Commit(SetOne("T/a", {{"t", FieldValue::ServerTimestamp()}}));
  // The clock now reads 500,000 although a commit was already stamped 1,000,000. The next commit
  // must still be stamped later than that, so the last commit time outweighs the clock.
  now -= 500'000;  // the device's clock is set back
  auto b = clocked->Commit(SetOne("T/b", {{"t", FieldValue::ServerTimestamp()}}));
  ASSERT_TRUE(a && b);
  // With no earlier commit in the way, the clock's reading is used as it is.
  EXPECT_EQ(a.value().commitTime, At(1'000'000));
  EXPECT_GT(b.value().commitTime, a.value().commitTime);
  EXPECT_GT(b.value().version, a.value().version);
}

TEST_F(StoreTest, ADamagedRowIsReportedAndTheRestStillReads) {
  Put("D/good", {{"n", 1}});
  Put("D/bad", {{"n", 2}});
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file.c_str(), &raw), SQLITE_OK);
  // Written through a connection of its own, as the store's interface takes fields and offers no
  // way to put raw bytes in a row.
  ASSERT_EQ(sqlite3_exec(raw, "UPDATE documents SET fields = x'01ff' WHERE path = 'D/bad'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);

  auto bad = store->Get("D/bad");
  ASSERT_FALSE(bad);
  // The message names the document, so that an operator can find the one row that needs attention.
  EXPECT_NE(bad.error().message.find("D/bad"), std::string::npos);
  // Damage in one row must not keep its neighbours from being read by path.
  EXPECT_EQ(Read(*store, "D/good").Integer("n"), 1);
  db::Query all;
  all.collection = "D";
  EXPECT_FALSE(store->RunQuery(all)) << "a query meeting the damaged row says so";
}

TEST(StoreOpen, RefusesAFileThatIsNotItsOwn) {
  TempDir dir;
  const auto junk = dir.path() / "junk.sqlite";
  // The temporary stream is flushed and closed at the end of this statement, so the whole text is
  // on disk before the store looks at it.
  std::ofstream(junk) << "this is not a database, just text that is long enough to matter";
  auto r = db::SqliteStore::Open(junk);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, Code::kUnavailable);
  EXPECT_NE(r.error().message.find("junk.sqlite"), std::string::npos);

  const auto newer = dir.path() / "newer.sqlite";
  // Opening a new path creates a complete database. The returned store is dropped at once, so its
  // connection is gone before the row is changed below.
  ASSERT_TRUE(db::SqliteStore::Open(newer));
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(newer.c_str(), &raw), SQLITE_OK);
  // Plays a database with a schema number this code does not know. It has to be refused at
  // opening, before a read or write could treat its tables by the wrong rules.
  sqlite3_exec(raw, "UPDATE store_meta SET schema_version = 2", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  auto refused = db::SqliteStore::Open(newer);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("schema 2"), std::string::npos);
}

}  // namespace
}  // namespace golf::testing
