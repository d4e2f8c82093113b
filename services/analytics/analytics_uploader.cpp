#include "services/analytics/analytics_uploader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/files.hpp"
#include "online/db/http_store.hpp"
#include "services/analytics/event_journal.hpp"

namespace golf {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// An open event file, named by the hash of its first line: a rename keeps it, and a new file
// starts with another time and session, so another name.
struct EventFile {
  std::string id;
  int fd = -1;
  EventFile() = default;
  EventFile(EventFile&& o) noexcept : id(std::move(o.id)), fd(std::exchange(o.fd, -1)) {}
  EventFile& operator=(EventFile&&) = delete;
  ~EventFile() {
    if (fd >= 0) ::close(fd);
  }
};

struct Cursor {
  std::string file;  // empty: from the oldest file
  uint64_t offset = 0;
};

std::string Fnv1a(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return fmt::format("{:016x}", h);
}

std::string ReadAt(int fd, uint64_t offset, size_t size) {
  std::string out(size, '\0');
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, out.data() + got, size - got, static_cast<off_t>(offset + got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return out;
}

// The file's id, or none while its first line is not whole.
std::optional<std::string> FirstLineId(int fd) {
  const std::string head = ReadAt(fd, 0, AnalyticsUploader::kMaxLineBytes + 1);
  const size_t end = head.find('\n');
  if (end == std::string::npos) {
    // An over-long first line is still a name, so that the file is not waited on for ever.
    if (head.size() > AnalyticsUploader::kMaxLineBytes) return Fnv1a(head);
    return std::nullopt;
  }
  return Fnv1a(std::string_view(head).substr(0, end));
}

// The files in the order they were written. The current file is opened before the renamed ones
// are listed, so one renamed in between is found under its new name; the same file seen twice
// keeps its place among the renamed ones.
std::vector<EventFile> Scan(const fs::path& dir) {
  EventFile current;
  current.fd = ::open((dir / EventJournal::kCurrentFile).c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<EventFile> out;
  std::vector<std::pair<long, fs::path>> rotated;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("events-") || !name.ends_with(".jsonl")) continue;
    const std::string digits = name.substr(7, name.size() - 7 - 6);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        digits.size() > 18)
      continue;
    rotated.emplace_back(std::stol(digits), entry.path());
  }
  std::sort(rotated.begin(), rotated.end());
  for (const auto& [n, path] : rotated) {
    EventFile f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) continue;  // pruned meanwhile
    auto id = FirstLineId(f.fd);
    if (!id) continue;
    f.id = std::move(*id);
    out.push_back(std::move(f));
  }
  if (current.fd >= 0) {
    if (auto id = FirstLineId(current.fd)) {
      current.id = std::move(*id);
      const bool seen = std::any_of(out.begin(), out.end(),
                                    [&](const EventFile& f) { return f.id == current.id; });
      if (!seen) out.push_back(std::move(current));
    }
  }
  return out;
}

Cursor LoadCursor(const fs::path& file) {
  auto text = engine::Files::ReadText(file);
  if (!text) return {};
  const Json j = Json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains("file") || !j["file"].is_string() || !j.contains("offset") ||
      !j["offset"].is_number_unsigned())
    return {};
  return {j["file"].get<std::string>(), j["offset"].get<uint64_t>()};
}

bool SaveCursor(const fs::path& file, const Cursor& c) {
  return engine::Files::WriteTextAtomic(file,
                                        Json{{"file", c.file}, {"offset", c.offset}}.dump() + "\n");
}

// What the server takes: a JSON object with a "time" and a "kind".
bool IsEventLine(std::string_view line) {
  if (line.size() > AnalyticsUploader::kMaxLineBytes) return false;
  const Json j = Json::parse(line, nullptr, false);
  return j.is_object() && j.contains("time") && j["time"].is_string() &&
         j["time"].get_ref<const std::string&>().size() >= 10 && j.contains("kind") &&
         j["kind"].is_string();
}

}  // namespace

AnalyticsUploader::AnalyticsUploader(Options options, std::shared_ptr<db::HttpStore> store)
    : options_(std::move(options)), store_(std::move(store)) {}

AnalyticsUploader::~AnalyticsUploader() {
  stop_ = true;
  Wake();
  if (thread_.joinable()) thread_.join();
}

void AnalyticsUploader::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void AnalyticsUploader::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

