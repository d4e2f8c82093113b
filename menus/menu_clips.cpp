#include "menus/menu_clips.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/app.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"

namespace golf {

namespace {
using engine::AnimationClip;
using engine::AnimatorController;
using engine::GameObject;

std::shared_ptr<AnimationClip> Clip(const char* name, float length, bool loop,
                                    std::function<void(GameObject&, float)> sample) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->length = length;
  clip->loop = loop;
  clip->sample = std::move(sample);
  return clip;
}

// A clip that moves or tints only what is drawn: a game that draws nothing skips its sample.
std::shared_ptr<AnimationClip> OnlyShows(std::shared_ptr<AnimationClip> clip) {
  clip->onlyShows = true;
  return clip;
}

void SetScale(GameObject& root, float s) { root.transform().SetLocalScale({s, s}); }

float Wave(float time, float period) {
  return 0.5f - 0.5f * std::cos(time / period * 2 * engine::kPi);
}

void Tint(engine::ui::Image* image, engine::Color c) {
  if (image != nullptr) image->color = c;
}
}  // namespace

std::shared_ptr<const AnimatorController> LevelButtonClips() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("EmptyState",
                Clip("EmptyState", 1, false, [](GameObject& root, float) { SetScale(root, 1); }));
    constexpr float kPulse = 1.4f;
    c->AddState("ColorShift", Clip("ColorShift", kPulse, true, [](GameObject& root, float t) {
                  const float w = Wave(t, kPulse);
                  SetScale(root, 1 + 0.06f * w);
                  if (auto* targets = root.GetComponent<PulseTargets>())
                    Tint(targets->glow, {1, 1, 1, 0.25f + 0.6f * w});
                }));
    c->AddState("Idle", Clip("Idle", 1, false, [](GameObject& root, float) {
                  SetScale(root, 1);
                  if (auto* targets = root.GetComponent<PulseTargets>())
                    Tint(targets->glow, {1, 1, 1, 0});
                }));
    constexpr float kPop = 0.3f;
    c->AddState("PopButtonAnim", Clip("PopButtonAnim", kPop, false, [](GameObject& root, float t) {
                  // In, overshoot out, settle.
                  const float u = t / kPop;
                  const float s = u < 0.35f   ? 1 - 0.16f * (u / 0.35f)
                                  : u < 0.75f ? 0.84f + 0.3f * ((u - 0.35f) / 0.4f)
                                              : 1.14f - 0.14f * ((u - 0.75f) / 0.25f);
                  SetScale(root, s);
                }));
    c->defaultState = "EmptyState";
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

std::shared_ptr<const AnimatorController> GoalBarClips() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("WhiteColor", OnlyShows(Clip("WhiteColor", 1, false, [](GameObject& root, float) {
                  if (auto* targets = root.GetComponent<PulseTargets>()) {
                    Tint(targets->glow, {1, 1, 1, 0});
                    Tint(targets->face, engine::Color::White());
                  }
                })));
    constexpr float kPulse = 1.2f;
    c->AddState("ColorShift",
                OnlyShows(Clip("ColorShift", kPulse, true, [](GameObject& root, float t) {
                  const float w = Wave(t, kPulse);
                  if (auto* targets = root.GetComponent<PulseTargets>()) {
                    Tint(targets->glow, {1, 0.95f, 0.7f, 0.35f + 0.55f * w});
                    Tint(targets->face, {1, 1 - 0.12f * w, 1 - 0.35f * w, 1});
                  }
                })));
    c->defaultState = "WhiteColor";
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

std::shared_ptr<const AnimatorController> ShineClips() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    constexpr float kCycle = 3.0f;
    c->AddState("Shine", OnlyShows(Clip("Shine", kCycle, true, [](GameObject& root, float t) {
                  // A quick gleam in the first fifth of the cycle, then rest.
                  const float u = t / kCycle;
                  const float gleam = u < 0.2f ? std::sin(u / 0.2f * engine::kPi) : 0;
                  if (auto* targets = root.GetComponent<PulseTargets>())
                    Tint(targets->glow, {1, 1, 1, 0.85f * gleam});
                })));
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

void ClubSwing::Turn(float degrees) {
  // The picture turns about its centre: the centre goes round the grip.
  const float r = degrees * engine::kPi / 180;
  const engine::Vector2 down{std::sin(r) * size.y * 0.5f, -std::cos(r) * size.y * 0.5f};
  const engine::Vector2 corner = grip + down - size * 0.5f;
  transform().SetLocalPosition({corner.x, corner.y, 0});
  transform().SetLocalRotation(degrees);
}

