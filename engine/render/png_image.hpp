#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// An 8-bit picture in memory: rows from the top, `channels` bytes a pixel (3 RGB, 4 RGBA).
struct PixelImage {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<uint8_t> pixels;
};

/// PNG pictures in memory (thumbnails travel as PNG bytes inside level files).
namespace Png {

/// Pictures larger than this on a side are refused when read, so a hostile file cannot make
/// the game allocate gigabytes.
inline constexpr int kMaxSide = 4096;

/// PNG bytes of an RGB picture (colour type 2, no alpha) or an RGBA one (colour type 6).
/// Empty, with `error` set, when the picture is not one of those or cannot be encoded.
std::vector<uint8_t> Encode(const PixelImage& image, std::string* error = nullptr);

/// A PNG file's picture as RGBA pixels (channels 4), whatever its colour type and depth.
/// None, with `error` set, for bytes that are not a whole, undamaged PNG of at most kMaxSide
/// pixels a side.
std::optional<PixelImage> DecodeRgba(std::span<const uint8_t> bytes, std::string* error = nullptr);

}  // namespace Png
}  // namespace engine
