#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/system.hpp"

namespace engine {

class SpriteRenderer;
struct TweenState;

enum class LoopType { Restart, Yoyo };

/// A running interpolation (move, scale, fade, value) advanced after LateUpdate. The factory
/// functions start it at once; the setters below adjust it before its first update and return
/// the handle for chaining. A tween on a transform or renderer stops when that object is
/// destroyed; SetLink ties any tween to a component's or object's life.
class Tween {
 public:
  Tween() = default;

  static Tween Move(Transform& target, Vector3 to, float duration);
  static Tween MoveLocal(Transform& target, Vector3 to, float duration);
  static Tween Scale(Transform& target, Vector2 to, float duration);
  static Tween Rotate(Transform& target, float toDegrees, float duration);
  static Tween Fade(SpriteRenderer& target, float toAlpha, float duration);
  static Tween ColorTo(SpriteRenderer& target, Color to, float duration);
  static Tween Value(float from, float to, float duration, std::function<void(float)> setter);
  static Tween Value(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> setter);
  /// Calls `step` with the eased progress (0..1, or beyond for overshooting eases).
  static Tween Custom(float duration, std::function<void(float)> step);
  /// A pause that completes after `seconds` (for OnComplete chains).
  static Tween Delay(float seconds);

  Tween& SetEase(Ease ease);
  /// The curve maps progress to the lerp factor, unclamped.
  Tween& SetEase(AnimationCurve curve);
  Tween& SetDelay(float seconds);
  /// -1 loops for ever.
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  /// Runs on real time (menus while the game is paused).
  Tween& SetUpdate(bool unscaledTime);
  Tween& SetUnscaled(bool value = true) { return SetUpdate(value); }
  Tween& SetLink(const Component& owner);
  Tween& SetLink(const GameObject& owner);
  /// It moves only what is drawn (fades and colour tweens always do): a simulation-only game
  /// keeps its timing and callbacks but writes nothing.
  Tween& SetOnlyShows();
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);

  /// Stops the tween; with `complete` it jumps to the end and calls OnComplete.
  void Kill(bool complete = false);
  /// Jumps to the end now and calls OnComplete.
  void Complete() { Kill(true); }
  bool isActive() const;
  float elapsed() const;
  float duration() const;

  /// Kills every tween linked to the object (its own, its transform's, its renderers').
  static void KillAll(const GameObject& target, bool complete = false);
  static int activeCount();

 private:
  explicit Tween(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}
  friend class TweenSystem;
  std::shared_ptr<TweenState> state_;
};

/// Advances every tween once per frame, after LateUpdate.
class TweenSystem : public System {
 public:
  TweenSystem();
  void PostLateUpdate(float dt, float unscaledDt) override;
  void SceneUnloading(Scene& scene) override;
  Tween Add(std::shared_ptr<TweenState> state);
  int activeCount() const;
  std::vector<std::shared_ptr<TweenState>>& tweens() { return tweens_; }

 private:
  std::vector<std::shared_ptr<TweenState>> tweens_;
};

}  // namespace engine
