// Local notifications: one pending per type, updated or cancelled through the id kept in the
// preferences; the trophy and shop reminders derived from stored times; the type that opened the
// app; and the desktop's store that outlives the game.
#include <gtest/gtest.h>

#include "core/game_manager_god.hpp"
#include "core/server_time.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/prefs.hpp"
#include "services/notifications/desktop_notifications.hpp"
#include "services/notifications/notifications_manager.hpp"
#include "services/notifications/recording_notifications.hpp"
#include "tests/services/device_fixture.hpp"

namespace golf::testing {
namespace {

using namespace std::chrono_literals;

// 2026-03-10T15:30:00Z
const DateTime kNow =
    DateTime(std::chrono::sys_days(std::chrono::year(2026) / 3 / 10)) + 15h + 30min;

// Holds a running game, a recording notification service and a server clock fixed at `kNow`.
// Members are destroyed in reverse order, so the game ends first, while the clock and the service
// it uses still exist.
struct NotificationGame {
  std::shared_ptr<RecordingNotificationService> service =
      std::make_shared<RecordingNotificationService>();
  ScopedServerClock clock{[] { return kNow; }};
  std::unique_ptr<DeviceGame> g;

  explicit NotificationGame(std::function<void(RecordingNotificationService&)> before = {}) {
    // Runs before the game is built, so a test can set a launch intent or a failing start that the
    // manager meets when it initializes.
    if (before) before(*service);
    DeviceBackends b;
    b.notifications = service;
    g = std::make_unique<DeviceGame>(std::move(b));
    g->app.Step(1);
  }
  NotificationsManager& manager() { return *NotificationsManager::Instance; }
  // Tells "no key stored" apart from a stored number, which GetInt alone would not show.
  std::optional<int> StoredId(NotificationType type) {
    const std::string key = NotificationsManager::PreferenceKey(type);
    if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
    return engine::PlayerPrefs::GetInt(key);
  }
};

TEST(Notifications, ChannelAndContentOfANotification) {
  NotificationGame n;
  ASSERT_TRUE(NotificationsManager::Initialized);
  ASSERT_EQ(n.service->channels.size(), 1u);
  const NotificationChannel& channel = n.service->channels[0];
  EXPECT_EQ(channel.id, "channel_1");
  EXPECT_EQ(channel.name, "Golf News");
  EXPECT_EQ(channel.description, "New items for you");
  EXPECT_EQ(channel.importance, 3);
  EXPECT_FALSE(channel.canShowBadge || channel.enableLights || channel.enableVibration ||
               channel.canBypassDnd);

  n.manager().SendNotification(NotificationType::Trofy, kNow + 2h);
  // Looked up by intent data, which is the type's number as text: "2" for Trofy. This is not the
  // notification's id, which is 1 here because it is the first one scheduled.
  const auto* entry = n.service->Find("2");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->channel, "channel_1");
  EXPECT_EQ(entry->notification.title, "Trophies are back");
  EXPECT_EQ(entry->notification.text, engine::Loc::Get("notif_text_Trofy"));
  EXPECT_EQ(entry->notification.smallIcon, "icon_default_small");
  EXPECT_EQ(entry->notification.largeIcon, "icon_default_large");
  EXPECT_EQ(entry->notification.fireTime, kNow + 2h);
  EXPECT_EQ(n.StoredId(NotificationType::Trofy), 1);
  EXPECT_TRUE(
      n.g->Logged("Preparing to send notification. Type Trofy  ||  Date 2026-03-10T17:30:00Z",
                  engine::LogLevel::Message));
}

TEST(Notifications, OnePendingPerTypeFollowsItsStoredId) {
  NotificationGame n;
  NotificationsManager& m = n.manager();
  // The ids can be followed through the test: Trofy gets 1 and keeps it on the update,
  // PromotionShop gets 2, and Trofy gets 3 once the service has forgotten 1.
  m.SendNotification(NotificationType::Trofy, kNow + 1h);
  m.SendNotification(NotificationType::Trofy, kNow + 5h);
  ASSERT_EQ(n.service->notifications.size(), 1u) << "the second request updated the first";
  EXPECT_EQ(n.service->notifications.at(1).notification.fireTime, kNow + 5h);
  EXPECT_EQ(n.StoredId(NotificationType::Trofy), 1);

  m.SendNotification(NotificationType::PromotionShop, kNow + 3h);
  n.service->Deliver(2);
  m.SendNotification(NotificationType::PromotionShop, kNow + 27h);
  EXPECT_EQ(n.service->calls.back(), "cancel 2") << "a delivered one is cancelled";
  EXPECT_EQ(n.service->Find("1"), nullptr) << "and nothing new is scheduled";

  n.service->Forget(1);  // the device lost it
  m.SendNotification(NotificationType::Trofy, kNow + 6h);
  EXPECT_EQ(n.StoredId(NotificationType::Trofy), 3) << "an unknown id is replaced";

  m.RemoveNotification(NotificationType::Trofy);
  EXPECT_FALSE(n.StoredId(NotificationType::Trofy));
  EXPECT_TRUE(n.service->notifications.empty());
  // With no stored id there is nothing to cancel, so the last recorded call must still be the
  // "cancel 3" from the removal above.
  m.RemoveNotification(NotificationType::Ranking);  // never scheduled: nothing happens
  EXPECT_EQ(n.service->calls.back(), "cancel 3");
}

TEST(Notifications, RemindersFromStoredTimes) {
  struct Case {
    const char* name;
    const char* key;
    std::optional<DateTime> stored;
    std::optional<DateTime> expected;  // none: nothing scheduled
  };
  // Midnight UTC of the current day, 2026-03-10T00:00Z, from which the 09:00 promotion times are
  // counted.
  const DateTime today0 = std::chrono::floor<std::chrono::days>(kNow);
  // A trophy reminder is due six hours after the stored time: a pause at 13:30 gives 19:30, four
  // hours from now, while one at 08:30 gives 14:30, which has passed, so nothing is scheduled. A
  // promotion stored on 9 March gives 09:00 on 11 March; one stored for midnight on 12 March gives
  // 09:00 that same day.
  const Case cases[] = {
      {"trophies paused 2 h ago: 4 h from now", GameManagerGod::kLastTicketKey.data(), kNow - 2h,
       kNow + 4h},
      {"trophies paused 7 h ago: already back", GameManagerGod::kLastTicketKey.data(), kNow - 7h,
       std::nullopt},
      {"no trophy pause stored", nullptr, std::nullopt, std::nullopt},
      {"promotion yesterday: 09:00 tomorrow", NotificationsManager::kPromotionKey.data(),
       kNow - 24h, today0 + 24h + 9h},
      {"promotion at a future time D: D + 9 h", NotificationsManager::kPromotionKey.data(),
       today0 + 48h, today0 + 48h + 9h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NotificationGame n;
    if (c.key != nullptr) engine::PlayerPrefs::SetString(c.key, PackDateText(*c.stored));
    // Both checks run in each case although at most one time is stored. Finding exactly one
    // notification therefore also shows that the other check scheduled nothing.
    n.manager().CheckTrofyNotification();
    n.manager().CheckPromoNotification();
    if (!c.expected) {
      EXPECT_TRUE(n.service->notifications.empty());
      continue;
    }
    ASSERT_EQ(n.service->notifications.size(), 1u);
    EXPECT_EQ(n.service->notifications.begin()->second.notification.fireTime, *c.expected);
  }
}

TEST(Notifications, FocusAndBackgroundReDeriveTheReminders) {
  NotificationGame n;
  engine::PlayerPrefs::SetString(std::string(GameManagerGod::kLastTicketKey),
                                 PackDateText(kNow - 1h));
  // With the pause one hour old, losing focus schedules the reminder for five hours ahead. The
  // stored time then moves to now, and going to the background must shift that same reminder to
  // six hours ahead, not add a second.
  n.g->app.NotifyApplication(engine::AppEvent::FocusLost);
  ASSERT_EQ(n.service->notifications.size(), 1u);
  engine::PlayerPrefs::SetString(std::string(GameManagerGod::kLastTicketKey), PackDateText(kNow));
  n.g->app.NotifyApplication(engine::AppEvent::Paused);
  ASSERT_EQ(n.service->notifications.size(), 1u);
  EXPECT_EQ(n.service->notifications.begin()->second.notification.fireTime, kNow + 6h);
}

TEST(Notifications, TheTypeThatOpenedTheAppIsRecorded) {
  struct Case {
    std::string intent;
    NotificationType expected;
  };
  // Covers two valid numbers, a text that is not a number and a number that matches no type. The
  // last two must both end as None.
  for (const Case& c : {Case{"2", NotificationType::Trofy}, Case{"0", NotificationType::Ranking},
                        Case{"nine", NotificationType::None}, Case{"7", NotificationType::None}}) {
    SCOPED_TRACE(c.intent);
    MemoryPreferences prefs;
    RecordingLogSink log;
    GameManagerGod gm(GameContent{}, prefs, log);
    // The manager must be reachable before the game starts, because the type is recorded during
    // startup.
    GameManagerGod::Instance = &gm;
    // The launch carries id 5 and the intent text. The displayed notification is dismissed by that
    // id even when the text means nothing.
    NotificationGame n([&](RecordingNotificationService& s) { s.launch = {{5, c.intent}}; });
    EXPECT_EQ(gm.notificationExecuted, c.expected);
    EXPECT_EQ(n.service->calls.back(), "dismiss 5");
    // `gm` lives only for this pass, so the static pointer is cleared before it would dangle. The
    // game itself is destroyed just after this, already without a manager to reach.
    GameManagerGod::Instance = nullptr;
  }
}

TEST(Notifications, AServiceThatFailsToStartLeavesEverythingOff) {
  NotificationGame n([](RecordingNotificationService& s) { s.initializeSucceeds = false; });
  EXPECT_FALSE(NotificationsManager::Initialized);
  EXPECT_TRUE(n.g->Logged("Android notification failed initialization", engine::LogLevel::Warning));
  // After a failed start, a request must leave no trace: no channel, no call to the service and no
  // id in the preferences that a later run would take for a pending notification.
  n.manager().SendNotification(NotificationType::Ranking, kNow + 1h);
  EXPECT_TRUE(n.service->channels.empty());
  EXPECT_TRUE(n.service->calls.empty());
  EXPECT_FALSE(n.StoredId(NotificationType::Ranking));
}

TEST(Notifications, ReceivedWhileRunningIsLogged) {
  NotificationGame n;
  n.manager().SendNotification(NotificationType::Ranking, kNow + 1h);
  n.service->Deliver(1);
  EXPECT_TRUE(n.g->Logged("Notification received : 1\n\n Notification received: \n .Title: " +
                              engine::Loc::Get("notif_title_Ranking"),
                          engine::LogLevel::Message));
}

// ---------------------------------------------------------------- the desktop's store

class Shown final : public NotificationPresenter {
 public:
  explicit Shown(std::vector<std::string>& out) : out_(out) {}
  void Show(const std::string& title, const std::string&) override { out_.push_back(title); }

 private:
  // A reference, because the service owns the presenter and the test cannot reach it afterwards.
  // Both services in the next test append to the same list, which must outlive them.
  std::vector<std::string>& out_;
};

TEST(DesktopNotifications, TheStoreOutlivesTheGameAndWhatFellDueWhileClosedOpensIt) {
  TempDir dir;
  const auto file = dir.path() / "notifications.json";
  // Both services read this variable through their clock lambda, so adding hours to it is how time
  // passes in the test.
  DateTime now = kNow;
  std::vector<std::string> shown;
  std::vector<int32_t> told;
  GameNotification trofy{"Trophies", "back", "s", "l", kNow + 1h, "2"};
  GameNotification promo{"Shop", "offers", "s", "l", kNow + 5h, "1"};
  int32_t promoId = 0;
  {
    // This service lives only inside the block; its end stands for closing the game. What the
    // second service knows comes from the file alone.
    DesktopNotificationService service(file, std::make_unique<Shown>(shown), [&] { return now; });
    ASSERT_TRUE(service.Initialize());
    service.OnNotificationReceived(
        [&](const LocalNotificationService::Received& r) { told.push_back(r.id); });
    const int32_t trofyId = service.SendNotification(trofy, "channel_1");
    promoId = service.SendNotification(promo, "channel_1");
    service.Poll();
    EXPECT_TRUE(shown.empty()) << "nothing is due yet";
    // The time is now 17:30, past the trophy reminder at 16:30 but before the shop reminder at
    // 20:30, so one is delivered and the other stays scheduled.
    now += 2h;
    service.Poll();
    EXPECT_EQ(shown, std::vector<std::string>{"Trophies"});
    EXPECT_EQ(told, std::vector<int32_t>{trofyId});
    EXPECT_EQ(service.CheckScheduledNotificationStatus(trofyId), NotificationStatus::Delivered);
    EXPECT_EQ(service.CheckScheduledNotificationStatus(promoId), NotificationStatus::Scheduled);
    EXPECT_FALSE(service.GetLastNotificationIntent()) << "the game was running: it opened nothing";
  }
  now += 4h;  // the shop reminder falls due while the game is closed
  DesktopNotificationService next(file, std::make_unique<Shown>(shown), [&] { return now; });
  // At 21:30 the shop reminder is overdue. Initialize itself shows it and makes it the launch
  // intent, before the first Poll.
  ASSERT_TRUE(next.Initialize());
  EXPECT_EQ(shown, (std::vector<std::string>{"Trophies", "Shop"}));
  const auto launch = next.GetLastNotificationIntent();
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->id, promoId);
  EXPECT_EQ(launch->intentData, "1");
  // The counter comes back from the file, so numbering goes on after the last id handed out
  // instead of starting at 1 again.
  EXPECT_EQ(next.SendNotification(trofy, "channel_1"), promoId + 1) << "ids are never reused";
  next.CancelDisplayedNotification(promoId);
  EXPECT_EQ(next.CheckScheduledNotificationStatus(promoId), NotificationStatus::Unknown);
  next.Poll();
  EXPECT_EQ(told.size(), 1u) << "what was shown at the start is not reported as received";
}

TEST(DesktopNotifications, AStoreThatCannotBeReadIsNamedAndKeptAside) {
  // Each store text is paired with a part of the error it must give. The message has to name the
  // exact spot, such as "notifications[0].fireTime" for an entry without that field, and a wrong
  // type counts as an error just as a missing value does.
  const std::pair<const char*, const char*> bad[] = {
      {"{", "not a JSON object"},
      {R"({"version": 2, "nextId": 1, "notifications": []})", "version 2 is newer"},
      {R"({"version": 1, "nextId": 0, "notifications": []})", "nextId"},
      {R"({"version": 1, "nextId": 2, "notifications": [{"id": 1}]})", "notifications[0].fireTime"},
      {R"({"version": 1, "nextId": 2, "notifications": [{"id": 1, "fireTime": 0, "deliveredAt": 0,
          "channel": "c", "title": "t", "text": "x", "smallIcon": "", "largeIcon": "",
          "intentData": "2", "delivered": "no"}]})",
       "notifications[0].delivered"},
  };
  for (const auto& [text, why] : bad) {
    std::map<int32_t, DesktopNotificationService::Stored> entries;
    int32_t nextId = 1;
    std::string error;
    EXPECT_FALSE(DesktopNotificationService::ReadStore(text, entries, nextId, error)) << text;
    EXPECT_NE(error.find(why), std::string::npos) << error;
  }

  TempDir dir;
  const auto file = dir.path() / "notifications.json";
  ASSERT_TRUE(engine::Files::WriteTextAtomic(file, "not json"));
  std::vector<std::string> shown;
  DesktopNotificationService service(file, std::make_unique<Shown>(shown), [] { return kNow; });
  // An unreadable file does not stop the service: it starts with an empty store, and the old text
  // is kept under the ".unreadable" name.
  ASSERT_TRUE(service.Initialize());
  EXPECT_EQ(engine::Files::ReadText(dir.path() / "notifications.json.unreadable"), "not json");
  EXPECT_EQ(service.SendNotification({"t", "x", "", "", kNow + 1h, "0"}, "channel_1"), 1);
  std::map<int32_t, DesktopNotificationService::Stored> reread;
  // Starts at 0, a value the store format rejects, so the 2 expected below can only have been read
  // from the file.
  int32_t nextId = 0;
  std::string error;
  ASSERT_TRUE(DesktopNotificationService::ReadStore(engine::Files::ReadText(file).value_or(""),
                                                    reread, nextId, error))
      << error;
  EXPECT_EQ(nextId, 2);
  ASSERT_EQ(reread.count(1), 1u);
  EXPECT_EQ(reread.at(1).notification.fireTime, kNow + 1h);
}

}  // namespace
}  // namespace golf::testing
