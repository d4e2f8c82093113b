#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

/// A few threads for blocking work (server calls, file I/O). Results go back to the main
/// thread through App::Post.
class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  void Submit(std::function<void()> work);
  /// Blocks until every submitted job has finished (tests and shutdown).
  void WaitIdle();

 private:
  void Loop();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  int busy_ = 0;
  bool stopping_ = false;
};

/// Work posted to the main thread; outlives the App so late posts are dropped safely.
struct MainQueue {
  std::mutex mutex;
  std::vector<std::function<void()>> items;
  std::atomic<bool> pending{false};  // items is not empty; written under the mutex
  bool alive = true;
};

}  // namespace engine
