/*
 * Simulates and draws short-lived particles, and adds a fading full-screen flash and a decaying
 * camera shake. Play releases a burst and may start a timed stream; both go through Emit, then
 * Update moves and ages the particles and Draw turns age into size and colour. In a
 * simulation-only game Emit keeps just the longest life of each batch, but takes the same random
 * draws. An effect stops ticking once it is at rest, and Play starts it again. Built-in looks are
 * generated once per renderer and shared by the effects.
 */
#include "engine/render/particles.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/app.hpp"
#include "engine/core/system.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

constexpr int kTexSize = 64;

// Pixels of the built-in particle looks, white so that the colour comes from the tint.
std::vector<uint8_t> MakeShape(ParticleShape shape) {
  std::vector<uint8_t> px(kTexSize * kTexSize * 4, 255);
  // The centre lies between pixels, at 31.5, so dx and dy run from exactly -1 to 1 across the
  // texture.
  const float c = (kTexSize - 1) * 0.5f;
  for (int y = 0; y < kTexSize; ++y) {
    for (int x = 0; x < kTexSize; ++x) {
      float dx = (x - c) / c, dy = (y - c) / c;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = 0;
      switch (shape) {
        case ParticleShape::SoftDot:
          a = std::clamp(1.0f - r, 0.0f, 1.0f);
          // Squaring softens the falloff: halfway out the alpha is 0.25 instead of 0.5.
          a *= a;
          break;
        case ParticleShape::Ring:
          // Alpha peaks at radius 0.7 and reaches 0 at 0.52 and 0.88.
          a = std::clamp(1.0f - std::fabs(r - 0.7f) / 0.18f, 0.0f, 1.0f);
          break;
        case ParticleShape::Star: {
          // Four thin rays and a bright core: a sparkle.
          float ray = std::max(std::clamp(1.0f - std::fabs(dx) * 9.0f, 0.0f, 1.0f) *
                                   std::clamp(1.0f - std::fabs(dy), 0.0f, 1.0f),
                               std::clamp(1.0f - std::fabs(dy) * 9.0f, 0.0f, 1.0f) *
                                   std::clamp(1.0f - std::fabs(dx), 0.0f, 1.0f));
          // The core ends at radius 0.4; the sum with the rays can pass 1, hence the clamp before
          // the conversion to a byte.
          float core = std::clamp(1.0f - r * 2.5f, 0.0f, 1.0f);
          a = std::clamp(ray + core * core, 0.0f, 1.0f);
          break;
        }
        case ParticleShape::Spark: {
          // Unequal scales make a streak along x: vertically it ends at 0.625 of the half height,
          // while at the left and right edges alpha is still about 0.65.
          float ex = dx * 0.35f, ey = dy * 1.6f;
          a = std::clamp(1.0f - std::sqrt(ex * ex + ey * ey), 0.0f, 1.0f);
          break;
        }
      }
      px[static_cast<size_t>((y * kTexSize + x) * 4 + 3)] = static_cast<uint8_t>(a * 255);
    }
  }
  return px;
}

// The generated textures live as long as the game's renderer, in a system of their own.
class ParticleTextures : public System {
 public:
  TextureRef Get(Renderer& r, ParticleShape shape, bool additive) {
    // SDL textures belong to the renderer that made them, so a different renderer empties the
    // cache.
    if (&r != renderer_) {
      cache_ = {};
      renderer_ = &r;
    }
    // The blend mode is stored on the texture, so plain and additive uses need separate slots:
    // shape value 2 takes slot 4 or 5. A failed creation leaves the slot empty and is tried again
    // on the next call.
    TextureRef& t = cache_[static_cast<size_t>(shape) * 2 + (additive ? 1 : 0)];
    if (!t) {
      t = r.CreateTexture(kTexSize, kTexSize, MakeShape(shape));
      if (t && additive) SDL_SetTextureBlendMode(t->sdl, SDL_BLENDMODE_ADD);
    }
    return t;
  }

 private:
  Renderer* renderer_ = nullptr;
  std::array<TextureRef, 8> cache_;
};

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Each thread counts on its own, so effects created in the same order on a thread get the same
// seeds. The multiplier is odd, so different counts give different seeds.
uint64_t NextEffectSeed() {
  thread_local uint64_t counter = 0;
  return 0x9E3779B97F4A7C15ull * ++counter;
}

}  // namespace

// ---------------------------------------------------------------- ParticleEffect

ParticleEffect::ParticleEffect() : ParticleEffect(ParticleSettings{}, NextEffectSeed()) {}

ParticleEffect::ParticleEffect(ParticleSettings s)
    : ParticleEffect(std::move(s), NextEffectSeed()) {}

ParticleEffect::ParticleEffect(ParticleSettings s, uint64_t seed)
    : settings(std::move(s)), rng_(seed), simulationOnly_(App::Get().simulationOnly()) {
  wantsUpdate = true;
  sortingOrder = 150;
}

uint64_t ParticleEffect::TakeSeed() { return NextEffectSeed(); }

