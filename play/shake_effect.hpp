#pragma once

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace golf {

// Shakes its object (the camera's holder) about where it stood: each frame a random point of the
// unit sphere times the intensity, which falls by shakeDecay per frame.
class ShakeEffect : public engine::Component {
 public:
  static constexpr float kWallHit = 0.05f;
  static constexpr float kDamage = 0.1f;
  static constexpr float kHole = 0.2f;

  static inline thread_local ShakeEffect* shake = nullptr;

  float shakeDecay = 0.005f;

  ShakeEffect() { wantsUpdate = false; }
  void Awake() override;
  void OnDestroy() override;

  void Shake(float strength);
  float intensity() const { return intensity_; }
  engine::Vector3 origin() const { return origin_; }

  // Through the scene's instance, when there is one.
  static void ShakeScreen(float strength);

 private:
  engine::Routine ShakeRoutine();

  engine::Vector3 origin_;
  float intensity_ = 0;
};

}  // namespace golf
