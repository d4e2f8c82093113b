#pragma once

// How the course plays: the ball's body and the surfaces it meets. docs/physics.md explains
// each value and how it was chosen.

namespace golf::physics_content {

// A ball half a cell across leaves room to pass a one-cell gap between blocks.
inline constexpr float kBallRadius = 0.25f;
inline constexpr float kBallMass = 1;
// Bounces keep most of their speed; no friction, so a bank shot leaves at its mirror angle.
inline constexpr float kBallBounciness = 0.7f;
inline constexpr float kBallFriction = 0;
inline constexpr float kWallBounciness = 0.7f;
inline constexpr float kWallFriction = 0;

// Drag rule of the ball (Ball's content fields).
inline constexpr float kMagnitudeFactor = 2500;  // a pull of 1 world unit is the threshold
inline constexpr float kLinearDrag = 1;
inline constexpr float kExtraDragLimiter = 1.5f;
inline constexpr float kExtraDragMultiplier = 3;

// Sand multiplies the drag by this.
inline constexpr float kSandDragFactor = 4;

// Trigger sizes: the ball is holed when its centre comes within 0.35 of the hole's, sinks
// when its centre is over a water cell, and is slowed while its centre is over sand.
inline constexpr float kHoleTriggerRadius = 0.1f;
inline constexpr float kWaterTriggerSize = 0.5f;
// Smaller than half a cell: the ball leaves one patch before it enters the next, so moving
// across a bunker keeps the sand drag.
inline constexpr float kSandTriggerSize = 0.4f;

}  // namespace golf::physics_content
