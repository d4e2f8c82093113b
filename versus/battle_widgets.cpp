/*
 * Small helpers for the battle screens: a shared text style, icons, lookups in the game data and
 * the avatar of a player. The lookups answer a miss with null or an empty string, and
 * MakeBattleAvatar accepts both, so their results can be passed on unchecked. The avatar functions
 * treat the anchor as theirs and clear it before each build.
 */
#include "versus/battle_widgets.hpp"

#include <vector>

#include "core/game_manager_god.hpp"
#include "menus/menu_widgets.hpp"
#include "menus/reward_flight.hpp"

namespace golf {

namespace ui = engine::ui;

void SetShown(engine::GameObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

bool FlightShowing() {
  return CoinsMovimentGroup::Instance != nullptr && CoinsMovimentGroup::Instance->IsShowing();
}

// A text too long for its box shrinks instead of wrapping, down to half its size: 70 may become
// 35.
ui::TextStyle BattleTextStyle(float size, const char* font, engine::Color color,
                              ui::TextAlign align) {
  ui::TextStyle s = ui::TextStyle::Body();
  s.font = font;
  s.size = size;
  s.color = color;
  s.align = align;
  s.wrap = false;
  s.bestFit = true;
  s.minSize = size * 0.5f;
  s.outline = 4;
  s.outlineColor = MenuColors::kInk;
  return s;
}

ui::Image& BattleIcon(ui::Parent parent, std::string name, const ui::Place& place,
                      std::string sprite) {
  ui::Image& image = ui::MakeImage(parent, std::move(name), place, std::move(sprite));
  image.preserveAspect = true;
  image.raycastTarget = false;
  return image;
}

// The pointer leads into gm.charactersData and is valid only while that vector is unchanged.
const CharacterData* CharacterWithId(GameManagerGod& gm, int32_t id) {
  for (const CharacterData& c : gm.charactersData)
    if (c.id == id) return &c;
  return nullptr;
}

// Takes a position in the list, not a character's id. Negative values are refused before the cast,
// which would turn -1 into a huge index.
const CharacterData* CharacterAtIndex(GameManagerGod& gm, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(gm.charactersData.size())) return nullptr;
  return &gm.charactersData[static_cast<size_t>(index)];
}

std::string ClubSpriteOf(GameManagerGod& gm, int32_t clubId) {
  for (const Club& club : gm.clubs)
    if (club.id == clubId) return club.clubSprite;
  return {};
}

void ClearBattleAvatar(engine::GameObject& anchor) {
  // A copy: destroying may take the children out of the list being walked.
  const std::vector<engine::Transform*> children = anchor.transform().children();
  for (engine::Transform* child : children) engine::Destroy(child->gameObject());
}

// A null character or an empty club sprite just leaves that picture out. The club hangs 16 past
// the right edge and 6 below.
void MakeBattleAvatar(engine::GameObject& anchor, const CharacterData* character,
                      const std::string& clubSprite) {
  ClearBattleAvatar(anchor);
  engine::GameObject& avatar = ui::MakeObject(anchor, "Avatar", ui::Place::Fill());
  if (character != nullptr)
    BattleIcon(avatar, "Character", ui::Place::Fill(), character->characterThumbnail);
  if (!clubSprite.empty())
    BattleIcon(avatar, "Club", ui::Place::At(ui::Anchor::BottomRight, {16, -6}, {110, 110}),
               clubSprite);
}

}  // namespace golf
