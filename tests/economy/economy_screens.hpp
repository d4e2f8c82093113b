#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "economy/economy_system.hpp"
#include "engine/platform/localization.hpp"
#include "engine/ui/scroll_list.hpp"
#include "tests/menus/menus_fixture.hpp"

namespace golf::testing {

// The whole game started as the executable starts it, with the economy's screens.
class EconomyGame : public MenuGame {
 public:
  using MenuGame::MenuGame;

  // The record as the device holds it now.
  SaveData Stored() {
    auto parsed =
        SaveData::FromJson(app.prefs().GetString(std::string(GameManagerGod::kSavedDataKey)));
    return parsed ? *parsed.value : SaveData{};
  }
  const EconomyContent& tables() { return *EconomyTables(); }
  // Opens a main-menu window with its button, as a finger would.
  bool Open(const char* windowButton) { return Press(windowButton); }
  template <class T>
  T* Find(const char* object) {
    engine::GameObject* g = engine::Find(object);
    return g != nullptr ? g->GetComponent<T>() : nullptr;
  }
  // Real seconds of frames.
  void Wait(double seconds) { Step(static_cast<long>(seconds * 60)); }
};

// A player past the tutorial with some money.
inline void Wealthy(SaveData& s) {
  s.totalCoins = 5000;
  s.totalDiamonds = 900;
}

// Scrolls the shop down to its last row (the free offers, the gift and the wheel).
inline void ScrollShopToTheEnd() {
  engine::GameObject* shop = engine::Find("ShopWindow");
  engine::Transform* view = shop != nullptr ? shop->transform().Find("Viewport") : nullptr;
  auto* scroll =
      view != nullptr ? view->gameObject().GetComponent<engine::ui::ScrollRect>() : nullptr;
  if (scroll != nullptr) scroll->SetScrollPosition(scroll->maxScroll());
}

inline std::filesystem::path ShotDir() {
  const char* dir = std::getenv("GOLF_SCREENSHOT_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

}  // namespace golf::testing
