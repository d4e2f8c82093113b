/*
 * Flies icons from where a reward came from to its counter and tells the caller as each one lands.
 * ShowCoins and ShowOneCoin pass through Begin, which claims the group with showing and stores the
 * caller's two actions; each icon used then runs its own Flight routine and ends in OnCoinFinish.
 * When coinsFinished reaches coinsUsed, the group is released and the finish action runs.
 * CountUpValue turns the reported percentage into the number a counter shows on the way.
 */
#include "menus/reward_flight.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/platform/random.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_audio.hpp"
#include "menus/ui_space.hpp"

namespace golf {

using engine::Vector2;

// Ignored while the icon is already flying, and onArrival is then dropped uncalled. The icon takes
// the start's size and a random offset on each axis: a maxOffset of 0.5 times kOffsetUnit 40 gives
// up to 20 canvas units either way.
void CoinMovement::StartMoviment(const std::string& picture, engine::ui::RectTransform& start,
                                 engine::ui::RectTransform& to, float maxOffset,
                                 std::function<void()> onArrival) {
  if (moving) return;
  initialPosition = &start;
  target = &to;
  maxOffsetValue = maxOffset;
  callback = std::move(onArrival);
  auto* rect = GetComponent<engine::ui::RectTransform>();
  if (image != nullptr) image->SetSprite(picture);
  gameObject().SetActive(true);
  if (rect != nullptr) {
    SetCanvasSize(*rect, CanvasSize(start));
    const float spread = maxOffsetValue * kOffsetUnit;
    const Vector2 scatter{engine::Rng::Range(-spread, spread), engine::Rng::Range(-spread, spread)};
    PlaceAtCanvasPoint(*rect, CanvasCenter(start) + scatter);
  }
  moving = true;
  // The last flight leaves its final speed here; without the reset this one would start at it.
  velFactor = 0;
  StartRoutine(Flight(), "Flight");
}

engine::Routine CoinMovement::Flight() {
  auto* rect = GetComponent<engine::ui::RectTransform>();
  const float r = engine::Rng::Range(0.05f, 0.1f);
  // The icons sit scattered around the start for a moment; real time, so a paused game
  // still pays out.
  co_await engine::RealSeconds(0.3);
  if (rect != nullptr && target && initialPosition) {
    const Vector2 startSize = CanvasSize(*initialPosition);
    float increment = 0;
    float distance = Vector2::Distance(CanvasCenter(*rect), CanvasCenter(*target));
    const float d0 = std::max(distance, 1e-3f);
    // The target is a weak reference and is tested again after each frame's wait, as it may be
    // destroyed during the flight; the icon then still finishes and reports its arrival.
    while (distance > kArrivalDistance && target) {
      const Vector2 here = CanvasCenter(*rect);
      const Vector2 goal = CanvasCenter(*target);
      // Speed starts at 0 and gains a growing increment: with r at 0.1, velFactor goes 0, 0.1,
      // 0.3, 0.6 over the first frames, and 0.6 means 36 canvas units per second. Each icon draws
      // its own r, so their arrivals spread out.
      const float step = engine::Time::unscaledDeltaTime() * velFactor * kSpeedUnit;
      const Vector2 toGoal = goal - here;
      const float left = toGoal.Magnitude();
      // A step that would overshoot lands on the goal instead. This also covers left being 0,
      // where step / left would divide by zero.
      PlaceAtCanvasPoint(*rect, step >= left ? goal : here + toGoal * (step / left));
      increment += r;
      velFactor += increment;
      distance = Vector2::Distance(CanvasCenter(*rect), goal);
      const float t = engine::mathf::Clamp01(1 - distance / d0);
      const Vector2 goalSize = CanvasSize(*target);
      SetCanvasSize(*rect, startSize + (goalSize - startSize) * t);
      if (distance > kArrivalDistance) co_await engine::NextFrame();
    }
  }
  // Cleared and hidden before the callback, because the last arrival can start a new flight that
  // reuses this icon: StartMoviment would refuse it while moving is set, and hiding it afterwards
  // would take it off the screen again.
  moving = false;
  gameObject().SetActive(false);
  if (callback) callback();
}

void CoinsMovimentGroup::Awake() { Instance = this; }

void CoinsMovimentGroup::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CoinsMovimentGroup::GatherCoins() {
  if (!coins.empty() || contentCoins == nullptr) return;
  coins = contentCoins->GetComponentsInChildren<CoinMovement>(true);
}

// Returns true only when a flight may start. While another is showing, neither action is kept or
// called; with no icons, finish runs at once and arrival is never called.
bool CoinsMovimentGroup::Begin(ArrivalAction arrival, std::function<void()> finish) {
  if (showing) return false;
  GatherCoins();
  if (coins.empty()) {
    // A scene without icons still settles its counter.
    if (finish) finish();
    return false;
  }
  showing = true;
  if (block != nullptr) block->SetActive(true);
  coinCallback = std::move(arrival);
  onFinishCallback = std::move(finish);
  coinsFinished = 0;
  return true;
}

void CoinsMovimentGroup::ShowCoins(CoinGroupType coinType,
                                   engine::ui::RectTransform& initialPosition,
                                   engine::ui::RectTransform& target, float maxOffsetValue,
                                   ArrivalAction coinCallback,
                                   std::function<void()> onFinishCallback) {
  ShowCoins(coinType, std::vector<engine::ui::RectTransform*>{&initialPosition}, target,
            maxOffsetValue, std::move(coinCallback), std::move(onFinishCallback));
}

void CoinsMovimentGroup::ShowCoins(CoinGroupType coinType,
                                   const std::vector<engine::ui::RectTransform*>& initialPositions,
                                   engine::ui::RectTransform& target, float maxOffsetValue,
                                   ArrivalAction arrival, std::function<void()> finish) {
  // Tested before Begin, so showing is not left set with no icon to clear it.
  if (initialPositions.empty()) return;
  if (!Begin(std::move(arrival), std::move(finish))) return;
  const std::string& picture = coinTypes[static_cast<size_t>(coinType)];
  // Every icon flies, whatever the amount won.
  coinsUsed = static_cast<int32_t>(coins.size());
  const auto from = StartPointOfEachIcon(coinsUsed, static_cast<int32_t>(initialPositions.size()));
  for (size_t i = 0; i < coins.size(); ++i) {
    coins[i]->StartMoviment(picture, *initialPositions[static_cast<size_t>(from[i])], target,
                            maxOffsetValue, [this] { OnCoinFinish(); });
  }
}

void CoinsMovimentGroup::ShowOneCoin(CoinGroupType coinType,
                                     engine::ui::RectTransform& initialPosition,
                                     engine::ui::RectTransform& target, float maxOffsetValue,
                                     ArrivalAction arrival, std::function<void()> finish) {
  if (!Begin(std::move(arrival), std::move(finish))) return;
  coinsUsed = 1;
  coins.front()->StartMoviment(coinTypes[static_cast<size_t>(coinType)], initialPosition, target,
                               maxOffsetValue, [this] { OnCoinFinish(); });
}

void CoinsMovimentGroup::OnCoinFinish() {
  ++coinsFinished;
  PlayMenuSound("coinCollected");
  if (coinCallback) coinCallback(coinsFinished, ArrivalPercentage(coinsFinished, coinsUsed));
  if (coinsFinished < coinsUsed) return;
  showing = false;
  if (block != nullptr) block->SetActive(false);
  // The end action may start the next flight, so it runs last and from a copy.
  auto finish = std::move(onFinishCallback);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly. Done before
  // finish runs, this cannot erase the action of a flight that finish starts.
  onFinishCallback = {};
  if (finish) finish();
}

std::vector<int32_t> CoinsMovimentGroup::StartPointOfEachIcon(int32_t icons, int32_t startPoints) {
  std::vector<int32_t> out;
  if (icons <= 0 || startPoints <= 0) return out;
  const int32_t run = icons / startPoints;
  int32_t b = 0;
  for (int32_t i = 0; i < icons; ++i) {
    out.push_back(b);
    if (i > (b + 1) * run) b = std::min(b + 1, startPoints - 1);
  }
  return out;
}

// Integer division rounds down: with 3 icons the arrivals report 33, 66 and 100.
float CoinsMovimentGroup::ArrivalPercentage(int32_t arrived, int32_t used) {
  if (used <= 0) return 100;
  return static_cast<float>(arrived * 100 / used);
}

// With a total of 500 that includes 50 earned, 30 percent gives 450 + 15 = 465, and 100 percent
// gives exactly 500.
int32_t CountUpValue(int32_t total, int32_t earned, float percentage) {
  return total - earned + static_cast<int32_t>(std::lround(earned * percentage / 100.0f));
}

CoinsMovimentGroup& MakeRewardFlight(int32_t icons, bool cover) {
  namespace ui = engine::ui;
  engine::GameObject& canvas = ui::MakeCanvas("RewardFlight", ui::Layer::kOverlay - 1);
  auto& group = canvas.AddComponent<CoinsMovimentGroup>();
  // The order follows CoinGroupType, whose value is the index.
  group.coinTypes = {"art/ui/icons/coin.png", "art/ui/icons/diamond.png", engine::ui::Theme::kBadge,
                     "art/ui/icons/trophy.png"};
  if (cover) {
    ui::Image& shield =
        ui::MakeImage(canvas, "Block", ui::Place::Fill(), {}, engine::Color::Clear());
    shield.gameObject().SetActive(false);
    group.block = &shield.gameObject();
  }
  engine::GameObject& content = ui::MakeObject(canvas, "Coins", ui::Place::Fill());
  group.contentCoins = &content;
  for (int32_t i = 0; i < icons; ++i) {
    ui::Image& icon =
        ui::MakeImage(content, "Coin", ui::Place::At(ui::Anchor::BottomLeft, {}, {96, 96}));
    icon.raycastTarget = false;
    icon.preserveAspect = true;
    auto& rt = *icon.GetComponent<ui::RectTransform>();
    rt.pivot = {0.5f, 0.5f};
    auto& movement = icon.gameObject().AddComponent<CoinMovement>();
    movement.image = &icon;
    icon.gameObject().SetActive(false);
  }
  return group;
}

}  // namespace golf
