// The small reusable effects on content objects.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "menus/menu_clips.hpp"
#include "menus/small_effects.hpp"
#include "tests/support/test_app.hpp"

namespace golf::testing {
namespace {

class SmallEffectsTest : public ::testing::Test {
 protected:
  // The builder callback runs during Load and leaves `object` pointing at the new Thing. The scene
  // owns it, so the pointer must not be used once the object has been destroyed.
  void SetUp() override {
    game.Load("Effects", [this](engine::Scene& scene) { object = &scene.CreateObject("Thing"); });
  }
  HeadlessGame game;
  engine::GameObject* object = nullptr;
};

TEST_F(SmallEffectsTest, RotateAnimationTurnsOneDegreeAStepWhileEnabled) {
  auto& rotate = object->AddComponent<RotateAnimation>();
  game.app->Step(31);
  // Steps of 0.01 s resume at most once a frame: one degree a frame at 60 frames a second.
  const float turned = object->transform().localRotation();
  // The range leaves room for a late first turn: 31 frames may give 29, 30 or 31 degrees, while
  // two turns a frame would give about 60.
  EXPECT_GE(turned, 29);
  EXPECT_LE(turned, 31);
  rotate.SetEnabled(false);
  game.app->Step(20);
  EXPECT_EQ(object->transform().localRotation(), turned);
  rotate.SetEnabled(true);
  game.app->Step(10);
  EXPECT_GT(object->transform().localRotation(), turned);
}

TEST_F(SmallEffectsTest, ShineStartsAtARandomPointOfItsCycle) {
  std::vector<float> starts;
  for (int i = 0; i < 4; ++i) {
    engine::GameObject& g = engine::CreateObject("Shiny");
    auto& animator = g.AddComponent<engine::Animator>();
    animator.controller = ShineClips();
    // Shine is added while its object is switched off, so the state and time read below are what
    // switching it on left behind, with no frame stepped in between.
    g.SetActive(false);
    g.AddComponent<Shine>();
    g.SetActive(true);
    EXPECT_EQ(animator.currentState(), Shine::kState);
    starts.push_back(animator.normalizedTime());
  }
  for (float t : starts) {
    EXPECT_GE(t, 0);
    EXPECT_LE(t, 1);
  }
  // A fixed starting point would make these two equal.
  EXPECT_NE(starts[0], starts[1]);
}

TEST_F(SmallEffectsTest, AnimationEndsHideOrDestroyTheirObject) {
  engine::GameObject& hidden = engine::CreateObject("Hidden");
  hidden.AddComponent<SetActiveFalse>().OnAnimationEvent("SomethingElse");
  EXPECT_TRUE(hidden.activeSelf());
  hidden.GetComponent<SetActiveFalse>()->OnAnimationEvent(SetActiveFalse::kEvent);
  EXPECT_FALSE(hidden.activeSelf());

  // The weak handle can still be asked after the component is gone. The check comes one frame
  // after the event, and by then the whole object is gone, not just the component.
  engine::Weak<AutoDestroy> gone(&object->AddComponent<AutoDestroy>());
  gone->OnAnimationEvent(AutoDestroy::kEvent);
  game.app->Step(1);
  EXPECT_FALSE(gone);
  EXPECT_EQ(engine::Find("Thing"), nullptr);
}

}  // namespace
}  // namespace golf::testing
