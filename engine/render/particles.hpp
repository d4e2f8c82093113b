#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/random.hpp"
#include "engine/render/gradient.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

/// Look of one particle when no sprite is given.
enum class ParticleShape { SoftDot, Ring, Star, Spark };

/// What a small effect emits. Sizes and speeds are in world units.
struct ParticleSettings {
  int burst = 12;      // particles emitted by Play()
  float emitRate = 0;  // extra particles per second while playing
  float duration = 0;  // seconds emitRate runs; 0 is one burst only
  float lifetimeMin = 0.3f;
  float lifetimeMax = 0.6f;
  float speedMin = 1;
  float speedMax = 3;
  float direction = 90;  // degrees, counter-clockwise from +x
  float spread = 360;    // full cone in degrees around `direction`
  float emitRadius = 0;  // particles start within this distance of the object
  float sizeStart = 0.2f;
  float sizeEnd = 0.0f;
  float drag = 2;     // per second, as the bodies' drag
  Vector2 gravity;    // world units per second² (splash drops fall "down" the screen)
  float spinMin = 0;  // degrees per second
  float spinMax = 0;
  Gradient color{Color::White(), Color{1, 1, 1, 0}};
  ParticleShape shape = ParticleShape::SoftDot;
  Sprite sprite;          // overrides `shape` when valid
  bool additive = false;  // glows (coin shine, explosion)
};

/// A small burst effect at its object's position. Play() emits; the effect draws until its
/// last particle dies, and at rest it is out of the frame's updates until the next Play().
/// Time is the game's scaled time, so pause freezes effects. In a
/// simulation-only game it makes no particles: it keeps only, per emission, how long its
/// longest-lived particle would last, so that it plays and stops when it would have.
class ParticleEffect : public Renderable {
 public:
  ParticleEffect();
  explicit ParticleEffect(ParticleSettings s);
  /// With a seed from TakeSeed: an effect made later than its place in the order of effects
  /// (one made only when first needed) draws the particles it would have drawn there.
  ParticleEffect(ParticleSettings s, uint64_t seed);
  /// The seed the next effect made would take, taken now.
  static uint64_t TakeSeed();

  ParticleSettings settings;
  /// Multiplies every particle's colour (the splash takes the world's water colour).
  Color tint = Color::White();
  /// Play when the component (or its object) becomes enabled.
  bool playOnEnable = false;

  void Play();
  /// Stops emitting; particles alive keep going.
  void Stop();
  void Clear();
  bool isPlaying() const { return emitting_ || !particles_.empty() || !unseen_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  void OnEnable() override;
  void Update() override;
  void Draw(RenderContext& context) override;

  // Presets of the in-level effects.
  static ParticleSettings Dust();
  static ParticleSettings Splash();
  static ParticleSettings CoinShine();
  static ParticleSettings Explosion();

 private:
  struct Particle {
    Vector2 position;
    Vector2 velocity;
    float age = 0;
    float life = 1;
    float rotation = 0;
    float spin = 0;
  };
  // What a simulation-only game keeps of one emission: the particles' shared age and the
  // longest life among them.
  struct Unseen {
    float age = 0;
    float life = 0;
  };
  void Emit(int count);
  std::vector<Particle> particles_;
  std::vector<Unseen> unseen_;
  Random rng_;
  const bool simulationOnly_;
  bool emitting_ = false;
  float emitClock_ = 0;
  float emitCarry_ = 0;
};

/// A full-screen flash drawn over the world (the hole's celebration): it starts at `color` and
/// fades out over `duration` seconds of real time.
class ScreenFlash : public Renderable {
 public:
  ScreenFlash();
  Color color{1, 1, 1, 0.85f};
  float duration = 0.35f;
  void Flash();
  bool flashing() const { return remaining_ > 0; }
  void Update() override;
  void Draw(RenderContext& context) override;

 private:
  float remaining_ = 0;
};

/// Shakes the Camera on its object by moving Camera::shakeOffset: Shake(strength) sets the
/// intensity, which falls by `decay` each frame; each frame the offset is a random point inside
/// the unit circle times the intensity. The camera's transform is never touched.
class ScreenShake : public Component {
 public:
  ScreenShake();
  float decay = 0.005f;
  /// While true no shake runs (a decided battle stops shakes).
  bool suppressed = false;
  void Shake(float strength);
  float intensity() const { return intensity_; }
  void LateUpdate() override;
  void OnDisable() override;

 private:
  float intensity_ = 0;
  Random rng_{0x5eed};
};

}  // namespace engine
