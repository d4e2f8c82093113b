#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/render/sprite.hpp"
#include "play/objects/base_object.hpp"
#include "play/play_layers.hpp"

namespace engine {
class SpriteRenderer;
}

namespace golf {

class Ball;

// What the obstacle kinds share: their tag, their colour table, the masks they query with, and
// how they find partners and decide whether they may make a sound.
namespace obstacles {

// Every obstacle template carries this tag, so doors find keys and switches find what they
// switch; the opponent's copy of a level carries it with "-Remote" appended.
inline constexpr const char* kTag = "Obstacle";

// The colour table shared by every coloured kind: `ObjectData.color` indexes it.
inline constexpr std::string_view kColorNames[] = {"cyan", "magenta", "gold", "lime"};
inline constexpr int32_t kColorCount = 4;
// The neon of each colour, for glows drawn from white pictures.
inline constexpr engine::Color kColorTints[] = {
    engine::Color::FromBytes(0x38, 0xe8, 0xff), engine::Color::FromBytes(0xff, 0x4f, 0xd8),
    engine::Color::FromBytes(0xff, 0xd8, 0x4a), engine::Color::FromBytes(0x8d, 0xff, 0x6a)};

// What stops a laser beam: walls and every solid obstacle (triggers never stop it).
inline constexpr engine::LayerMask kLaserBlockers = engine::LayerMask::Of(0);
// What keeps a lowered block from rising, or a moving block from entering a cell: any solid
// obstacle and any ball (walls are never within reach of a floor cell's centre).
inline constexpr engine::LayerMask kCellBlockers = engine::LayerMask::Of({0, kBallLayer});
// Radius around a cell's centre that must be free of blockers.
inline constexpr float kCellCheckRadius = 0.4f;

// The colour table index for a stored colour; an unknown colour is drawn as the first one.
int32_t ColorSlot(int32_t color);
std::string_view ColorName(int32_t color);
// "art/objects/<folder>/<file>" with "{c}" in `file` replaced by the colour's name.
std::string ArtPath(std::string_view folder, std::string_view file, int32_t color = 0);
engine::Sprite ArtSprite(std::string_view folder, std::string_view file, int32_t color = 0);

// The value of a 1-based speed step in a table; step 0 (or less) gives 0, a step past the end
// gives the last entry.
int32_t StepValue(std::span<const int32_t> table, int32_t step);

// True when the object or one of its parents belongs to the opponent's copy of the level.
bool IsRemoteSide(const engine::GameObject& object);
// Plays an obstacle's sound unless it stands on the opponent's side.
void PlaySideSound(const engine::GameObject& object, std::string_view sound);

// The level objects beside `self` (the other children of its parent) that carry `self`'s tag.
std::vector<engine::GameObject*> SameSideObjects(const engine::GameObject& self);
// Every component of type T on those objects.
template <class T>
std::vector<T*> SameSide(const engine::GameObject& self) {
  std::vector<T*> out;
  for (engine::GameObject* object : SameSideObjects(self))
    for (T* component : object->GetComponents<T>()) out.push_back(component);
  return out;
}
// A switchable object as levers and floor switches hold it: null once it is gone.
struct SwitchTarget {
  engine::Weak<engine::Component> owner;
  ISwitch* target = nullptr;
  ISwitch* get() const { return owner ? target : nullptr; }
};
// The switchable objects of this side and colour, for levers and floor switches.
std::vector<SwitchTarget> SwitchesOfColor(const engine::GameObject& self, int32_t color);
// ChangeState() on each that still exists.
void ChangeAll(const std::vector<SwitchTarget>& targets);

// A child object holding one sprite.
engine::SpriteRenderer& AddSpriteChild(engine::GameObject& parent, std::string name,
                                       engine::Sprite sprite, engine::Vector2 size,
                                       int sortingOrder = 0);

// Animation helpers for the kinds' controllers.
using ClipPtr = std::shared_ptr<engine::AnimationClip>;
ClipPtr MakeClip(std::string name, float length, bool loop = false);
engine::AnimationCurve Keys(std::initializer_list<std::pair<float, float>> points);
// A track that shows `sprite` on the renderer at `path` for the whole clip.
void ShowSprite(engine::AnimationClip& clip, std::string path, engine::Sprite sprite);

// Log lines need the game's spelling of booleans.
inline const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace obstacles
}  // namespace golf
