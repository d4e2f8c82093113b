// UI tweens: real time, start values taken when they start, ends exact, gone with the element.
#include <gtest/gtest.h>

#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/ui_tween.hpp"
#include "tests/support/test_app.hpp"

namespace {

namespace ui = engine::ui;
using engine::Vector2;
using golf::testing::HeadlessGame;
using ui::Place;

// Runs UI tweens on one card in a headless game and checks the values they pass through and end
// on. Screen loads a scene holding a single 200 by 200 image and keeps pointers to the image and
// its rect, which are set by the time its constructor returns. A test starts tweens on them, steps
// frames, then reads the card's own fields, so nothing moves between steps.
struct Screen {
  HeadlessGame game;
  ui::Image* image = nullptr;
  ui::RectTransform* rect = nullptr;
  Screen() {
    game.Load("Tweens", [this](engine::Scene&) {
      image = &ui::MakeImage(ui::MakeCanvas("Canvas"), "Card", Place::Center({200, 200}));
      rect = image->GetComponent<ui::RectTransform>();
    });
  }
  // Counts 60 frames to a second and adds two, so a tween of that length is past its end: 0.5
  // gives 32 frames, not 30.
  void Seconds(float s) { game.app->Step(static_cast<long>(s * 60) + 2); }
};

TEST(UiTween, RunsOnRealTimeWhileTheGameIsPausedAndEndsExactly) {
  Screen s;
  // With game time stopped, any progress below can only come from real time.
  engine::Time::SetTimeScale(0);
  ui::MoveTo(*s.rect, {300, -120}, 0.5f);
  ui::ColorTo(*s.image, {1, 0, 0, 0.5f}, 0.5f);
  ui::SizeTo(*s.rect, {50, 60}, 0.5f);
  // 15 frames are half of the 0.5 seconds. The checks give a range because no ease is named here,
  // so the exact midpoint is left open.
  s.game.app->Step(15);
  Vector2 halfway = s.rect->anchoredPosition();
  EXPECT_GT(halfway.x, 0);
  EXPECT_LT(halfway.x, 300);
  s.Seconds(0.5f);
  EXPECT_EQ(s.rect->anchoredPosition(), (Vector2{300, -120}));
  EXPECT_EQ(s.rect->sizeDelta, (Vector2{50, 60}));
  EXPECT_EQ(s.image->color, (engine::Color{1, 0, 0, 0.5f}));
}

TEST(UiTween, ADelayedTweenStartsFromWhereTheElementIsThen) {
  Screen s;
  ui::MoveTo(*s.rect, {100, 0}, 0.2f, engine::Ease::Linear).SetDelay(0.3f);
  s.rect->SetAnchoredPosition({-500, 0});  // moved meanwhile
  s.Seconds(0.3f);
  // About 26 frames have run: 18 of delay, then some 8 of the 12 in the move. From -500 that is
  // near -100; from 0 it would already be positive.
  s.game.app->Step(6);
  EXPECT_LT(s.rect->anchoredPosition().x, 0) << "it set off from -500, not from 0";
  s.Seconds(0.2f);
  EXPECT_EQ(s.rect->anchoredPosition().x, 100);
}

TEST(UiTween, ScreensPopInAndFadeOutToHidden) {
  Screen s;
  engine::GameObject& card = s.image->gameObject();
  card.SetActive(false);
  ui::PopIn(card, 0.3f);
  EXPECT_TRUE(card.activeSelf());
  s.Seconds(0.4f);
  EXPECT_EQ(card.transform().localScale(), (Vector2{1, 1}));
  EXPECT_EQ(card.GetComponent<ui::CanvasGroup>()->alpha, 1);

  bool done = false;
  // The card must still end up hidden with this callback attached, so the caller's callback may
  // not displace the hiding.
  ui::FadeOutAndHide(card, 0.2f).OnComplete([&] { done = true; });
  s.Seconds(0.3f);
  EXPECT_FALSE(card.activeSelf());
  EXPECT_TRUE(done) << "callers can still chain on the end";
  EXPECT_EQ(card.GetComponent<ui::CanvasGroup>()->alpha, 1) << "ready to be shown again";

  card.SetActive(true);
  ui::Punch(*s.rect, 0.2f, 0.3f);
  // Nine frames are half of the 0.3 seconds, while the card is still enlarged.
  s.game.app->Step(9);
  EXPECT_GT(card.transform().localScale().x, 1.05f);
  s.Seconds(0.3f);
  EXPECT_EQ(card.transform().localScale(), (Vector2{1, 1}));
}

TEST(UiTween, DestroyingTheElementStopsItsTweens) {
  Screen s;
  ui::FadeTo(*s.image, 0, 1.0f);
  ui::ScaleTo(*s.rect, {2, 2}, 1.0f);
  s.game.app->Step(5);
  // Five frames into one-second tweens, both are still running when their target goes.
  engine::Destroy(s.image->gameObject());
  s.game.app->Step(90);  // a tween still touching the freed element would be caught here
  EXPECT_EQ(engine::Tween::activeCount(), 0);
}

}  // namespace
