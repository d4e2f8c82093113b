// The desktop's notification service through libnotify. The library is opened at run time, so
// the game starts (and stays silent) on a machine without it; its header gives the calls their
// exact types.
#include <dlfcn.h>
#include <libnotify/notify.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/app.hpp"
#include "engine/platform/log.hpp"
#include "services/notifications/desktop_notifications.hpp"

namespace golf {

namespace {

struct Libnotify {
  void* handle = nullptr;
  decltype(&notify_init) init = nullptr;
  decltype(&notify_notification_new) create = nullptr;
  decltype(&notify_notification_show) show = nullptr;
  decltype(&g_object_unref) unref = nullptr;

  bool Open() {
    handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    init = reinterpret_cast<decltype(init)>(dlsym(handle, "notify_init"));
    create = reinterpret_cast<decltype(create)>(dlsym(handle, "notify_notification_new"));
    show = reinterpret_cast<decltype(show)>(dlsym(handle, "notify_notification_show"));
    unref = reinterpret_cast<decltype(unref)>(dlsym(handle, "g_object_unref"));
    return init && create && show && unref;
  }
};

// Shows notifications from a thread of its own: a call to the daemon can take seconds when it
// is slow to answer. The first failure is reported once, to the game's log on the main thread.
class LibnotifyPresenter final : public NotificationPresenter {
 public:
  LibnotifyPresenter() : post_(engine::App::Get().MainThreadPoster()) {
    worker_ = std::thread([this] { Run(); });
  }
  ~LibnotifyPresenter() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
    // The library stays loaded: glib keeps threads and types of its own that outlive a close.
  }

  void Show(const std::string& title, const std::string& text) override {
    engine::Log::Message("Notification shown: {} — {}", title, text);
    {
      std::lock_guard lock(mutex_);
      queue_.emplace_back(title, text);
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      auto [title, text] = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      ShowNow(title, text);
      lock.lock();
    }
  }

  void ShowNow(const std::string& title, const std::string& text) {
    if (broken_) return;
    if (!opened_) {
      opened_ = true;
      if (!lib_.Open() || !lib_.init("Orbit Golf")) {
        Broken("libnotify is not available; notifications stay in the game's log");
        return;
      }
    }
    NotifyNotification* n = lib_.create(title.c_str(), text.c_str(), "applications-games");
    if (n == nullptr) return;
    const bool shown = lib_.show(n, nullptr);
    lib_.unref(n);
    if (!shown) Broken("the desktop has no notification service; notifications stay in the log");
  }

  void Broken(std::string why) {
    broken_ = true;
    post_([why = std::move(why)] { engine::Log::Message("Notifications: " + why); });
  }

  std::function<void(std::function<void()>)> post_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::string, std::string>> queue_;
  bool stopping_ = false;
  // Worker thread only.
  Libnotify lib_;
  bool opened_ = false;
  bool broken_ = false;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<NotificationPresenter> MakeDesktopPresenter() {
  return std::make_unique<LibnotifyPresenter>();
}

}  // namespace golf
