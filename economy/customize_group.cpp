/*
 * Shows the characters and clubs the player owns one at a time and writes the chosen one into
 * GameManagerGod. Enabling builds both lists and puts each position on the item in use; the arrows
 * then move the position of the open tab. Each move, choice or upgrade ends in SetCharacterScreen
 * or SetClubScreen, which redraw the item and then the arrows and squares. Those last two pick
 * their list by charTabOpen_, so the flag is set before they run. The choice changes in memory at
 * once, but is saved when the window is disabled.
 */
#include "economy/customize_group.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/game_manager_god.hpp"
#include "core/rarity.hpp"
#include "economy/item_rules.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/menu_audio.hpp"

namespace golf {

namespace ui = engine::ui;

namespace {

// Gives 0 both for the first item and for an id that is not in the list, even an empty one, so 0
// alone does not prove there is an item to show.
template <class T>
int32_t PositionOf(const std::vector<const T*>& list, int32_t id) {
  auto it = std::find_if(list.begin(), list.end(), [id](const T* item) { return item->id == id; });
  return it != list.end() ? static_cast<int32_t>(it - list.begin()) : 0;
}

void Show(engine::GameObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

void ClearChildren(engine::GameObject* anchor) {
  if (anchor == nullptr) return;
  for (engine::Transform* child : anchor->transform().children())
    engine::Destroy(child->gameObject());
}

}  // namespace

void CustomizeGroup::OnEnable() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  characters_ = OwnedCharacters(gm->charactersData, gm->playerData);
  clubs_ = OwnedClubs(gm->clubs, gm->playerData);
  currentChar_ = PositionOf(characters_, gm->selectedCharacter());
  currentClub_ = PositionOf(clubs_, gm->CurrentClub().id);
  // Remembered so that OnDisable can tell whether the choice has changed.
  openedWithChar_ = gm->selectedCharacter();
  openedWithClub_ = gm->equipedClubId();
  UpdateArrows();
  ShowPreviews();
  if (isCharacter)
    SetCharacterScreen(false);
  else
    SetClubScreen(false);
}

void CustomizeGroup::OnDisable() {
  // Picking does not save at once: the choice is kept when the window closes.
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  // Compares the end state only: picking another club and then the first one again saves nothing
  // here.
  if (gm->selectedCharacter() != openedWithChar_ || gm->equipedClubId() != openedWithClub_)
    gm->SavePlayerData();
}

// Null when nothing is owned. That test has to come first: with an empty list the upper bound
// would be -1, below the lower bound 0, which std::clamp does not allow.
const CharacterData* CustomizeGroup::ShownCharacter() const {
  if (characters_.empty()) return nullptr;
  return characters_[static_cast<size_t>(
      std::clamp<int32_t>(currentChar_, 0, static_cast<int32_t>(characters_.size()) - 1))];
}

const Club* CustomizeGroup::ShownClub() const {
  if (clubs_.empty()) return nullptr;
  return clubs_[static_cast<size_t>(
      std::clamp<int32_t>(currentClub_, 0, static_cast<int32_t>(clubs_.size()) - 1))];
}

// The tab pictures follow the items in use, not the one being browsed, so this runs on opening and
// after a selection but not after an arrow press.
void CustomizeGroup::ShowPreviews() {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  if (const CharacterData* c = FindCharacter(gm->charactersData, gm->selectedCharacter());
      c != nullptr && charPreview != nullptr)
    charPreview->SetSprite(c->characterThumbnail);
  if (clubPreview != nullptr) clubPreview->SetSprite(gm->CurrentClub().clubSprite);
}

// With `update` false this switches to the tab: colours, groups and sound. With true it only
// redraws the item, as the arrows, which play their own sound, need.
void CustomizeGroup::SetCharacterScreen(bool update) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (!update) {
    if (charTabButton != nullptr) charTabButton->color = green;
    if (clubTabButton != nullptr) clubTabButton->color = purple;
    Show(characterGroup, true);
    Show(clubGroup, false);
    PlayMenuSound("switchInteraction");
  }
  const CharacterData* shown = ShownCharacter();
  if (gm != nullptr && shown != nullptr) {
    if (charName != nullptr) charName->SetTerm(shown->name);
    if (charDescription != nullptr) charDescription->SetTerm(shown->DescriptionTerm());
    if (charRarity != nullptr) ShowRarity(*charRarity, shown->rarity);
    const bool isSelected = shown->id == gm->selectedCharacter();
    Show(selectButtonChar, !isSelected);
    Show(selectedChar, isSelected);
    // The figure is made anew on each redraw, so the previous one has to go first or the pictures
    // would pile up.
    ClearChildren(figureAnchor);
    if (figureAnchor != nullptr) {
      ui::Image& figure =
          ui::MakeImage(*figureAnchor, "Figure", ui::Place::Fill(), shown->characterThumbnail);
      figure.preserveAspect = true;
      figure.raycastTarget = false;
    }
  }
  // Must precede the two calls below, which choose between characters and clubs by it. isCharacter
  // makes the next opening start on this tab.
  charTabOpen_ = true;
  isCharacter = true;
  UpdateArrows();
  UpdateSquares();
}

