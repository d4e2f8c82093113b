#pragma once

namespace golf {

// Physics layers of the in-game scene (engine layers 0..15; 0 is "Default": walls, blocks,
// triggers of the obstacles).
inline constexpr int kBallLayer = 8;
// The trajectory ghost: it bounces off what the ball bounces off, but not off balls.
inline constexpr int kBallGhostLayer = 9;

}  // namespace golf
