/*
 * Measures whether a server answers and how far its clock is from the device's. RefreshConnection
 * asks the current probe, waits for its task without blocking, then sets IsConnected and, when the
 * answer carried a date, the offset that ServerTime adds to the device clock. The HTTP probe runs
 * a blocking libcurl request through TaskHub, and its header callback picks out the date for
 * ParseHttpDate. IsChecking is the shared flag that keeps StartCheck and CheckConnectivity from
 * starting a second check.
 */
#include "online/connectivity.hpp"

#include <curl/curl.h>

#include <array>
#include <cctype>
#include <charconv>
#include <mutex>

#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"
#include "online/task_hub.hpp"

namespace golf {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday comes first because weekday::c_encoding() counts from Sunday as 0.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Splits on spaces (runs of them count once: asctime pads the day with one).
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole text must be the number: "06" gives 6, while "6x" is refused although `out` may
// already hold 6.
bool Number(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && p == s.data() + s.size();
}

int Month(std::string_view s) {
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (s == kMonths[i]) return static_cast<int>(i) + 1;
  return 0;
}

// Checks only the shape, as in "08:49:37"; Make checks the upper limits of the numbers.
bool Clock(std::string_view s, int& h, int& m, int& sec) {
  return s.size() == 8 && s[2] == ':' && s[5] == ':' && Number(s.substr(0, 2), h) &&
         Number(s.substr(3, 2), m) && Number(s.substr(6, 2), sec);
}

std::optional<DateTime> Make(int y, int mo, int d, int h, int mi, int s) {
  using namespace std::chrono;
  const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)),
                           day(static_cast<unsigned>(d))};
  // 60 is a leap second, which the device's clock cannot hold: take it as the next instant.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
  // Adding the parts as durations lets 60 seconds carry over: 23:59:60 on 31 December becomes
  // 00:00:00 on 1 January.
  return DateTime(sys_days(ymd)) + hours(h) + minutes(mi) + seconds(s);
}

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// libcurl calls this for each header line, which has no terminating zero. It must return n even
// for lines it skips, as any other count aborts the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  const size_t n = size * count;
  std::string_view line(data, n);
  auto* date = static_cast<std::optional<std::string>*>(user);
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  std::string_view name = line.substr(0, colon);
  if (name.size() != Connectivity::SERVER_DATE_HEADER.size()) return n;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != Connectivity::SERVER_DATE_HEADER[i])
      return n;
  // Only the first colon splits the line, so those in the time stay in the value.
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
    value.remove_suffix(1);
  *date = std::string(value);
  return n;
}

ProbeResult HeadRequest(const std::string& url, double timeoutSeconds) {
  // libcurl needs its global set-up before the first handle. A function-local static runs it once,
  // even when several workers arrive together.
  static CurlGlobal global;
  ProbeResult result;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    result.error = "libcurl could not start a request";
    return result;
  }
  std::optional<std::string> date;
  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &date);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);
    // Redirects are not followed, so a 301 counts as reached and a 404 does not.
    result.reached = status > 0 && status < 400;
    if (!result.reached) result.error = "HTTP status " + std::to_string(status);
    if (date) result.serverDate = ParseHttpDate(*date);
  } else {
    result.error = *error ? error : curl_easy_strerror(code);
  }
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace

// The word count and the comma tell the three forms apart. The weekday is not compared with the
// date, and text that fits no form gives nullopt.
std::optional<DateTime> ParseHttpDate(std::string_view text) {
  const auto w = Words(text);
  int d = 0, y = 0, h = 0, mi = 0, s = 0;
  if (w.size() == 6 && w[0].size() == 4 && w[0].back() == ',' && w[5] == "GMT") {
    // IMF-fixdate: Sun, 06 Nov 1994 08:49:37 GMT
    const int mo = Month(w[2]);
    if (mo == 0 || !Number(w[1], d) || !Number(w[3], y) || !Clock(w[4], h, mi, s))
      return std::nullopt;
    return Make(y, mo, d, h, mi, s);
  }
  if (w.size() == 4 && w[0].back() == ',' && w[3] == "GMT") {
    // RFC 850: Sunday, 06-Nov-94 08:49:37 GMT (two-digit years: 70-99 are 19xx)
    const std::string_view dmy = w[1];
    if (dmy.size() != 9 || dmy[2] != '-' || dmy[6] != '-') return std::nullopt;
    const int mo = Month(dmy.substr(3, 3));
    if (mo == 0 || !Number(dmy.substr(0, 2), d) || !Number(dmy.substr(7, 2), y) ||
        !Clock(w[2], h, mi, s))
      return std::nullopt;
    return Make(y < 70 ? 2000 + y : 1900 + y, mo, d, h, mi, s);
  }
  if (w.size() == 5) {
    // asctime: Sun Nov  6 08:49:37 1994
    const int mo = Month(w[1]);
    if (mo == 0 || !Number(w[2], d) || !Clock(w[3], h, mi, s) || !Number(w[4], y))
      return std::nullopt;
    return Make(y, mo, d, h, mi, s);
  }
  return std::nullopt;
}

