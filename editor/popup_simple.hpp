#pragma once

#include <functional>
#include <string>

#include "engine/core/object.hpp"

namespace engine::ui {
class Text;
}

namespace golf {

// The editor's message box: a text with OK, and Cancel when OK has something to do. While it
// shows, the editor ignores the pointer.
class PopupSimple : public engine::Component {
 public:
  engine::ui::Text* text = nullptr;
  engine::GameObject* cancelButton = nullptr;
  engine::GameObject* panel = nullptr;
  // Centred alone, beside Cancel when Cancel shows.
  engine::GameObject* okButton = nullptr;
  float okOffset = 170;
  std::function<void()> action;
  bool isShowing = false;

  PopupSimple() { wantsUpdate = false; }

  void ShowPopup(const std::string& description);
  void ShowPopup(const std::string& description, std::function<void()> okAction);
  // The same with the text of a localisation term, which follows the language.
  void ShowTerm(const std::string& term);
  void ShowTerm(const std::string& term, std::function<void()> okAction);
  // Closes, then runs the stored action (which may show the popup again).
  void ClickOk();
  void ClosePopup();

 private:
  void Show(std::function<void()> okAction, bool withCancel);
  void PlaceOk(bool withCancel);
};

}  // namespace golf
