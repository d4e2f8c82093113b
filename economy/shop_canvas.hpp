#pragma once

#include <cstdint>
#include <vector>

#include "economy/economy_content.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine::ui {
class Button;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace golf {

class ChangeableButton;
class RouletCanvas;
class TimedChangeableGroupButton;

// The shop window: coin packs for diamonds, the two boxes, the offer buttons, the gift and the
// way to the prize wheel; it opens the boxes still waiting, one after the other.
class ShopCanvas : public engine::Component {
 public:
  static constexpr double kCheckSeconds = 5;

  struct CoinPackButton {
    CoinShopItem item;
    engine::ui::RectTransform* buttonPosition = nullptr;  // where the coins fly from
  };

  int32_t clubBoxPrice = 100;
  int32_t charBoxPrice = 300;
  engine::ui::Button* clubBoxButton = nullptr;
  engine::ui::Button* charBoxButton = nullptr;
  engine::ui::Text* clubBoxWaiting = nullptr;  // boxes bought or won, not opened yet
  engine::ui::Text* charBoxWaiting = nullptr;
  std::vector<CoinPackButton> coinsItems;
  std::vector<ChangeableButton*> promoButtons;
  engine::ui::Button* rouletteButton = nullptr;
  engine::ui::Text* ticketText = nullptr;
  engine::Weak<RouletCanvas> roulette;  // made on first use

  ShopCanvas() { wantsUpdate = false; }
  void OnEnable() override;
  void OnDisable() override;

  void SetScreen();
  void GetClubBox();
  void GetCharBox();
  void BuyCoins(int32_t itemIndex);
  void CheckIfHasPossibleClubAndChar();
  // Opens the prize wheel; a player who never spun stops on the wheel's first-spin slice.
  void OpenRoulette();

  bool openingBoxes() const { return openingBoxes_; }

 private:
  engine::Routine CheckBoxes();
  engine::Routine CheckEvery();
  void ShowWaiting();
  bool openingBoxes_ = false;
};

// The shop window's content inside `window`, from the economy tables.
ShopCanvas& BuildShopWindow(engine::GameObject& window);

}  // namespace golf
