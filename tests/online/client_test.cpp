// The asynchronous client over the embedded backend: work off the main thread, results and
// listeners on it, typed errors, transactions, batches, and nothing left waiting at shutdown.
#include <gtest/gtest.h>

#include <thread>

#include "online/db/embedded_client.hpp"
#include "online/task_hub.hpp"
#include "tests/online/online_fixture.hpp"

namespace golf::testing {
namespace {

using db::Code;
using db::FieldValue;

// A store that notes the thread of every call.
class ThreadNotingStore final : public db::Store {
 public:
  // Wraps a real store, so the client's work still reaches SQLite and only the calling thread is
  // noted on the way.
  explicit ThreadNotingStore(std::shared_ptr<db::Store> inner) : inner_(std::move(inner)) {}
  // Written on a worker and read by the test on the main thread, hence atomic. It starts as the id
  // of no thread.
  std::atomic<std::thread::id> lastThread{};
  db::Result<db::Snapshot> Get(const std::string& p) override {
    lastThread = std::this_thread::get_id();
    return inner_->Get(p);
  }
  db::Result<std::vector<db::Snapshot>> RunQuery(const db::Query& q) override {
    return inner_->RunQuery(q);
  }
  db::Result<std::vector<std::string>> ListCollections(const std::string& p) override {
    return inner_->ListCollections(p);
  }
  db::Result<db::CommitResult> Commit(const db::CommitRequest& c) override {
    lastThread = std::this_thread::get_id();
    return inner_->Commit(c);
  }
  db::Result<int64_t> LastCommit() override { return inner_->LastCommit(); }

 private:
  std::shared_ptr<db::Store> inner_;
};

// Puts a client over a real store in its own folder and drives it by running frames by hand.
// Members are built from top to bottom and destroyed the other way round, so the client goes
// before the store, the store before its folder, and the app last. Work finishes on other threads
// but is delivered in frames, so a test that stops stepping hears nothing more.
class ClientTest : public ::testing::Test {
 protected:
  HeadlessGame game;
  StoreDir dir;
  std::shared_ptr<ThreadNotingStore> store = std::make_shared<ThreadNotingStore>(dir.Open());
  db::EmbeddedClient client{store};

  // Runs before any member is destroyed, so whatever still waits is cancelled while the client,
  // the store and the app exist.
  ~ClientTest() override { TaskHub::Get().Shutdown(); }

