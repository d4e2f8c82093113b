// Connectivity against a tiny local HTTP server: reachability, the "date" header and the
// offset it gives ServerTime, with fake clocks.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "online/connectivity.hpp"
#include "online/task_hub.hpp"
#include "tests/online/online_fixture.hpp"

namespace golf::testing {
namespace {

using namespace std::chrono_literals;

// Runs connectivity checks mostly against an HTTP server on a loopback port and reads the outcome
// from the one shared Connectivity object. A probe supplies the answer, and two injected clocks
// supply the length of the trip and the device's time. A dated answer gives an offset, which
// ServerTime then applies to the device clock. Checks are engine routines, so they move on as
// frames are stepped. The HTTP date parser is tested by itself first.
DateTime Utc(int y, unsigned m, unsigned d, int h, int mi, int s) {
  using namespace std::chrono;
  return DateTime(sys_days(year(y) / month(m) / day(d))) + hours(h) + minutes(mi) + seconds(s);
}

TEST(HttpDate, ReadsTheThreeFormsServersSend) {
  const DateTime expected = Utc(1994, 11, 6, 8, 49, 37);
  // The two-digit year 94 has to become 1994, and the third form pads the day with a space and
  // names no zone.
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994"})
    EXPECT_EQ(ParseHttpDate(text), expected) << text;
  // The rows after the plain word each break one part: the zone, the day, the month name and the
  // hour. 31 February passes a simple range check on the day, so the date must be tested against
  // the calendar.
  for (const char* bad :
       {"", "yesterday", "Sun, 06 Nov 1994 08:49:37 PST", "Sun, 31 Feb 2023 00:00:00 GMT",
        "Sun, 06 Now 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:00:00 GMT"})
    EXPECT_FALSE(ParseHttpDate(bad)) << bad;
  EXPECT_EQ(FormatHttpDate(expected), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(ParseHttpDate(FormatHttpDate(Utc(2024, 2, 29, 23, 59, 59))),
            Utc(2024, 2, 29, 23, 59, 59));
}

// Answers HEAD (through its GET routes) / with the date it is given, HEAD /nodate without one, HEAD
// /broken with 500.
class DateServer {
 public:
  DateServer() {
    server_.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      ++heads;
      if (delay.count() > 0) std::this_thread::sleep_for(delay);
      res.set_header("Date", date);
    });
    server_.Get("/nodate", [this](const httplib::Request&, httplib::Response&) { ++heads; });
    server_.Get("/broken", [this](const httplib::Request&, httplib::Response& res) {
      ++heads;
      res.status = 500;
      res.set_header("Date", date);
    });
    // Binding before the thread starts makes the port known to Url, and letting the system choose
    // it keeps runs side by side from colliding.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server is stopped, so it needs a thread of its own.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~DateServer() {
    // Stopping makes the blocked listen call return, and only then can the join finish. A
    // std::thread destroyed while still joinable would end the process.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // The date and the delay are plain members read on the server's thread, so tests change them
  // only while no request is running.
  std::string date = "Sun, 07 Jan 2024 00:00:00 GMT";
  std::chrono::milliseconds delay{0};
  // Raised on the server's side and read by the test, hence atomic.
  std::atomic<int> heads{0};

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

class ConnectivityTest : public ::testing::Test {
 protected:
  HeadlessGame game;
  DateServer server;
  // An empty component that gives routines somewhere to run. Destroying its object abandons them.
  struct Owner : engine::Component {};
  engine::Component* owner = &engine::CreateObject("Screen").AddComponent<Owner>();
  // The device's clock runs two hours fast; the real time of the request moves as told.
  DateTime device = Utc(2024, 1, 7, 2, 0, 0) + 400ms;
  // Readings are used up from the front and the last one stays, so {10.0, 10.8} gives 10.0 once
  // and 10.8 from then on. An empty list reads 0.
  std::vector<double> realtimes;

  Connectivity& c = Connectivity::Instance();

  ConnectivityTest() {
    c.SetClocks({[this] {
                   const double t = realtimes.empty() ? 0 : realtimes.front();
                   if (realtimes.size() > 1) realtimes.erase(realtimes.begin());
                   return t;
                 },
                 [this] { return device; }});
  }
  ~ConnectivityTest() override { TaskHub::Get().Shutdown(); }

  // Runs one check to its end.
  void Check(const std::string& url) {
    c.SetProbe(std::make_shared<HttpHeadProbe>(url));
    engine::RoutineHandle r = owner->StartRoutine(c.CheckConnectivity());
    const double deadline = game.app->realtimeSinceStartup() + 10;
    while (r.running() && game.app->realtimeSinceStartup() < deadline) game.app->Frame();
    ASSERT_FALSE(r.running());
  }
};

TEST_F(ConnectivityTest, OneCheckTurnsTheFastDeviceClockIntoTrueUtc) {
  EXPECT_FALSE(c.IsConnected);
  EXPECT_FALSE(c.HasServerTime());
  EXPECT_EQ(c.ServerTime(), device) << "before any check the device's own clock is used";

  realtimes = {10.0, 10.8};  // a round trip of 0.8 s
  Check(server.Url());
  EXPECT_TRUE(c.IsConnected);
  EXPECT_FALSE(c.IsChecking);
  ASSERT_TRUE(c.HasServerTime());
  // The server's date is taken as half way through the trip: 00:00:00 + 0.4 s.
  EXPECT_EQ(c.ServerTime(), Utc(2024, 1, 7, 0, 0, 0) + 400ms);
  // The offset is now exactly minus two hours: 00:00:00.4 against a device at 02:00:00.4. With the
  // device 10 s further on, the result must be 00:00:10.4 without another request.
  device += 10s;
  EXPECT_EQ(c.ServerTime(), Utc(2024, 1, 7, 0, 0, 10) + 400ms) << "the offset stays with the clock";
}

TEST_F(ConnectivityTest, ResponsesWithoutADateOrWithAnErrorKeepTheLastOffset) {
  // With a trip of zero length the offset is simply the server's date less the device's time, here
  // minus two hours and 0.4 s.
  realtimes = {0, 0};
  Check(server.Url());
  const auto measured = c.ServerTime() - device;

  // The error response does carry a date, so moving it by five hours would show up in the offset
  // if a 500 were ever used for the time.
  server.date = "Sun, 07 Jan 2024 05:00:00 GMT";
  Check(server.Url("/nodate"));
  EXPECT_TRUE(c.IsConnected) << "reached, just no date";
  EXPECT_EQ(c.ServerTime() - device, measured);

  Check(server.Url("/broken"));
  EXPECT_FALSE(c.IsConnected) << "a 500 is no connection";
  EXPECT_EQ(c.ServerTime() - device, measured);

  Check("http://127.0.0.1:1/");  // nothing listens there
  EXPECT_FALSE(c.IsConnected);
  EXPECT_EQ(c.ServerTime() - device, measured);
  // The three requests are the first check, /nodate and /broken. The one to port 1 never reached
  // this server.
  EXPECT_EQ(server.heads, 3);
}

TEST_F(ConnectivityTest, ChecksNeverOverlap) {
  // Keeps the first check running while the two further requests for a check are made.
  server.delay = 300ms;
  c.SetProbe(std::make_shared<HttpHeadProbe>(server.Url()));
  c.StartCheck();
  // The flag has to be up as soon as StartCheck returns, before any frame, or the call below would
  // start a second request.
  ASSERT_TRUE(c.IsChecking);
  c.StartCheck();  // the periodic tick while one runs: skipped
  engine::RoutineHandle waiting = owner->StartRoutine(c.CheckConnectivity());
  const double deadline = game.app->realtimeSinceStartup() + 10;
  // Both parts are waited for, as the flag may clear before the waiting routine has had its turn
  // to notice.
  while ((c.IsChecking || waiting.running()) && game.app->realtimeSinceStartup() < deadline)
    game.app->Frame();
  EXPECT_FALSE(waiting.running());
  EXPECT_TRUE(c.IsConnected);
  EXPECT_EQ(server.heads, 1) << "the waiting check used the running one's answer";
}

TEST_F(ConnectivityTest, AnAbandonedCheckStillClearsIsChecking) {
  // Long enough that the answer is still outstanding when the owner is destroyed a few lines down.
  server.delay = 500ms;
  c.SetProbe(std::make_shared<HttpHeadProbe>(server.Url()));
  engine::RoutineHandle r = owner->StartRoutine(c.RefreshConnection());
  ASSERT_TRUE(c.IsChecking);
  // The routine is cut off before its end. A flag left up would make every later StartCheck skip,
  // so it has to be cleared on this way out too.
  engine::Destroy(owner->gameObject());
  game.app->Step(2);
  EXPECT_FALSE(r.running());
  EXPECT_FALSE(c.IsChecking);
}

TEST_F(ConnectivityTest, TheEmbeddedBackendIsAlwaysThereOnTheDevicesClock) {
  c.SetProbe(std::make_shared<DeviceClockProbe>([this] { return device; }));
  // Equal readings make the trip zero, so no half trip is added and ServerTime equals the device
  // clock exactly.
  realtimes = {1.0, 1.0};
  engine::RoutineHandle r = owner->StartRoutine(c.CheckConnectivity());
  EXPECT_FALSE(r.running()) << "answered without waiting for the network";
  EXPECT_TRUE(c.IsConnected);
  EXPECT_EQ(c.ServerTime(), device);
}

}  // namespace
}  // namespace golf::testing
