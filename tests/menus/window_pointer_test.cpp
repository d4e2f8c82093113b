// The real window driven by mouse events put on the platform's own event queue (the way the
// window system delivers them), at the default window size and at the full canvas size: a tap
// lands on the control drawn under it and a pull shoots with the strength of its length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "menus/menu_button.hpp"
#include "tests/menus/menus_fixture.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace golf::testing {
namespace {

// The X and GL drivers a window loads keep allocations they free only when unloaded, after
// which the leak checker can neither name nor suppress them: what the window game allocates
// is left out of the leak check (the headless tests check the game's own code).
struct WindowAllocationsUnchecked {
#if defined(__SANITIZE_ADDRESS__)
  WindowAllocationsUnchecked() { __lsan_disable(); }
  ~WindowAllocationsUnchecked() { __lsan_enable(); }
#endif
};

using MouseEvent = engine::Renderer::MouseEvent;

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// The whole game in a real window of the given size, started as the executable starts it.
class WindowGame {
 public:
  TempDir dir;
  std::unique_ptr<engine::App> app;
  int width, height;

  WindowGame(int w, int h) : width(w), height(h) {
    engine::AppOptions o;
    o.dataDir = dir.path();
    o.consoleLog = false;
    o.audio = false;
    o.seed = 1;
    o.windowWidth = w;
    o.windowHeight = h;
    app = std::make_unique<engine::App>(o);
    SaveData record = ShippedNewPlayer(app->assetsDir());
    app->prefs().SetString(std::string(GameManagerGod::kSavedDataKey), record.ToJson());
    RegisterScenes(*app);
    app->LoadSceneImmediate(DefaultStartScene(*app));
  }

  // Frames run on the real clock here; the cap only stops a test that would hang.
  bool StepUntil(const std::function<bool()>& done, long frames = 3000) {
    return app->StepUntil(done, frames);
  }

  // An input position (canvas pixels, y up) as the window pixel drawn there.
  void Push(MouseEvent kind, engine::Vector2 input) {
    const float s = static_cast<float>(width) / engine::Renderer::kLogicalWidth;
    const int x = static_cast<int>(std::lround(input.x * s));
    const int y = static_cast<int>(std::lround((engine::Input::kCanvasHeight - input.y) * s));
    ASSERT_TRUE(app->renderer()->PushMouseEvent(kind, x, y));
    app->Frame();
  }
};

struct Outcome {
  bool tapOpenedSettings = false;
  std::optional<float> shotForce;
};

// Taps the settings button of the main menu, then pulls the ball of the first course back by
// `pull` world units and lets go.
Outcome TapAndShoot(int width, int height, float pull) {
  Outcome out;
  [[maybe_unused]] WindowAllocationsUnchecked unchecked;  // empty without the sanitizers
  WindowGame game(width, height);
  EXPECT_TRUE(game.StepUntil([] { return InitialSceneManager::Instance != nullptr; }));
  game.app->Step(3);
  InitialSceneManager* menu = InitialSceneManager::Instance;
  if (menu == nullptr) return out;
  MenuButton* settings = menu->menuButtons[static_cast<size_t>(WindowType::Settings)];
  EXPECT_NE(settings, nullptr);
  if (settings == nullptr) return out;
  const engine::Vector2 button = engine::ui::ControlCenter(settings->gameObject());
  game.Push(MouseEvent::Press, button);
  game.Push(MouseEvent::Release, button);
  game.app->Step(2);
  out.tapOpenedSettings = menu->currentWindowType == WindowType::Settings;

  GameManagerGod& gm = *GameManagerGod::Instance;
  gm.gameMode = GameModes::ExploreMode;
  gm.CurrentWorldIndex(0);
  gm.currentLevelInSequence() = 0;
  const auto shots = PlayEvents().Subscribe([&out](const PlayEvent& e) {
    if (e.kind == PlayEvent::Kind::Shot && !e.isRemote) out.shotForce = e.force;
  });
  game.app->LoadSceneImmediate(InGameSceneManager::kSceneName);
  EXPECT_TRUE(game.StepUntil([] {
    auto* m = InGameSceneManager::Instance;
    Ball* b = Ball::ball;
    return m != nullptr && m->sceneReady() && !m->cameraMoving() && b != nullptr &&
           b->canBeShooted && b->canInteract && b->ballState == Ball::BallState::Stoped;
  }));
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr || Ball::ball == nullptr) return out;
  const engine::Vector2 ball = Ball::ball->position();
  game.Push(MouseEvent::Press, camera->WorldToScreenPoint(ball));
  for (int step = 1; step <= 4; ++step)
    game.Push(MouseEvent::Move,
              camera->WorldToScreenPoint(ball - engine::Vector2{0, pull * step / 4.0f}));
  game.Push(MouseEvent::Release, camera->WorldToScreenPoint(ball - engine::Vector2{0, pull}));
  game.app->Step(2);
  return out;
}

TEST(WindowPointer, TapsAndPullsLandWhereTheyAreDrawnAtEveryWindowSize) {
  if (!HasDisplay()) GTEST_SKIP() << "no display (scripts/test runs under xvfb-run)";
  // A pull of d world units has the raw strength d², and 1 + 0.9 × force = raw: this pull
  // shoots at about strength 2, well inside the first club's range.
  const float pull = std::sqrt(2.8f);
  const float expected = (pull * pull - 1) / 9.0f * 10.0f;
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Outcome out = TapAndShoot(w, h, pull);
    EXPECT_TRUE(out.tapOpenedSettings);
    ASSERT_TRUE(out.shotForce.has_value());
    EXPECT_NEAR(*out.shotForce, expected, 0.15f);
  }
}

}  // namespace
}  // namespace golf::testing
