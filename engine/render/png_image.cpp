/*
 * Turns raw pixel buffers into PNG bytes and back, all in memory, with SDL_image doing the format
 * work. Encoding wraps the caller's pixels in an SDL surface and saves it through a custom SDL
 * stream that grows a byte vector. Decoding checks the signature and the header's dimensions
 * before the library sees the bytes, then converts the result to RGBA and packs its rows. SDL
 * objects are freed by hand here, so an early return added in between has to free what exists by
 * then.
 */
#include "engine/render/png_image.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

namespace engine::Png {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, IHDR length and type, then the width and height (big-endian).
constexpr size_t kHeaderSize = 8 + 8 + 8;

// A caller that does not want the reason passes null, and the text is dropped.
void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// PNG stores integers most significant byte first; shifting gives the same value on any host: 00
// 00 01 2C becomes 256 + 44 = 300.
uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// An SDL stream that appends what is written to a byte vector.
struct Sink {
  std::vector<uint8_t>* bytes;
  // Where the next write goes. A seek can put it before the end, so that a write replaces bytes,
  // or past it.
  size_t position = 0;
};

Sink& SinkOf(SDL_RWops* stream) { return *static_cast<Sink*>(stream->hidden.unknown.data1); }

// The stream keeps only the address of `sink`, so the Sink and its vector must outlive it.
SDL_RWops* OpenSink(Sink& sink) {
  SDL_RWops* stream = SDL_AllocRW();
  if (stream == nullptr) return nullptr;
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->hidden.unknown.data1 = &sink;
  stream->size = [](SDL_RWops* s) -> Sint64 {
    return static_cast<Sint64>(SinkOf(s).bytes->size());
  };
  // An origin other than SET or CUR counts from the end. Going past the end is allowed: the next
  // write fills the gap with zeros when it resizes the vector.
  stream->seek = [](SDL_RWops* s, Sint64 offset, int whence) -> Sint64 {
    Sink& out = SinkOf(s);
    const Sint64 base = whence == RW_SEEK_SET   ? 0
                        : whence == RW_SEEK_CUR ? static_cast<Sint64>(out.position)
                                                : static_cast<Sint64>(out.bytes->size());
    if (base + offset < 0) return SDL_SetError("seek before the start");
    out.position = static_cast<size_t>(base + offset);
    return static_cast<Sint64>(out.position);
  };
  stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  stream->write = [](SDL_RWops* s, const void* data, size_t size, size_t count) -> size_t {
    Sink& out = SinkOf(s);
    const size_t length = size * count;
    // Grows only by what does not fit: with 10 bytes stored and the position at 8, a write of 4
    // replaces the last two and ends at 12.
    if (out.bytes->size() < out.position + length) out.bytes->resize(out.position + length);
    if (length > 0) std::memcpy(out.bytes->data() + out.position, data, length);
    out.position += length;
    // SDL expects the number of objects written here, not of bytes.
    return count;
  };
  // Frees the SDL side only; the collected bytes stay with the caller, who reads them after
  // closing.
  stream->close = [](SDL_RWops* s) -> int {
    SDL_FreeRW(s);
    return 0;
  };
  return stream;
}

}  // namespace

std::vector<uint8_t> Encode(const PixelImage& image, std::string* error) {
  // Negative sides become 0 before the cast, which would otherwise turn -1 into a huge size. A 2 x
  // 2 RGB picture has to bring exactly 12 bytes.
  const size_t expected = static_cast<size_t>(std::max(image.width, 0)) *
                          static_cast<size_t>(std::max(image.height, 0)) *
                          static_cast<size_t>(std::max(image.channels, 0));
  if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
      image.pixels.size() != expected) {
    SetError(error, fmt::format("cannot encode a {} x {} picture of {} channels from {} bytes",
                                image.width, image.height, image.channels, image.pixels.size()));
    return {};
  }
  // RGB24 has no alpha mask, so the PNG is written as plain RGB.
  const Uint32 format = image.channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
  // The surface borrows the pixels without copying them, so `image` must stay unchanged and alive
  // until SDL_FreeSurface.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(image.pixels.data()), image.width, image.height, image.channels * 8,
      image.width * image.channels, format);
  if (surface == nullptr) {
    SetError(error, fmt::format("cannot encode the picture: {}", SDL_GetError()));
    return {};
  }
  std::vector<uint8_t> bytes;
  Sink sink{&bytes};
  SDL_RWops* stream = OpenSink(sink);
  // The 0 tells SDL_image to leave the stream open, so that it is closed once below whether or not
  // the save worked.
  const bool written = stream != nullptr && IMG_SavePNG_RW(surface, stream, 0) == 0;
  if (!written) SetError(error, fmt::format("cannot encode the picture: {}", IMG_GetError()));
  if (stream != nullptr) SDL_RWclose(stream);
  SDL_FreeSurface(surface);
  // A save that failed midway may have left bytes behind; callers know failure by an empty result.
  if (!written) bytes.clear();
  return bytes;
}

std::optional<PixelImage> DecodeRgba(std::span<const uint8_t> bytes, std::string* error) {
  // The length is tested first, which keeps the signature comparison and the two reads below
  // inside `bytes`.
  if (bytes.size() < kHeaderSize ||
      !std::equal(kSignature.begin(), kSignature.end(), bytes.data())) {
    SetError(error, "not a PNG file");
    return std::nullopt;
  }
  const uint32_t width = BigEndian32(bytes.data() + 16);
  const uint32_t height = BigEndian32(bytes.data() + 20);
  // Judged from the header alone, so an oversized picture is refused before its pixels are
  // allocated. A side of exactly 4096 still passes.
  if (width > kMaxSide || height > kMaxSide) {
    SetError(error, fmt::format("the picture is {} x {} pixels; at most {} a side are read", width,
                                height, kMaxSide));
    return std::nullopt;
  }
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* loaded = source != nullptr ? IMG_LoadPNG_RW(source) : nullptr;
  if (source != nullptr) SDL_RWclose(source);
  if (loaded == nullptr) {
    SetError(error, fmt::format("damaged PNG file: {}", IMG_GetError()));
    return std::nullopt;
  }
  // Whatever format the loader chose, the converted copy holds R, G, B, A bytes in that order,
  // which leaves one case for the loop below.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (rgba == nullptr) {
    SetError(error, fmt::format("cannot read the PNG's pixels: {}", SDL_GetError()));
    return std::nullopt;
  }
  PixelImage image;
  image.width = rgba->w;
  image.height = rgba->h;
  image.channels = 4;
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  image.pixels.resize(row * static_cast<size_t>(rgba->h));
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may exceed width * 4, while PixelImage has no
  // padding between rows.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(image.pixels.data() + row * static_cast<size_t>(y),
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                row);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

}  // namespace engine::Png
