/*
 * Runs store operations on the worker pool and feeds live listeners by polling. A per-frame tick
 * starts at most one refresh at a time; the worker reads the watched documents and the done
 * callback hands them to the listeners. Listener state is touched only outside the worker lambdas,
 * which get copies of what they need.
 */
#include "online/db/embedded_client.hpp"

#include <algorithm>
#include <map>

#include "engine/core/app.hpp"
#include "online/db/listener_entry.hpp"
#include "online/db/path.hpp"

namespace golf::db {

// Shared, so that pending callbacks can hold weak pointers and find it gone once the client is
// destroyed.
struct EmbeddedClient::Listeners {
  using Entry = ListenerEntry;
  struct Refresh {
    int64_t lastCommit = 0;
    bool unchanged = false;
    std::map<std::string, Snapshot> snapshots;
  };

  std::shared_ptr<Store> store;
  std::vector<std::shared_ptr<Entry>> entries;
  bool dirty = false;       // something must be re-read now
  bool refreshing = false;  // a refresh is on the worker pool
  // The commit number of the last delivered refresh; -1 until there is one.
  int64_t seenCommit = -1;
  double nextPoll = 0;

  static double Now() { return TaskHub::Get().Now(); }

  void Tick(const std::shared_ptr<Listeners>& self) {
    if (entries.empty() || refreshing) return;
    if (!dirty && Now() < nextPoll) return;
    const bool force = dirty;
    // Cleared before the work starts: a commit or a new listener during the refresh sets it again,
    // and the first tick afterwards reads once more.
    dirty = false;
    refreshing = true;
    nextPoll = Now() + kListenerPollSeconds;
    std::vector<std::string> paths;
    for (const auto& e : entries) paths.push_back(e->path);
    // Several listeners on one path share a single read.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    const int64_t seen = seenCommit;
    std::shared_ptr<Store> s = store;
    engine::Task<Refresh> task =
        TaskHub::Get().Offload<Refresh>([s, paths, seen, force]() -> Result<Refresh> {
          Refresh r;
          // Read before the documents. A commit that lands between the two steps then has a higher
          // number than the one recorded, so the next poll reads again; in the other order it
          // could be missed.
          auto last = s->LastCommit();
          if (!last) return last.error();
          r.lastCommit = last.value();
          // Nothing was committed anywhere since the last look: nothing can have changed.
          if (!force && r.lastCommit == seen) {
            r.unchanged = true;
            return r;
          }
          for (const std::string& p : paths) {
            auto snap = s->Get(p);
            if (!snap) return snap.error();
            r.snapshots.emplace(p, std::move(snap.value()));
          }
          return r;
        });
    std::weak_ptr<Listeners> weak = self;
    task.OnDone([weak, task] {
      auto l = weak.lock();
      if (!l) return;
      // Reset ahead of every early return below, or a cancelled or failed refresh would end
      // polling for good.
      l->refreshing = false;
      if (task.IsCancelled()) return;
      if (task.IsFailed()) {
        // A failed task carries only text; parsing it gives the error code back.
        l->Fail(Error::Parse(task.Error()));
        return;
      }
      l->Deliver(task.Result());
    });
  }

  void Deliver(const Refresh& r) {
    seenCommit = r.lastCommit;
    if (r.unchanged) return;
    // Callbacks may stop or add listeners: walk a copy.
    auto current = entries;
    for (const auto& e : current) {
      auto it = r.snapshots.find(e->path);
      if (it == r.snapshots.end()) continue;  // registered after the refresh started
      e->Offer(it->second);
    }
  }

  void Fail(const Error& error) { FailListeners(entries, error); }
};

EmbeddedClient::EmbeddedClient(std::shared_ptr<Store> store)
    : store_(std::move(store)), listeners_(std::make_shared<Listeners>()) {
  listeners_->store = store_;
  std::weak_ptr<Listeners> weak = listeners_;
  TaskHub::Get().EveryFrame(listeners_, [weak] {
    if (auto l = weak.lock()) l->Tick(l);
  });
}

EmbeddedClient::~EmbeddedClient() = default;

engine::Task<Snapshot> EmbeddedClient::Get(std::string path) {
  std::shared_ptr<Store> s = store_;
  // The lambda owns a reference to the store, so a read under way does not depend on the client
  // staying alive.
  return TaskHub::Get().Offload<Snapshot>([s, path = std::move(path)] { return s->Get(path); });
}

engine::Task<std::vector<Snapshot>> EmbeddedClient::RunQuery(Query query) {
  std::shared_ptr<Store> s = store_;
  return TaskHub::Get().Offload<std::vector<Snapshot>>(
      [s, query = std::move(query)] { return s->RunQuery(query); });
}

engine::Task<CommitResult> EmbeddedClient::Commit(CommitRequest commit) {
  std::shared_ptr<Store> s = store_;
  // Taken before `commit` is moved into the lambda below. A commit without writes changes no
  // document and needs no refresh.
  const bool writes = !commit.writes.empty();
  engine::Task<CommitResult> task = TaskHub::Get().Offload<CommitResult>(
      [s, commit = std::move(commit)] { return s->Commit(commit); });
  std::weak_ptr<Listeners> weak = listeners_;
  if (writes)
    task.OnDone([weak, task] {
      if (auto l = weak.lock(); l && task.IsCompleted()) l->dirty = true;
    });
  return task;
}

// A bad path is reported through `onError` before this returns, and the registration that comes
// back is empty.
ListenerRegistration EmbeddedClient::Listen(std::string path, SnapshotCallback onChange,
                                            ErrorCallback onError) {
  if (auto p = Path::Document(path); !p) {
    if (onError) onError(p.error());
    return {};
  }
  auto entry = std::make_shared<Listeners::Entry>();
  entry->path = std::move(path);
  entry->onChange = std::move(onChange);
  entry->onError = std::move(onError);
  listeners_->entries.push_back(entry);
  // Forces a read on an upcoming tick even if nothing was committed, which is how a new listener
  // gets its first snapshot.
  listeners_->dirty = true;
  std::weak_ptr<Listeners> weak = listeners_;
  std::weak_ptr<Listeners::Entry> weakEntry = entry;
  return ListenerRegistration([weak, weakEntry] {
    // Stopping is harmless after the entry or the client is gone, as both are held weakly.
    auto e = weakEntry.lock();
    if (!e) return;
    e->stopped = true;
    if (auto l = weak.lock()) std::erase(l->entries, e);
  });
}

}  // namespace golf::db
