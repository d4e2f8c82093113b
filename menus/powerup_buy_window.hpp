#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/instance.hpp"
#include "engine/core/object.hpp"
#include "menus/in_game_canvas.hpp"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace golf {

class GameManagerGod;

// The window that sells a power-up the player has none of. While it is up the level stands
// still (time scale 0).
class PowerupBuyWindow : public engine::Component, public engine::SingleInstance<PowerupBuyWindow> {
 public:
  static constexpr int32_t kAmountPerPurchase = 5;

  engine::GameObject* window = nullptr;
  engine::ui::Image* icon = nullptr;
  engine::ui::Text* price = nullptr;
  engine::ui::Text* coins = nullptr;
  engine::ui::Text* diamonds = nullptr;
  engine::ui::Text* description = nullptr;
  std::array<std::string, 2> powerupIcons{"art/ui/icons/powerup_trajectory.png",
                                          "art/ui/icons/powerup_rewinder.png"};
  std::array<int32_t, 2> powerupCost{200, 150};  // coins per purchase, by Powerup
  Powerup currentBuyPowerup = Powerup::Trajectory;

  PowerupBuyWindow() { wantsUpdate = false; }
  void Awake() override;
  void OnDestroy() override;

  void SetBuyPowerupScreen(Powerup type);
  void BuyPowerup();
  void CloseBuyPowerupScreen();
  bool isOpen() const;

  // Takes the price and adds the power-ups when the player can pay; false changes nothing.
  static bool TryBuy(GameManagerGod& gm, Powerup type, int32_t cost);
  static const char* DescriptionTerm(Powerup type);
};

// Builds the window on its own canvas above the in-game screens, hidden.
PowerupBuyWindow& MakePowerupBuyWindow();

}  // namespace golf
