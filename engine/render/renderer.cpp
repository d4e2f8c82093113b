/*
 * Draws textures, triangles and rectangles on a fixed-size logical canvas through an SDL renderer
 * that paints to a window or to a memory surface, and reads the pixels back. BeginFrame only notes
 * the clear colour: a draw that covers the output can take the clear's place, and otherwise
 * FlushClear carries it out first, so code that paints or reads the output has to settle
 * clearPending_ beforehand. inTarget_ marks drawing into a texture, which leaves that pending
 * clear alone. On the software renderer, repeated tints are baked into copies kept with their
 * texture.
 */
#include "engine/render/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/app.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"

namespace engine {

Texture::~Texture() {
  if (sdl) SDL_DestroyTexture(sdl);
}

namespace {
// Clamps and then truncates: 0.5 gives 127, and 1 or more gives 255.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255); }

// Tells whether blending can be skipped for a picture. False is the cautious answer: it costs only
// speed, while a wrong true would paint transparent pixels solid. Indexed formats have no alpha
// mask either, but their palette can hold transparency, so they do not pass the first test and end
// in the second.
bool AllOpaque(SDL_Surface* s) {
  const SDL_PixelFormat* f = s->format;
  if (f->Amask == 0 && !SDL_ISPIXELFORMAT_INDEXED(f->format)) return true;
  if (f->BytesPerPixel != 4) return false;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                        static_cast<size_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & f->Amask) != f->Amask) {
        opaque = false;
        break;
      }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return opaque;
}

// `s` scaled by `scale` with linear filtering (a new surface), or null.
SDL_Surface* Shrink(SDL_Surface* s, float scale) {
  // At least one pixel a side: a side of 3 at scale 0.1 would round to 0.
  const int w = std::max(1, static_cast<int>(std::lround(s->w * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(s->h * scale)));
  // SDL's linear stretch works only between 32-bit surfaces of the same format, so the source is
  // converted first.
  SDL_Surface* src = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_Surface* dst =
      src ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
  if (dst && SDL_SoftStretchLinear(src, nullptr, dst, nullptr) != 0) {
    SDL_FreeSurface(dst);
    dst = nullptr;
  }
  if (src) SDL_FreeSurface(src);
  return dst;
}

// SDL counts the starts of a subsystem. A Renderer is constructed only after this succeeds, and
// its destructor gives the one count back.
bool InitVideo(bool offscreen) {
  if (offscreen) {
    // The software renderer needs no display; the dummy driver keeps SDL from looking for one.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error("SDL video could not start: {}", SDL_GetError());
    return false;
  }
  static bool imageReady = false;
  if (!imageReady) {
    IMG_Init(IMG_INIT_PNG);
    imageReady = true;
  }
  return true;
}
}  // namespace

