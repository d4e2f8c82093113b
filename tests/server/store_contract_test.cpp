// One contract for every store the game can run on: the embedded SQLite file, golf-server on
// SQLite and on PostgreSQL over HTTP, and the PostgreSQL store itself. The rules live once
// (online/db/commit.hpp); these cases catch a store or a wire format that bends them.
#include <atomic>
#include <thread>

#include "online/db/transaction.hpp"
#include "server/postgres_store.hpp"
#include "tests/server/server_fixture.hpp"

namespace golf::testing {
namespace {

using namespace golf::db;

enum class Backend { kEmbedded, kServerOnSqlite, kServerOnPostgres, kPostgresStore };

// Supplies the last part of each test's name. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ.
std::string Name(const ::testing::TestParamInfo<Backend>& info) {
  switch (info.param) {
    case Backend::kEmbedded: return "Embedded";
    case Backend::kServerOnSqlite: return "ServerOnSqlite";
    case Backend::kServerOnPostgres: return "ServerOnPostgres";
    case Backend::kPostgresStore: return "PostgresStore";
  }
  return "Unknown";
}

class StoreContract : public ::testing::TestWithParam<Backend> {
 protected:
  // Opens the store the parameter asks for. A fatal failure here keeps GoogleTest from running the
  // test body, so the cases can use store() without checking it.
  void SetUp() override {
    const Backend b = GetParam();
    std::string pg;
    if (b == Backend::kServerOnPostgres || b == Backend::kPostgresStore) {
      GOLF_NEED_POSTGRES(url);
      // url exists only inside this block, so it is copied for the switch below. For the two
      // SQLite backends pg stays empty and unused.
      pg = url;
    }
    switch (b) {
      case Backend::kEmbedded: store_ = dir_.Open(); break;
      case Backend::kPostgresStore: {
        auto s = server::PostgresStore::Open(pg);
        ASSERT_TRUE(s) << s.error().ToString();
        store_ = s.value();
        break;
      }
      case Backend::kServerOnSqlite:
      // Both server backends share this path and differ only in the database they are given; the
      // cases then talk to the server through its operator store.
      case Backend::kServerOnPostgres:
        server_ = std::make_unique<LocalServer>(
            b == Backend::kServerOnSqlite ? "sqlite:" + dir_.file.string() : pg);
        ASSERT_TRUE(server_->ok());
        store_ = server_->Operator();
        break;
    }
    ASSERT_NE(store_, nullptr);
  }

  Store& store() { return *store_; }

