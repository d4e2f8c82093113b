/*
 * Gives the program a lasting 32-character identifier and a guarded way to hand links to the
 * desktop. The constructor settles the identifier, either reading it from the data folder or
 * making one and storing it there. OpenURL asks IsAllowedUrl first, and a headless run stops at a
 * log line instead of starting a browser.
 */
#include "engine/platform/device.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <random>

#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"

#ifndef GOLF_APP_VERSION
#define GOLF_APP_VERSION "0.0.0"
#endif

extern char** environ;

namespace engine {

Device::Device(const std::filesystem::path& dataDir, bool headless) : headless_(headless) {
  auto file = dataDir / "device-id";
  // Only the first 32 characters count, so a trailing newline does no harm. A shorter file is
  // replaced by a new identifier.
  if (auto text = dataDir.empty() ? std::nullopt : Files::ReadText(file);
      text && text->size() >= 32) {
    id_ = text->substr(0, 32);
    return;
  }
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  // The low four bits of each draw pick one hex digit, so 32 draws give 128 bits.
  for (int i = 0; i < 32; ++i) id_ += hex[rd() & 15];
  if (dataDir.empty()) return;
  if (!Files::WriteTextAtomic(file, id_))
    Log::Warning("Could not keep the device identifier in {}", file.string());
}

std::string Device::appVersion() { return GOLF_APP_VERSION; }

void Device::Vibrate() { Log::Message("Vibrate (no vibration on this device)"); }

bool Device::IsAllowedUrl(const std::string& url) {
  if (url.rfind("https://", 0) != 0 || url.size() <= 8) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
  return true;
}

bool Device::OpenURL(const std::string& url) {
  if (!IsAllowedUrl(url)) {
    Log::Warning("Refused to open '{}': only https:// links are opened", url);
    return false;
  }
  if (headless_) {
    Log::Message("Open link {}", url);
    return true;
  }
  // No shell: the address is one argument of xdg-open, never interpreted.
  pid_t pid;
  std::string arg = url;
  char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("Could not open {}", url);
    return false;
  }
  return true;
}

}  // namespace engine
