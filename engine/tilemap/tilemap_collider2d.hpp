#pragma once

#include <cstdint>

#include "engine/physics/collider2d.hpp"
#include "engine/tilemap/tile_word.hpp"

namespace engine {

class Tilemap;

/// The solid cells of the Tilemap on the same object as a few boxes: each run of solid cells
/// along a row is grown upwards while the cells above it are solid too, so a straight wall is
/// one box and a 30×30 course needs tens of shapes, not hundreds. A cell is solid when it holds a
/// tile whose brush is neither floor (1), water (3) nor sand (4); empty cells are open
/// (docs/tilemap.md). The shapes follow the map: they are rebuilt before the next physics step
/// after a change (the world asks before each step; the collider does not tick).
class TilemapCollider2D : public Collider2D {
 public:
  TilemapCollider2D();
  static bool IsSolid(uint32_t word);
  /// Solid cells in the map now.
  int solidCellCount() const;
  /// Rebuilds the shapes when the map changed since they were made.
  void RefreshIfChanged();
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  void BuildShapes(const BodySpace& space, ShapeSink& sink) const override;
  void BeforeStep() override { RefreshIfChanged(); }

 private:
  Tilemap* tilemap() const;
  mutable uint64_t builtVersion_ = ~0ull;
  mutable Tilemap* tilemap_ = nullptr;  // found again after the hierarchy changes
  mutable uint64_t tilemapVersion_ = ~0ull;
};

}  // namespace engine
