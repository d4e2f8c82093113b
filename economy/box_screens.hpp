#pragma once

#include <cstdint>
#include <optional>

#include "economy/economy_widgets.hpp"
#include "economy/item_rules.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Animator;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace golf {

// The parts of a box or item screen: the box, the item shown once it opens, the coins given
// instead when there was nothing left to win, and the hints.
struct BoxScreenParts {
  engine::GameObject* box = nullptr;
  engine::Animator* boxAnimator = nullptr;
  engine::GameObject* tapHint = nullptr;       // "tap to open"
  engine::GameObject* closeHint = nullptr;     // "tap to continue"
  engine::GameObject* itemGroup = nullptr;     // what came out
  engine::GameObject* infoGroup = nullptr;     // its name, rarity and stats or description
  engine::ui::Image* picture = nullptr;        // a club's picture
  engine::GameObject* figureAnchor = nullptr;  // a character's figure
  engine::ui::Text* nameText = nullptr;
  engine::ui::Text* rarityText = nullptr;
  engine::ui::Text* descriptionText = nullptr;
  ClubStatsPanel stats;
  engine::GameObject* coinsGroup = nullptr;  // coins instead of an item
  engine::ui::Text* coinsText = nullptr;
  engine::ui::RectTransform* coinsPoint = nullptr;
  engine::ui::Text* coinsReason = nullptr;
};

// What both boxes share: a tap flag and the screen.
class BoxScreen : public engine::Component {
 public:
  BoxScreenParts parts;
  // The kind of box and what opening it gave, once opened.
  BoxContents contents;

  BoxScreen() { wantsUpdate = false; }
  // A tap on the box screen.
  void Cliqued() { tapped_ = true; }
  bool opened() const { return opened_; }

 protected:
  engine::Routine WaitForTap();
  // Shows the club or character that came out, or the coins given instead.
  void FillClub(int32_t clubId);
  void FillCharacter(int32_t charId);
  void FillCoins(int32_t coins, const char* reasonTerm);
  engine::Routine Close();

  bool tapped_ = false;
  bool opened_ = false;
};

// A club box: draws one club the player does not own (common ones more often) and opens on a
// tap; the club is owned and saved at that tap, before the animation.
class ClubBox : public BoxScreen {
 public:
  void Start() override;

  // The box gives club `clubID` instead of a drawn one; it is owned and saved at once.
  void SetClubToReceive(int32_t clubID);
  bool HasPossibleClub() const;
  std::optional<int32_t> GetPossibleClubId() const;

  bool itemSpecified = false;
  std::optional<int32_t> clubToGive;

 private:
  engine::Routine Sequence();
};

// A character box: gives a character the player does not own, any of them alike.
class CharBoxcanvas : public BoxScreen {
 public:
  void Start() override;
  // Draws the character to give; none when every one is owned.
  void ChooseCharId();

  std::optional<int32_t> charToGive;

 private:
  engine::Routine Sequence();
};

// Something that hands one given item to a screen without knowing its kind.
class IGameItem {
 public:
  virtual ~IGameItem() = default;
  virtual void SetItem(int32_t itemId) = 0;
};

// "New club!": shows one given club and makes it the player's.
class ClubReceivedCanvas : public engine::Component, public IGameItem {
 public:
  BoxScreenParts parts;
  ClubReceivedCanvas() { wantsUpdate = false; }
  void SetItem(int32_t clubId) override;
  void CloseItem();
};

// "New character!": shows one given character and makes it the player's.
class CharReceivedCanvas : public engine::Component, public IGameItem {
 public:
  BoxScreenParts parts;
  CharReceivedCanvas() { wantsUpdate = false; }
  void SetItem(int32_t itemId) override;
  void CloseItem();
};

// Fills the item parts with a club at its level, or a character.
void FillClubParts(BoxScreenParts& parts, const Club& club, int32_t level);
void FillCharacterParts(BoxScreenParts& parts, const CharacterData& character);

// Lays out a box screen (`box` true) or an item screen on `canvas`; taps anywhere call `onTap`
// on a box screen, and the close button calls it on an item screen.
BoxScreenParts BuildBoxScreen(engine::GameObject& canvas, BoxKind kind, bool box,
                              std::function<void()> onTap);

// The screens, each on a canvas of its own above the menu; a box removes itself after the
// closing tap.
ClubBox& MakeClubBox();
CharBoxcanvas& MakeCharBox();
ClubReceivedCanvas& MakeClubReceived();
CharReceivedCanvas& MakeCharReceived();

}  // namespace golf
