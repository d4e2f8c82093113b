#pragma once

#include "engine/core/object.hpp"

namespace golf {

// Keeps a cloud button (the list of uploads, Upload) pressable only while the cloud database
// is up and the app's version has been checked.
class CloudButtonGate : public engine::Component {
 public:
  void Update() override;

 private:
  int shown_ = -1;  // last state applied: -1 none yet, 0 off, 1 on
};

}  // namespace golf
