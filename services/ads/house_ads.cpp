/*
 * Acts as an ad service using the game's own promotion screen, paced by rules read from JSON. Show
 * either reports showFailed or records the show, builds the screen, and reports opened and then
 * the impression. The screen counts down in Update, and its Close destroys it and calls Closed on
 * the mediation, which reports closed and, when earned, rewarded. The mediation holds the screen
 * weakly, while the screen holds a raw pointer guarded by a shared flag. Show does nothing before
 * Init.
 */
#include "services/ads/house_ads.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"

namespace golf {

namespace ui = engine::ui;

namespace {

// Above every screen, popup, tutorial and blocking overlay of the game.
constexpr int kHouseAdLayer = ui::Layer::kOverlay + 500;

// A missing key counts as success and leaves `out` at its default. False means that `error` is
// filled: -1 or "5" fails, 0 passes.
bool ReadSeconds(const nlohmann::json& object, const char* key, double& out, std::string& error,
                 const std::string& where) {
  if (!object.contains(key)) return true;
  const nlohmann::json& value = object[key];
  // The type test must come first, because get<double>() throws on a value such as a string.
  if (!value.is_number() || value.get<double>() < 0 || !std::isfinite(value.get<double>())) {
    error = fmt::format("{}.{} must be a number of seconds, 0 or more", where, key);
    return false;
  }
  out = value.get<double>();
  return true;
}

}  // namespace

// All or nothing: one bad value discards the rules read so far. Keys that are not looked up here
// are ignored.
std::optional<HouseAdRules> HouseAdRules::Parse(std::string_view json, std::string& error) {
  // With exceptions turned off, malformed text yields a discarded value, which fails the object
  // test below just as an array would.
  const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  if (!root.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  HouseAdRules rules;
  if (!ReadSeconds(root, "rewardedSeconds", rules.rewardedSeconds, error, "") ||
      !ReadSeconds(root, "interstitialSeconds", rules.interstitialSeconds, error, ""))
    return std::nullopt;
  if (root.contains("placements")) {
    const nlohmann::json& placements = root["placements"];
    if (!placements.is_object()) {
      error = "placements must be an object of placement names";
      return std::nullopt;
    }
    for (const auto& [name, value] : placements.items()) {
      const std::string where = "placements." + name;
      if (!value.is_object()) {
        error = where + " must be an object";
        return std::nullopt;
      }
      PlacementRule rule;
      if (!ReadSeconds(value, "pacingSeconds", rule.pacingSeconds, error, where))
        return std::nullopt;
      if (value.contains("perSession")) {
        const nlohmann::json& cap = value["perSession"];
        // 2.5 fails the integer test, and the upper bound keeps the value within the range of the
        // int it is stored in.
        if (!cap.is_number_integer() || cap.get<int64_t>() < 0 || cap.get<int64_t>() > 1000000) {
          error = where + ".perSession must be a whole number, 0 (no cap) or more";
          return std::nullopt;
        }
        rule.perSession = cap.get<int>();
      }
      // Names are not checked against the placement enums, so a misspelt one is accepted and its
      // rule is not applied to the intended placement.
      rules.placements[name] = rule;
    }
  }
  return rules;
}

// ---------------------------------------------------------------- mediation

HouseAdMediation::HouseAdMediation(HouseAdRules rules, std::function<double()> clock)
    : rules_(std::move(rules)), clock_(std::move(clock)) {}

// A screen may outlive this object. It shares the flag and reads it before using its pointer back.
HouseAdMediation::~HouseAdMediation() { *alive_ = false; }

// Unscaled time, because the ads manager sets the time scale to 0 while an ad is open and the
// pacing must keep running.
double HouseAdMediation::Now() const { return clock_ ? clock_() : engine::Time::unscaledTime(); }

void HouseAdMediation::Init(Events events) {
  events_ = std::move(events);
  initialized_ = true;
}

// Destroys the screen directly instead of through its Close, so neither closed nor rewarded is
// sent. The show counts stay, and a later Init does not reset the caps.
void HouseAdMediation::Shutdown() {
  if (HouseAdScreen* shown = screen()) engine::Destroy(shown->gameObject());
  screen_.Reset(nullptr);
  events_ = {};
  initialized_ = false;
}

HouseAdScreen* HouseAdMediation::screen() const { return screen_.get(); }

bool HouseAdMediation::IsRewardedVideoAvailable() { return initialized_ && screen() == nullptr; }

// A placement without a rule, or not shown yet, is not capped. With perSession 3 the fourth show
// is refused. With pacingSeconds 60 and a last show at 100, a request at 130 is refused (30 < 60)
// and one at 160 passes.
bool HouseAdMediation::Capped(std::string_view placement) const {
  auto rule = rules_.placements.find(placement);
  if (rule == rules_.placements.end()) return false;
  auto shown = shown_.find(placement);
  if (shown == shown_.end()) return false;
  if (rule->second.perSession > 0 && shown->second.count >= rule->second.perSession) return true;
  return rule->second.pacingSeconds > 0 && shown->second.last &&
         Now() - *shown->second.last < rule->second.pacingSeconds;
}

bool HouseAdMediation::IsRewardedVideoPlacementCapped(std::string_view placement) {
  return Capped(placement);
}

bool HouseAdMediation::IsInterstitialPlacementCapped(std::string_view placement) {
  return Capped(placement);
}

void HouseAdMediation::ShowRewardedVideo(std::string_view placement) {
  Show(AdFormat::Rewarded, placement);
}

void HouseAdMediation::ShowInterstitial(std::string_view placement) {
  Show(AdFormat::Interstitial, placement);
}

void HouseAdMediation::Show(AdFormat format, std::string_view placement) {
  if (!initialized_) return;
  // The first matching reason is the one reported, so an interstitial that is both unloaded and
  // capped reports the missing load.
  const char* problem = screen() != nullptr ? "another ad is on screen"
                        : format == AdFormat::Interstitial && !interstitialLoaded_
                            ? "no interstitial is loaded"
                        : Capped(placement) ? "the placement is capped"
                                            : nullptr;
  if (problem != nullptr) {
    if (events_.showFailed) events_.showFailed(format, problem);
    return;
  }
  // One load pays for one show. This comes after the checks, so a refused request keeps the loaded
  // interstitial.
  if (format == AdFormat::Interstitial) interstitialLoaded_ = false;
  // Counted when the ad opens, so a video closed early still uses up the cap and restarts the
  // pacing.
  Shown& shown = shown_[std::string(placement)];
  ++shown.count;
  shown.last = Now();
  const double seconds =
      format == AdFormat::Rewarded ? rules_.rewardedSeconds : rules_.interstitialSeconds;
  HouseAdScreen& made = BuildHouseAdScreen(*this, alive_, format, std::string(placement), seconds);
  // The app may already be in the background; without this the new countdown would run until the
  // next pause event.
  made.paused = paused_;
  // Set before the opened event, so that a handler already sees this screen and a nested show is
  // refused.
  screen_.Reset(&made);
  if (events_.opened) events_.opened(format);
  ImpressionData impression;
  impression.auctionId = fmt::format("house-{}", ++impressions_);
  impression.adUnit = format == AdFormat::Rewarded ? "rewarded_video" : "interstitial";
  impression.adNetwork = "house";
  impression.instanceName = "Orbit Golf promotions";
  impression.instanceId = "0";
  impression.placement = std::string(placement);
  // The game's own promotions earn nothing: no revenue is reported.
  if (events_.impression) events_.impression(impression);
}

// The handle is cleared first, so a handler that shows another ad is not refused because of this
// one. Closed goes out before rewarded, which lets the ads manager restore the clock and sound
// before the reward callback runs.
void HouseAdMediation::Closed(AdFormat format, const std::string& placement, bool completed) {
  screen_.Reset(nullptr);
  // Copies: a handler may show the next ad, or end the service.
  Events events = events_;
  if (events.closed) events.closed(format);
  if (format == AdFormat::Rewarded && completed && clientSide_ && events.rewarded)
    events.rewarded(placement);
}

// Remembered as well as passed on, because Show hands the state to screens built later.
void HouseAdMediation::OnApplicationPause(bool paused) {
  paused_ = paused;
  if (HouseAdScreen* shown = screen()) shown->paused = paused;
}

// ---------------------------------------------------------------- screen

HouseAdScreen::HouseAdScreen(HouseAdMediation& owner, std::shared_ptr<bool> ownerAlive,
                             AdFormat format, std::string placement, double seconds)
    : owner_(&owner),
      ownerAlive_(std::move(ownerAlive)),
      format_(format),
      placement_(std::move(placement)),
      remaining_(seconds) {}

void HouseAdScreen::Update() {
  if (closed_) return;
  if (!paused && remaining_ > 0) remaining_ -= engine::Time::unscaledDeltaTime();
  Refresh();
}

// Runs every frame but touches the widgets only when the whole second changes. Rounding up makes
// 2.1 show as 3, and 0 appears only once the time is really over. shownSecond_ starts at -1, so
// the first call always draws.
void HouseAdScreen::Refresh() {
  const int second = remaining_ > 0 ? static_cast<int>(std::ceil(remaining_)) : 0;
  if (second == shownSecond_) return;
  shownSecond_ = second;
  if (countdown != nullptr) {
    const bool rewarded = format_ == AdFormat::Rewarded;
    if (second > 0) {
      const char* term = rewarded ? "housead_reward_in" : "housead_close_in";
      countdown->SetLocalized(
          [term, second] { return engine::Loc::Get(term) + " " + std::to_string(second); });
    } else {
      countdown->SetTerm(rewarded ? "housead_reward_earned" : "housead_thanks");
    }
  }
  // An interstitial can be closed once its countdown is over; a rewarded video at any time.
  if (closeButton != nullptr && format_ == AdFormat::Interstitial)
    closeButton->gameObject().SetActive(second == 0);
}

// Only the first effective call counts, so the owner hears of one close per screen. An
// interstitial refuses until its countdown ends, while a rewarded video closes early with
// completed() false and so earns nothing.
void HouseAdScreen::Close() {
  if (closed_) return;
  if (format_ == AdFormat::Interstitial && !completed()) return;
  closed_ = true;
  engine::Destroy(gameObject());
  if (*ownerAlive_) owner_->Closed(format_, placement_, completed());
}

// Builds the canvas with the screen component on its root, so destroying that object ends the
// whole ad. The countdown and close button are handed to the component only once they are made,
// and Refresh accepts null for either.
HouseAdScreen& BuildHouseAdScreen(HouseAdMediation& owner, std::shared_ptr<bool> ownerAlive,
                                  AdFormat format, std::string placement, double seconds) {
  engine::App& app = engine::App::Get();
  app.BeginBuild();
  engine::GameObject& root = ui::MakeCanvas("HouseAdCanvas", kHouseAdLayer);
  // The ad must survive a scene load, or it would vanish without Close and the game would get no
  // closed event.
  engine::DontDestroyOnLoad(root);
  auto& screen = root.AddComponent<HouseAdScreen>(owner, std::move(ownerAlive), format,
                                                  std::move(placement), seconds);
  ui::MakeImage(root, "Backdrop", ui::Place::Fill(), {}, ui::Theme::kNavy);
  ui::Image& art = ui::MakeImage(root, "Promotion", ui::Place::Center({860, 1052}, {0, 220}),
                                 "art/ads/house_ad.png");
  art.preserveAspect = true;
  art.raycastTarget = false;

  ui::TextStyle title = ui::TextStyle::Title();
  title.size = 76;
  ui::MakeText(root, "Title", ui::Place::At(ui::Anchor::Bottom, {0, 460}, {960, 100}),
               ui::Term("housead_title"), title);
  ui::TextStyle body = ui::TextStyle::Body();
  body.size = 40;
  body.color = ui::Theme::kTextSoft;
  ui::MakeText(root, "Text", ui::Place::At(ui::Anchor::Bottom, {0, 290}, {900, 150}),
               ui::Term("housead_text"), body);

  ui::Image& pill =
      ui::MakePanel(root, "CountdownPill", ui::Place::At(ui::Anchor::Bottom, {0, 120}, {900, 110}),
                    ui::PanelStyle::Pill);
  ui::TextStyle count = ui::TextStyle::Heading();
  count.size = 40;
  count.color = ui::Theme::kGold;
  screen.countdown = &ui::MakeText(pill, "Countdown", ui::Place::Fill(20, 0, 20, 0), "", count);

  ui::Image& badge =
      ui::MakePanel(root, "AdBadge", ui::Place::At(ui::Anchor::TopLeft, {50, -50}, {200, 80}),
                    ui::PanelStyle::Pill);
  ui::TextStyle small = ui::TextStyle::Caption();
  small.size = 34;
  ui::MakeText(badge, "Label", ui::Place::Fill(), ui::Term("housead_badge"), small);

  ui::Button& close =
      ui::MakeIconButton(root, HouseAdScreen::kCloseButton,
                         ui::Place::At(ui::Anchor::TopRight, {-40, -40}, {130, 130}),
                         "art/ui/icons/close.png", ui::ButtonStyle::Purple);
  // The button belongs to the screen's own canvas, so the captured reference is to the component
  // on its root.
  close.onClick.AddListener([&screen] { screen.Close(); });
  screen.closeButton = &close;
  app.EndBuild();
  return screen;
}

}  // namespace golf
