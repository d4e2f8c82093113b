#include "engine/render/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <set>

#include "engine/core/app.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/log.hpp"

namespace engine {

Texture::~Texture() {
  if (sdl) SDL_DestroyTexture(sdl);
}

namespace {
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
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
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
  if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!r->renderer_) {
    Log::Error("Could not create a renderer: {}", SDL_GetError());
    return nullptr;
  }
  SDL_RenderSetLogicalSize(r->renderer_, kLogicalWidth, kLogicalHeight);
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  return r;
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
  if (!InitVideo(true)) return nullptr;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  std::unique_ptr<Renderer> r(new Renderer());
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
  SDL_RenderSetLogicalSize(r->renderer_, kLogicalWidth, kLogicalHeight);
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  return r;
}

Renderer::~Renderer() {
  cache_.clear();
  missing_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Renderer::BeginFrame(Color clear) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(clear.r * 255),
                         static_cast<Uint8>(clear.g * 255), static_cast<Uint8>(clear.b * 255), 255);
  SDL_RenderClear(renderer_);
}

void Renderer::Present() {
  if (window_) SDL_RenderPresent(renderer_);
}

TextureRef Renderer::CreateTextureFromSurface(SDL_Surface* surface) {
  if (!surface) return nullptr;
  auto t = std::make_shared<Texture>();
  t->sdl = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!t->sdl) return nullptr;
  SDL_SetTextureBlendMode(t->sdl, SDL_BLENDMODE_BLEND);
  t->width = surface->w;
  t->height = surface->h;
  return t;
}

TextureRef Renderer::CreateTexture(int width, int height, const std::vector<uint8_t>& rgba) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  TextureRef t = CreateTextureFromSurface(s);
  SDL_FreeSurface(s);
  return t;
}

TextureRef Renderer::LoadTexture(const std::string& assetPath) {
  if (auto it = cache_.find(assetPath); it != cache_.end()) return it->second;
  auto file = Resources::Locate(assetPath);
  SDL_Surface* s = file.empty() ? nullptr : IMG_Load(file.c_str());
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

void Renderer::Draw(const Texture& texture, Rect src, Rect dst, float angle, Vector2 pivot,
                    bool flipX, bool flipY, Color tint) {
  if (!texture.sdl) return;
  SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y), static_cast<int>(src.width),
             static_cast<int>(src.height)};
  SDL_FRect d{dst.x, dst.y, dst.width, dst.height};
  SDL_FPoint c{pivot.x, pivot.y};
  SDL_SetTextureColorMod(texture.sdl, static_cast<Uint8>(std::clamp(tint.r, 0.f, 1.f) * 255),
                         static_cast<Uint8>(std::clamp(tint.g, 0.f, 1.f) * 255),
                         static_cast<Uint8>(std::clamp(tint.b, 0.f, 1.f) * 255));
  SDL_SetTextureAlphaMod(texture.sdl, static_cast<Uint8>(std::clamp(tint.a, 0.f, 1.f) * 255));
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  SDL_RenderCopyExF(renderer_, texture.sdl, src.width > 0 ? &s : nullptr, &d, angle, &c,
                    static_cast<SDL_RendererFlip>(flip));
}

void Renderer::DrawGeometry(const Texture* texture, const std::vector<Vertex>& vertices,
                            const std::vector<int>& indices) {
  std::vector<SDL_Vertex> v;
  v.reserve(vertices.size());
  for (auto& p : vertices)
    v.push_back({{p.position.x, p.position.y},
                 {static_cast<Uint8>(std::clamp(p.color.r, 0.f, 1.f) * 255),
                  static_cast<Uint8>(std::clamp(p.color.g, 0.f, 1.f) * 255),
                  static_cast<Uint8>(std::clamp(p.color.b, 0.f, 1.f) * 255),
                  static_cast<Uint8>(std::clamp(p.color.a, 0.f, 1.f) * 255)},
                 {p.uv.x, p.uv.y}});
  SDL_RenderGeometry(renderer_, texture ? texture->sdl : nullptr, v.data(),
                     static_cast<int>(v.size()), indices.empty() ? nullptr : indices.data(),
                     static_cast<int>(indices.size()));
}

void Renderer::FillRect(Rect dst, Color color) {
  SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(std::clamp(color.r, 0.f, 1.f) * 255),
                         static_cast<Uint8>(std::clamp(color.g, 0.f, 1.f) * 255),
                         static_cast<Uint8>(std::clamp(color.b, 0.f, 1.f) * 255),
                         static_cast<Uint8>(std::clamp(color.a, 0.f, 1.f) * 255));
  SDL_FRect r{dst.x, dst.y, dst.width, dst.height};
  SDL_RenderFillRectF(renderer_, &r);
}

void Renderer::SetClip(const Rect* clip) {
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r{static_cast<int>(clip->x), static_cast<int>(clip->y), static_cast<int>(clip->width),
             static_cast<int>(clip->height)};
  SDL_RenderSetClipRect(renderer_, &r);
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

Vector2 Renderer::WindowToCanvas(int x, int y) const {
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer_, x, y, &lx, &ly);
  return {lx, ly};
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  width = outputWidth();
  height = outputHeight();
  if (width <= 0 || height <= 0) return false;
  rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  // Read the whole output, not just the letterboxed viewport.
  SDL_Rect vp;
  SDL_RenderGetViewport(renderer_, &vp);
  float sx, sy;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  SDL_RenderSetScale(renderer_, 1, 1);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4);
  SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
  return rc == 0;
}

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

bool Renderer::RenderToPixels(int width, int height, const std::function<void()>& draw,
                              std::vector<uint8_t>& rgb) {
  SDL_Texture* target =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!target) {
    Log::Warning("Off-screen target unavailable: {}", SDL_GetError());
    return false;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
  draw();
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  SDL_RenderSetScale(renderer_, 1, 1);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4);
  SDL_SetRenderTarget(renderer_, previous);
  SDL_RenderSetLogicalSize(renderer_, kLogicalWidth, kLogicalHeight);
  SDL_DestroyTexture(target);
  if (rc != 0) return false;
  rgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  return true;
}

}  // namespace engine
