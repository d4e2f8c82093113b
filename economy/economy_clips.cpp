/*
 * Animates the reward boxes and the wheel's lever with functions of time instead of keyframes.
 * Each sample works out the pose for its moment from scratch, relative to the object's RestPose,
 * so skipped frames add no drift. The box states also switch pictures through BoxLook. Each
 * controller is built on the first call and shared afterwards, so the samples keep no state of
 * their own and work only on the object they are given.
 */
#include "economy/economy_clips.hpp"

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

// Without a RestPose the object is taken to rest at 0.
float RestY(GameObject& root) {
  const auto* rest = root.GetComponent<RestPose>();
  return rest != nullptr ? rest->position.y : 0;
}

void SetLocalY(GameObject& root, float y) {
  engine::Transform& t = root.transform();
  t.SetLocalPosition({t.localPosition().x, y, t.localPosition().z});
}

// Sets scale, rotation and height together, so nothing is left over from a state that was cut
// short.
void Pose(GameObject& root, float scale, float degrees, float lift) {
  root.transform().SetLocalScale({scale, scale});
  root.transform().SetLocalRotation(degrees);
  SetLocalY(root, RestY(root) + lift);
}

// Shown open from `openAt` on, with a flash that fades over the rest of the clip.
void OpenLook(GameObject& root, float u, float openAt) {
  auto* look = root.GetComponent<BoxLook>();
  if (look == nullptr) return;
  const bool open = u >= openAt;
  if (look->closed != nullptr) look->closed->gameObject().SetActive(!open);
  if (look->opened != nullptr) look->opened->gameObject().SetActive(open);
  if (look->burst != nullptr) {
    // With openAt 0.7 the flash is 1 at u 0.7, 0.5 at 0.85 and 0 at the end, while the burst grows
    // from 1 to 2 times its size. The division is reached only once open, so Idle's openAt of 1
    // with u 0 does no harm.
    const float flash = open ? 1 - (u - openAt) / (1 - openAt) : 0;
    look->burst->color = {1, 1, 1, flash};
    look->burst->gameObject().transform().SetLocalScale({1 + (1 - flash), 1 + (1 - flash)});
  }
}

}  // namespace

std::shared_ptr<const AnimatorController> BoxClips() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    constexpr float kBob = 1.6f;
    c->AddState("Idle", Clip("Idle", kBob, true, [](GameObject& root, float t) {
                  // One whole sine wave per loop, so the end meets the start. At 0.4 s it peaks:
                  // scale 1.02, lift 10.
                  const float w = std::sin(t / kBob * 2 * engine::kPi);
                  Pose(root, 1 + 0.02f * w, 0, 10 * w);
                  // Keeps the box shut and the flash invisible, which also undoes an earlier
                  // opening.
                  OpenLook(root, 0, 1);
                }));
    constexpr float kOpen = 0.3f;
    c->AddState("BoxOpening", Clip("BoxOpening", kOpen, false, [](GameObject& root, float t) {
                  const float u = t / kOpen;
                  // Shakes harder and harder, then pops open a little larger.
                  const float shake = u < 0.7f ? std::sin(u * 40) * 9 * u : 0;
                  // Shrinks to 0.944 while shaking, jumps to 1.12 as the box opens and settles at
                  // exactly 1.
                  const float s = u < 0.7f ? 1 - 0.08f * u : 1.12f - 0.12f * (u - 0.7f) / 0.3f;
                  Pose(root, s, shake, 0);
                  OpenLook(root, u, 0.7f);
                }));
    constexpr float kRock = 0.8f;
    c->AddState("CharBoxOpening",
                Clip("CharBoxOpening", kRock, false, [](GameObject& root, float t) {
                  const float u = t / kRock;
                  // The rocking dies away, unlike the shake above: its limit falls from 7.2
                  // degrees to 0 at u 0.6, where the box opens.
                  const float rock = u < 0.6f ? std::sin(u * 30) * 12 * (0.6f - u) : 0;
                  const float s = u < 0.6f ? 1 + 0.1f * u : 1.06f;
                  Pose(root, s, rock, u < 0.6f ? -20 * u : 0);
                  OpenLook(root, u, 0.6f);
                }));
    c->defaultState = "Idle";
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

std::shared_ptr<const AnimatorController> LeverClips() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Rest", Clip("Rest", 1, false,
                             [](GameObject& root, float) { SetLocalY(root, RestY(root)); }));
    constexpr float kPull = 0.6f;
    constexpr float kLeverTravel = 170;
    c->AddState("LeverCanvasRoulet",
                Clip("LeverCanvasRoulet", kPull, false,
                     [](GameObject& root, float t) {
                       // Down fast, back up with a little bounce.
                       const float u = t / kPull;
                       // Both halves give 1 at u 0.3, so the knob does not jump. On the way back
                       // it overshoots, to about 73 above rest near u 0.7, and ends at 0, where
                       // Rest holds it.
                       const float down =
                           u < 0.3f ? u / 0.3f
                                    : std::cos((u - 0.3f) / 0.7f * 5.5f) * (1 - (u - 0.3f) / 0.7f);
                       SetLocalY(root, RestY(root) - kLeverTravel * down);
                     }),
                "Rest");
    c->defaultState = "Rest";
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

}  // namespace golf
