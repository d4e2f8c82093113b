#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// News of one kind, told to every listener in the order they subscribed. A lower layer
/// publishes; a higher one listens without the lower one knowing it. A subscription lasts as
/// long as its handle: keep the handle in the listener (a screen's dies with the screen), so no
/// listener is called after it has gone. Listeners may subscribe or leave while news is told;
/// one that leaves is not called again, one that joins hears the next news.
template <class... Args>
class Signal {
  struct Listener {
    uint64_t id = 0;
    std::function<void(Args...)> handler;
    bool live = true;
  };
  struct Listeners {
    std::vector<std::shared_ptr<Listener>> list;
    uint64_t nextId = 1;
  };

 public:
  /// Ends its subscription when destroyed or reset.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
      if (this != &other) {
        Reset();
        listeners_ = std::move(other.listeners_);
        id_ = std::exchange(other.id_, 0);
      }
      return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
      if (auto listeners = listeners_.lock()) {
        auto& list = listeners->list;
        for (auto it = list.begin(); it != list.end(); ++it) {
          if ((*it)->id != id_) continue;
          (*it)->live = false;
          list.erase(it);
          break;
        }
      }
      listeners_.reset();
      id_ = 0;
    }
    bool active() const { return id_ != 0 && !listeners_.expired(); }

   private:
    friend class Signal;
    Subscription(std::weak_ptr<Listeners> listeners, uint64_t id)
        : listeners_(std::move(listeners)), id_(id) {}
    std::weak_ptr<Listeners> listeners_;
    uint64_t id_ = 0;
  };

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Subscription Subscribe(std::function<void(Args...)> handler) {
    auto listener = std::make_shared<Listener>();
    listener->id = listeners_->nextId++;
    listener->handler = std::move(handler);
    listeners_->list.push_back(listener);
    return Subscription(listeners_, listener->id);
  }

  void Publish(Args... args) const {
    if (listeners_->list.empty()) return;
    const auto snapshot = listeners_->list;
    for (const auto& listener : snapshot)
      if (listener->live) listener->handler(args...);
  }

  bool hasSubscribers() const { return !listeners_->list.empty(); }

 private:
  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace engine