void ParticleEffect::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleEffect::Play() {
  // Update switches ticking off at rest, so it has to be switched on again here. Particles still
  // alive from an earlier Play are kept.
  SetTicking(true);
  emitting_ = settings.duration > 0 && settings.emitRate > 0;
  emitClock_ = 0;
  emitCarry_ = 0;
  Emit(settings.burst);
}

// Ends only the stream; particles already out live their full time.
void ParticleEffect::Stop() { emitting_ = false; }

void ParticleEffect::Clear() {
  particles_.clear();
  unseen_.clear();
  emitting_ = false;
}

void ParticleEffect::Emit(int count) {
  if (simulationOnly_) {
    // The same draws in the same order, so that each life is the one the particle would have.
    if (count <= 0) return;
    // One record stands for the whole batch and lasts as long as its longest-lived particle. Any
    // draw added to or removed from the loop below must be matched here, including the condition
    // on emitRadius.
    Unseen batch;
    for (int i = 0; i < count; ++i) {
      rng_.Range(-0.5f, 0.5f);
      if (settings.emitRadius > 0) rng_.Range(0.0f, settings.emitRadius);
      rng_.Range(settings.speedMin, settings.speedMax);
      batch.life = std::max(
          batch.life, std::max(0.01f, rng_.Range(settings.lifetimeMin, settings.lifetimeMax)));
      rng_.Range(0.0f, 360.0f);
      rng_.Range(settings.spinMin, settings.spinMax);
    }
    unseen_.push_back(batch);
    return;
  }
  Vector3 p3 = transform().position();
  Vector2 origin{p3.x, p3.y};
  for (int i = 0; i < count; ++i) {
    Particle p;
    float angle = settings.direction + rng_.Range(-0.5f, 0.5f) * settings.spread;
    Vector2 dir = Vector2::FromAngle(angle);
    float start = settings.emitRadius > 0 ? rng_.Range(0.0f, settings.emitRadius) : 0;
    p.position = origin + dir * start;
    p.velocity = dir * rng_.Range(settings.speedMin, settings.speedMax);
    // The floor of 0.01 keeps the division by life in Draw away from zero.
    p.life = std::max(0.01f, rng_.Range(settings.lifetimeMin, settings.lifetimeMax));
    p.rotation = rng_.Range(0.0f, 360.0f);
    p.spin = rng_.Range(settings.spinMin, settings.spinMax);
    particles_.push_back(p);
  }
}

void ParticleEffect::Update() {
  if (!isPlaying()) {
    SetTicking(false);  // at rest until the next Play: nothing to move or make
    return;
  }
  float dt = Time::deltaTime();
  // With game time stopped nothing moves or ages, but the effect stays ticking so that it can go
  // on later.
  if (dt <= 0) return;
  if (emitting_) {
    emitClock_ += dt;
    emitCarry_ += settings.emitRate * dt;
    // Only whole particles are emitted and the fraction is carried over: at 30 per second and
    // steps of 0.02 s the carry goes 0.6, then 1.2, which emits one and leaves 0.2.
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    if (emitClock_ >= settings.duration) emitting_ = false;
  }
  for (Unseen& u : unseen_) u.age += dt;
  std::erase_if(unseen_, [](const Unseen& u) { return u.age >= u.life; });
  // This form stays between 0 and 1 however long the step, so drag cannot reverse the motion: drag
  // 6 over 0.5 s gives 0.25, where 1 - dt * drag would give -2.
  float damping = 1.0f / (1.0f + dt * settings.drag);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + settings.gravity * dt) * damping;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  // Checked again after the removals, so the effect rests in the same frame its last particle
  // ends.
  if (!isPlaying()) SetTicking(false);
}

void ParticleEffect::Draw(RenderContext& ctx) {
  if (particles_.empty()) return;
  TextureRef tex;
  if (settings.sprite.valid())
    tex = ctx.renderer.LoadTexture(settings.sprite.assetPath);
  else
    tex = App::Get().GetSystem<ParticleTextures>().Get(ctx.renderer, settings.shape,
                                                       settings.additive);
  if (!tex) return;
  float ppu = ctx.pixelsPerUnit();
  for (const Particle& p : particles_) {
    float t = p.age / p.life;
    float size = (settings.sizeStart + (settings.sizeEnd - settings.sizeStart) * t) * ppu;
    // Particles under half a pixel are skipped, so those shrinking to size 0 vanish slightly
    // before their life ends.
    if (size < 0.5f) continue;
    Color c = Mul(settings.color.Evaluate(t), tint);
    if (c.a <= 0.003f) continue;
    Vector2 at = ctx.WorldToCanvas(p.position);
    // The rectangle is centred on the particle and the pivot is its middle, so it spins in place.
    Rect dst{at.x - size / 2, at.y - size / 2, size, size};
    ctx.renderer.Draw(*tex, {}, dst, -p.rotation, {size / 2, size / 2}, false, false, c);
  }
}

