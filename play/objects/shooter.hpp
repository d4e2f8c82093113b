#pragma once

#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "play/objects/base_object.hpp"

namespace golf {

// A turret that fires a bullet along its barrel at a fixed rate, optionally while turning;
// a bullet that hits a ball sends it back to where it was shot from.
class Shooter : public BaseObject {
 public:
  engine::Transform* cannon = nullptr;      // the barrel
  engine::Transform* spawnPoint = nullptr;  // child of the barrel
  engine::Prefab bulletTemplate;
  float fireRate = 0;  // seconds between shots
  float bulletVel = 0;
  // Degrees per frame at 60 frames per second, by speed step.
  std::vector<int32_t> rotationVel;

  void SetObjectState(const ObjectData& data) override;
  void Start() override;
  void Update() override;

  // Creates one bullet at the spawn point, flying along the barrel.
  engine::GameObject* Fire();

 private:
  engine::Routine FiringRoutine();
};

}  // namespace golf
