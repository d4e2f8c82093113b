/*
 * Runs database calls off the main thread and feeds live listeners from one polling thread. Get,
 * RunQuery and Commit each offload a synchronous store call. Listen records an entry and its path,
 * then interrupts the poll; Loop copies the watched paths, asks the store for changes and posts
 * them to the main thread, where Deliver offers them to the matching entries. `entries` belongs to
 * the main thread, while `watched` and `stopping` are guarded by the mutex. The destructor joins
 * the thread before Listeners is released.
 */
#include "online/db/remote_client.hpp"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/app.hpp"
#include "online/db/listener_entry.hpp"
#include "online/db/path.hpp"

namespace golf::db {

struct RemoteClient::Listeners {
  using Entry = ListenerEntry;

  std::shared_ptr<HttpStore> store;
  std::function<void(std::function<void()>)> post;

  // Main thread only.
  std::vector<std::shared_ptr<Entry>> entries;

  // Shared with the polling thread: each watched path and the version last heard of it (-1:
  // none yet, which the server answers at once).
  std::mutex mutex;
  std::condition_variable wake;
  std::map<std::string, int64_t> watched;
  std::atomic<bool> interrupt{false};
  bool stopping = false;
  std::thread thread;

  // The thread uses a bare `this`, which the join in Stop keeps valid. Posted callbacks get the
  // weak pointer instead, because they may run after the client is gone.
  void Start(const std::shared_ptr<Listeners>& self) {
    std::weak_ptr<Listeners> weak = self;
    thread = std::thread([this, weak] { Loop(weak); });
  }

  void Stop() {
    {
      // Without the lock, Loop could test the condition, miss the change and then fall asleep.
      std::lock_guard lock(mutex);
      stopping = true;
    }
    interrupt = true;
    wake.notify_all();
    if (thread.joinable()) thread.join();
  }

  // Asks the poll under way to end, so that the next one covers the new set of paths.
  void Changed() {
    interrupt = true;
    wake.notify_all();
  }

  void Loop(const std::weak_ptr<Listeners>& weak) {
    while (true) {
      std::vector<Precondition> poll;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !watched.empty(); });
        if (stopping) return;
        for (const auto& [path, version] : watched) poll.push_back({path, version});
        // Cleared under the same lock as the copy. A path added later sets the flag after this
        // point, so its request for a new poll is not lost.
        interrupt = false;
      }
      auto changes = store->Listen(poll, kPollSeconds, &interrupt);
      // An interrupted answer is dropped even if it holds changes. `watched` still has the old
      // versions, so the next poll can report them again.
      if (interrupt) {
        std::lock_guard lock(mutex);
        if (stopping) return;
        continue;
      }
      if (!changes) {
        const Error error = changes.error();
        post([weak, error] {
          if (auto l = weak.lock()) l->Fail(error);
        });
        std::unique_lock lock(mutex);
        // Testing `stopping` alone keeps the full pause even when listeners change, yet lets Stop
        // end it at once.
        wake.wait_for(lock, std::chrono::duration<double>(kRetrySeconds),
                      [this] { return stopping; });
        if (stopping) return;
        continue;
      }
      if (changes.value().empty()) continue;
      {
        std::lock_guard lock(mutex);
        // Versions advance before the next poll, so it does not ask for the same changes again.
        // find, unlike operator[], does not bring back a path dropped in the meantime.
        for (const Snapshot& s : changes.value())
          if (auto it = watched.find(s.path); it != watched.end()) it->second = s.version;
      }
      post([weak, snaps = std::move(changes.value())] {
        if (auto l = weak.lock()) l->Deliver(snaps);
      });
    }
  }

  void Deliver(const std::vector<Snapshot>& snaps) {
    auto current = entries;  // callbacks may stop or add listeners
    for (const Snapshot& snap : snaps)
      for (const auto& e : current)
        if (e->path == snap.path) e->Offer(snap);
  }

  void Fail(const Error& error) { FailListeners(entries, error); }
};

RemoteClient::RemoteClient(std::shared_ptr<HttpStore> store)
    : store_(std::move(store)), listeners_(std::make_shared<Listeners>()) {
  listeners_->store = store_;
  listeners_->post = engine::App::Get().MainThreadPoster();
  listeners_->Start(listeners_);
}

RemoteClient::~RemoteClient() { listeners_->Stop(); }

engine::Task<Snapshot> RemoteClient::Get(std::string path) {
  // The task holds its own reference to the store, so it can outlive the client.
  std::shared_ptr<HttpStore> s = store_;
  return TaskHub::Get().Offload<Snapshot>([s, path = std::move(path)] { return s->Get(path); });
}

engine::Task<std::vector<Snapshot>> RemoteClient::RunQuery(Query query) {
  std::shared_ptr<HttpStore> s = store_;
  return TaskHub::Get().Offload<std::vector<Snapshot>>(
      [s, query = std::move(query)] { return s->RunQuery(query); });
}

engine::Task<CommitResult> RemoteClient::Commit(CommitRequest commit) {
  std::shared_ptr<HttpStore> s = store_;
  return TaskHub::Get().Offload<CommitResult>(
      [s, commit = std::move(commit)] { return s->Commit(commit); });
}

ListenerRegistration RemoteClient::Listen(std::string path, SnapshotCallback onChange,
                                          ErrorCallback onError) {
  if (auto p = Path::Document(path); !p) {
    if (onError) onError(p.error());
    return {};
  }
  auto entry = std::make_shared<Listeners::Entry>();
  entry->path = path;
  entry->onChange = std::move(onChange);
  entry->onError = std::move(onError);
  listeners_->entries.push_back(entry);
  {
    // The new listener needs the document as it is now: ask again from no version.
    std::lock_guard lock(listeners_->mutex);
    listeners_->watched[path] = -1;
  }
  listeners_->Changed();
  std::weak_ptr<Listeners> weak = listeners_;
  std::weak_ptr<Listeners::Entry> weakEntry = entry;
  return ListenerRegistration([weak, weakEntry] {
    auto e = weakEntry.lock();
    if (!e) return;
    // Set first, so that a Deliver pass walking its copied list skips this entry.
    e->stopped = true;
    auto l = weak.lock();
    if (!l) return;
    std::erase(l->entries, e);
    const bool watchedStill =
        std::any_of(l->entries.begin(), l->entries.end(),
                    [&](const auto& other) { return other->path == e->path; });
    if (watchedStill) return;
    {
      std::lock_guard lock(l->mutex);
      l->watched.erase(e->path);
    }
    l->Changed();
  });
}

}  // namespace golf::db
