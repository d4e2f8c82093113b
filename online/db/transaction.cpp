/*
 * Runs a read-then-write body against a store under optimistic concurrency. Reads go to the store
 * and are recorded in the transaction's buffer, writes wait there, and the loop commits that
 * buffer or starts over with a new one.
 */
#include "online/db/transaction.hpp"

#include "online/db/ids.hpp"

#include <chrono>
#include <thread>

namespace golf::db {

Result<Snapshot> StoreTransaction::Get(const std::string& path) {
  if (auto s = buffer_.CheckCanRead(); !s) return s.error();
  auto snap = store_.Get(path);
  if (!snap) return snap;
  // A missing document is a successful snapshot, so its absence is recorded as well.
  if (auto s = buffer_.RecordRead(snap.value()); !s) return s.error();
  return snap;
}

Status RunTransaction(Store& store, const std::function<Status(StoreTransaction&)>& body,
                      int* attempts) {
  Error last = FailedPrecondition("the transaction did not run");
  for (int attempt = 1; attempt <= kTransactionAttempts; ++attempt) {
    if (attempts != nullptr) *attempts = attempt;
    if (attempt > 1) {
      std::this_thread::sleep_for(
          std::chrono::duration<double>(TransactionBackoffSeconds(attempt, RandomUnit())));
    }
    // Built anew for each attempt, so reads and writes of a failed run cannot reach the next
    // commit.
    StoreTransaction tx(store);
    Status ran = body(tx);
    if (!ran && ran.error().code != Code::kFailedPrecondition) return ran;
    if (ran) {
      // With nothing to write there is no commit, so the reads are not checked again.
      if (!tx.buffer().HasWrites()) return Ok();
      auto committed = store.Commit(tx.buffer().commit());
      if (committed) return Ok();
      if (committed.error().code != Code::kFailedPrecondition) return committed.error();
      last = committed.error();
    } else {
      last = ran.error();
    }
  }
  return FailedPrecondition(
      "the transaction gave up after " + std::to_string(kTransactionAttempts) +
      " attempts because documents it read kept changing (last: " + last.message + ")");
}

}  // namespace golf::db