std::unique_ptr<Renderer> Renderer::CreateWindow(const std::string& title, int width, int height,
                                                 bool fullscreen) {
  if (!InitVideo(false)) return nullptr;
  // SDL reads this hint when a texture is created, so it has to be set before the first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // From here a plain `return nullptr` cleans up: the destructor frees whatever has been created
  // so far and gives back the video start.
  std::unique_ptr<Renderer> r(new Renderer());
  r->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
  if (!r->window_) {
    Log::Error("Could not open a window: {}", SDL_GetError());
    return nullptr;
  }
  r->renderer_ = SDL_CreateRenderer(
      r->window_, -1,
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  // Without a usable graphics driver the same window is drawn by the software renderer.
  if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!r->renderer_) {
    Log::Error("Could not create a renderer: {}", SDL_GetError());
    return nullptr;
  }
  SDL_RenderSetLogicalSize(r->renderer_, kLogicalWidth, kLogicalHeight);
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  // Asked of SDL, not inferred from which call succeeded; Draw relies on it to choose how tints
  // are applied.
  r->software_ =
      SDL_GetRendererInfo(r->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  return r;
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
  if (!InitVideo(true)) return nullptr;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  std::unique_ptr<Renderer> r(new Renderer());
  // The renderer paints straight into this surface, so the surface has to outlive it; the
  // destructor keeps that order.
  r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!r->surface_) {
    Log::Error("Could not create an off-screen surface: {}", SDL_GetError());
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
  if (!r->renderer_) {
    Log::Error("Could not create the software renderer: {}", SDL_GetError());
    return nullptr;
  }
  r->software_ = true;
  SDL_RenderSetLogicalSize(r->renderer_, kLogicalWidth, kLogicalHeight);
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  return r;
}

Renderer::~Renderer() {
  // Textures go first: SDL_DestroyRenderer frees those it still holds, and a Texture released
  // later would pass SDL a dead pointer. TextureRefs kept elsewhere have to be dropped before this
  // too.
  cache_.clear();
  missing_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Renderer::BeginFrame(Color clear) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipped_ = false;
  // Nothing is painted yet; the colour waits until a draw replaces the clear or FlushClear runs.
  clearPending_ = true;
  clearFrom_ = 0;
  clearColor_ = clear;
  const long ow = outputWidth(), oh = outputHeight();
  // Compares the two aspect ratios by cross-multiplying, without rounding. When they differ there
  // are letterbox bars, which the clear paints but a draw on the canvas cannot reach, so no draw
  // may then stand in for the clear.
  fillsOutput_ = ow * kLogicalHeight == oh * kLogicalWidth;
}

// Carries out the noted clear at most once a frame; later calls return at once.
void Renderer::FlushClear() {
  if (!clearPending_) return;
  clearPending_ = false;
  SDL_Rect clip;
  SDL_RenderGetClipRect(renderer_, &clip);
  // A clip set before the first draw would cut the partial fill short, so it is lifted here and
  // put back at the end.
  if (clipped_) SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, Byte(clearColor_.r), Byte(clearColor_.g), Byte(clearColor_.b),
                         255);
  if (clearFrom_ > 0) {
    // Only right of the band already drawn, from the column its copy ended on (the renderer
    // maps a filled rectangle's left edge as it maps a copy's).
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // A full canvas width from clearFrom_ overshoots the right edge and is cut off there, so
    // rounding leaves no column out.
    const SDL_FRect rest{clearFrom_, 0, float(kLogicalWidth), float(kLogicalHeight)};
    SDL_RenderFillRectF(renderer_, &rest);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  } else {
    SDL_RenderClear(renderer_);
  }
  if (clipped_) SDL_RenderSetClipRect(renderer_, &clip);
}

// Lets an unblended picture of full canvas height do its share of the clear; true means it can be
// drawn without clearing first. Left of clearFrom_ the canvas is already painted. On a canvas
// wider than 400, a band at x 0 of width 300 moves clearFrom_ to 300. A next band at 300 that
// reaches the output's right edge cancels the clear, while one of width 100 returns false, and
// FlushClear then fills from 300 on.
bool Renderer::TakeBand(const Rect& dst) {
  if (!fillsOutput_ || clipped_ || dst.y > 0 || dst.y + dst.height < kLogicalHeight ||
      dst.x > clearFrom_ || dst.x + dst.width <= clearFrom_)
    return false;
  // Where the copy ends on the output, rounded as the renderer rounds its place and its size:
  // a band that reaches the canvas's right edge may still end a column short of the output's.
  // The canvas fills the output, so the viewport starts at the output's left edge.
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  const int right = static_cast<int>(dst.x * sx) + static_cast<int>(dst.width * sx);
  if (right >= outputWidth()) {
    clearPending_ = false;
    return true;
  }
  // Only a band from the left edge moves where the clear starts: it ends where a fill from its
  // right edge begins. A band further on that ends short leaves the clear to do as it was.
  if (dst.x != 0) return false;
  clearFrom_ = dst.width;
  return true;
}

bool Renderer::CoversOutput(const Rect& dst) const {
  return fillsOutput_ && !clipped_ && dst.x <= 0 && dst.y <= 0 &&
         dst.x + dst.width >= kLogicalWidth && dst.y + dst.height >= kLogicalHeight;
}