  // Members are destroyed in reverse order: the store goes first, then the server, then the
  // directory that holds the database file.
  StoreDir dir_;
  std::unique_ptr<LocalServer> server_;
  std::shared_ptr<Store> store_;
};

TEST_P(StoreContract, WritesReadBackWithVersionsThatNeverRepeat) {
  auto first = store().Commit(SetOne("Users/a", {{"Name", "Ana"}, {"Coins", 5}}));
  ASSERT_TRUE(first) << first.error().ToString();
  Snapshot a = Read(store(), "Users/a");
  EXPECT_TRUE(a.exists);
  // The version a commit returns is the one its document carries, so a caller can use it without
  // reading again.
  EXPECT_EQ(a.version, first.value().version);
  EXPECT_EQ(a.fields, (Fields{{"Name", "Ana"}, {"Coins", 5}}));
  EXPECT_EQ(a.createTime, first.value().commitTime);

  auto updated = store().Commit(UpdateOne("Users/a", {{"Coins", 7}}));
  ASSERT_TRUE(updated);
  Snapshot b = Read(store(), "Users/a");
  EXPECT_GT(b.version, a.version);
  // An update merges: Name was not mentioned and stays, while the version moves on and createTime
  // does not.
  EXPECT_EQ(b.fields, (Fields{{"Name", "Ana"}, {"Coins", 7}}));
  EXPECT_EQ(b.createTime, a.createTime);

  CommitRequest del;
  del.writes.push_back({Write::Kind::kDelete, "Users/a", {}});
  ASSERT_TRUE(store().Commit(del));
  EXPECT_FALSE(Read(store(), "Users/a").exists);
  // Version 0 stands for a missing document, which is also how a precondition says "must not
  // exist".
  EXPECT_EQ(Read(store(), "Users/a").version, 0);
  ASSERT_TRUE(store().Commit(del)) << "deleting a missing document is no error";
  ASSERT_TRUE(store().Commit(SetOne("Users/a", {{"Name", "Ana"}, {"Coins", 5}})));
  // Compared with the version before the delete, not with 0: were numbering to start over, a stale
  // precondition could match the new document.
  EXPECT_GT(Read(store(), "Users/a").version, b.version) << "a re-created document is new";

  // Unlike a delete or a set, an update needs the document to be there.
  auto missing = store().Commit(UpdateOne("Users/nobody", {{"Coins", 1}}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, Code::kNotFound);
}

TEST_P(StoreContract, FieldInstructionsApplyInsideTheCommit) {
  // Both fields start with the wrong kind on purpose: Medals is text where a number is needed, and
  // Tags is text where an array is needed.
  ASSERT_TRUE(store().Commit(SetOne("Users/a", {{"Medals", "not a number"}, {"Tags", "x"}})));
  auto done = store().Commit(UpdateOne("Users/a", {{"Medals", FieldValue::Increment(-3)},
                                                   {"Bonus", FieldValue::Increment(4)},
                                                   {"Tags", FieldValue::ArrayUnion({"b", "a"})},
                                                   {"At", FieldValue::ServerTimestamp()}}));
  ASSERT_TRUE(done) << done.error().ToString();
  // The union keeps the existing order and appends only what is new: [b, a] joined with {a, c}
  // gives [b, a, c]. The earlier "x" was no array and is gone.
  ASSERT_TRUE(store().Commit(UpdateOne("Users/a", {{"Tags", FieldValue::ArrayUnion({"a", "c"})}})));
  Snapshot s = Read(store(), "Users/a");
  EXPECT_EQ(s.Integer("Medals"), -3) << "a field of another kind counts as 0";
  EXPECT_EQ(s.Integer("Bonus"), 4);
  EXPECT_EQ(s.Field("Tags"), Value(Value::Array{"b", "a", "c"}));
  EXPECT_EQ(s.TimestampField("At"), done.value().commitTime);
}

TEST_P(StoreContract, AStalePreconditionOrAFailingWriteCommitsNothing) {
  ASSERT_TRUE(store().Commit(SetOne("RedeemCode/GIFT", {{"Received", 0}, {"Amount", 50}})));
  const Snapshot before = Read(store(), "RedeemCode/GIFT");

  CommitRequest stale;
  stale.writes.push_back({Write::Kind::kUpdate, "RedeemCode/GIFT", {{"Received", 1}}});
  // One below the current version can never match. Even if the current version were 1, the
  // resulting 0 would demand a missing document and fail too.
  stale.preconditions.push_back({"RedeemCode/GIFT", before.version - 1});
  auto r = store().Commit(stale);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, Code::kFailedPrecondition);

  CommitRequest mustBeMissing = SetOne("Other/x", {{"A", 1}});
  // The condition is on another document than the one written: GIFT exists, so the write to
  // Other/x must be refused.
  mustBeMissing.preconditions.push_back({"RedeemCode/GIFT", 0});
  EXPECT_FALSE(store().Commit(mustBeMissing));

  // The first write is valid by itself; the second updates a missing document, and its failure
  // must undo the first.
  CommitRequest batch = SetOne("Other/y", {{"A", 1}});
  batch.writes.push_back({Write::Kind::kUpdate, "Other/missing", {{"A", 2}}});
  auto b = store().Commit(batch);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().code, Code::kNotFound);

