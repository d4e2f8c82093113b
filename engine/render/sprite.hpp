#pragma once

#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

/// A picture from the built art: an asset path (e.g. "art/sprites/ball.png"), an optional
/// sub-rectangle, a pivot and the pixels per world unit that give its size in the world.
/// The texture is loaded on first draw; the size is known without a renderer (headless runs).
struct Sprite {
  std::string assetPath;
  /// Texture pixels, top-left origin; empty for the whole picture.
  Rect rect;
  /// 0..1 from the bottom-left; (0.5, 0.5) is the centre.
  Vector2 pivot{0.5f, 0.5f};
  /// Tiles are 64 px per cell, and so is every sprite drawn at its natural size.
  float pixelsPerUnit = 64;

  Sprite() = default;
  explicit Sprite(std::string path, float ppu = 64, Vector2 pivot_ = {0.5f, 0.5f})
      : assetPath(std::move(path)), pivot(pivot_), pixelsPerUnit(ppu) {}

  bool valid() const { return !assetPath.empty(); }
  /// Size of the picture in pixels (the sub-rectangle when there is one); zero when the file
  /// cannot be read.
  Vector2 pixelSize() const;
  /// Size in world units: pixel size / pixelsPerUnit.
  Vector2 worldSize() const;
  /// The texture, loaded through the running game's renderer; null when nothing draws.
  TextureRef texture() const;

  bool operator==(const Sprite& o) const {
    return assetPath == o.assetPath && rect == o.rect && pivot == o.pivot &&
           pixelsPerUnit == o.pixelsPerUnit;
  }
};

/// Width and height of a PNG file from its header; false when it is not a readable PNG.
bool ReadPngSize(const std::string& assetPath, int& width, int& height);

}  // namespace engine
