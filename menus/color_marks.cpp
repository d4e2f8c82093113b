/*
 * Puts a small sprite on the level's objects whose kind has a colour. Start checks the preference
 * once, marks a level that already stands and subscribes for those built later; MarkLevel walks
 * the active scene and adds a child wherever MarkSprite names a picture.
 */
#include "menus/color_marks.hpp"

#include "engine/core/app.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "menus/settings_group.hpp"
#include "play/drawing_order.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/base_object.hpp"
#include "play/objects/obstacle_common.hpp"

namespace golf {

namespace {

constexpr float kMarkSize = 0.42f;  // world units: readable, and leaves the object's art visible
constexpr int kMarkOrder = drawing_order::kBullet - 1;  // over everything standing

bool HasColor(int32_t kindId) {
  switch (kindId) {
    case 6:   // Door
    case 7:   // Key
    case 8:   // Lever
    case 9:   // FloorLightSwitch
    case 10:  // Portal
    case 11:  // LaserRay
    case 14:  // TwoStatesBlock
      return true;
    default: return false;
  }
}

}  // namespace

std::optional<std::string> ColorMarks::MarkSprite(int32_t kindId, int32_t color) {
  if (!HasColor(kindId)) return std::nullopt;
  return obstacles::ArtPath("marks", "mark_{c}.png", color);
}

int ColorMarks::MarkLevel() {
  int marked = 0;
  for (engine::GameObject* object : engine::App::Get().activeScene().Objects()) {
    auto* base = object->GetComponent<BaseObject>();
    // The child's name is the record that an object is done, so marking the same level twice adds
    // nothing the second time.
    if (base == nullptr || object->transform().Find(kMarkName) != nullptr) continue;
    const auto sprite = MarkSprite(base->objectData._id, base->objectData.color);
    if (!sprite) continue;
    engine::GameObject& mark = engine::App::Get().activeScene().CreateObject(kMarkName);
    mark.transform().SetParent(&object->transform(), false);
    auto& renderer = mark.AddComponent<engine::SpriteRenderer>(engine::Sprite(*sprite));
    renderer.size = {kMarkSize, kMarkSize};
    renderer.sortingOrder = kMarkOrder;
    ++marked;
  }
  return marked;
}

void ColorMarks::Start() {
  if (!ColorMarksOn()) return;
  InGameSceneManager* scene = InGameSceneManager::Instance;
  if (scene == nullptr) return;
  // The level may have been built before this Start ran; the subscription below only hears of
  // later ones, so without this call it would stay unmarked.
  if (scene->sceneReady()) MarkLevel();
  built_ = scene->onScreneCreated.Subscribe([] { MarkLevel(); });
}

}  // namespace golf
