#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "economy/economy_content.hpp"
#include "economy/roulette_rules.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Animator;
}
namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui

namespace golf {

// The prize wheel: a pull of the lever spends a ticket, the wheel turns several times and pays
// the slice it stops on. The prize is decided and saved before the wheel turns, so leaving
// during the spin keeps it and never spins twice.
class RouletCanvas : public engine::Component {
 public:
  RouletteContent wheel;                 // slices, turns, speed and prizes
  engine::GameObject* screen = nullptr;  // shown while the wheel is open
  engine::Transform* rouletObj = nullptr;
  engine::ui::RectTransform* coinsPoint = nullptr;
  std::vector<engine::GameObject*> firesObjects;
  engine::Animator* leverAnimator = nullptr;
  engine::GameObject* blockScreen = nullptr;  // covers the way out until the first spin
  engine::GameObject* exclamationIcon = nullptr;
  engine::ui::RectTransform* ticket = nullptr;
  engine::ui::Text* ticketCount = nullptr;
  std::vector<engine::Transform*> sliceIcons;  // one per slice, kept on its slice
  float sliceIconRadius = 250;
  float itemAngleSize = 45;
  float fixPosi = 22.5f;
  int32_t itemSorted = -1;
  bool readyToUse = false;

  RouletCanvas() { wantsUpdate = true; }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  void OpenRoulet(int32_t reward);
  void PushLever();
  void CloseRoulet();

  float wheelAngle() const;
  bool spinning() const { return spinning_; }

 private:
  void ShowTickets();
  void SetWheelAngle(float angle);
  void PlaceSliceIcons();
  engine::Routine Spin(LeverPull pull);
  void HandOut(const LeverPull& pull);
  bool spinning_ = false;
};

// The wheel's screen on a canvas of its own, hidden until OpenRoulet.
RouletCanvas& MakeRouletCanvas(const RouletteContent& wheel);

}  // namespace golf
