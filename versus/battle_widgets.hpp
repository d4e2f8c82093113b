#pragma once

// Small pieces the battle screens share, so that they look and behave alike.

#include <cstdint>
#include <string>

#include "engine/ui/ui_factory.hpp"

namespace golf {

class GameManagerGod;
struct CharacterData;

namespace BattleColors {
constexpr engine::Color kGold = engine::Color::FromBytes(255, 210, 74);
constexpr engine::Color kCyan = engine::Color::FromBytes(120, 220, 255);
}  // namespace BattleColors

inline constexpr const char* kMedalIcon = "art/battle/medal.png";

void SetShown(engine::GameObject* object, bool shown);
// A reward flight is under way (coins or medals flying into a total).
bool FlightShowing();

engine::ui::TextStyle BattleTextStyle(
    float size, const char* font = "bodyBold", engine::Color color = engine::Color::White(),
    engine::ui::TextAlign align = engine::ui::TextAlign::MiddleCenter);
engine::ui::Image& BattleIcon(engine::ui::Parent parent, std::string name,
                              const engine::ui::Place& place, std::string sprite);

// The character with `id`, the one at `index` of the content, or null.
const CharacterData* CharacterWithId(GameManagerGod& gm, int32_t id);
const CharacterData* CharacterAtIndex(GameManagerGod& gm, int32_t index);
// The picture of the club with `clubId`; empty when there is none.
std::string ClubSpriteOf(GameManagerGod& gm, int32_t clubId);

// Replaces what `anchor` shows with a character's picture holding its club.
void MakeBattleAvatar(engine::GameObject& anchor, const CharacterData* character,
                      const std::string& clubSprite);
// Empties an avatar anchor.
void ClearBattleAvatar(engine::GameObject& anchor);

}  // namespace golf
