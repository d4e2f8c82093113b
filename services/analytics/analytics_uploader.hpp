#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/object.hpp"
#include "online/db/error.hpp"

namespace golf {

namespace db {
class HttpStore;
}

// Sends the lines of the event files ("<dir>/events-<n>.jsonl" oldest first, then
// "events.jsonl") to a golf-server's POST /v1/analytics in batches, from a thread of its own.
// How far it got is kept in "<dir>/upload-offset.json" — the file, named by a hash of its first
// line (which a rename keeps), and the byte offset after the last line the server took — saved
// after every batch the server answered. A restart resumes there; each line goes with the key
// "<file>:<offset>", which the server stores once per account, so a batch sent again after a
// lost answer adds nothing. Only whole lines are sent: a line still being written waits for its
// newline. Lines that are not events (cut short by a crash) are passed over.
class AnalyticsUploader {
 public:
  struct Options {
    std::filesystem::path dir;  // "<data>/analytics"
    size_t batchEvents = 200;
    size_t batchBytes = 256u << 10;  // of lines: the server takes 1 MiB of JSON
    double pollSeconds = 10;         // between looks at the files once all is sent
    double firstRetrySeconds = 2;    // after a failure; doubles up to maxRetrySeconds
    double maxRetrySeconds = 300;
    // Hears, from the uploader's thread, why an upload failed (once per failure streak) or why
    // lines were passed over; it must be safe to call from there.
    std::function<void(std::string)> warn;
  };
  static constexpr const char* kOffsetFile = "upload-offset.json";
  static constexpr size_t kMaxLineBytes = 16u << 10;

  AnalyticsUploader(Options options, std::shared_ptr<db::HttpStore> store);
  // Stops the thread; a request in flight is abandoned (and sent again next time).
  ~AnalyticsUploader();
  AnalyticsUploader(const AnalyticsUploader&) = delete;
  AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

  // Starts the thread: it uploads, waits, and backs off while the server cannot be reached.
  void Start();
  // Looks at the files now rather than at the next poll.
  void Wake();

  // Sends every whole line not sent yet, batch by batch, on the caller's thread; the first
  // failure ends it (what was sent before it stays sent).
  db::Status UploadPending();
  // Lines the server has taken (in this run).
  uint64_t sentLines() const { return sent_.load(); }

 private:
  void Run();

  Options options_;
  std::shared_ptr<db::HttpStore> store_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> sent_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  std::thread thread_;
};

// The uploader for the running game, once the server it uploads to is known. `source` is asked
// every frame until it answers: none while the cloud is still starting, a null store when there
// is no server to upload to (the embedded database), else the signed-in store.
class AnalyticsUpload : public engine::Component {
 public:
  using StoreSource = std::function<std::optional<std::shared_ptr<db::HttpStore>>()>;
  AnalyticsUpload(AnalyticsUploader::Options options, StoreSource source)
      : options_(std::move(options)), source_(std::move(source)) {}

  void Update() override;
  void OnDestroy() override { uploader_.reset(); }
  AnalyticsUploader* uploader() { return uploader_.get(); }

 private:
  AnalyticsUploader::Options options_;
  StoreSource source_;
  std::unique_ptr<AnalyticsUploader> uploader_;
  bool decided_ = false;  // the source answered
};

}  // namespace golf
