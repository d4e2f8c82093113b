/*
 * Drives one button of the menu bar: a click passes its window type to the scene manager, and its
 * selected or plain look is reached by an animation run as a routine. Selecting and deselecting
 * share one routine handle, so each stops the animation under way before starting its own, and two
 * never pull the height in opposite directions.
 */
#include "menus/menu_button.hpp"

#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_audio.hpp"

namespace golf {

void MenuButton::Awake() {
  if (button == nullptr) button = GetComponent<engine::ui::Button>();
  if (button != nullptr) button->onClick.AddListener([this] { SelectThisButton(); });
}

void MenuButton::SelectThisButton() {
  if (InitialSceneManager::Instance != nullptr)
    InitialSceneManager::Instance->CanSelectWindow(windowType);
}

void MenuButton::MakeThisButtonSelected() {
  StopRoutine(animation_);
  animation_ = StartRoutine(Resize(maxHeight, greenColor, true), "Resize");
  PlayMenuSound("switchInteraction");
}

void MenuButton::DeselectThisButton() {
  StopRoutine(animation_);
  // The title goes at once, before the button shrinks; on selection Resize shows it only after the
  // full height is reached.
  if (title != nullptr) title->SetActive(false);
  animation_ = StartRoutine(Resize(minHeight, purpleColor, false), "Resize");
}

void MenuButton::UnlockButton(bool locked) {
  if (lockPanel == nullptr) return;
  lockPanel->SetActive(locked);
  if (button != nullptr) button->SetInteractable(!locked);
}

void MenuButton::CheckLock() {
  // Only these three windows are unlocked here; for the others the lock stays as it was.
  if (windowType == WindowType::Versus || windowType == WindowType::Leaderboards ||
      windowType == WindowType::Shop)
    UnlockButton(false);
}

float MenuButton::height() const {
  auto* rect =
      background != nullptr ? background->GetComponent<engine::ui::RectTransform>() : nullptr;
  return rect != nullptr ? rect->sizeDelta.y : 0;
}

void MenuButton::SetHeight(float h) {
  auto* rect =
      background != nullptr ? background->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (rect != nullptr) rect->sizeDelta.y = h;
}

bool MenuButton::StepTowards(Look& look, float goalHeight, engine::Color goalColor, float vel,
                             float dt) {
  // The height step ignores `dt`: from 150 to 196 at 8 a frame takes six frames, the last one
  // shortened to land exactly.
  look.height = engine::mathf::MoveTowards(look.height, goalHeight, std::max(vel, 0.0f));
  look.color = engine::Color::Lerp(look.color, goalColor, engine::mathf::Clamp01(vel * dt));
  if (look.height != goalHeight) return false;
  // Each Lerp covers only a share of the remaining distance, so the exact colour is set when the
  // height arrives.
  look.color = goalColor;
  return true;
}

engine::Routine MenuButton::Resize(float goalHeight, engine::Color goalColor, bool showTitle) {
  // Starting from the present look lets an interrupted animation turn back without a jump. The
  // look lives in the routine, so the loop ends even with no background to resize.
  Look look{height(), background != nullptr ? background->color : goalColor};
  for (;;) {
    // Menus animate on real time: the menu may be shown while the game clock stands.
    const bool done =
        StepTowards(look, goalHeight, goalColor, vel, engine::Time::unscaledDeltaTime());
    SetHeight(look.height);
    if (background != nullptr) background->color = look.color;
    if (done) break;
    co_await engine::NextFrame();
  }
  if (showTitle && title != nullptr) title->SetActive(true);
}

}  // namespace golf
