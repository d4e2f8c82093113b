#include "menus/menu_clips.hpp"

#include <cmath>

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

void SetScale(GameObject& root, float s) { root.transform().localScale = {s, s}; }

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
    c->AddState("WhiteColor", Clip("WhiteColor", 1, false, [](GameObject& root, float) {
                  if (auto* targets = root.GetComponent<PulseTargets>()) {
                    Tint(targets->glow, {1, 1, 1, 0});
                    Tint(targets->face, engine::Color::White());
                  }
                }));
    constexpr float kPulse = 1.2f;
    c->AddState("ColorShift", Clip("ColorShift", kPulse, true, [](GameObject& root, float t) {
                  const float w = Wave(t, kPulse);
                  if (auto* targets = root.GetComponent<PulseTargets>()) {
                    Tint(targets->glow, {1, 0.95f, 0.7f, 0.35f + 0.55f * w});
                    Tint(targets->face, {1, 1 - 0.12f * w, 1 - 0.35f * w, 1});
                  }
                }));
    c->defaultState = "WhiteColor";
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

std::shared_ptr<const AnimatorController> ShineClips() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    constexpr float kCycle = 3.0f;
    c->AddState("Shine", Clip("Shine", kCycle, true, [](GameObject& root, float t) {
                  // A quick gleam in the first fifth of the cycle, then rest.
                  const float u = t / kCycle;
                  const float gleam = u < 0.2f ? std::sin(u / 0.2f * engine::kPi) : 0;
                  if (auto* targets = root.GetComponent<PulseTargets>())
                    Tint(targets->glow, {1, 1, 1, 0.85f * gleam});
                }));
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

}  // namespace golf
