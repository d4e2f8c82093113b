#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "online/cloud.hpp"

namespace golf {

// Fetches and activates the remote configuration once at start. The game ships no default of
// its own here: each reader passes its fallback (GetLong).
class RemoteConfigManager : public engine::Component,
                            public engine::SingleInstance<RemoteConfigManager> {
 public:
  RemoteConfigManager() { wantsUpdate = false; }

  // Handed to the service as defaults before fetching.
  RemoteConfigService::Values DefaultValues;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The value of `key` as a 64-bit integer: the fetched one, else the default; none when the
  // SDK is not up, the key is unknown or its value is not a whole number.
  static std::optional<int64_t> GetLong(std::string_view key);
  // True once the fetched values are active.
  bool activated() const { return activated_; }

 private:
  engine::Task<void> StartUp();
  bool activated_ = false;
};

}  // namespace golf
