/*
 * Runs two clocks of the shop on server time, each with its date kept in the player preferences so
 * that it survives a restart. The offer group stores the coming midnight, and its repeated check
 * deals new data to its buttons once that moment has passed. The gift button stores when it last
 * gave and compares that with its waiting hours every second, switching between gift and
 * countdown. Both redraw from routines and not per frame, so enabling has to start those routines
 * again.
 */
#include "economy/timed_buttons.hpp"

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "core/server_time.hpp"
#include "economy/changeable_button.hpp"
#include "economy/economy_seams.hpp"
#include "economy/economy_widgets.hpp"
#include "economy/offer_clock.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "menus/menu_audio.hpp"

namespace golf {

namespace {

const std::string kGroupKey(kPromotionGroupKey);

std::optional<DateTime> StoredDate(const std::string& key) {
  if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
  return UnpackDateText(engine::PlayerPrefs::GetString(key));
}

// Changes only A to Z; other bytes pass through, so accented UTF-8 letters stay whole.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// "New offers in 5 hours"; the unit is lower-cased as the sentence needs.
std::string WaitText(const char* lead, const TimeLeft& left) {
  return fmt::format("{} {} {}", engine::Loc::Get(lead), left.amount,
                     Lower(engine::Loc::Get(std::string(left.unitTerm))));
}

}  // namespace

// Offer group. -------------------------------------------------------------------------------

void TimedChangeableGroupButton::OnEnable() {
  // A stored date is taken as it is, even when it has passed; the first check then deals the new
  // offers.
  if (const auto stored = StoredDate(kGroupKey)) {
    nextTime = *stored;
    engine::Log::Message("Next promotion is: {}", FormatDate(nextTime));
    engine::Log::Message("Time now is: {}", FormatDate(ServerTime()));
  } else {
    SetNewPromotion();
  }
  if (!scheduled_) {
    scheduled_ = true;
    StartRoutine(Checks(), "CheckTime");
  }
}

void TimedChangeableGroupButton::OnDisable() {
  // The routines stop with the window.
  StopAllRoutines();
  scheduled_ = false;
}

void TimedChangeableGroupButton::SetNewPromotion() {
  nextTime = NextMidnight(ServerTime());
  engine::Log::Message("Setting Next Promotion for: {}", FormatDate(nextTime));
  engine::PlayerPrefs::SetString(kGroupKey, PackDateText(nextTime));
  for (ChangeableButton* b : buttons)
    if (b != nullptr) b->RandomizeDataConfig();
}

engine::Routine TimedChangeableGroupButton::Checks() {
  co_await engine::RealSeconds(0.1);
  for (;;) {
    CheckTime();
    co_await engine::RealSeconds(kCheckSeconds);
  }
}

// Runs once, but CheckTime may start it again, which makes a faster chain beside the 60-second
// one.
engine::Routine TimedChangeableGroupButton::CheckAgainIn(double seconds) {
  co_await engine::RealSeconds(seconds);
  CheckTime();
}

void TimedChangeableGroupButton::CheckTime() {
  const EconomySeams& hooks = EconomyHooks();
  if (hooks.isConnected && !hooks.isConnected()) {
    // No offers change while offline.
    if (hooks.startConnectivityCheck) hooks.startConnectivityCheck();
    if (timeText != nullptr) timeText->SetTerm("disconnectedShopGroup");
    // Stopping the pending retry first keeps a single one under this name, though the regular
    // check can land here too.
    StopRoutine("CheckAgain");
    StartRoutine(CheckAgainIn(kOfflineRetrySeconds), "CheckAgain");
    return;
  }
  const DateTime now = ServerTime();
  // With midnight of the 10th stored and 08:00 on the 10th now, this moves `nextTime` to midnight
  // of the 11th, which leaves 16 hours. It has to run before the subtraction, which would be
  // negative otherwise.
  if (nextTime < now) SetNewPromotion();
  const TimeLeft left = TimeLeftIn(nextTime - now);
  if (timeText != nullptr) timeText->SetLocalized([left] { return WaitText("newOfferIn", left); });
  if (left.refreshSoon) {
    StopRoutine("CheckAgain");
    StartRoutine(CheckAgainIn(kLastMinuteSeconds), "CheckAgain");
  }
  // At nine in the morning of the day the new offers arrive.
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm != nullptr && gm->hooks().sendNotification)
    gm->hooks().sendNotification(NotificationType::PromotionShop, nextTime + std::chrono::hours(9));
}

// Gift button. -------------------------------------------------------------------------------

void TimedRewardButton::Start() {
  if (auto stored = StoredDate(buttonKey)) {
    lastTime = *stored;
  } else {
    lastTime = ServerTime();
    engine::PlayerPrefs::SetString(buttonKey, PackDateText(*lastTime));
  }
  Show();
  StartRoutine(Ticking(), "Ticking");
}

void TimedRewardButton::OnEnable() {
  // Before Start there is no date yet, and Start does this work itself; on later enables the
  // ticking begins afresh, and stopping it first avoids two loops.
  if (lastTime) {
    Show();
    StopRoutine("Ticking");
    StartRoutine(Ticking(), "Ticking");
  }
}

bool TimedRewardButton::Ready() const {
  return lastTime && TimedRewardReady(*lastTime, hours, ServerTime());
}

void TimedRewardButton::Show() {
  const bool ready = Ready();
  if (button != nullptr) button->SetInteractable(ready);
  if (readyContent != nullptr) readyContent->SetActive(ready);
  if (timeTextContent != nullptr) timeTextContent->SetActive(!ready);
  if (!ready && timeText != nullptr && lastTime) {
    const TimeLeft left = TimeLeftIn(TimedRewardWait(*lastTime, hours, ServerTime()));
    timeText->SetLocalized([left] { return WaitText("giftIn", left); });
  }
}

engine::Routine TimedRewardButton::Ticking() {
  for (;;) {
    co_await engine::RealSeconds(1);
    Show();
  }
}

void TimedRewardButton::OnRewardReceived() {
  GameManagerGod* gm = GameManagerGod::Instance;
  // Checked again at the press, as the button's state can be about a second old.
  if (gm == nullptr || !Ready()) return;
  RecordChange change(*gm);
  AddCurrency(gm->playerData, Currency::Coin, coins);
  AddCurrency(gm->playerData, Currency::Diamond, diamonds);
  // The waiting time restarts only after a successful commit; on failure `lastTime` and the stored
  // date stay as they were, so the gift still counts as ready.
  if (!change.Commit()) {
    NoticeFor(ChangeResult::kNotSaved);
    return;
  }
  lastTime = ServerTime();
  engine::PlayerPrefs::SetString(buttonKey, PackDateText(*lastTime));
  PlayMenuSound("confirmInteraction");
  // The gift flies into its counter (one flight at a time: coins first, the end of the flight
  // shows every counter's total).
  auto* from = GetComponent<engine::ui::RectTransform>();
  if (from != nullptr && coins > 0)
    FlyToCounter(Currency::Coin, *from, coins, 2);
  else if (from != nullptr && diamonds > 0)
    FlyToCounter(Currency::Diamond, *from, diamonds, 2);
  else
    RefreshMenuCounters();
  Show();
}

}  // namespace golf