void Renderer::Present() {
  // A frame in which nothing was drawn still has to show its clear colour.
  FlushClear();
  if (window_) SDL_RenderPresent(renderer_);
}

// The surface stays the caller's to free. `blendMode` mirrors what SDL was last told for the
// texture, so that draws can skip needless changes: code that sets one has to set the other.
TextureRef Renderer::CreateTextureFromSurface(SDL_Surface* surface) {
  if (!surface) return nullptr;
  auto t = std::make_shared<Texture>();
  t->sdl = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!t->sdl) return nullptr;
  SDL_SetTextureBlendMode(t->sdl, SDL_BLENDMODE_BLEND);
  t->blendMode = SDL_BLENDMODE_BLEND;
  t->width = t->pixelWidth = surface->w;
  t->height = t->pixelHeight = surface->h;
  t->opaque = AllOpaque(surface);
  return t;
}

// `rgba` must hold width * height * 4 bytes. SDL copies them into the texture, so the buffer may
// go once this returns.
TextureRef Renderer::CreateTexture(int width, int height, const std::vector<uint8_t>& rgba) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  TextureRef t = CreateTextureFromSurface(s);
  SDL_FreeSurface(s);
  return t;
}

TextureRef Renderer::LoadTexture(const std::string& assetPath) {
  // Art is kept at the size the output shows it at the canvas size: drawn at that size it is
  // copied pixel for pixel instead of being stretched on every frame. A larger output (the
  // window grew) loads it again.
  const float scale = std::min(1.0f, outputScale());
  if (auto it = cache_.find(assetPath); it != cache_.end()) {
    const Texture& cached = *it->second;
    // The stored copy serves until the output outgrows it. Art 1000 wide, stored 500 wide at scale
    // 0.5, needs 495 and is kept; at 0.6 it needs 594 and is loaded again. The placeholder is
    // returned at any scale, so a missing file is searched for and logged once.
    if (it->second == missing_ || cached.width <= 0 ||
        cached.pixelWidth >= cached.width * scale * 0.99f)
      return it->second;
  }
  auto file = Resources::Locate(assetPath);
  SDL_Surface* s = file.empty() ? nullptr : IMG_Load(file.c_str());
  // Tiny art keeps its full size: a 3-pixel side at scale 0.5 would come to 1.5, below the limit
  // of 2.
  if (s && scale < 0.99f && std::min(s->w, s->h) * scale >= 2) {
    if (SDL_Surface* small = Shrink(s, scale)) {
      const int w = s->w, h = s->h;
      SDL_FreeSurface(s);
      s = small;
      TextureRef t = CreateTextureFromSurface(s);
      SDL_FreeSurface(s);
      if (t) {
        // The art's own size is kept beside the smaller stored one, so callers' source rectangles
        // mean the same at any output size; Draw converts them.
        t->width = w;
        t->height = h;
        cache_[assetPath] = t;
        return t;
      }
      // The surface is already freed. Null makes the code below hand out the placeholder, whereas
      // a failed Shrink leaves `s` valid and it is used at full size.
      s = nullptr;
    }
  }
  TextureRef t = CreateTextureFromSurface(s);
  if (s) SDL_FreeSurface(s);
  if (!t) {
    Log::Warning("Missing texture '{}'", assetPath);
    if (!missing_)
      missing_ =
          CreateTexture(2, 2, {255, 0, 255, 255, 40, 0, 40, 255, 40, 0, 40, 255, 255, 0, 255, 255});
    t = missing_;
  }
  cache_[assetPath] = t;
  return t;
}

