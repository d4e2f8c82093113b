#pragma once

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "menus/window_type.hpp"

namespace engine::ui {
class Button;
class Image;
class RectTransform;
}  // namespace engine::ui

namespace golf {

// One button of the main menu's bar: it opens its window, and grows to green when selected and
// shrinks to purple when another is.
class MenuButton : public engine::Component {
 public:
  WindowType windowType = WindowType::Explore;
  engine::ui::Image* background = nullptr;
  engine::GameObject* title = nullptr;
  engine::Color greenColor = engine::Color::FromBytes(63, 200, 110);
  engine::Color purpleColor = engine::Color::FromBytes(74, 58, 168);
  float minHeight = 150;
  float maxHeight = 196;
  float vel = 8;  // canvas units of height per frame; the colour moves vel × frame time
  engine::GameObject* lockPanel = nullptr;
  engine::ui::Button* button = nullptr;

  MenuButton() { wantsUpdate = false; }
  void Awake() override;

  void SelectThisButton();
  void MakeThisButtonSelected();
  void DeselectThisButton();
  void UnlockButton(bool locked);
  void CheckLock();

  float height() const;
  bool animating() const { return animation_.running(); }

  // One frame of an animation: the height steps by `vel` towards `goal` and the colour moves
  // towards `goalColor` by vel × dt. True once the height has arrived.
  struct Look {
    float height = 0;
    engine::Color color;
  };
  static bool StepTowards(Look& look, float goalHeight, engine::Color goalColor, float vel,
                          float dt);

 private:
  engine::Routine Resize(float goalHeight, engine::Color goalColor, bool showTitle);
  void SetHeight(float h);
  engine::RoutineHandle animation_;
};

}  // namespace golf
