#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/game_manager_host.hpp"
#include "engine/core/app.hpp"
#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"

namespace quorvane::analytics {
class AnalyticsService;
class AttributionService;
class IAnalyticsLogger;
}  // namespace quorvane::analytics

namespace golf {

class AdMediation;
class LocalNotificationService;
class StoreReviewService;

// The platform services under the device managers, for the running game. Each may be null: the
// manager then behaves as on a device without that service (no ads ready, notifications off,
// the review flow failing, analytics kept nowhere).
struct DeviceBackends {
  std::shared_ptr<quorvane::analytics::AnalyticsService> analytics;
  std::shared_ptr<quorvane::analytics::AttributionService> attribution;
  // Further destinations of every analytics call (a server upload), after the service adapters.
  std::vector<std::shared_ptr<quorvane::analytics::IAnalyticsLogger>> analyticsDestinations;
  std::shared_ptr<AdMediation> ads;
  std::shared_ptr<LocalNotificationService> notifications;
  std::shared_ptr<StoreReviewService> review;
  // The cloud SDK is up (analytics starts then). Empty: up from the start.
  std::function<bool()> cloudInitialized;
  // A remote configuration value as a whole number; none when the key is missing or the
  // configuration is not ready. Empty: never any.
  std::function<std::optional<int64_t>(std::string_view key)> remoteLong;
};

// Holds the backends for the life of the game, on an object kept across scene loads.
class DeviceServices : public engine::Component, public engine::SingleInstance<DeviceServices> {
 public:
  explicit DeviceServices(DeviceBackends backends) : backends(std::move(backends)) {
    wantsUpdate = false;
  }
  void Awake() override;
  void OnDestroy() override;

  DeviceBackends backends;

  // The backends of the running game; empty ones when no services were started.
  static const DeviceBackends& Current();
};

// The backends a desktop game uses: events into "<data>/analytics", house ads, notifications
// kept in "<data>/notifications.json" and shown by the desktop, the store page for reviews.
DeviceBackends DesktopBackends(engine::App& app);

// Keeps `backends` for the running game and creates the notifications manager, both across scene
// loads. Call once the App runs and before the first scene loads. Returns the holder.
DeviceServices& StartDeviceServices(DeviceBackends backends);

// The ads and analytics managers the game manager creates at start-up, and its hooks into them
// and into the notifications manager (tutorial steps, notifications).
void AddDeviceServices(GameManagerHost::Settings& settings);

}  // namespace golf