ParticleSettings ParticleEffect::Dust() {
  ParticleSettings s;
  s.burst = 10;
  s.lifetimeMin = 0.25f;
  s.lifetimeMax = 0.5f;
  s.speedMin = 0.6f;
  s.speedMax = 2.0f;
  s.sizeStart = 0.22f;
  s.sizeEnd = 0.05f;
  s.drag = 6;
  // Alpha reaches 0 at the end of life, so particles fade out instead of popping.
  s.color = Gradient({{0, Color{1, 1, 1, 0.75f}}, {1, Color{0.85f, 0.85f, 1, 0}}});
  return s;
}

ParticleSettings ParticleEffect::Splash() {
  ParticleSettings s;
  s.burst = 22;
  s.lifetimeMin = 0.35f;
  s.lifetimeMax = 0.75f;
  s.speedMin = 1.5f;
  s.speedMax = 4.0f;
  s.sizeStart = 0.2f;
  s.sizeEnd = 0.05f;
  s.drag = 2.5f;
  s.gravity = {0, -5};
  // Alpha drops only to 0.8 over the first 60% of life, then falls to 0 in the rest.
  s.color =
      Gradient({{0, Color{1, 1, 1, 1}}, {0.6f, Color{1, 1, 1, 0.8f}}, {1, Color{1, 1, 1, 0}}});
  return s;
}

ParticleSettings ParticleEffect::CoinShine() {
  ParticleSettings s;
  s.burst = 14;
  s.lifetimeMin = 0.4f;
  s.lifetimeMax = 0.8f;
  s.speedMin = 0.5f;
  s.speedMax = 2.2f;
  s.sizeStart = 0.45f;
  s.sizeEnd = 0.0f;
  s.drag = 3;
  // The range spans zero, so stars turn either way.
  s.spinMin = -180;
  s.spinMax = 180;
  s.shape = ParticleShape::Star;
  s.additive = true;
  s.color = Gradient({{0, Color::FromBytes(255, 246, 196)},
                      {0.5f, Color::FromBytes(255, 216, 74)},
                      {1, Color::FromBytes(255, 174, 26, 0)}});
  return s;
}

ParticleSettings ParticleEffect::Explosion() {
  ParticleSettings s;
  s.burst = 40;
  s.lifetimeMin = 0.3f;
  s.lifetimeMax = 0.9f;
  s.speedMin = 2;
  s.speedMax = 7;
  s.sizeStart = 0.5f;
  s.sizeEnd = 0.0f;
  s.drag = 3.5f;
  s.additive = true;
  // The last two keys share a colour, so the final 30% of life changes only alpha.
  s.color = Gradient({{0, Color::White()},
                      {0.3f, Color::FromBytes(56, 232, 255)},
                      {0.7f, Color::FromBytes(255, 79, 216, 180)},
                      {1, Color::FromBytes(255, 79, 216, 0)}});
  return s;
}

// ---------------------------------------------------------------- ScreenFlash

ScreenFlash::ScreenFlash() {
  wantsUpdate = true;
  screenSpace = true;
  sortingOrder = 10000;
}

// A new call restarts the flash at full strength; the minimum lets a zero duration still show and
// matches the divisor in Draw.
void ScreenFlash::Flash() { remaining_ = std::max(duration, 0.001f); }

void ScreenFlash::Update() {
  // Unscaled time lets the flash fade even while game time is slowed or stopped.
  if (remaining_ > 0) remaining_ = std::max(0.0f, remaining_ - Time::unscaledDeltaTime());
}

void ScreenFlash::Draw(RenderContext& ctx) {
  if (remaining_ <= 0) return;
  Color c = color;
  // Alpha falls linearly: with 0.1 s left of 0.4 s, a quarter of the colour's alpha remains.
  c.a *= remaining_ / std::max(duration, 0.001f);
  ctx.renderer.FillRect({0, 0, float(Renderer::kLogicalWidth), float(Renderer::kLogicalHeight)}, c);
}

// ---------------------------------------------------------------- ScreenShake

ScreenShake::ScreenShake() { wantsUpdate = true; }

// Replaces the current intensity instead of adding to it, so a weaker call also weakens a running
// shake.
void ScreenShake::Shake(float strength) { intensity_ = std::max(0.0f, strength); }

void ScreenShake::LateUpdate() {
  Camera* cam = GetComponent<Camera>();
  if (!cam) return;
  if (intensity_ > 0 && !suppressed) {
    // The offset is picked anew within a circle of radius intensity_, and decay is subtracted per
    // call: intensity 0.5 with decay 0.25 shakes twice, then the offset returns to zero.
    cam->shakeOffset = rng_.insideUnitCircle() * intensity_;
    intensity_ = std::max(0.0f, intensity_ - decay);
  } else {
    // Suppression discards the shake, so it does not resume when suppression is lifted.
    intensity_ = suppressed ? 0 : intensity_;
    cam->shakeOffset = {};
  }
}

void ScreenShake::OnDisable() {
  intensity_ = 0;
  // The camera would otherwise keep the last offset, since LateUpdate is what normally clears it.
  if (Camera* cam = GetComponent<Camera>()) cam->shakeOffset = {};
}

}  // namespace engine