  EXPECT_EQ(Read(store(), "RedeemCode/GIFT").version, before.version);
  EXPECT_FALSE(Read(store(), "Other/x").exists);
  EXPECT_FALSE(Read(store(), "Other/y").exists);
}

TEST_P(StoreContract, QueriesFilterOrderAndLimitTheSameWay) {
  CommitRequest c;
  auto add = [&c](std::string path, WriteFields f) {
    c.writes.push_back({Write::Kind::kSet, std::move(path), std::move(f)});
  };
  add("Rank/r/Users/u1", {{"Medals", 5}, {"Club", 1}});
  add("Rank/r/Users/u2", {{"Medals", 9}, {"Club", 1}});
  add("Rank/r/Users/u3", {{"Medals", 5}, {"Club", 2}});
  add("Rank/r/Users/u4", {{"Club", 1}});
  // Medals is the text "5" here, which must not equal the integer 5 in a filter.
  add("Rank/r/Users/u5", {{"Medals", "5"}, {"Club", 1}});
  add("Rank/r/Users/u1/Sub/s", {{"Medals", 100}});
  ASSERT_TRUE(store().Commit(c));

  auto ids = [](const std::vector<Snapshot>& docs) {
    std::vector<std::string> out;
    for (const Snapshot& s : docs) out.push_back(s.id());
    return out;
  };
  // The true asks for descending order. It turns only the field's order around: u1 and u3 both
  // have 5 and still come by ascending id.
  Query byMedals{"Rank/r/Users", {}, Query::OrderBy{"Medals", true}, std::nullopt};
  auto all = store().RunQuery(byMedals);
  ASSERT_TRUE(all) << all.error().ToString();
  // Text sorts after integers; ties by id; u4 lacks the field; the sub-collection stays out.
  EXPECT_EQ(ids(all.value()), (std::vector<std::string>{"u5", "u2", "u1", "u3"}));

  // Both conditions must hold: u2 has 9 medals, u3 is in club 2, u4 has no medals, and u5 holds
  // text, which leaves u1.
  Query filtered{"Rank/r/Users", {{"Medals", 5}, {"Club", 1}}, std::nullopt, std::nullopt};
  EXPECT_EQ(ids(store().RunQuery(filtered).value()), (std::vector<std::string>{"u1"}));

  // Without an order the results come by id, so the limit cuts u1, u2, u4, u5 down to the first
  // two.
  Query limited{"Rank/r/Users", {{"Club", 1}}, std::nullopt, 2};
  EXPECT_EQ(ids(store().RunQuery(limited).value()), (std::vector<std::string>{"u1", "u2"}));

  Query zero{"Rank/r/Users", {}, std::nullopt, 0};
  EXPECT_EQ(store().RunQuery(zero).error().code, Code::kInvalidArgument);
}

TEST_P(StoreContract, OversizedDocumentsAndBatchesAreRefused) {
  // The text alone already takes up all of kMaxDocumentBytes, before the field name is counted.
  auto big = store().Commit(SetOne("Big/a", {{"Data", std::string(kMaxDocumentBytes, 'x')}}));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().code, Code::kInvalidArgument);
  EXPECT_FALSE(Read(store(), "Big/a").exists);

  CommitRequest many;
  // The <= makes one write more than the limit; the pop_back below brings the same batch down to
  // exactly the limit.
  for (size_t i = 0; i <= kMaxWritesPerCommit; ++i)
    many.writes.push_back({Write::Kind::kSet, "Many/d" + std::to_string(i), {{"I", 1}}});
  auto r = store().Commit(many);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, Code::kInvalidArgument);
  many.writes.pop_back();
  EXPECT_TRUE(store().Commit(many)) << "exactly the limit is fine";
}

TEST_P(StoreContract, ConcurrentIncrementsAndTransactionsLoseNothing) {
  ASSERT_TRUE(store().Commit(SetOne("Counter/c", {{"N", 0}, {"T", 0}})));
  constexpr int kThreads = 16, kEach = 20;
  std::atomic<int> failures{0}, transactions{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // An increment carries no precondition, so contention is no excuse for a failure here,
        // unlike in the transaction below.
        if (!store().Commit(UpdateOne("Counter/c", {{"N", FieldValue::Increment(t + 1)}})))
          ++failures;
        // A read-modify-write transaction: only its preconditions keep it exact.
        auto s = RunTransaction(store(), [](StoreTransaction& tx) -> Status {
          auto snap = tx.Get("Counter/c");
          if (!snap) return snap.error();
          tx.Update("Counter/c", {{"T", snap.value().Integer("T") + 1}});
          return Ok();
        });
        // A transaction that gave up is left out, so T is compared with the successes and not with
        // the 320 attempts.
        if (s) ++transactions;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, 0);
  const Snapshot c = Read(store(), "Counter/c");
  // Thread t adds t + 1 twenty times, so the sum is 20 * (1 + ... + 16) = 20 * 136 = 2720.
  EXPECT_EQ(c.Integer("N"), kEach * kThreads * (kThreads + 1) / 2);
  // A transaction may give up after its attempts, but every one that reported success counts
  // exactly once.
  EXPECT_EQ(c.Integer("T"), transactions.load());
  EXPECT_GT(transactions, 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContract,
                         ::testing::Values(Backend::kEmbedded, Backend::kServerOnSqlite,
                                           Backend::kServerOnPostgres, Backend::kPostgresStore),
                         Name);

}  // namespace
}  // namespace golf::testing
