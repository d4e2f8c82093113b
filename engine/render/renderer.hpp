#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine {

/// A GPU or software texture owned by the renderer.
struct Texture {
  SDL_Texture* sdl = nullptr;
  int width = 0;
  int height = 0;
  ~Texture();
};
using TextureRef = std::shared_ptr<Texture>;

/// A textured triangle vertex for mesh drawing (trails, tilemaps, nine-slices).
struct Vertex {
  Vector2 position;  // canvas pixels, y down
  Color color;
  Vector2 uv;
};

/// Draws on the 1080×1920 logical canvas, letterboxed into a window or into an off-screen
/// software surface. Canvas coordinates here are pixels with the origin at the top-left.
class Renderer {
 public:
  static constexpr int kLogicalWidth = 1080;
  static constexpr int kLogicalHeight = 1920;

  static std::unique_ptr<Renderer> CreateWindow(const std::string& title, int width, int height,
                                                bool fullscreen);
  static std::unique_ptr<Renderer> CreateOffscreen(int width, int height);
  ~Renderer();

  void BeginFrame(Color clear);
  void Present();

  /// A texture from the built art (path relative to the assets folder, e.g. "art/ball.png").
  /// Cached; a missing file gives a magenta placeholder and a warning once.
  TextureRef LoadTexture(const std::string& assetPath);
  /// A texture from RGBA pixels (fonts, generated images).
  TextureRef CreateTexture(int width, int height, const std::vector<uint8_t>& rgba);
  TextureRef CreateTextureFromSurface(SDL_Surface* surface);

  /// Draws `src` (texture pixels; an empty rect is the whole texture) into `dst` (canvas px),
  /// turned by `angle` degrees clockwise about `pivot` (relative to dst's top-left).
  void Draw(const Texture& texture, Rect src, Rect dst, float angle = 0, Vector2 pivot = {},
            bool flipX = false, bool flipY = false, Color tint = Color::White());
  void DrawGeometry(const Texture* texture, const std::vector<Vertex>& vertices,
                    const std::vector<int>& indices);
  void FillRect(Rect dst, Color color);
  void SetClip(const Rect* clip);

  /// Output size in real pixels and the logical canvas mapping.
  int outputWidth() const;
  int outputHeight() const;
  /// Converts a window pixel position to canvas pixels (top-left origin).
  Vector2 WindowToCanvas(int x, int y) const;

  /// Reads the last drawn frame (RGBA, output size).
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  bool SavePNG(const std::filesystem::path& file);

  /// Renders `draw` into an off-screen target of the given size and returns its RGB pixels.
  /// The logical canvas is mapped to the target with the same letterboxing as the window.
  bool RenderToPixels(int width, int height, const std::function<void()>& draw,
                      std::vector<uint8_t>& rgb);

  SDL_Renderer* sdl() const { return renderer_; }
  bool offscreen() const { return surface_ != nullptr; }

 private:
  Renderer() = default;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  std::map<std::string, TextureRef> cache_;
  TextureRef missing_;
};

/// Saves RGB or RGBA pixels as a PNG.
bool WritePng(const std::filesystem::path& file, int width, int height, int channels,
              const std::vector<uint8_t>& pixels);

}  // namespace engine
