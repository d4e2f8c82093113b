#pragma once

#include <cstdint>
#include <type_traits>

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

  /// The passes of the loop a system kind overrides, found from its type when it is made: the
  /// loop calls a system only in those.
  enum Pass : uint8_t { kFixedStep = 1, kEarlyUpdate = 2, kPostLateUpdate = 4, kRender = 8 };
  template <class T>
  static constexpr uint8_t PassesOf() {
    uint8_t passes = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedStep), void (System::*)(float)>)
      passes |= kFixedStep;
    if constexpr (!std::is_same_v<decltype(&T::EarlyUpdate), void (System::*)()>)
      passes |= kEarlyUpdate;
    if constexpr (!std::is_same_v<decltype(&T::PostLateUpdate), void (System::*)(float, float)>)
      passes |= kPostLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Render), void (System::*)(Renderer&)>)
      passes |= kRender;
    return passes;
  }

 private:
  friend class App;
  uint8_t passes_ = 0;
};

}  // namespace engine
