#pragma once

#include <cstdint>
#include <vector>

#include "core/character_data.hpp"
#include "core/club.hpp"
#include "economy/economy_widgets.hpp"
#include "engine/core/object.hpp"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace golf {

// The customise window: the characters and clubs the player owns, one shown at a time with
// arrows, the one in use picked with the select button, and clubs raised a level for coins.
class CustomizeGroup : public engine::Component {
 public:
  // The tab shown when the window opens; afterwards it follows the tab last shown.
  static constexpr float kSquareStep = 68;

  bool isCharacter = true;
  engine::Color green = engine::Color::FromBytes(63, 200, 110);
  engine::Color purple = engine::Color::FromBytes(74, 58, 168);

  // Content.
  engine::ui::Image* charTabButton = nullptr;
  engine::ui::Image* clubTabButton = nullptr;
  engine::ui::Image* charPreview = nullptr;  // the selected character, on its tab
  engine::ui::Image* clubPreview = nullptr;  // the equipped club, on its tab
  engine::GameObject* characterGroup = nullptr;
  engine::GameObject* clubGroup = nullptr;
  engine::ui::Text* charName = nullptr;
  engine::ui::Text* charDescription = nullptr;
  engine::ui::Text* charRarity = nullptr;
  engine::GameObject* selectButtonChar = nullptr;
  engine::GameObject* selectedChar = nullptr;
  engine::GameObject* figureAnchor = nullptr;
  engine::ui::Text* clubName = nullptr;
  engine::ui::Image* clubImage = nullptr;
  engine::ui::Text* clubLevel = nullptr;
  engine::ui::Text* clubRarity = nullptr;
  ClubStatsPanel stats;
  engine::ui::Text* upgradePrice = nullptr;
  engine::ui::Button* upgradeButton = nullptr;
  engine::GameObject* maxLevelMark = nullptr;  // instead of the upgrade at the top level
  engine::GameObject* selectButton = nullptr;
  engine::GameObject* selected = nullptr;
  engine::GameObject* rightArrow = nullptr;
  engine::GameObject* leftArrow = nullptr;
  std::vector<engine::ui::Image*> miniSquares;
  std::string unlockedMiniSquare = "art/economy/mini_square.png";

  CustomizeGroup() { wantsUpdate = false; }
  void OnEnable() override;
  void OnDisable() override;

  void SetCharacterScreen(bool update);
  void SetClubScreen(bool update);
  void PressedRightArrow();
  void PressedLefttArrow();
  void SelectChar();
  void UpgradeClub(int32_t clubID);

  // Lists as of the last enabling.
  const std::vector<const CharacterData*>& characters() const { return characters_; }
  const std::vector<const Club*>& clubs() const { return clubs_; }
  int32_t currentChar() const { return currentChar_; }
  int32_t currentClub() const { return currentClub_; }
  bool characterTabOpen() const { return charTabOpen_; }

 private:
  void UpdateArrows();
  void UpdateSquares();
  void ShowPreviews();
  const CharacterData* ShownCharacter() const;
  const Club* ShownClub() const;

  std::vector<const CharacterData*> characters_;
  std::vector<const Club*> clubs_;
  int32_t currentChar_ = 0;
  int32_t currentClub_ = 0;
  bool charTabOpen_ = true;
  // The choice made in the window, saved when the window closes.
  int32_t openedWithChar_ = 0;
  int32_t openedWithClub_ = 0;
};

// The customise window's content inside `window`.
CustomizeGroup& BuildCustomizeWindow(engine::GameObject& window);

}  // namespace golf
