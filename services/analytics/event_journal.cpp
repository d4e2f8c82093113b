/*
 * Appends event lines to a current file from a single writer thread, so callers only queue text
 * and never wait for the disk. Run takes the whole queue as a batch, and WriteBatch writes it,
 * rotating the current file to a numbered one when it would grow past the limit and pruning the
 * oldest. The mutex covers the queue and counters; the file descriptor and size belong to the
 * writer until it is joined. Flush and the destructor rely on each batch being counted once
 * handled.
 */
#include "services/analytics/event_journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include <fmt/format.h>

namespace golf {

namespace {

// The n of "events-<n>.jsonl", or -1 for any other name.
long RotationNumber(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  constexpr std::string_view kPrefix = "events-";
  constexpr std::string_view kSuffix = ".jsonl";
  // At least one character must sit between prefix and suffix, so "events-.jsonl" is turned away.
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.rfind(kPrefix, 0) != 0 ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return -1;
  const char* begin = name.data() + kPrefix.size();
  const char* end = name.data() + name.size() - kSuffix.size();
  long n = -1;
  const auto [at, error] = std::from_chars(begin, end, n);
  // The number must fill the whole gap: "events-12x.jsonl" stops early, and a number too big for
  // long reports an error; both give -1.
  return error == std::errc() && at == end ? n : -1;
}

// write may take only part of the data, so this goes on from where it stopped, and retries when a
// signal interrupts it.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

EventJournal::EventJournal(std::filesystem::path dir, Limits limits, Warn warn)
    : dir_(std::move(dir)), limits_(limits), warn_(std::move(warn)) {
  // A negative count would become a huge one when Rotate casts it to size_t, and nothing would be
  // pruned.
  limits_.keepFiles = std::max(limits_.keepFiles, 0);
  writer_ = std::thread([this] { Run(); });
}

EventJournal::~EventJournal() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The writer leaves only once the queue is empty, so lines already queued are still tried. The
  // descriptor is closed after the join because the writer uses it.
  writer_.join();
  if (fd_ >= 0) ::close(fd_);
}

void EventJournal::Append(std::string line) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(line));
    ++queued_;
  }
  wake_.notify_one();
}

void EventJournal::Flush() {
  std::unique_lock lock(mutex_);
  // Waits only for lines queued so far: with 7 queued and 4 written it waits for 7, whatever is
  // appended later. Failed lines count as written too, so a full disk cannot hang it.
  const uint64_t target = queued_;
  drained_.wait(lock, [&] { return written_ >= target; });
}

uint64_t EventJournal::failedLines() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

std::vector<std::filesystem::path> EventJournal::RotatedFiles() const {
  std::vector<std::pair<long, std::filesystem::path>> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
    const long n = RotationNumber(entry.path());
    if (n >= 0) found.emplace_back(n, entry.path());
  }
  // Sorted by number, since by name 10 would come before 9.
  std::sort(found.begin(), found.end());
  std::vector<std::filesystem::path> out;
  for (auto& [n, path] : found) out.push_back(std::move(path));
  return out;
}

void EventJournal::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty() && stopping_) return;
    std::vector<std::string> batch(std::make_move_iterator(queue_.begin()),
                                   std::make_move_iterator(queue_.end()));
    queue_.clear();
    // Released during disk work so that Append is not held up.
    lock.unlock();
    WriteBatch(batch);
    lock.lock();
    written_ += batch.size();
    drained_.notify_all();
  }
}

bool EventJournal::OpenCurrent() {
  if (fd_ >= 0) return true;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  const std::string path = currentFile().string();
  // Opened for reading as well because the last byte is checked below.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  size_ = end > 0 ? static_cast<uintmax_t>(end) : 0;
  if (size_ > 0) {
    // A line cut short by a crash is ended here, so the next line starts on its own.
    char last = '\n';
    if (::pread(fd_, &last, 1, end - 1) == 1 && last != '\n' && WriteAll(fd_, "\n", 1)) ++size_;
  }
  return true;
}

void EventJournal::Rotate() {
  ::close(fd_);
  fd_ = -1;
  const std::vector<std::filesystem::path> rotated = RotatedFiles();
  // One past the highest number: files 3, 4 and 5 give 6.
  const long next = rotated.empty() ? 1 : RotationNumber(rotated.back()) + 1;
  std::error_code ec;
  std::filesystem::rename(currentFile(), dir_ / fmt::format("events-{}.jsonl", next), ec);
  // The renamed file is now one of them: keep only the newest.
  std::vector<std::filesystem::path> all = RotatedFiles();
  const size_t keep = static_cast<size_t>(limits_.keepFiles);
  // The size test comes first because the unsigned subtraction would wrap. With 5 files and 3 to
  // keep, the first two, the oldest, go.
  for (size_t i = 0; all.size() > keep && i < all.size() - keep; ++i)
    std::filesystem::remove(all[i], ec);
}

void EventJournal::WriteBatch(std::vector<std::string>& lines) {
  size_t failedNow = 0;
  for (std::string& line : lines) {
    line.push_back('\n');
    bool open = OpenCurrent();
    // With a limit of 1000, a 60-byte line at size 950 rotates first. An empty file takes a line
    // of any length, as rotating would not help.
    if (open && size_ > 0 && size_ + line.size() > limits_.maxBytes) {
      Rotate();
      open = OpenCurrent();
    }
    if (!open || !WriteAll(fd_, line.data(), line.size())) {
      ++failedNow;
      continue;
    }
    size_ += line.size();
  }
  if (fd_ >= 0) ::fdatasync(fd_);
  if (failedNow > 0) {
    {
      std::lock_guard lock(mutex_);
      failed_ += failedNow;
    }
    // Warns once per run of failing batches, on the writer thread with the mutex released; a batch
    // without failures arms it again.
    if (!warned_ && warn_)
      warn_(fmt::format("Analytics: {} event(s) could not be written to {}: {}", failedNow,
                        currentFile().string(), std::strerror(errno)));
    warned_ = true;
    if (fd_ >= 0) {
      ::close(fd_);  // opened again for the next batch
      fd_ = -1;
    }
  } else {
    warned_ = false;
  }
}

}  // namespace golf
