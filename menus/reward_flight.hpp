#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine::ui {
class Image;
class RectTransform;
}  // namespace engine::ui

namespace golf {

enum class CoinGroupType : int32_t { Coin = 0, Diamond = 1, Badge = 2, Trofy = 3 };

// One flying icon: it waits scattered around its start, then accelerates into the target.
class CoinMovement : public engine::Component {
 public:
  // Canvas units per unit of `maxOffsetValue`: callers give offsets on a small scale (0.5 on
  // the finish screen, 2.5 for medals).
  static constexpr float kOffsetUnit = 40;
  // Canvas units moved per second for each unit of speed.
  static constexpr float kSpeedUnit = 60;
  // Arrived when this close to the target, in canvas units.
  static constexpr float kArrivalDistance = 1;

  engine::ui::Image* image = nullptr;
  engine::Weak<engine::ui::RectTransform> initialPosition;
  engine::Weak<engine::ui::RectTransform> target;
  float maxOffsetValue = 6;
  float velFactor = 0;
  bool moving = false;
  std::function<void()> callback;

  CoinMovement() { wantsUpdate = false; }

  void StartMoviment(const std::string& picture, engine::ui::RectTransform& start,
                     engine::ui::RectTransform& to, float maxOffset,
                     std::function<void()> onArrival);

 private:
  engine::Routine Flight();
};

// The scene's reward flight: a fixed set of icons flies from where a reward came from to the
// counter it goes to, reporting each arrival (so the counter can count up) and the end.
class CoinsMovimentGroup : public engine::Component,
                           public engine::SingleInstance<CoinsMovimentGroup> {
 public:
  using ArrivalAction = std::function<void(int32_t arrived, float percentage)>;

  std::array<std::string, 4> coinTypes;  // icon picture per CoinGroupType
  engine::GameObject* contentCoins = nullptr;
  std::vector<CoinMovement*> coins;  // gathered on first use
  int32_t coinsUsed = 0;
  int32_t coinsFinished = 0;
  ArrivalAction coinCallback;
  std::function<void()> onFinishCallback;
  bool showing = false;
  engine::GameObject* block = nullptr;  // optional cover that stops input during a flight

  CoinsMovimentGroup() { wantsUpdate = false; }
  void Awake() override;
  void OnDestroy() override;

  void ShowCoins(CoinGroupType coinType, engine::ui::RectTransform& initialPosition,
                 engine::ui::RectTransform& target, float maxOffsetValue,
                 ArrivalAction coinCallback = {}, std::function<void()> onFinishCallback = {});
  void ShowCoins(CoinGroupType coinType,
                 const std::vector<engine::ui::RectTransform*>& initialPositions,
                 engine::ui::RectTransform& target, float maxOffsetValue,
                 ArrivalAction coinCallback = {}, std::function<void()> onFinishCallback = {});
  void ShowOneCoin(CoinGroupType coinType, engine::ui::RectTransform& initialPosition,
                   engine::ui::RectTransform& target, float maxOffsetValue,
                   ArrivalAction coinCallback = {}, std::function<void()> onFinishCallback = {});
  bool IsShowing() const { return showing; }

  void OnCoinFinish();

  // Index of the start point each of `icons` icons leaves from: equal runs in order.
  static std::vector<int32_t> StartPointOfEachIcon(int32_t icons, int32_t startPoints);
  // Whole-number share of the flight arrived, so the last arrival gives exactly 100.
  static float ArrivalPercentage(int32_t arrived, int32_t used);

 private:
  void GatherCoins();
  bool Begin(ArrivalAction arrival, std::function<void()> finish);
};

// Builds the scene's flight group on a canvas of its own above every screen, with `icons`
// icons and, when `cover`, a transparent cover that swallows presses while icons fly.
CoinsMovimentGroup& MakeRewardFlight(int32_t icons = 10, bool cover = true);

// The value a counter shows while `earned` flies into a total that already holds it.
int32_t CountUpValue(int32_t total, int32_t earned, float percentage);

}  // namespace golf
