#pragma once

#include <vector>

#include "engine/core/routine.hpp"
#include "engine/physics/layer_mask.hpp"
#include "engine/render/sprite.hpp"
#include "play/objects/base_object.hpp"

namespace engine {
class Collider2D;
}

namespace golf {

// A laser emitter: while on, its beam runs from the head to the first wall or solid obstacle
// and sends back any ball that touches it.
class LaserRay : public BaseObject, public ISwitch {
 public:
  struct ColoredSprites {
    engine::Sprite topSprite;
    engine::Sprite frontSprite;
  };

  static constexpr float kRange = 25;
  static constexpr double kBeamInterval = 0.1;  // seconds between beam updates

  bool isActive = true;
  engine::Transform* top = nullptr;          // the head, turned by the record's rotation
  engine::GameObject* laser = nullptr;       // the beam: its y scale is its length
  engine::GameObject* hitFx = nullptr;       // moved to where the beam stops
  engine::GameObject* colisionFx = nullptr;  // the glow there, shown with the beam
  engine::SpriteRenderer* topRenderer = nullptr;
  engine::SpriteRenderer* frontRenderer = nullptr;
  std::vector<ColoredSprites> coloredSprites;             // on, by colour
  std::vector<ColoredSprites> desativetedColoredSprites;  // off, by colour
  std::vector<engine::Sprite> beamSprites;                // by colour
  engine::LayerMask whatIsHittable;

  LaserRay() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void Start() override;
  void ChangeState() override;
  void SetState() override;

  // Casts the beam now and fits its length; returns the length.
  float UpdateBeam();
  float beamLength() const { return beamLength_; }

 private:
  void ShowColor();
  engine::Routine BeamRoutine();
  float beamLength_ = 0;
};

}  // namespace golf
