// Focus, background and quit events of the application: told once per change, in order, to
// the listeners still subscribed; in a real window they come from the platform's own events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/app.hpp"
#include "tests/support/test_app.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace golf::testing {
namespace {

using engine::AppEvent;

// The X and GL drivers a window loads keep allocations they free only when unloaded, after which
// the leak checker can neither name nor suppress them: the window's are left out of the check.
struct WindowAllocationsUnchecked {
#if defined(__SANITIZE_ADDRESS__)
  WindowAllocationsUnchecked() { __lsan_disable(); }
  ~WindowAllocationsUnchecked() { __lsan_enable(); }
#endif
};

std::vector<std::string> Names(const std::vector<AppEvent>& events) {
  std::vector<std::string> out;
  for (AppEvent e : events) out.emplace_back(engine::AppEventName(e));
  return out;
}

TEST(AppEvents, OnlyChangesAreToldAndQuittingComesOnceWhenTheGameEnds) {
  std::vector<AppEvent> heard;
  {
    HeadlessGame g;
    g.app->applicationEvents().Subscribe([&](AppEvent e) { heard.push_back(e); });
    const AppEvent sequence[] = {AppEvent::FocusGained,  // already focused: nothing
                                 AppEvent::FocusLost,   AppEvent::FocusLost, AppEvent::Paused,
                                 AppEvent::Paused,      AppEvent::Resumed,   AppEvent::Resumed,
                                 AppEvent::FocusGained};
    for (AppEvent e : sequence) g.app->NotifyApplication(e);
    EXPECT_FALSE(g.app->applicationPaused());
    EXPECT_TRUE(g.app->applicationFocused());
  }
  EXPECT_EQ(Names(heard), (std::vector<std::string>{"FocusLost", "Paused", "Resumed", "FocusGained",
                                                    "Quitting"}));
}

TEST(AppEvents, AListenerThatLeavesWhileAnEventIsToldIsNotCalled) {
  HeadlessGame g;
  engine::AppEvents& events = g.app->applicationEvents();
  int second = 0;
  int secondId = 0;
  int first = 0;
  events.Subscribe([&](AppEvent) {
    ++first;
    events.Unsubscribe(secondId);
  });
  secondId = events.Subscribe([&](AppEvent) { ++second; });
  g.app->NotifyApplication(AppEvent::Paused);
  g.app->NotifyApplication(AppEvent::Resumed);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
}

TEST(AppEvents, WindowEventsFromThePlatformQueueBecomeApplicationEvents) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    GTEST_SKIP() << "no display (scripts/test runs under xvfb-run)";
  [[maybe_unused]] WindowAllocationsUnchecked unchecked;  // empty without the sanitizers
  TempDir dir;
  std::vector<AppEvent> heard;  // outlives the game, which tells Quitting as it goes
  engine::AppOptions o;
  o.dataDir = dir.path();
  o.consoleLog = false;
  o.audio = false;
  engine::App app(o);
  app.Step(2);  // the window's own start-up events
  // Focus is reported only when it changes, and whether X gave the new window focus depends
  // on timing: start from a known focused window.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  ASSERT_EQ(SDL_PushEvent(&focus), 1) << SDL_GetError();
  app.Frame();
  app.applicationEvents().Subscribe([&](AppEvent e) { heard.push_back(e); });

  // Each pushed event is told in its own frame. Other windows on the same X server (tests run
  // side by side) can add real focus changes, so a frame may tell more than its own event.
  const std::pair<Uint8, std::string> windowEvents[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, "FocusLost"},
      {SDL_WINDOWEVENT_MINIMIZED, "Paused"},
      {SDL_WINDOWEVENT_RESTORED, "Resumed"},
      {SDL_WINDOWEVENT_FOCUS_GAINED, "FocusGained"}};
  for (const auto& [windowEvent, name] : windowEvents) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    const size_t before = heard.size();
    app.Frame();
    const std::vector<std::string> told = Names(
        std::vector<AppEvent>(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end()));
    EXPECT_NE(std::find(told.begin(), told.end(), name), told.end()) << name;
  }
  EXPECT_FALSE(app.applicationPaused());
}

}  // namespace
}  // namespace golf::testing