// Gives a copy of `texture` with the tint baked in, or null when the caller has to tint while
// drawing. `tint` is packed with red in the top byte and alpha in the lowest. The first draw with
// a tint only takes a slot, the second makes the copy, and later ones reuse it until the slot goes
// to another tint. `draws_` serves as the clock that tells which slot was used longest ago.
const Texture* Renderer::TintedCopy(const Texture& texture, uint32_t tint) {
  ++draws_;
  Texture::TintedCopy* slot = nullptr;
  for (Texture::TintedCopy& c : texture.tinted)
    if (c.draws > 0 && c.tint == tint) slot = &c;
  if (!slot) {
    // The tint seen longest ago gives its place.
    slot = &texture.tinted[0];
    for (Texture::TintedCopy& c : texture.tinted)
      if (c.lastDraw < slot->lastDraw) slot = &c;
    *slot = {tint, draws_, 0, nullptr};
  }
  slot->lastDraw = draws_;
  // A tint used once (a fade goes through a new one every frame) is not worth a copy.
  if (slot->copy || ++slot->draws < 2 || inTarget_ || clipped_) return slot->copy.get();
  TextureRef copy = CreateTarget(texture.pixelWidth, texture.pixelHeight);
  const bool drawn =
      copy && DrawInto(*copy, [&] {
        // Unblended, so the copy receives the tinted colour and alpha as they are instead of mixed
        // with the cleared target.
        SDL_SetTextureBlendMode(texture.sdl, SDL_BLENDMODE_NONE);
        texture.blendMode = SDL_BLENDMODE_NONE;
        SDL_SetTextureColorMod(texture.sdl, tint >> 24, (tint >> 16) & 0xff, (tint >> 8) & 0xff);
        SDL_SetTextureAlphaMod(texture.sdl, tint & 0xff);
        SDL_RenderCopyExF(renderer_, texture.sdl, nullptr, nullptr, 0, nullptr, SDL_FLIP_NONE);
      });
  if (!drawn) {
    slot->draws = -1 << 20;  // no copy to be had: tint as it is drawn
    return nullptr;
  }
  // With the source's picture size, source rectangles map onto the copy just as they do onto the
  // source.
  copy->width = texture.width;
  copy->height = texture.height;
  // A tint with alpha below 255 makes even an opaque picture see-through, and Draw must then blend
  // it.
  copy->opaque = texture.opaque && (tint & 0xff) == 0xff;
  slot->copy = std::move(copy);
  return slot->copy.get();
}

void Renderer::Draw(const Texture& source, Rect src, Rect dst, float angle, Vector2 pivot,
                    bool flipX, bool flipY, Color tint, bool replace) {
  if (!source.sdl) return;
  // The software renderer tints through SDL's slowest blitters, pixel by pixel on every copy:
  // a picture drawn with the same tint frame after frame is tinted once into a copy of its own.
  const Texture* texture = &source;
  if (software_) {
    const uint32_t rgba = uint32_t(Byte(tint.r)) << 24 | uint32_t(Byte(tint.g)) << 16 |
                          uint32_t(Byte(tint.b)) << 8 | Byte(tint.a);
    // White at full alpha changes nothing, so it takes up no slot.
    if (rgba != 0xffffffffu)
      if (const Texture* tinted = TintedCopy(source, rgba)) {
        texture = tinted;
        // The tint is in the copy's pixels now; leaving it set would apply it twice.
        tint = Color::White();
      }
  }
  // Source rectangles are in the picture's pixels; the stored pixels may be fewer.
  const float kx = texture->width > 0 ? float(texture->pixelWidth) / float(texture->width) : 1;
  const float ky = texture->height > 0 ? float(texture->pixelHeight) / float(texture->height) : 1;
  SDL_Rect s{static_cast<int>(std::lround(src.x * kx)), static_cast<int>(std::lround(src.y * ky)),
             static_cast<int>(std::lround(src.width * kx)),
             static_cast<int>(std::lround(src.height * ky))};
  SDL_FRect d{dst.x, dst.y, dst.width, dst.height};
  SDL_FPoint c{pivot.x, pivot.y};
  // An opaque picture drawn square to the screen covers what is below: copying is enough.
  const bool copy = replace || (texture->opaque && tint.a >= 1 && angle == 0);
  // The pending clear is settled before the picture lands: dropped if the picture covers the
  // output, partly or wholly taken over if it is a band, carried out otherwise. Inside a target it
  // is left alone, since it belongs to the output.
  if (clearPending_ && !inTarget_) {
    if (copy && CoversOutput(dst))
      clearPending_ = false;
    else if (!(copy && TakeBand(dst)))
      FlushClear();
  }
  const int mode = copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (texture->blendMode != mode) {
    SDL_SetTextureBlendMode(texture->sdl, static_cast<SDL_BlendMode>(mode));
    texture->blendMode = mode;
  }
  // Set on each draw because SDL keeps these on the texture, where the previous draw or the making
  // of a tinted copy left its own values.
  SDL_SetTextureColorMod(texture->sdl, Byte(tint.r), Byte(tint.g), Byte(tint.b));
  SDL_SetTextureAlphaMod(texture->sdl, Byte(tint.a));
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  // A source width of 0 or less selects the whole texture. The pivot is relative to the corner of
  // `dst`, and the angle is in degrees, clockwise.
  SDL_RenderCopyExF(renderer_, texture->sdl, src.width > 0 ? &s : nullptr, &d, angle, &c,
                    static_cast<SDL_RendererFlip>(flip));
}

