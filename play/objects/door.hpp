#pragma once

#include <vector>

#include "engine/render/sprite.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class Animator;
class Collider2D;
}  // namespace engine

namespace golf {

// A gate that opens once every key of its colour on its side has been taken. A door whose
// colour has no key stays shut.
class Door : public BaseObject {
 public:
  struct ColoredSprites {
    engine::Sprite topSprite;
    engine::Sprite bottomSprite;
  };

  int32_t totalKeys = 0;
  int32_t colletedKeys = 0;
  engine::Collider2D* doorCollider = nullptr;
  engine::Animator* animator = nullptr;
  engine::SpriteRenderer* topRenderer = nullptr;
  engine::SpriteRenderer* bottomRenderer = nullptr;
  std::vector<ColoredSprites> sprites;

  Door() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void Start() override;
  // A key of this door was taken.
  void CollectKey();

  bool isOpen() const { return open_; }

 private:
  void ShowColor();
  bool open_ = false;
};

}  // namespace golf
