#pragma once

// Where everything on the course draws, back to front, in one place: a new part finds its
// number among the others here. The course's sprites, trails and effects share one order
// (higher draws in front); canvases are ordered among themselves by engine::ui::Layer.
namespace golf::drawing_order {

inline constexpr int kTilemap = -10;
inline constexpr int kEditorGrid = -5;   // the editor's cell grid: over the tiles, under objects
inline constexpr int kFloorMarks = 2;    // the ball's shadow, its furrow in sand
inline constexpr int kFlat = 3;          // objects flat on the floor: switches, belts, swirls
inline constexpr int kFloorFitting = 4;  // the lever, the ball's ready ring
inline constexpr int kBeam = 5;          // laser beams; their hit glow draws one above
// Standing objects and the ball: the lower on the course, the further in front (100 minus the
// integer part of y, so every course row is one step).
constexpr int Standing(float y) { return 100 - static_cast<int>(y); }
inline constexpr int kBallTrail = 90;
inline constexpr int kBullet = 120;  // flies over everything standing
inline constexpr int kGhostTrail = 129;
inline constexpr int kGhost = 130;  // the trajectory power-up's ghost ball
inline constexpr int kAimOutline = 139;
inline constexpr int kStrengthCircle = 140;
inline constexpr int kArrowBody = 141;
inline constexpr int kArrowHead = 142;
inline constexpr int kFinger = 150;
inline constexpr int kDust = 150;     // dust, splashes and sand puffs
inline constexpr int kSparkle = 160;  // a coin's shine, the ball's explosion
inline constexpr int kFinalExplosion = 170;
inline constexpr int kEditorSelector = 200;  // the editor's selection ring

}  // namespace golf::drawing_order
