#pragma once

#include <cstdint>

#include "engine/core/object.hpp"

namespace golf::placeholder_templates {

// The look of each placeholder: the obstacle's own art at the size play draws it, a collider
// on the placeholder layer that marks the cell as taken, and the capability component.
void BuildBall(engine::GameObject& object);
void BuildHole(engine::GameObject& object);
void BuildSpikes(engine::GameObject& object);
void BuildVortex(engine::GameObject& object);
void BuildPortal(engine::GameObject& object);
void BuildBrakebleBlock(engine::GameObject& object);
void BuildTriangleBlock(engine::GameObject& object);
void BuildTwoStatesBlock(engine::GameObject& object);
void BuildCoin(engine::GameObject& object);
void BuildDoor(engine::GameObject& object);
void BuildKey(engine::GameObject& object);
void BuildLever(engine::GameObject& object);
void BuildButtonSwitch(engine::GameObject& object);
void BuildRay(engine::GameObject& object);
void BuildRunninMachine(engine::GameObject& object);
void BuildMovingBlock(engine::GameObject& object);
void BuildOven(engine::GameObject& object);
void BuildCannon(engine::GameObject& object);
void BuildShooter(engine::GameObject& object);

// Stamps the kind id on the placeholder built on `object`.
void SetKindId(engine::GameObject& object, int32_t id);

// The selection marker drawn around the selected object.
void BuildSelector(engine::GameObject& object);

}  // namespace golf::placeholder_templates