std::string FormatHttpDate(DateTime utc) {
  using namespace std::chrono;
  // Flooring, unlike a cast toward zero, keeps the time of day from going negative for dates
  // before 1970.
  const auto day = floor<days>(utc);
  const year_month_day ymd{day};
  const weekday wd{day};
  const hh_mm_ss<seconds> t{floor<seconds>(utc - day)};
  return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kDays[wd.c_encoding()],
                     static_cast<unsigned>(ymd.day()),
                     kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()),
                     t.hours().count(), t.minutes().count(), t.seconds().count());
}

engine::Task<ProbeResult> HttpHeadProbe::Head(double timeoutSeconds) {
  // The job takes a copy of the URL, not `this`, so it does not depend on the probe still
  // existing.
  std::string url = url_;
  return TaskHub::Get().Offload<ProbeResult>([url, timeoutSeconds]() -> db::Result<ProbeResult> {
    return HeadRequest(url, timeoutSeconds);
  });
}

engine::Task<ProbeResult> DeviceClockProbe::Head(double) {
  ProbeResult r;
  r.reached = true;
  r.status = 200;
  r.serverDate = clock_ ? clock_() : Now();
  return engine::Task<ProbeResult>::FromResult(std::move(r));
}

Connectivity& Connectivity::Instance() { return engine::App::Get().GetSystem<Connectivity>(); }

double Connectivity::RealNow() const {
  return clocks_.realtime ? clocks_.realtime() : engine::App::Get().realtimeSinceStartup();
}

DateTime Connectivity::DeviceNow() const { return clocks_.deviceNow ? clocks_.deviceNow() : Now(); }

DateTime Connectivity::ServerTime() const {
  const DateTime now = DeviceNow();
  return _serverNowDiff ? now + *_serverNowDiff : now;
}

engine::Routine Connectivity::RefreshConnection() {
  IsChecking = true;
  // A flag left true would make StartCheck return at once and CheckConnectivity wait forever, so a
  // destructor clears it on every way out.
  struct Release {
    Connectivity* c;
    ~Release() { c->IsChecking = false; }
  } release{this};
  if (!probe_) {
    IsConnected = false;
    co_return;
  }
  const double t0 = RealNow();
  engine::Task<ProbeResult> request = probe_->Head(Timeout);
  // The raw pointer stays valid through the wait because `request` lives in this routine's frame.
  auto* state = request.state().get();
  auto ended = [state] { return state->done(); };
  co_await engine::Until(ended);
  const double t1 = RealNow();
  // A task that ended without a result counts as offline. An offset from an earlier check is kept,
  // so ServerTime stays corrected.
  if (!request.IsCompleted() || !request.Result().reached) {
    IsConnected = false;
    co_return;
  }
  const ProbeResult& result = request.Result();
  IsConnected = true;
  if (result.serverDate) {
    // The server stamped its date about half way through the round trip.
    const auto halfTrip =
        std::chrono::duration_cast<Ticks>(std::chrono::duration<double>((t1 - t0) * 0.5));
    // If t0 is 10.0 and t1 is 10.4, a date of 12:00:00 means 12:00:00.2 now; with the device at
    // 11:59:50.2 the offset is 10 seconds.
    const DateTime serverNow = *result.serverDate + halfTrip;
    _serverNowDiff = serverNow - DeviceNow();
  }
}

engine::Routine Connectivity::CheckConnectivity() {
  if (IsChecking) {
    // No second request is made; the caller gets the IsConnected that the running check sets.
    co_await engine::While([this] { return IsChecking; });
  } else {
    co_await RefreshConnection();
  }
}

void Connectivity::StartCheck() {
  if (IsChecking) return;
  engine::App::Get().StartRoutine(nullptr, RefreshConnection(), "RefreshConnection");
}

}  // namespace golf