void Renderer::DrawGeometry(const Texture* texture, const std::vector<Vertex>& vertices,
                            const std::vector<int>& indices) {
  // Triangles may leave gaps, so they never stand in for the clear.
  if (!inTarget_) FlushClear();
  if (texture && texture->blendMode != SDL_BLENDMODE_BLEND) {
    SDL_SetTextureBlendMode(texture->sdl, SDL_BLENDMODE_BLEND);
    texture->blendMode = SDL_BLENDMODE_BLEND;
  }
  std::vector<SDL_Vertex> v;
  v.reserve(vertices.size());
  for (auto& p : vertices)
    v.push_back({{p.position.x, p.position.y},
                 {static_cast<Uint8>(std::clamp(p.color.r, 0.f, 1.f) * 255),
                  static_cast<Uint8>(std::clamp(p.color.g, 0.f, 1.f) * 255),
                  static_cast<Uint8>(std::clamp(p.color.b, 0.f, 1.f) * 255),
                  static_cast<Uint8>(std::clamp(p.color.a, 0.f, 1.f) * 255)},
                 {p.uv.x, p.uv.y}});
  // With no indices SDL takes the vertices in order, three to a triangle.
  SDL_RenderGeometry(renderer_, texture ? texture->sdl : nullptr, v.data(),
                     static_cast<int>(v.size()), indices.empty() ? nullptr : indices.data(),
                     static_cast<int>(indices.size()));
}

void Renderer::FillRect(Rect dst, Color color) {
  const bool opaque = color.a >= 1;
  if (clearPending_ && !inTarget_) {
    if (opaque && CoversOutput(dst)) {
      clearColor_ = color;  // this fill is the frame's clear
      return;
    }
    FlushClear();
  }
  // Set anew for each fill, since earlier fills leave either mode behind. An opaque colour has
  // nothing to mix with what is below.
  SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
  SDL_FRect r{dst.x, dst.y, dst.width, dst.height};
  SDL_RenderFillRectF(renderer_, &r);
}

void Renderer::SetClip(const Rect* clip) {
  // Remembered because a clipped draw cannot replace the clear, and because tinted copies wait
  // until the clip is gone.
  clipped_ = clip != nullptr;
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r{static_cast<int>(clip->x), static_cast<int>(clip->y), static_cast<int>(clip->width),
             static_cast<int>(clip->height)};
  SDL_RenderSetClipRect(renderer_, &r);
}

float Renderer::outputScale() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // The smaller ratio is the one that fits the whole canvas: an output twice as wide as the canvas
  // but equally high gives 1.
  return std::min(float(w) / kLogicalWidth, float(h) / kLogicalHeight);
}

// Null when the renderer cannot provide a target, so callers have to check, as TintedCopy does.
TextureRef Renderer::CreateTarget(int width, int height) {
  auto t = std::make_shared<Texture>();
  t->sdl =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!t->sdl) {
    Log::Warning("Off-screen target unavailable: {}", SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t->sdl, SDL_BLENDMODE_BLEND);
  t->blendMode = SDL_BLENDMODE_BLEND;
  t->width = t->pixelWidth = width;
  t->height = t->pixelHeight = height;
  return t;
}

