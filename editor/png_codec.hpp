#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace golf::png {

// An 8-bit picture, rows from the top, `channels` bytes per pixel (3 RGB, 4 RGBA).
struct Image {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<uint8_t> pixels;
};

// PNG bytes of an 8-bit RGB or RGBA picture (thumbnails travel as these bytes in level files).
std::vector<uint8_t> Encode(const Image& image);

// Reads a non-interlaced 8-bit greyscale, grey+alpha, RGB or RGBA PNG into RGBA pixels.
// None, with `error` set, for anything else or a damaged file.
std::optional<Image> DecodeRgba(const std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace golf::png
