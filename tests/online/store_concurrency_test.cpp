// Many clients on one file at once: optimistic transactions lose no update and let exactly one
// of many contenders win a flag.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "online/db/transaction.hpp"
#include "tests/online/store_fixture.hpp"

namespace golf::testing {
namespace {

using db::Code;

constexpr int kClients = 50;

// Each client opens the file itself, as separate devices on a server or processes would.
template <class Body>
void RunClients(const StoreDir& dir, Body body) {
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      auto store = db::SqliteStore::Open(dir.file);
      ASSERT_TRUE(store);
      ++ready;
      while (ready < kClients) std::this_thread::yield();  // start together
      body(*store.value(), i);
    });
  for (auto& t : threads) t.join();
}

TEST(StoreConcurrency, FiftyClientsIncrementingOneCounterEndAtTheExactSum) {
  StoreDir dir;
  auto store = dir.Open();
  ASSERT_TRUE(store->Commit(SetOne("Counters/c", {{"n", 0}})));
  constexpr int kEach = 4;
  std::atomic<int> aborted{0};
  std::atomic<int> otherErrors{0};
  RunClients(dir, [&](db::Store& s, int) {
    for (int k = 0; k < kEach; ++k) {
      // A transaction that gives up (five collisions in a row) is run again by its caller, as
      // a player's tap would be; every increment must land exactly once.
      for (;;) {
        db::Status done = db::RunTransaction(s, [](db::StoreTransaction& tx) -> db::Status {
          auto snap = tx.Get("Counters/c");
          if (!snap) return snap.error();
          tx.Update("Counters/c", {{"n", snap.value().Integer("n") + 1}});
          return db::Ok();
        });
        if (done) break;
        if (done.error().code == Code::kFailedPrecondition)
          ++aborted;
        else
          ++otherErrors;
      }
    }
  });
  EXPECT_EQ(otherErrors, 0);
  EXPECT_EQ(Read(*store, "Counters/c").Integer("n"), kClients * kEach)
      << aborted << " transactions gave up and were run again";
}

TEST(StoreConcurrency, FiftyClientsFlippingOneFlagLetExactlyOneWin) {
  StoreDir dir;
  auto store = dir.Open();
  ASSERT_TRUE(store->Commit(SetOne("Codes/gift", {{"Received", 0}})));
  std::atomic<int> winners{0};
  std::atomic<int> failures{0};
  RunClients(dir, [&](db::Store& s, int) {
    bool won = false;
    db::Status done = db::RunTransaction(s, [&won](db::StoreTransaction& tx) -> db::Status {
      won = false;
      auto snap = tx.Get("Codes/gift");
      if (!snap) return snap.error();
      if (snap.value().Integer("Received") != 0) return db::Ok();  // already taken
      tx.Update("Codes/gift", {{"Received", 1}});
      won = true;
      return db::Ok();
    });
    if (!done) ++failures;
    if (done && won) ++winners;
  });
  EXPECT_EQ(failures, 0) << "a loser sees the flag set on its next attempt";
  EXPECT_EQ(winners, 1);
  EXPECT_EQ(Read(*store, "Codes/gift").Integer("Received"), 1);
}

TEST(StoreConcurrency, ATransactionWhoseReadsKeepChangingGivesUpAfterFiveAttempts) {
  StoreDir dir;
  auto store = dir.Open();
  auto rival = dir.Open();
  ASSERT_TRUE(store->Commit(SetOne("Counters/c", {{"n", 0}})));
  int runs = 0;
  int attempts = 0;
  db::Status done = db::RunTransaction(
      *store,
      [&](db::StoreTransaction& tx) -> db::Status {
        ++runs;
        auto snap = tx.Get("Counters/c");
        if (!snap) return snap.error();
        // Someone else commits between this read and the commit, every time.
        (void)rival->Commit(UpdateOne("Counters/c", {{"n", db::FieldValue::Increment(1)}}));
        tx.Update("Counters/c", {{"n", snap.value().Integer("n") + 100}});
        return db::Ok();
      },
      &attempts);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().code, Code::kFailedPrecondition);
  EXPECT_EQ(runs, db::kTransactionAttempts);
  EXPECT_EQ(attempts, db::kTransactionAttempts);
  EXPECT_EQ(Read(*store, "Counters/c").Integer("n"), db::kTransactionAttempts)
      << "none of the transaction's own writes landed";
}

}  // namespace
}  // namespace golf::testing
