/*
 * Finds the data and assets folders and does the file reading and writing for them. Resource
 * lookups take a relative path, check it with IsSafeRelative, join it to the assets folder of the
 * current App and read through ReadText. Both public writers share WriteAtomic, which fills a
 * temporary file beside the target and renames it into place.
 */
#include "engine/platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"

namespace fs = std::filesystem;

namespace engine {

fs::path DefaultDataDir() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "orbit-golf";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "orbit-golf";
  return fs::temp_directory_path() / "orbit-golf";
}

fs::path DefaultAssetsDir() {
  if (const char* env = std::getenv("GOLF_ASSETS"); env && *env) return fs::path(env);
  std::error_code ec;
  // Linux links /proc/self/exe to the running binary; when the link cannot be read, the working
  // directory stands in.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path() / "assets";
  return fs::current_path() / "assets";
}

namespace Files {

bool IsSafeRelative(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  // Compared part by part: "a..b" passes, while "a/../b" is refused even though it would end up
  // inside.
  for (const auto& part : relative)
    if (part == "..") return false;
  return true;
}

const fs::path& DataPath() {
  const fs::path& dir = App::Get().dataDir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

std::optional<std::string> ReadText(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // A regular file is read straight into a text of its size (a stream copy grows and copies
  // it step by step); whatever the size does not tell (a file still growing, a pipe) is read on.
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    text.resize(static_cast<size_t>(info.st_size));
  size_t used = 0;
  for (;;) {
    ssize_t n;
    // Once the presized part is full, a further read into a side buffer finds the end: a 10-byte
    // file usually takes one read of 10 and one that returns 0.
    if (used < text.size()) {
      n = ::read(fd, text.data() + used, text.size() - used);
    } else {
      char more[4096];
      n = ::read(fd, more, sizeof more);
      if (n > 0) text.append(more, static_cast<size_t>(n));
    }
    // A signal can interrupt the call before a byte arrives; that is no failure, so the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or an error (a folder): what was read so far
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  // Cuts the tail left unfilled when the file shrank after fstat; it would otherwise stay as zero
  // bytes.
  text.resize(used);
  return text;
}

namespace {
// The target is touched only by the final rename, so on false its old content still stands.
bool WriteAtomic(const fs::path& file, const char* data, size_t size) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  // It lies in the target's folder because a rename cannot cross file systems. The process id
  // keeps two processes from sharing one temporary file.
  fs::path tmp = file;
  tmp += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data, static_cast<std::streamsize>(size));
    // Flushing brings out write errors, such as a full disk, while the target is still untouched.
    out.flush();
    if (!out) {
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}
}  // namespace

bool WriteTextAtomic(const fs::path& file, const std::string& text) {
  return WriteAtomic(file, text.data(), text.size());
}

bool WriteBytesAtomic(const fs::path& file, const std::vector<unsigned char>& bytes) {
  return WriteAtomic(file, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace Files

namespace Resources {

fs::path Locate(const std::string& path) {
  fs::path rel(path);
  if (!Files::IsSafeRelative(rel)) return {};
  fs::path base = App::Get().assetsDir();
  std::error_code ec;
  if (fs::is_regular_file(base / rel, ec)) return base / rel;
  return {};
}

std::optional<std::string> LoadText(const std::string& path) {
  fs::path rel(path);
  if (!Files::IsSafeRelative(rel)) {
    Log::Warning("Resource path '{}' leaves the assets folder", path);
    return std::nullopt;
  }
  fs::path base = App::Get().assetsDir();
  // The exact name wins: "a" tries "a", then "a.json", then "a.txt".
  for (const char* ext : {"", ".json", ".txt"}) {
    fs::path candidate = base / rel;
    candidate += ext;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return Files::ReadText(candidate);
  }
  return std::nullopt;
}

std::vector<TextAsset> LoadAllText(const std::string& path) {
  std::vector<TextAsset> out;
  fs::path rel(path);
  // An empty path means the whole assets folder, which IsSafeRelative alone would refuse.
  if (!rel.empty() && !Files::IsSafeRelative(rel)) return out;
  fs::path base = App::Get().assetsDir();
  fs::path dir = base / rel;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file()) continue;
    auto ext = it->path().extension();
    if (ext != ".json" && ext != ".txt") continue;
    if (auto text = Files::ReadText(it->path()))
      out.push_back({fs::relative(it->path(), base).generic_string(), it->path().stem().string(),
                     std::move(*text)});
  }
  // Directory iteration has no defined order; sorting gives the same list on each run.
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.path < b.path; });
  return out;
}

}  // namespace Resources

}  // namespace engine