void CustomizeGroup::SetClubScreen(bool update) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (!update) {
    if (charTabButton != nullptr) charTabButton->color = purple;
    if (clubTabButton != nullptr) clubTabButton->color = green;
    Show(characterGroup, false);
    Show(clubGroup, true);
    PlayMenuSound("switchInteraction");
  }
  const Club* shown = ShownClub();
  if (gm != nullptr && shown != nullptr) {
    const engine::Color tint = RarityColor(shown->rarity, EconomyRarityColors());
    const int32_t level = shown->clubLevel(gm->playerData);
    if (clubRarity != nullptr) ShowRarity(*clubRarity, shown->rarity);
    if (clubName != nullptr) clubName->SetTerm(shown->clubName);
    if (clubImage != nullptr) {
      clubImage->SetSprite(shown->clubSprite);
      clubImage->color = engine::Color::White();
    }
    if (clubLevel != nullptr) {
      // The lambda holds its own copy of the level, so it does not depend on this call's locals.
      clubLevel->SetLocalized([level] {
        return fmt::format("{} {}/{}", engine::Loc::Get("club_level"), level, Club::maxClubLevel);
      });
    }
    if (stats.group != nullptr) FillClubStats(stats, *shown, level, true, tint);
    const int32_t price = shown->UpgradePrice(level);
    if (upgradePrice != nullptr) upgradePrice->SetText(std::to_string(price));
    if (upgradeButton != nullptr) {
      const bool canGrow = level < Club::maxClubLevel;
      upgradeButton->gameObject().SetActive(canGrow);
      Show(maxLevelMark, !canGrow);
      if (canGrow) {
        // The same button serves whichever club is shown. Without clearing, one press would also
        // upgrade the clubs browsed earlier.
        upgradeButton->onClick.RemoveAllListeners();
        const int32_t id = shown->id;
        upgradeButton->onClick.AddListener([this, id] { UpgradeClub(id); });
        // Having exactly the price is enough: at a price of 300, 300 coins enable the button and
        // 299 do not.
        upgradeButton->SetInteractable(gm->totalCoins() >= price);
      }
    }
    const bool equipped = shown->id == gm->equipedClubId();
    Show(selectButton, !equipped);
    Show(selected, equipped);
  }
  ClearChildren(figureAnchor);
  charTabOpen_ = false;
  isCharacter = false;
  UpdateArrows();
  UpdateSquares();
}

// With three items, position 0 shows only the right arrow, 1 both and 2 only the left. An empty
// list gives 0 < -1, so neither shows.
void CustomizeGroup::UpdateArrows() {
  const auto count = static_cast<int32_t>(charTabOpen_ ? characters_.size() : clubs_.size());
  const int32_t position = charTabOpen_ ? currentChar_ : currentClub_;
  Show(rightArrow, position < count - 1);
  Show(leftArrow, position > 0);
}

void CustomizeGroup::UpdateSquares() {
  GameManagerGod* gm = GameManagerGod::Instance;
  const size_t count = charTabOpen_ ? characters_.size() : clubs_.size();
  const int32_t position = charTabOpen_ ? currentChar_ : currentClub_;
  for (size_t i = 0; i < miniSquares.size(); ++i) {
    ui::Image* square = miniSquares[i];
    if (square == nullptr) continue;
    square->gameObject().SetActive(i < count);
    // Squares past the end of the list stay hidden and must not index it. This also keeps `count -
    // 1` below from wrapping at a count of 0.
    if (i >= count || gm == nullptr) continue;
    const bool inUse = charTabOpen_ ? characters_[i]->id == gm->selectedCharacter()
                                    : clubs_[i]->id == gm->equipedClubId();
    square->SetSprite(unlockedMiniSquare);
    square->color = inUse ? green : purple;
    // For position 1 of 3 the sides are 30, 60 and 30, at x -68, 0 and 68.
    const float side = static_cast<int32_t>(i) == position ? 60.0f : 30.0f;
    if (auto* rect = square->GetComponent<ui::RectTransform>()) {
      rect->SetSize({side, side});
      // The row of squares stays centred whatever its length.
      const float x = (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * kSquareStep;
      rect->SetAnchoredPosition({x, 0});
    }
  }
}

void CustomizeGroup::PressedRightArrow() {
  // A reference, so the step moves the open tab's own position and the other tab keeps its place.
  int32_t& position = charTabOpen_ ? currentChar_ : currentClub_;
  const auto count = static_cast<int32_t>(charTabOpen_ ? characters_.size() : clubs_.size());
  if (position >= count - 1) return;
  ++position;
  if (charTabOpen_)
    SetCharacterScreen(true);
  else
    SetClubScreen(true);
  PlayMenuSound("switchInteraction");
}

void CustomizeGroup::PressedLefttArrow() {
  int32_t& position = charTabOpen_ ? currentChar_ : currentClub_;
  if (position <= 0) return;
  --position;
  if (charTabOpen_)
    SetCharacterScreen(true);
  else
    SetClubScreen(true);
  PlayMenuSound("switchInteraction");
}

// Both tabs' select buttons come here; the open tab decides which choice is written. The redraw
// then swaps the select button for the "in use" mark.
void CustomizeGroup::SelectChar() {
  GameManagerGod* gm = GameManagerGod::Instance;
  PlayMenuSound("confirmInteraction");
  if (gm == nullptr) return;
  if (charTabOpen_) {
    if (const CharacterData* shown = ShownCharacter()) gm->selectedCharacter() = shown->id;
    SetCharacterScreen(true);
  } else {
    if (const Club* shown = ShownClub()) gm->equipedClubId() = shown->id;
    SetClubScreen(true);
  }
  ShowPreviews();
}

void CustomizeGroup::UpgradeClub(int32_t clubID) {
  GameManagerGod* gm = GameManagerGod::Instance;
  if (gm == nullptr) return;
  // Qualified because the member of the same name hides the free function.
  const ChangeResult result = golf::UpgradeClub(*gm, clubID);
  NoticeFor(result);
  if (result == ChangeResult::kDone) PlayEventByPath("event:/SFX/Gameplay/ChestNewItem");
  RefreshMenuCounters();
  // Reads the level, price and coins again, so the button also turns off when the next level costs
  // too much.
  SetClubScreen(true);
}

}  // namespace golf