db::Status AnalyticsUploader::UploadPending() {
  const fs::path cursorFile = options_.dir / kOffsetFile;
  Cursor cursor = LoadCursor(cursorFile);
  while (!stop_) {
    std::vector<EventFile> files = Scan(options_.dir);
    if (files.empty()) return db::Ok();
    auto at = std::find_if(files.begin(), files.end(),
                           [&](const EventFile& f) { return f.id == cursor.file; });
    if (at == files.end()) {
      // Never started, or the file it was in is gone (the oldest are pruned): every file left
      // is newer than that one.
      if (!cursor.file.empty() && options_.warn)
        options_.warn("Analytics: the file being uploaded was removed before it was all sent");
      at = files.begin();
      cursor = {at->id, 0};
    }

    // Whole lines from the cursor, up to a batch.
    Json events = Json::array();
    uint64_t end = cursor.offset;
    size_t bytes = 0;
    size_t skipped = 0;
    while (events.size() < options_.batchEvents && bytes < options_.batchBytes) {
      const std::string chunk = ReadAt(at->fd, end, kMaxLineBytes + 1);
      const size_t nl = chunk.find('\n');
      if (nl == std::string::npos) {
        if (chunk.size() <= kMaxLineBytes) break;  // not whole yet, or the file's end
        // A line too long to send: passed over up to its newline.
        uint64_t scan = end + chunk.size();
        std::string more;
        size_t found = std::string::npos;
        while ((found = (more = ReadAt(at->fd, scan, 64u << 10)).find('\n')) == std::string::npos &&
               !more.empty())
          scan += more.size();
        if (found == std::string::npos) break;
        end = scan + found + 1;
        ++skipped;
        continue;
      }
      const std::string_view line = std::string_view(chunk).substr(0, nl);
      if (IsEventLine(line)) {
        events.push_back({{"key", fmt::format("{}:{}", at->id, end)}, {"line", line}});
        bytes += line.size();
      } else if (!line.empty()) {
        ++skipped;
      }
      end += nl + 1;
    }
    if (skipped > 0 && options_.warn)
      options_.warn(
          fmt::format("Analytics: {} line(s) that are not events were not uploaded", skipped));

    if (end == cursor.offset) {
      // This file is sent: on to the next one, if there is one yet.
      if (at + 1 == files.end()) return db::Ok();
      cursor = {(at + 1)->id, 0};
      SaveCursor(cursorFile, cursor);
      continue;
    }
    if (!events.empty()) {
      const size_t count = events.size();
      auto answer =
          store_->Call("POST", "/v1/analytics", Json{{"events", std::move(events)}}, &stop_);
      if (!answer) {
        if (answer.error().code != db::Code::kInvalidArgument) return answer.error();
        // The server will never take this batch: passed over, so that the rest still goes.
        if (options_.warn)
          options_.warn("Analytics: the server refused " + std::to_string(count) +
                        " event(s): " + answer.error().message);
      } else {
        // Events the server judged bad one by one are not sent again either.
        const Json& answered = answer.value();
        const auto refused = answered.is_object() ? answered.find("refused") : answered.end();
        size_t refusedCount = 0;
        if (refused != answered.end() && refused->is_array() && !refused->empty()) {
          refusedCount = std::min(count, refused->size());
          const Json& first = refused->front();
          if (options_.warn)
            options_.warn(fmt::format(
                "Analytics: the server refused {} event(s), the first: {}", refused->size(),
                first.is_object() && first.contains("error") ? first["error"].dump() : "?"));
        }
        sent_ += count - refusedCount;
      }
    }
    cursor.offset = end;
    if (!SaveCursor(cursorFile, cursor))
      return db::Unavailable("cannot write " + cursorFile.string());
  }
  return db::Unavailable("the upload was stopped");
}

void AnalyticsUploader::Run() {
  double retry = options_.firstRetrySeconds;
  bool failing = false;
  while (!stop_) {
    const db::Status done = UploadPending();
    double wait = options_.pollSeconds;
    if (!done && !stop_) {
      if (!failing && options_.warn)
        options_.warn(fmt::format("Analytics: upload failed, retrying in {} s: {}", retry,
                                  done.error().message));
      failing = true;
      wait = retry;
      retry = std::min(retry * 2, options_.maxRetrySeconds);
    } else {
      failing = false;
      retry = options_.firstRetrySeconds;
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::duration<double>(wait),
                   [this] { return woken_ || stop_.load(); });
    woken_ = false;
  }
}

void AnalyticsUpload::Update() {
  if (decided_) return;
  std::optional<std::shared_ptr<db::HttpStore>> store = source_();
  if (!store) return;
  decided_ = true;
  if (*store == nullptr) return;
  uploader_ = std::make_unique<AnalyticsUploader>(options_, std::move(*store));
  uploader_->Start();
}

}  // namespace golf
