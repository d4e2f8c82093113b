/*
 * Holds what the obstacles share: art paths by colour, searches among objects of the same side,
 * and small builders for sprites and clips. The searches treat the children of one parent as a
 * side. SwitchesOfColor collects targets there and ChangeAll runs through such a list. Art lookups
 * fall back to slot 0 for an unknown colour, whereas SwitchesOfColor compares the raw numbers.
 */
#include "play/objects/obstacle_common.hpp"

#include <algorithm>

#include "engine/render/sprite_renderer.hpp"
#include "play/play_seams.hpp"

namespace golf::obstacles {

int32_t ColorSlot(int32_t color) { return color >= 0 && color < kColorCount ? color : 0; }

std::string_view ColorName(int32_t color) { return kColorNames[ColorSlot(color)]; }

std::string ArtPath(std::string_view folder, std::string_view file, int32_t color) {
  std::string name(file);
  // Only the first marker is replaced. A file name without one is used as it stands, and the
  // colour then has no effect.
  if (auto at = name.find("{c}"); at != std::string::npos)
    name.replace(at, 3, std::string(ColorName(color)));
  return "art/objects/" + std::string(folder) + "/" + name;
}

engine::Sprite ArtSprite(std::string_view folder, std::string_view file, int32_t color) {
  return engine::Sprite(ArtPath(folder, file, color));
}

// Steps count from 1 and stay on the last entry once past the end: with three entries, step 2
// reads index 1 and step 5 reads index 2. A step of zero or less, or an empty table, gives 0.
int32_t StepValue(std::span<const int32_t> table, int32_t step) {
  if (step <= 0 || table.empty()) return 0;
  const size_t index = std::min(static_cast<size_t>(step), table.size()) - 1;
  return table[index];
}

bool IsRemoteSide(const engine::GameObject& object) {
  // The walk starts at the object itself and goes up to the root, so one tag containing "Remote"
  // marks everything beneath it.
  for (const engine::Transform* t = &object.transform(); t != nullptr; t = t->parent())
    if (t->gameObject().tag.find("Remote") != std::string::npos) return true;
  return false;
}

void PlaySideSound(const engine::GameObject& object, std::string_view sound) {
  if (!IsRemoteSide(object)) PlaySound(sound);
}

std::vector<engine::GameObject*> SameSideObjects(const engine::GameObject& self) {
  std::vector<engine::GameObject*> out;
  const engine::Transform* parent = self.transform().parent();
  // An object without a parent belongs to no side and finds nothing, not even itself.
  if (parent == nullptr) return out;
  for (engine::Transform* child : parent->children()) {
    engine::GameObject& object = child->gameObject();
    // Destroyed objects can still be among the children, so they are passed over. The object that
    // asks shares its own tag and is therefore in the result; SwitchesOfColor drops it.
    if (object.destroyed() || object.tag != self.tag) continue;
    out.push_back(&object);
  }
  return out;
}

std::vector<SwitchTarget> SwitchesOfColor(const engine::GameObject& self, int32_t color) {
  std::vector<SwitchTarget> out;
  for (engine::GameObject* object : SameSideObjects(self)) {
    if (object == &self) continue;
    const BaseObject* base = object->GetComponent<BaseObject>();
    if (base == nullptr || base->objectData.color != color) continue;
    // ISwitch is an interface beside the component class, so each component is tested with a cast.
    // One object can add several targets.
    for (engine::Component* component : object->GetComponents<engine::Component>())
      if (auto* target = dynamic_cast<ISwitch*>(component)) out.push_back({component, target});
  }
  return out;
}

void ChangeAll(const std::vector<SwitchTarget>& targets) {
  // A target whose get() gives null is skipped, so a list collected earlier can still be used.
  for (const SwitchTarget& t : targets)
    if (ISwitch* target = t.get()) target->ChangeState();
}

engine::SpriteRenderer& AddSpriteChild(engine::GameObject& parent, std::string name,
                                       engine::Sprite sprite, engine::Vector2 size,
                                       int sortingOrder) {
  auto& child = engine::CreateObject(std::move(name), &parent.transform());
  auto& renderer = child.AddComponent<engine::SpriteRenderer>(std::move(sprite));
  renderer.size = size;
  renderer.sortingOrder = sortingOrder;
  return renderer;
}

ClipPtr MakeClip(std::string name, float length, bool loop) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = std::move(name);
  clip->length = length;
  clip->loop = loop;
  return clip;
}

engine::AnimationCurve Keys(std::initializer_list<std::pair<float, float>> points) {
  std::vector<engine::AnimationCurve::Key> keys;
  for (auto [time, value] : points) keys.push_back({time, value, 0, 0});
  // The keys go in with flat tangents, and SmoothTangents works on them once all the points are in
  // place.
  engine::AnimationCurve curve(std::move(keys));
  curve.SmoothTangents();
  return curve;
}

void ShowSprite(engine::AnimationClip& clip, std::string path, engine::Sprite sprite) {
  engine::AnimationTrack track;
  track.path = std::move(path);
  track.property = engine::AnimatedProperty::SpriteFrame;
  // The curve stays at 0, the index of the single frame added below. It spans the clip's length as
  // it is now, so the length has to be set before this call.
  track.curve = engine::AnimationCurve::Constant(0, clip.length, 0);
  track.frames.push_back(std::move(sprite));
  clip.tracks.push_back(std::move(track));
}

}  // namespace golf::obstacles
