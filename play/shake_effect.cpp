/*
 * Jolts its object by random offsets that fade frame by frame, run as one named routine. The
 * static entry forwards to the instance that woke last; a new shake replaces the running one, and
 * the routine puts the object back at its origin when it ends.
 */
#include "play/shake_effect.hpp"

#include "engine/platform/random.hpp"
#include "play/in_game_scene_manager.hpp"

namespace golf {

void ShakeEffect::Awake() {
  shake = this;
  origin_ = transform().localPosition();
  StartRoutine(ShakeRoutine(), "Shake");
}

void ShakeEffect::OnDestroy() {
  // A later instance may already hold the slot, so only the holder clears it.
  if (shake == this) shake = nullptr;
}

void ShakeEffect::ShakeScreen(float strength) {
  if (shake != nullptr) shake->Shake(strength);
}

void ShakeEffect::Shake(float strength) {
  if (!gameObject().activeInHierarchy()) return;
  StopRoutine("Shake");
  // Starting over mid-shake keeps the first origin, not a displaced point.
  if (intensity_ <= 0) origin_ = transform().localPosition();
  intensity_ = strength;
  StartRoutine(ShakeRoutine(), "Shake");
}

engine::Routine ShakeEffect::ShakeRoutine() {
  auto decided = [] {
    auto* manager = InGameSceneManager::Instance;
    return manager != nullptr && manager->timeFinished;
  };
  // Strength 0.2 with the default decay of 0.005 lasts about 40 frames.
  while (intensity_ > 0 && !decided()) {
    engine::Vector3 r = engine::Rng::insideUnitSphere();
    transform().SetLocalPosition(
        {origin_.x + r.x * intensity_, origin_.y + r.y * intensity_, origin_.z});
    intensity_ -= shakeDecay;
    co_await engine::NextFrame();
  }
  intensity_ = 0;
  transform().SetLocalPosition(origin_);
  transform().SetLocalRotation(0);
}

}  // namespace golf
