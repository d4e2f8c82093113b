#pragma once

#include <cstdint>
#include <vector>

#include "core/level_data.hpp"
#include "engine/core/object.hpp"
#include "engine/render/sprite.hpp"
#include "play/drawing_order.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class SpriteRenderer;
class Collider2D;
}  // namespace engine

namespace golf {

// The editor's stand-in for a level object: it looks like the obstacle, carries the object's
// record and lets the editor change that record through the capability interfaces. Real
// obstacles only exist in play.
class ObjectPlaceholder : public engine::Component {
 public:
  // Physics layer of every placeholder's collider; the editor's cell queries look only here.
  static constexpr int kLayer = 15;
  // Radius of the collider that marks a cell as taken (less than half a cell, so neighbours
  // never overlap the editor's queries).
  static constexpr float kColliderRadius = 0.4f;

  int32_t _id = 0;
  engine::SpriteRenderer* _renderer = nullptr;
  ObjectData _objectData;
  engine::Collider2D* collider = nullptr;

  ObjectPlaceholder() { wantsUpdate = false; }

  void OnEnable() override;

  // Run once, the first time the placeholder is active: takes its kind and its drawing order.
  virtual void FirstActivation();
  // Takes the level's record and shows it.
  virtual void SetObjectData(const ObjectData& _data);
  // The record follows the placeholder's current position.
  virtual void UpdatePosition();
  // Whether the laser preview's beam stops here (blocks and walls do, pickups do not).
  bool stopsLaser = false;
  virtual bool StopsLaser() const { return stopsLaser; }

  // Lower objects draw in front, as in play (drawing_order::Standing).
  static int DrawingOrderFor(float y) { return drawing_order::Standing(y); }

 protected:
  // Gives the main sprite (and any parts drawn over it) the drawing order.
  virtual void ApplyDrawingOrder(int order);
  void RefreshDrawingOrder();
  // Shows `sprite` on `renderer` when there is one.
  static void Show(engine::SpriteRenderer* renderer, const engine::Sprite& sprite);
  // The entry of a colour table, or null for a colour the table does not have.
  template <class T>
  static const T* ColorEntry(const std::vector<T>& table, int32_t color) {
    return color >= 0 && color < static_cast<int32_t>(table.size())
               ? &table[static_cast<size_t>(color)]
               : nullptr;
  }

 private:
  bool activated_ = false;
};

// Sprites of one colour for kinds drawn in two parts or two states.
struct ColoredSprites {
  engine::Sprite topSprite;
  engine::Sprite bottomSprite;
  engine::Sprite frontSprite;
  std::vector<engine::Sprite> spriteStates;  // two states: index 0 and index 1
};

}  // namespace golf
