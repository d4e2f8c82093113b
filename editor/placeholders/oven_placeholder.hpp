#pragma once

#include "editor/placeholders/object_placeholder.hpp"

namespace golf {

// An oven; its speed step picks how fast it heats and cools in play.
class OvenPlaceholder : public ObjectPlaceholder, public IVelocity {
 public:
  void SetVelocity(int32_t vel) override { _objectData.velocity = vel; }
};

}  // namespace golf