// Runs `draw` at once with `target` in place of the output; false means it did not run. Nesting is
// refused because the way out leads to the output, not to an earlier target.
bool Renderer::DrawInto(Texture& target, const std::function<void()>& draw) {
  if (inTarget_ || !target.sdl) return false;
  // The output's own view (canvas mapping, clip) comes back when the target is let go.
  if (SDL_SetRenderTarget(renderer_, target.sdl) != 0) return false;
  target.tinted = {};  // drawn anew: its tinted copies are not
  inTarget_ = true;
  // Starts from full transparency, so parts that `draw` leaves untouched show nothing when the
  // target is drawn later.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  draw();
  inTarget_ = false;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
  return true;
}

int Renderer::outputWidth() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}
int Renderer::outputHeight() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

// Queues a left-button or motion event as if the mouse had made it, so it takes the same path as
// real input. An off-screen renderer has no window to address and returns false.
bool Renderer::PushMouseEvent(MouseEvent kind, int x, int y, bool held) {
  if (!window_) return false;
  SDL_Event e{};
  const Uint32 window = SDL_GetWindowID(window_);
  if (kind == MouseEvent::Move) {
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.type = kind == MouseEvent::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = kind == MouseEvent::Press ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  // SDL returns 1 only when the event was queued; 0 means a filter dropped it, and a negative
  // value is an error.
  return SDL_PushEvent(&e) == 1;
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  // Otherwise the pixels of a frame with nothing drawn yet would lack the clear colour.
  if (!inTarget_) FlushClear();
  width = outputWidth();
  height = outputHeight();
  if (width <= 0 || height <= 0) return false;
  rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  // Read the whole output, not just the letterboxed viewport.
  SDL_Rect vp;
  SDL_RenderGetViewport(renderer_, &vp);
  float sx, sy;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  // Dropping the logical size makes the viewport span the output with its bars. It is set again
  // before returning, whether or not the read worked.
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  SDL_RenderSetScale(renderer_, 1, 1);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4);
  SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
  return rc == 0;
}

// Rows must be packed without padding, and a channel count other than 4 is treated as RGB. A
// directory that cannot be created is not reported by itself: the save then fails and gives false.
bool WritePng(const std::filesystem::path& file, int width, int height, int channels,
              const std::vector<uint8_t>& pixels) {
  Uint32 format = channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(pixels.data()), width, height, channels * 8, width * channels, format);
  if (!s) return false;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  bool ok = IMG_SavePNG(s, file.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

bool Renderer::SavePNG(const std::filesystem::path& file) {
  std::vector<uint8_t> rgba;
  int w, h;
  if (!ReadPixels(rgba, w, h)) return false;
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // screenshots are opaque
  return WritePng(file, w, h, 4, rgba);
}

// Draws the canvas scaled to width x height into a temporary texture and returns it as packed RGB.
// A new target's contents are undefined, so `draw` has to paint the whole canvas, as DrawWorld
// does with its background fill.
bool Renderer::RenderToPixels(int width, int height, const std::function<void()>& draw,
                              std::vector<uint8_t>& rgb) {
  SDL_Texture* target =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!target) {
    Log::Warning("Off-screen target unavailable: {}", SDL_GetError());
    return false;
  }
  // Unlike DrawInto this goes back to the target that was set before, so it can run inside another
  // one.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
  const bool wasInTarget = inTarget_;
  // While this is set, draws neither use up nor carry out the output's pending clear. The old
  // value comes back afterwards, not plain false, for the nested case.
  inTarget_ = true;
  draw();
  inTarget_ = wasInTarget;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  // Canvas scaling is switched off so that the read covers the target's own pixels one to one.
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  SDL_RenderSetScale(renderer_, 1, 1);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4);
  SDL_SetRenderTarget(renderer_, previous);
  SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
  SDL_DestroyTexture(target);
  if (rc != 0) return false;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  // Drops each fourth byte: the third pixel moves from byte 8 to byte 6.
  for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  return true;
}

}  // namespace engine
