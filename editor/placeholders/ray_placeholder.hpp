#pragma once

#include <vector>

#include "editor/placeholders/object_placeholder.hpp"
#include "engine/core/routine.hpp"
#include "engine/physics/layer_mask.hpp"

namespace golf {

// A laser emitter. The head turns in quarter turns (back to 0 after 270); while on, the beam
// is drawn to where it will stop, checked every 0.1 s.
class RayPlaceholder : public ObjectPlaceholder, public IRotate, public IColor, public ISwitch {
 public:
  static constexpr float kBeamLength = 25;
  static constexpr double kBeamPeriod = 0.1;

  bool isActive = false;
  engine::GameObject* top = nullptr;
  engine::GameObject* laser = nullptr;
  engine::Transform* topTransform = nullptr;
  engine::SpriteRenderer* topRenderer = nullptr;
  engine::SpriteRenderer* frontRenderer = nullptr;
  std::vector<ColoredSprites> coloredSprites;             // topSprite, frontSprite: on
  std::vector<ColoredSprites> desativetedColoredSprites;  // topSprite, frontSprite: off
  engine::GameObject* colisionFx = nullptr;
  engine::GameObject* hitFx = nullptr;
  engine::LayerMask whatIsHittable = engine::LayerMask::All();

  RayPlaceholder() { stopsLaser = true; }
  void Start() override;
  void SetObjectData(const ObjectData& _data) override;
  void Rotate() override;
  void SetRotation() override;
  void SetColor(int32_t _color) override;
  void ChangeState() override;
  void SetState() override;

  // Casts the beam now: how far it reaches (kBeamLength when nothing stops it).
  float UpdateBeam();

 protected:
  void ApplyDrawingOrder(int order) override;

 private:
  void RefreshSprites();
  engine::Routine BeamRoutine();
};

}  // namespace golf
