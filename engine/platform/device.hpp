#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// Facts about the device and the build.
class Device {
 public:
  /// An empty `dataDir` keeps the identifier for this run only.
  Device(const std::filesystem::path& dataDir, bool headless);
  /// Made once and kept in <data>/device-id.
  const std::string& uniqueIdentifier() const { return id_; }
  static std::string appVersion();
  /// "Editor" on the desktop.
  static std::string platform() { return "Editor"; }
  /// Desktops cannot vibrate; the request is logged.
  void Vibrate();
  /// Opens an https:// link in the desktop's browser; anything else is refused.
  bool OpenURL(const std::string& url);
  static bool IsAllowedUrl(const std::string& url);

 private:
  std::string id_;
  bool headless_;
};

}  // namespace engine
