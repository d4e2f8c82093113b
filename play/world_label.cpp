/*
 * Keeps a screen text over a world point. Awake builds a canvas with one label, hidden at first;
 * LateUpdate turns the object's world position into screen and then canvas coordinates through the
 * main camera. The canvas is an object of its own, so showing, hiding and destroying it are
 * handled here.
 */
#include "play/world_label.hpp"

#include "engine/render/render_system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/theme.hpp"

namespace golf {

void WorldLabel::Awake() {
  canvasObject_ = &engine::CreateObject(gameObject().name + "Canvas");
  auto& canvas = canvasObject_->AddComponent<engine::ui::Canvas>();
  canvas.sortingOrder = engine::ui::Layer::kHud + 5;  // over the course, under the screens
  auto& textObject = engine::CreateObject("Label", &canvasObject_->transform());
  auto& rect = textObject.AddComponent<engine::ui::RectTransform>();
  rect.SetPlace(engine::ui::Place::At(engine::ui::Anchor::BottomLeft, {0, 0}, {220, 70}));
  // The centred pivot puts the middle of the text, not its corner, on the projected point.
  rect.pivot = {0.5f, 0.5f};
  label_ = &textObject.AddComponent<engine::ui::Text>();
  label_->font = "display";
  label_->fontSize = fontSize;
  label_->wrap = false;
  label_->outlineWidth = 4;
  canvasObject_->SetActive(false);
}

void WorldLabel::LateUpdate() {
  if (!visible_ || canvasObject_ == nullptr) return;
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) return;
  engine::Vector3 p = transform().position();
  engine::Vector2 screen = camera->WorldToScreenPoint({p.x, p.y});
  auto* canvas = canvasObject_->GetComponent<engine::ui::Canvas>();
  engine::Vector2 at = canvas != nullptr ? canvas->ScreenToCanvas(screen) : screen;
  label_->transform().SetLocalPosition({at.x, at.y, 0});
}

void WorldLabel::OnDestroy() {
  // The canvas is not a child of this object, so it has to be destroyed separately.
  if (canvasObject_ != nullptr && !canvasObject_->destroyed()) engine::Destroy(*canvasObject_);
  canvasObject_ = nullptr;
}

void WorldLabel::SetText(const std::string& text) {
  text_ = text;
  if (label_ != nullptr) label_->SetText(text);
}

void WorldLabel::SetVisible(bool visible) {
  visible_ = visible;
  if (canvasObject_ != nullptr) canvasObject_->SetActive(visible);
  // Placing it at once avoids showing the label for a moment where it last stood.
  if (visible) LateUpdate();
}

}  // namespace golf
