#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine::ui {

/// A list of actions run when a control fires (a click, a new value). Screens add, remove and
/// replace actions while the game runs, also from inside an action that is running.
template <class... Args>
class UiEvent {
 public:
  using Action = std::function<void(Args...)>;

  /// Returns an id for RemoveListener.
  int AddListener(Action action) {
    auto entry = std::make_shared<Entry>(Entry{nextId_++, std::move(action), true});
    entries_.push_back(entry);
    return entry->id;
  }
  /// Replaces every action with this one.
  int SetListener(Action action) {
    RemoveAllListeners();
    return AddListener(std::move(action));
  }
  bool RemoveListener(int id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id != id) continue;
      (*it)->live = false;
      entries_.erase(it);
      return true;
    }
    return false;
  }
  void RemoveAllListeners() {
    for (auto& e : entries_) e->live = false;
    entries_.clear();
  }
  size_t listenerCount() const { return entries_.size(); }

  /// Runs the actions present when it was called; one removed meanwhile is skipped.
  void Invoke(Args... args) {
    auto snapshot = entries_;
    for (auto& e : snapshot)
      if (e->live && e->action) e->action(args...);
  }

 private:
  struct Entry {
    int id;
    Action action;
    bool live;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  int nextId_ = 1;
};

}  // namespace engine::ui
