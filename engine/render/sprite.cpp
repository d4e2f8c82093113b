/*
 * Answers how large a sprite is and fetches its texture. Sizes come from the rectangle or else the
 * PNG header, so layout works with no renderer; only texture() needs one. pixelSize() feeds
 * worldSize(), and both give zero when the header cannot be read.
 */
#include "engine/render/sprite.hpp"

#include <fstream>
#include <map>

#include "engine/core/app.hpp"
#include "engine/platform/files.hpp"

namespace engine {

bool ReadPngSize(const std::string& assetPath, int& width, int& height) {
  // Sizes do not change while the game runs; remember them per thread (one game each).
  thread_local std::map<std::string, std::pair<int, int>> cache;
  if (auto it = cache.find(assetPath); it != cache.end()) {
    width = it->second.first;
    height = it->second.second;
    return width > 0;
  }
  width = height = 0;
  if (!App::Current()) return false;
  auto file = Resources::Locate(assetPath);
  if (file.empty()) return false;
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!std::equal(kSignature, kSignature + 8, h) || std::string(h + 12, h + 16) != "IHDR")
    return false;
  // PNG stores numbers high byte first: 00 00 04 38 gives 4 * 256 + 56 = 1080.
  auto be = [&](int at) {
    return int(h[at]) << 24 | int(h[at + 1]) << 16 | int(h[at + 2]) << 8 | int(h[at + 3]);
  };
  width = be(16);
  height = be(20);
  // Only a header that passed the checks is remembered; a missing file is looked for again on the
  // next call.
  cache[assetPath] = {width, height};
  return width > 0 && height > 0;
}

Vector2 Sprite::pixelSize() const {
  if (rect.width > 0 && rect.height > 0) return {rect.width, rect.height};
  int w = 0, h = 0;
  if (!ReadPngSize(assetPath, w, h)) return {};
  return {float(w), float(h)};
}

Vector2 Sprite::worldSize() const {
  // A 128 px picture at 64 px per unit is 2 units wide.
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 64;
  return pixelSize() / ppu;
}

TextureRef Sprite::texture() const {
  App* app = App::Current();
  if (!app || !app->renderer() || assetPath.empty()) return nullptr;
  return app->renderer()->LoadTexture(assetPath);
}

}  // namespace engine
