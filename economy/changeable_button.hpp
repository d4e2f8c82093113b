#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "economy/economy_content.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace golf {

// One offer button of the shop. Its state lives in the preferences under its key: the drawn
// offer (its place in the pool + 1), 0 once bought (the fixed offer shows, if it has one), -1
// once the fixed offer is bought too. An absent key keeps the button as laid out.
class ChangeableButton : public engine::Component {
 public:
  std::string changeableButtonKey;
  std::vector<ButtonData> dataList;
  ButtonData currentData;
  engine::GameObject* permanentPanel = nullptr;  // shown once the drawn offer is bought
  std::optional<ButtonData> permanentData;
  bool usingPermanentData = false;

  // Content.
  engine::ui::Image* image = nullptr;
  engine::ui::Image* coinImage = nullptr;
  engine::ui::Text* descriptionText = nullptr;
  engine::ui::Text* priceText = nullptr;
  engine::ui::Text* amountText = nullptr;
  engine::ui::Text* unavailableText = nullptr;  // "sold out" or "no video", over the price
  engine::ui::Button* button = nullptr;

  ChangeableButton() { wantsUpdate = false; }
  void OnEnable() override;

  void PrepareToSetButton();
  void RandomizeDataConfig();
  void UnlockButton();
  void LockButton();
  void Buy();
  void SetButtonSimpleDetails();
  void SetButtonWithCharacterOrClubDetails(bool isCharacter);
  bool CheckIfUserHasItem(int32_t id, bool isCharacter) const;
  void ReceiveCoinsOrDiamond(int32_t amount, bool isCoin);
  void ReceiveCharacterOrClub(int32_t id, bool isCharacter);

  // The stored state; none when the key is absent.
  std::optional<int32_t> StoredState() const;
  // An ad offer without an ad ready cannot be pressed, and says so.
  void RefreshAvailability();
  // Bought and not dealt again yet: nothing to buy.
  bool Spent() const;

 private:
  void Store(int32_t value);
  bool Usable() const;
  void ReportPurchase(const ButtonData& offer);
};

}  // namespace golf
