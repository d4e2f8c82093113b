#pragma once

namespace engine {

class Renderer;
class Scene;

/// A piece of the engine that takes part in the frame loop (physics, tweens, rendering, UI).
/// Systems are created on first use through App::GetSystem and live as long as the game.
class System {
 public:
  virtual ~System() = default;
  /// After FixedUpdate of every component, once per fixed step.
  virtual void FixedStep(float /*dt*/) {}
  /// Before FixedUpdate: input-driven systems (UI routing) see the frame's input first.
  virtual void EarlyUpdate() {}
  /// After LateUpdate: tweens and animators.
  virtual void PostLateUpdate(float /*dt*/, float /*unscaledDt*/) {}
  /// Draws in ascending renderOrder.
  virtual void Render(Renderer& /*renderer*/) {}
  /// A scene is about to be torn down (its objects are still alive).
  virtual void SceneUnloading(Scene& /*scene*/) {}
  int renderOrder = 0;
  int updateOrder = 0;
};

}  // namespace engine
