#pragma once

#include <string>

#include "engine/core/object.hpp"

namespace engine::ui {
class Text;
}

namespace golf {

// A short text that stays over a point of the world (the arrow's strength): a screen text
// placed each frame where the main camera sees its object.
class WorldLabel : public engine::Component {
 public:
  float fontSize = 46;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void SetText(const std::string& text);
  void SetVisible(bool visible);
  const std::string& text() const { return text_; }
  bool visible() const { return visible_; }

 private:
  engine::GameObject* canvasObject_ = nullptr;
  engine::ui::Text* label_ = nullptr;
  std::string text_;
  bool visible_ = false;
};

}  // namespace golf
