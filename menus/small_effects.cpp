/*
 * Small components for animated objects: two start a motion when enabled, and two act on their own
 * object when an animation event with their `kEvent` name arrives.
 */
#include "menus/small_effects.hpp"

#include "engine/platform/random.hpp"

namespace golf {

void RotateAnimation::OnEnable() { StartRoutine(Turn(), "Turn"); }

// The loop in Turn has no exit, so it is ended here by the name OnEnable gave it.
void RotateAnimation::OnDisable() { StopRoutine("Turn"); }

engine::Routine RotateAnimation::Turn() {
  for (;;) {
    co_await engine::Seconds(kStepSeconds);
    transform().SetLocalRotation(transform().localRotation() + kStepDegrees);
  }
}

void Shine::OnEnable() {
  engine::Animator* target = animator != nullptr ? animator : GetComponent<engine::Animator>();
  if (target != nullptr) target->Play(kState, engine::Rng::value());
}

void AutoDestroy::DestroyIt() { engine::Destroy(gameObject()); }

void AutoDestroy::OnAnimationEvent(const std::string& name) {
  if (name == kEvent) DestroyIt();
}

void SetActiveFalse::DisableThisObject() { gameObject().SetActive(false); }

void SetActiveFalse::OnAnimationEvent(const std::string& name) {
  if (name == kEvent) DisableThisObject();
}

}  // namespace golf