namespace {
engine::Transform* Child(GameObject& root, const char* name) { return root.transform().Find(name); }

// The club and the body a figure's swing moves, found again only when the hierarchy changed:
// the swing plays on every frame of a level, and finding both by name was most of its cost.
struct FigureParts {
  const GameObject* root = nullptr;
  uint64_t version = 0;
  ClubSwing* club = nullptr;
  engine::Transform* body = nullptr;
};

// Kept by the game, so that no pointer outlives the objects of the game that found it.
struct FigurePartsCache {
  std::array<FigureParts, 2> parts;  // one golfer, or both of a battle
  size_t next = 0;
};

const FigureParts& PartsOf(GameObject& root) {
  static FigureParts loose;  // no game runs: nothing is kept
  engine::App* app = engine::App::Current();
  const uint64_t version = engine::HierarchyVersion();
  FigureParts* slot = &loose;
  if (app != nullptr) {
    FigurePartsCache& cache = app->Context<FigurePartsCache>();
    for (const FigureParts& p : cache.parts)
      if (p.root == &root && p.version == version) return p;
    slot = &cache.parts[cache.next];
    cache.next = (cache.next + 1) % cache.parts.size();
  }
  slot->root = &root;
  slot->version = version;
  engine::Transform* club = Child(root, "Club");
  slot->club = club != nullptr ? club->gameObject().GetComponent<ClubSwing>() : nullptr;
  slot->body = Child(root, "Body");
  return *slot;
}

// Piecewise: a slow backswing, a quick stroke through the ball, an easy return to rest.
float SwingAngle(float t) {
  constexpr float kBack = 62, kThrough = -38;
  auto ease = [](float u) {
    return 0.5f - 0.5f * std::cos(std::clamp(u, 0.0f, 1.0f) * engine::kPi);
  };
  if (t < 0.8f) return kBack * ease(t / 0.8f);
  if (t < 1.05f) return kBack + (kThrough - kBack) * ease((t - 0.8f) / 0.25f);
  if (t < 1.6f) return kThrough * (1 - ease((t - 1.05f) / 0.55f));
  return 0;
}
}  // namespace

std::shared_ptr<const AnimatorController> CharacterClips() {
  static const auto controller = [] {
    auto pose = [](GameObject& root, float angle, float dip) {
      const FigureParts& parts = PartsOf(root);
      if (parts.club != nullptr) parts.club->Turn(angle);
      if (parts.body != nullptr)
        parts.body->SetLocalPosition({parts.body->localPosition().x, -dip, 0});
    };
    auto c = std::make_shared<AnimatorController>();
    // The figure has no collider: its pose only shows.
    c->AddState("Idle", OnlyShows(Clip("Idle", 1, false,
                                       [pose](GameObject& root, float) { pose(root, 0, 0); })));
    constexpr float kSwing = 2.2f;  // a swing, then a breath before the next
    c->AddState("Playing",
                OnlyShows(Clip("Playing", kSwing, true, [pose](GameObject& root, float t) {
                  const float angle = SwingAngle(t);
                  // The figure dips as the club comes through.
                  const float through =
                      t > 0.8f && t < 1.3f ? std::sin((t - 0.8f) / 0.5f * engine::kPi) : 0;
                  pose(root, angle, 8 * through);
                })));
    c->AddTransition("", "Playing", "Playing");
    c->defaultState = "Idle";
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

std::shared_ptr<const AnimatorController> PowerupFeedbackClips() {
  static const auto controller = [] {
    constexpr float kLength = 1.5f;
    // Pops in (0..0.25 s), holds, fades out over the last 0.35 s.
    auto frame = [](GameObject& root, float t) {
      const float in = std::clamp(t / 0.25f, 0.0f, 1.0f);
      const float pop = in < 1 ? 0.6f + 0.55f * in - 0.15f * in * in * in : 1;
      SetScale(root, pop);
      if (auto* group = root.GetComponent<engine::ui::CanvasGroup>())
        group->alpha = std::clamp((kLength - t) / 0.35f, 0.0f, 1.0f);
      return in;
    };
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Idle", Clip("Idle", 1, false, [](GameObject& root, float) {
                  if (engine::Transform* icon = Child(root, "Icon")) {
                    icon->SetLocalRotation(0);
                    icon->SetLocalPosition({icon->localPosition().x, 0, 0});
                  }
                }));
    c->AddState("UseRewinder",
                Clip("UseRewinder", kLength, false, [frame](GameObject& root, float t) {
                  frame(root, t);
                  // Winds back one turn, fast at first, settling.
                  const float u = std::clamp(t / 0.9f, 0.0f, 1.0f);
                  if (engine::Transform* icon = Child(root, "Icon"))
                    icon->SetLocalRotation(360 * (1 - (1 - u) * (1 - u)));
                }));
    c->AddState(
        "UseTrajectory", Clip("UseTrajectory", kLength, false, [frame](GameObject& root, float t) {
          frame(root, t);
          // A hop along an arc, like the path it foretells.
          const float u = std::clamp(t / 0.9f, 0.0f, 1.0f);
          if (engine::Transform* icon = Child(root, "Icon")) {
            icon->SetLocalRotation(-20 * std::sin(u * engine::kPi));
            icon->SetLocalPosition({icon->localPosition().x, 46 * std::sin(u * engine::kPi), 0});
          }
        }));
    c->defaultState = "Idle";
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

}  // namespace golf
