#pragma once

#include <array>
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

/// A GPU or software texture owned by the renderer. `width` and `height` are the picture's own
/// size, which layout and source rectangles use; the pixels may be stored at another size
/// (`texelScale` stored pixels per picture pixel), e.g. art kept at the size the screen needs.
struct Texture {
  SDL_Texture* sdl = nullptr;
  int width = 0;
  int height = 0;
  int pixelWidth = 0;  // the stored pixels
  int pixelHeight = 0;
  /// Every pixel is fully opaque: drawn untinted and unturned it needs no blending.
  bool opaque = false;
  mutable int blendMode = -1;  // the mode last set on `sdl`
  ~Texture();

  /// Copies of the picture with a tint already applied (software drawing only; see Draw).
  struct TintedCopy {
    uint32_t tint = 0;  // RGBA bytes
    uint64_t lastDraw = 0;
    int draws = 0;
    std::shared_ptr<Texture> copy;
  };
  mutable std::array<TintedCopy, 2> tinted;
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

  /// Starts a frame cleared to `clear`. The clear waits for the first drawing: a full-canvas
  /// opaque fill takes its place, so the screen is painted once.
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
  /// `replace` copies the pixels, alpha included, over what is there instead of blending.
  void Draw(const Texture& texture, Rect src, Rect dst, float angle = 0, Vector2 pivot = {},
            bool flipX = false, bool flipY = false, Color tint = Color::White(),
            bool replace = false);
  void DrawGeometry(const Texture* texture, const std::vector<Vertex>& vertices,
                    const std::vector<int>& indices);
  void FillRect(Rect dst, Color color);
  void SetClip(const Rect* clip);

  /// A texture to draw into (DrawInto), of `width` × `height` pixels, transparent.
  TextureRef CreateTarget(int width, int height);
  /// Runs `draw` with `target` as the surface, in its own pixels (no canvas mapping), after
  /// clearing it to transparent. False when the target cannot be drawn into.
  bool DrawInto(Texture& target, const std::function<void()>& draw);
  /// False while drawing into a texture (DrawInto, RenderToPixels) rather than the output.
  bool drawingToOutput() const { return !inTarget_; }
  /// Grows when the platform dropped the contents of every target (a lost device); what was
  /// drawn into targets must be drawn again.
  uint64_t targetEpoch() const { return targetEpoch_; }
  void TargetsLost() { ++targetEpoch_; }

  /// Output size in real pixels and the logical canvas mapping.
  int outputWidth() const;
  int outputHeight() const;
  /// Output pixels per canvas pixel (the letterboxed canvas fits the output).
  float outputScale() const;
  /// Puts a left-button mouse event at window pixel (x, y) on the platform's event queue, as
  /// the window system would deliver it: it goes through the platform's own handling, canvas
  /// mapping included (tests drive the real window with it). False when there is no window.
  enum class MouseEvent { Press, Move, Release };
  bool PushMouseEvent(MouseEvent kind, int x, int y, bool held = true);

  /// Reads the last drawn frame (RGBA, output size).
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  bool SavePNG(const std::filesystem::path& file);

  /// Renders `draw` into an off-screen target of the given size and returns its RGB pixels.
  /// The logical canvas is mapped to the target with the same letterboxing as the window.
  bool RenderToPixels(int width, int height, const std::function<void()>& draw,
                      std::vector<uint8_t>& rgb);

  SDL_Renderer* sdl() const { return renderer_; }
  /// The processor draws the pixels (the off-screen renderer, or no graphics driver): blending,
  /// stretching and tinting cost per pixel and call.
  bool software() const { return software_; }
  bool offscreen() const { return surface_ != nullptr; }

 private:
  Renderer() = default;
  void FlushClear();
  /// Whether `dst` (canvas pixels) covers the whole output, letterbox bars included.
  bool CoversOutput(const Rect& dst) const;
  /// An opaque copy to `dst` while the clear waits, taken as part of it: true when it is a
  /// band of the canvas's whole height at its left edge (the clear then waits right of it) or
  /// one that goes on from such a band to the output's right edge (no clear is needed).
  bool TakeBand(const Rect& dst);
  /// `texture` as drawn with `tint`: a tinted copy once the same tint came back, or null.
  const Texture* TintedCopy(const Texture& texture, uint32_t tint);
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  std::map<std::string, TextureRef> cache_;
  TextureRef missing_;
  bool clearPending_ = false;
  // Left of this the canvas holds an opaque copy drawn since the frame began: a scrolling
  // backdrop drawn as two bands side by side needs no clear under them.
  float clearFrom_ = 0;
  Color clearColor_;
  bool fillsOutput_ = false;  // the canvas fills the output with no letterbox bars
  bool inTarget_ = false;
  bool clipped_ = false;
  uint64_t targetEpoch_ = 0;
  bool software_ = false;  // pixels are drawn by the processor: tinting costs per pixel
  uint64_t draws_ = 0;
};

/// Saves RGB or RGBA pixels as a PNG.
bool WritePng(const std::filesystem::path& file, int width, int height, int channels,
              const std::vector<uint8_t>& pixels);

}  // namespace engine
