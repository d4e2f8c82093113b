#pragma once

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// What happens to the application as a whole, as the platform reports it: the window gains or
/// loses the keyboard focus, the app goes to the background (minimised, or sent away on a phone)
/// and comes back, and the game ends.
enum class AppEvent { FocusGained, FocusLost, Paused, Resumed, Quitting };

constexpr std::string_view AppEventName(AppEvent event) {
  switch (event) {
    case AppEvent::FocusGained: return "FocusGained";
    case AppEvent::FocusLost: return "FocusLost";
    case AppEvent::Paused: return "Paused";
    case AppEvent::Resumed: return "Resumed";
    case AppEvent::Quitting: return "Quitting";
  }
  return "Unknown";
}

/// Listeners of AppEvent, told in the order they subscribed. A listener may subscribe or leave
/// while an event is told: one that leaves is not called again, one that joins hears the next.
class AppEvents {
 public:
  using Listener = std::function<void(AppEvent)>;

  /// Returns an id for Unsubscribe (never 0).
  int Subscribe(Listener listener) {
    listeners_.emplace_back(nextId_, std::move(listener));
    return nextId_++;
  }
  void Unsubscribe(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
  }
  void Publish(AppEvent event) {
    const auto snapshot = listeners_;
    for (const auto& [id, listener] : snapshot) {
      const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                          [id = id](auto& l) { return l.first == id; });
      if (stillThere) listener(event);
    }
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
