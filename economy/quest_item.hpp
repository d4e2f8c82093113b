#pragma once

#include <cstdint>

#include "engine/core/object.hpp"

namespace engine::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace golf {

// One row of the quests window: the quest's current target, the progress towards it and,
// once reached, the button that collects its diamonds.
class QuestItem : public engine::Component {
 public:
  int32_t questID = 0;
  engine::ui::Text* titleText = nullptr;
  engine::ui::Text* diamondText = nullptr;
  engine::ui::Image* diamondImage = nullptr;
  engine::ui::RectTransform* progressBar = nullptr;  // its horizontal scale is the progress
  engine::ui::Image* progressFill = nullptr;
  engine::ui::Text* progressText = nullptr;
  engine::ui::Button* collectButton = nullptr;

  QuestItem() { wantsUpdate = false; }
  void OnEnable() override;

  void MountQuestItemUI();
  void ReceiveReward();
};

// The rows of the quests window, one per quest of the economy tables, inside `panel`.
void BuildQuestPanel(engine::GameObject& panel);

}  // namespace golf
