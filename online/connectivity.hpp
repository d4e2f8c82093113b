#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/packed_date.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/system.hpp"
#include "engine/core/task.hpp"

namespace golf {

// What one reachability check learned.
struct ProbeResult {
  bool reached = false;                // a response with a status below 400
  int status = 0;                      // the HTTP status, 0 when there was no response
  std::optional<DateTime> serverDate;  // the response's "date" header, when it could be read
  std::string error;                   // why it was not reached
};

// Asks one server whether it is there and what time it is.
class ConnectivityProbe {
 public:
  virtual ~ConnectivityProbe() = default;
  virtual engine::Task<ProbeResult> Head(double timeoutSeconds) = 0;
  virtual std::string Describe() const = 0;
};

// A HEAD request through libcurl to `url` (http or https only; no redirects are followed).
class HttpHeadProbe final : public ConnectivityProbe {
 public:
  explicit HttpHeadProbe(std::string url) : url_(std::move(url)) {}
  engine::Task<ProbeResult> Head(double timeoutSeconds) override;
  std::string Describe() const override { return url_; }

 private:
  std::string url_;
};

// The embedded backend's answer: it is always there, and its clock is the device's.
class DeviceClockProbe final : public ConnectivityProbe {
 public:
  explicit DeviceClockProbe(std::function<DateTime()> clock = {}) : clock_(std::move(clock)) {}
  engine::Task<ProbeResult> Head(double timeoutSeconds) override;
  std::string Describe() const override { return "the device's own database"; }

 private:
  std::function<DateTime()> clock_;
};

// Reads an HTTP "date" header: the IMF-fixdate form ("Sun, 06 Nov 1994 08:49:37 GMT") and the
// two obsolete forms that servers may still send (RFC 850 and asctime). Always UTC.
std::optional<DateTime> ParseHttpDate(std::string_view text);
std::string FormatHttpDate(DateTime utc);

// Whether the game can reach its server, and the true time: ServerTime is the device's clock
// corrected by the offset that the last check measured against the server's "date" header. It
// is the clock of rankings, timed rewards, offers and trophies. One per running game.
class Connectivity final : public engine::System {
 public:
  static constexpr std::string_view SERVER_DATE_HEADER = "date";
  static constexpr double DEFAULT_CONTINUOUS_CHECK_DELAY = 30;

  static Connectivity& Instance();

  // Time limit of one request, seconds.
  int Timeout = 5;
  bool IsChecking = false;
  // Starts false: screens that ask before the first check see the device offline.
  bool IsConnected = false;

  DateTime ServerTime() const;
  bool HasServerTime() const { return _serverNowDiff.has_value(); }

  // One check. Abandoned while it waits, it still clears IsChecking.
  engine::Routine RefreshConnection();
  // Waits for a check that is running, else runs one; then IsConnected is fresh.
  engine::Routine CheckConnectivity();
  // Starts a check owned by the game unless one is running: the game manager's periodic tick.
  void StartCheck();

  // Who is asked: the server of the --db setting, or the embedded backend. None: every check
  // finds the device offline.
  void SetProbe(std::shared_ptr<ConnectivityProbe> probe) { probe_ = std::move(probe); }
  const std::shared_ptr<ConnectivityProbe>& probe() const { return probe_; }

  // The clocks a check reads; tests give fakes. Empty: the game's real time since start and
  // the device's clock.
  struct Clocks {
    std::function<double()> realtime;
    std::function<DateTime()> deviceNow;
  };
  void SetClocks(Clocks clocks) { clocks_ = std::move(clocks); }

 private:
  double RealNow() const;
  DateTime DeviceNow() const;

  std::shared_ptr<ConnectivityProbe> probe_;
  Clocks clocks_;
  // Server UTC time minus the device's clock, from the last check that read a date.
  std::optional<Ticks> _serverNowDiff;
};

}  // namespace golf
