#pragma once

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/routine.hpp"
#include "play/objects/spikes.hpp"

namespace engine {
class Collider2D;
}

namespace golf {

// A hot plate that heats and cools on a cycle; while hot it burns a ball that rolls onto it.
// Speed step 0 keeps it hot for good.
class Oven : public Spikes, public engine::AnimationEventReceiver {
 public:
  engine::Animator* animator = nullptr;
  // Cycles per 2 seconds by speed step: each phase lasts 4 / (2 x times[step - 1]) seconds.
  std::vector<int32_t> times;
  // The burning trigger; the heat animations switch it with the events "Hot" and "Cold".
  engine::Collider2D* heatTrigger = nullptr;

  Oven() { wantsUpdate = false; }

  void SetObjectState(const ObjectData& data) override;
  void Start() override;
  void OnAnimationEvent(const std::string& name) override;

  // Seconds of one phase (hot or cold) for the record's speed step; 0 when it never cools.
  double PhaseSeconds() const;
  bool isHot() const { return hot_; }

 protected:
  std::string_view HurtSound() const override { return "ballBurnedOven"; }

 private:
  engine::Routine HeatCycle();
  bool hot_ = false;
};

}  // namespace golf