  // Runs frames until done holds. The condition is tested first, so one that already holds costs
  // no frame, and the deadline turns a hang into a false result.
  bool StepUntil(const std::function<bool()>& done, double wallSeconds = 10) {
    const double deadline = game.app->realtimeSinceStartup() + wallSeconds;
    while (!done()) {
      if (game.app->realtimeSinceStartup() > deadline) return false;
      game.app->Frame();
    }
    return true;
  }
  template <class T>
  void Settle(const engine::Task<T>& t) {
    // An ASSERT leaves only the function it stands in, so after a timeout the calling test goes
    // on. That is why callers check IsCompleted or IsFailed themselves.
    ASSERT_TRUE(StepUntil([&t] { return t.IsDone(); }));
  }
};

// The coroutine keeps a reference and a pointer across its wait, so client and resumedOn must
// outlive the returned task.
engine::Task<int64_t> ReadCoins(db::Client& client, std::thread::id* resumedOn) {
  db::Snapshot s = co_await client.Document("Users/a").Get();
  *resumedOn = std::this_thread::get_id();
  co_return s.Integer("Coins");
}

TEST_F(ClientTest, WorkRunsOnTheWorkersAndEveryContinuationOnTheMainThread) {
  const auto main = std::this_thread::get_id();
  auto set = client.Set("Users/a", {{"Coins", 5}});
  // A default id belongs to no thread, so the comparison with main below also fails if the
  // callback never ran.
  std::thread::id doneOn;
  set.OnDone([&doneOn] { doneOn = std::this_thread::get_id(); });
  Settle(set);
  ASSERT_TRUE(set.IsCompleted()) << set.Error();
  EXPECT_NE(store->lastThread.load(), main);
  EXPECT_EQ(doneOn, main);

  std::thread::id resumedOn;
  auto coins = ReadCoins(client, &resumedOn);
  EXPECT_FALSE(coins.IsDone()) << "a read never completes inside the call";
  Settle(coins);
  EXPECT_EQ(coins.Result(), 5);
  EXPECT_EQ(resumedOn, main);
}

TEST_F(ClientTest, FailuresCarryTheirKind) {
  struct Case {
    engine::Task<db::CommitResult> task;
    Code code;
  };
  // Kept out of the table because its task carries a Snapshot, while the rows hold commit results.
  auto badGet = client.Get("Users");
  std::vector<Case> cases;
  cases.push_back({client.Update("Users/nobody", {{"n", 1}}), Code::kNotFound});
  cases.push_back({client.Set("Users//x", {{"n", 1}}), Code::kInvalidArgument});
  // The hex escape ends at the n, which is no hex digit, so the name holds one control character
  // between bad and name.
  cases.push_back({client.Set("Users/x", {{"bad\x01name", 1}}), Code::kInvalidArgument});
  for (auto& c : cases) {
    Settle(c.task);
    ASSERT_TRUE(c.task.IsFailed());
    // A failed task carries only text, so the kind has to survive being written into that text and
    // parsed back.
    EXPECT_EQ(db::Error::Parse(c.task.Error()).code, c.code) << c.task.Error();
  }
  Settle(badGet);
  EXPECT_EQ(db::Error::Parse(badGet.Error()).code, Code::kInvalidArgument);
}

TEST_F(ClientTest, FiftyConcurrentTransactionsOnTheMainThreadEndAtTheExactSum) {
  Settle(client.Set("Counters/c", {{"n", 0}}));
  std::function<engine::Task<bool>(db::Transaction&)> increment =
      [](db::Transaction& tx) -> engine::Task<bool> {
    // The count is read through tx on every run and not captured from outside, so a run after a
    // conflict adds to the current value.
    db::Snapshot s = co_await tx.Get("Counters/c");
    tx.Update("Counters/c", {{"n", s.Integer("n") + 1}});
    co_return true;
  };
  std::vector<engine::Task<bool>> running;
  // All fifty are started before any is waited for, so they contend for the one document.
  for (int i = 0; i < 50; ++i) running.push_back(client.RunTransaction(increment));
  int gaveUp = 0;
  int landed = 0;
  // Those that give up are run again, so every increment lands exactly once.
  while (landed < 50) {
    // At the top of each round landed plus running.size() is 50. If 45 land and 5 give up, the
    // next round runs just those 5.
    ASSERT_TRUE(StepUntil([&] {
      for (auto& t : running)
        if (!t.IsDone()) return false;
      return true;
    }));
    std::vector<engine::Task<bool>> again;
    for (auto& t : running) {
      if (t.IsCompleted()) {
        ++landed;
        continue;
      }
      // Giving up over a changed document is the one failure allowed here. Any other kind ends the
      // test, since running it again could hide a real error.
      ASSERT_EQ(db::Error::Parse(t.Error()).code, Code::kFailedPrecondition) << t.Error();
      ++gaveUp;
      again.push_back(client.RunTransaction(increment));
    }
    running = std::move(again);
  }
  auto final = client.Get("Counters/c");
  Settle(final);
  // A lost update would leave the count below 50, and an increment applied twice would push it
  // above.
  EXPECT_EQ(final.Result().Integer("n"), 50) << gaveUp << " transactions gave up and ran again";
}

TEST_F(ClientTest, ATransactionReadsBeforeItWritesAndABatchIsAllOrNothing) {
  std::function<engine::Task<bool>(db::Transaction&)> readAfterWrite =
      [](db::Transaction& tx) -> engine::Task<bool> {
    tx.Set("A/one", {{"n", 1}});
    // The write before it makes this read invalid, and the failure must reach the task that
    // RunTransaction returned.
    co_await tx.Get("A/two");
    co_return true;
  };
  auto refused = client.RunTransaction(readAfterWrite);
  Settle(refused);
  ASSERT_TRUE(refused.IsFailed());
  EXPECT_EQ(db::Error::Parse(refused.Error()).code, Code::kInvalidArgument);

  db::WriteBatch batch = client.Batch();
  // The valid write comes first, so the failure is met only after it and has to take it back.
  batch.Set("A/one", {{"n", 1}}).Update("A/missing", {{"n", 2}});
  auto failed = batch.Commit();
  Settle(failed);
  ASSERT_TRUE(failed.IsFailed());
  // The refused transaction and the failed batch both tried to write A/one, so its absence answers
  // for both.
  auto one = client.Get("A/one");
  Settle(one);
  EXPECT_FALSE(one.Result().exists) << "the batch's first write did not land alone";
}

TEST_F(ClientTest, ListenersHearTheFirstStateEveryChangeAndNothingAfterStop) {
  // Filled on the main thread while frames run, so the test can read it without a lock.
  std::vector<db::Snapshot> heard;
  db::ListenerRegistration reg = client.Listen(
      "Versions/Editor_1", [&heard](const db::Snapshot& s) { heard.push_back(s); }, {});
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 1; }));
  // A document that does not exist is still reported, as a snapshot that says so. The deletion
  // further down is heard in the same form.
  EXPECT_FALSE(heard[0].exists);

  Settle(client.Set("Versions/Editor_1", {{"Block", false}}));
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 2; }));
  EXPECT_FALSE(heard[1].Boolean("Block"));

  // Another connection (the operators' tool) changes it: heard within a poll.
  auto other = dir.Open();
  ASSERT_TRUE(other->Commit(SetOne("Versions/Editor_1", {{"Block", true}})));
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 3; }));
  EXPECT_TRUE(heard[2].Boolean("Block"));

  // Commits elsewhere are not changes of this document.
  Settle(client.Set("Versions/Other", {{"Block", true}}));
  ASSERT_TRUE(other->Commit(SetOne("Users/x", {{"n", 1}})));
  const double until =
      game.app->realtimeSinceStartup() + 3 * db::EmbeddedClient::kListenerPollSeconds;
  // The result is not needed: this only lets three poll periods pass, so that a wrong notification
  // has time to arrive before the count is checked.
  StepUntil([&] { return game.app->realtimeSinceStartup() > until; });
  EXPECT_EQ(heard.size(), 3u);

  Settle(client.Delete("Versions/Editor_1"));
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 4; }));
  EXPECT_FALSE(heard[3].exists);

  reg.Stop();
  // The document was deleted above, so this is a real change that an active listener would hear.
  Settle(client.Set("Versions/Editor_1", {{"Block", false}}));
  const double later =
      game.app->realtimeSinceStartup() + 3 * db::EmbeddedClient::kListenerPollSeconds;
  StepUntil([&] { return game.app->realtimeSinceStartup() > later; });
  EXPECT_EQ(heard.size(), 4u);
}

// The read is held by value in the coroutine, so the caller may pass a temporary. Catching the
// error lets the coroutine end normally, and only the flag tells how its wait ended.
engine::Task<void> AwaitForever(engine::Task<db::Snapshot> read, bool* sawCancel) {
  try {
    co_await read;
  } catch (const engine::TaskError& e) {
    *sawCancel = e.cancelled();
  }
}

TEST_F(ClientTest, ShuttingDownCancelsWhatIsStillWaiting) {
  // An hour never passes within the test, so only the shutdown can end this delay.
  auto delay = TaskHub::Get().Delay(3600);
  bool sawCancel = false;
  auto waiter = AwaitForever(client.Get("Users/a"), &sawCancel);
  // No frame has run since the read began, so its result cannot have been delivered. No frame
  // follows either: the checks below need the cancelling to be finished when this call returns.
  // The fixture's destructor calls it a second time.
  TaskHub::Get().Shutdown();
  EXPECT_TRUE(delay.IsCancelled());
  EXPECT_TRUE(waiter.IsDone());
  EXPECT_TRUE(sawCancel);
  EXPECT_TRUE(client.Get("Users/a").IsCancelled()) << "nothing new starts after shutdown";
}

}  // namespace
}  // namespace golf::testing
