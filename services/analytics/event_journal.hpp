#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace golf {

// Lines of text appended to a file in the background, so that the frame that logs never waits
// for the disk. The file is "<dir>/events.jsonl"; when the next line would take it past
// `maxBytes` it is closed and renamed "events-<n>.jsonl" (n counting up), and only the newest
// `keepFiles` renamed files are kept. Lines are whole: a line cut short by a crash is ended
// before the next one is written, so each later line still reads on its own.
class EventJournal {
 public:
  struct Limits {
    uintmax_t maxBytes = 1 << 20;
    int keepFiles = 8;
  };

  // `warn` hears, from the writer's thread, why lines could not be written (once per failure
  // streak); it must be safe to call from there (post to the main thread).
  using Warn = std::function<void(std::string)>;
  EventJournal(std::filesystem::path dir, Limits limits, Warn warn = {});
  // Writes what is queued, then stops the writer.
  ~EventJournal();
  EventJournal(const EventJournal&) = delete;
  EventJournal& operator=(const EventJournal&) = delete;

  static constexpr const char* kCurrentFile = "events.jsonl";

  // Queues one line (without its newline). Any thread.
  void Append(std::string line);
  // Waits until every line queued so far is on disk.
  void Flush();

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path currentFile() const { return dir_ / kCurrentFile; }
  // The renamed files, oldest first.
  std::vector<std::filesystem::path> RotatedFiles() const;
  // Lines that could not be written (the folder or the disk refused them).
  uint64_t failedLines() const;

 private:
  void Run();
  void WriteBatch(std::vector<std::string>& lines);
  bool OpenCurrent();
  void Rotate();

  std::filesystem::path dir_;
  Limits limits_;
  Warn warn_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::string> queue_;
  uint64_t queued_ = 0;   // lines ever queued
  uint64_t written_ = 0;  // lines ever handled (written or failed)
  uint64_t failed_ = 0;
  bool stopping_ = false;
  // Writer thread only.
  int fd_ = -1;
  uintmax_t size_ = 0;
  bool warned_ = false;
  std::thread writer_;
};

}  // namespace golf
