// Easing, curves, tweens and the animator, through the real frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/anim/curve.hpp"
#include "engine/anim/tween.hpp"
#include "engine/core/app.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "tests/support/test_app.hpp"

namespace {

using namespace engine;
using golf::testing::HeadlessOptions;
using golf::testing::SceneGame;
using golf::testing::TempDir;

/// A headless game whose frames are 0.02 s long, so durations map to whole frames.
struct Game {
  TempDir dir;
  std::unique_ptr<App> app;
  Game() {
    auto o = HeadlessOptions(dir.path());
    o.headlessFrameStep = 0.02;
    app = std::make_unique<App>(o);
    app->RegisterScene("A", [](Scene&) {});
    app->RegisterScene("B", [](Scene&) {});
    app->LoadSceneImmediate("A");
  }
};

TEST(Easing, EndsAreFixedAndBackOvershoots) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                 Ease::OutCubic, Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine,
                 Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, Ease::InBack, Ease::OutBack,
                 Ease::InOutBack, Ease::OutElastic, Ease::OutBounce}) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_NEAR(Evaluate(e, 0), 0, 1e-3f);
    EXPECT_NEAR(Evaluate(e, 1), 1, 1e-3f);
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
}

TEST(Curves, HermiteThroughKeysHoldsOutsideAndMayOvershoot) {
  AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
  EXPECT_FLOAT_EQ(line.Evaluate(1), 2);
  EXPECT_FLOAT_EQ(line.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(line.Evaluate(3), 4);
  AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
  EXPECT_LT(smooth.Evaluate(0.1f), 0.1f);  // slow start
  // Steep tangents leave the keys' range between them: callers lerp with it unclamped.
  AnimationCurve overshoot({{0, 0, 0, 6}, {1, 1, 0, 0}});
  float peak = 0;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, overshoot.Evaluate(i / 100.0f));
  EXPECT_GT(peak, 1.05f);
  EXPECT_FLOAT_EQ(overshoot.Evaluate(1), 1);
  EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0);
  AnimationCurve sampled = AnimationCurve::FromEase(Ease::OutCubic);
  for (float t : {0.1f, 0.33f, 0.5f, 0.8f})
    EXPECT_NEAR(sampled.Evaluate(t), Evaluate(Ease::OutCubic, t), 5e-3f);
}

TEST(Tweens, MoveArrivesOnTimeAndCompletesOnce) {
  Game g;
  GameObject& go = CreateObject("mover");
  int completed = 0;
  Tween::Move(go.transform(), {10, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
    ++completed;
  });
  g.app->Step(12);  // 0.24 s
  EXPECT_NEAR(go.transform().position().x, 4.8f, 0.05f);
  g.app->Step(20);
  EXPECT_FLOAT_EQ(go.transform().position().x, 10.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tween::activeCount(), 0);
}

TEST(Tweens, DelaysLoopsCurvesAndPausedTime) {
  Game g;
  float value = -1;
  Tween::Value(0, 1, 0.2f, [&](float v) { value = v; }).SetDelay(0.1f);
  g.app->Step(4);  // 0.08 s: still waiting
  EXPECT_EQ(value, -1);
  g.app->Step(16);
  EXPECT_FLOAT_EQ(value, 1);

  // A yoyo played twice ends where it began.
  float yoyo = -1;
  Tween::Value(0, 1, 0.1f, [&](float v) { yoyo = v; }).SetLoops(2, LoopType::Yoyo);
  g.app->Step(3);
  EXPECT_GT(yoyo, 0.5f);
  g.app->Step(10);
  EXPECT_FLOAT_EQ(yoyo, 0);

  // An overshooting curve is applied without clamping (camera moves rely on it).
  float camera = 0;
  Tween::Value(0, 10, 0.4f, [&](float v) {
    camera = std::max(camera, v);
  }).SetEase(AnimationCurve({{0, 0, 0, 6}, {1, 1, 0, 0}}));
  g.app->Step(25);
  EXPECT_GT(camera, 10.5f);

  // Paused game: scaled tweens wait, unscaled ones run.
  Time::SetTimeScale(0);
  float scaled = 0, unscaled = 0;
  Tween::Value(0, 1, 0.1f, [&](float v) { scaled = v; });
  Tween::Value(0, 1, 0.1f, [&](float v) { unscaled = v; }).SetUnscaled();
  g.app->Step(10);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 1);
  Time::SetTimeScale(1);
}

TEST(Tweens, EndWithTheirTargetOrScene) {
  Game g;
  GameObject& go = CreateObject("fading");
  auto& sprite = go.AddComponent<SpriteRenderer>();
  bool completed = false;
  Tween::Fade(sprite, 0, 1.0f).OnComplete([&] { completed = true; });
  g.app->Step(5);
  EXPECT_LT(sprite.color.a, 1.0f);
  Destroy(go);
  g.app->Step(60);  // no touch of the freed renderer, no completion
  EXPECT_FALSE(completed);

  float unlinked = 0;
  Tween::Value(0, 1, 1.0f, [&](float v) { unlinked = v; });
  g.app->Step(5);
  g.app->LoadSceneImmediate("B");
  float at = unlinked;
  g.app->Step(60);
  EXPECT_EQ(unlinked, at);

  // Kill with completion jumps to the end.
  GameObject& other = CreateObject("other");
  Tween t = Tween::Scale(other.transform(), {3, 3}, 1.0f);
  g.app->Step(2);
  t.Complete();
  EXPECT_EQ(other.transform().localScale(), (Vector2{3, 3}));
  EXPECT_FALSE(t.isActive());
}

/// A coin that destroys itself when its pop clip ends.
class PopReceiver : public Component, public AnimationEventReceiver {
 public:
  std::vector<std::string> events;
  void OnAnimationEvent(const std::string& name) override {
    events.push_back(name);
    if (name == "DestroyIt") Destroy(gameObject());
  }
};

std::shared_ptr<AnimationClip> Clip(std::string name, float length, bool loop, AnimationCurve scale,
                                    std::vector<AnimationEvent> events = {}) {
  auto c = std::make_shared<AnimationClip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = loop;
  c->tracks.push_back({"", AnimatedProperty::Scale, std::move(scale), {}});
  c->events = std::move(events);
  return c;
}

std::shared_ptr<AnimatorController> CoinController() {
  auto ctl = std::make_shared<AnimatorController>();
  ctl->AddState("Idle",
                Clip("Idle", 1.0f, true, AnimationCurve::Linear(0, 1, 1, 2), {{0.5f, "Half"}}));
  ctl->AddState("PopStar", Clip("PopStar", 0.2f, false, AnimationCurve::Linear(0, 1, 0.2f, 0),
                                {{0.2f, "DestroyIt"}}));
  ctl->AddState("Flag", Clip("Flag", 0.4f, false, AnimationCurve::Linear(0, 1, 0.4f, 3)), "Idle");
  ctl->AddTransition("", "Pop", "PopStar");
  return ctl;
}

TEST(Animator, CycleTimeIsTheRemainderBitForBit) {
  // Times a looping clip reaches: inside the first cycle, on and a float beside the end of a
  // cycle (where a rounded quotient is one off), long runs, odd lengths, and past the bound
  // where it leaves the sum to the library.
  std::vector<std::pair<float, float>> cases;
  for (float length : {1.0f, 0.3f, 1.4f, 2.2f, 3.0f, 1e-4f, 0.35f}) {
    for (float n : {0.0f, 1.0f, 2.0f, 3.0f, 7.0f, 10.0f, 1000.0f, 123457.0f}) {
      const float at = n * length;
      for (float t : {at, std::nextafter(at, 0.0f), std::nextafter(at, 1e30f), at + 0.37f * length})
        cases.emplace_back(t, length);
    }
    cases.emplace_back(6.0e8f * length, length);
  }
  for (float t = 0; t < 40; t += 0.02f) cases.emplace_back(t, 2.2f);  // frame after frame
  for (auto [time, length] : cases) {
    const float want = std::fmod(time, length), got = engine::CycleTime(time, length);
    EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0)
        << time << " in " << length << ": " << got << " against " << want;
  }
}

TEST(Animator, LoopingStateFiresItsEventsEveryCycle) {
  Game g;
  GameObject& coin = CreateObject("coin");
  auto& receiver = coin.AddComponent<PopReceiver>();
  auto& anim = coin.AddComponent<Animator>();
  anim.controller = CoinController();
  g.app->Step(26);  // 0.52 s
  EXPECT_EQ(anim.currentState(), "Idle");
  EXPECT_NEAR(coin.transform().localScale().x, 1.52f, 0.03f);
  g.app->Step(100);  // two more seconds: two more half-way events
  EXPECT_EQ(receiver.events, (std::vector<std::string>{"Half", "Half", "Half"}));
  EXPECT_GT(anim.normalizedTime(), 2.0f);
}

TEST(Animator, TriggerPlaysAClipWhoseEndEventDestroysTheObject) {
  Game g;
  GameObject& coin = CreateObject("coin");
  auto& receiver = coin.AddComponent<PopReceiver>();
  auto& anim = coin.AddComponent<Animator>();
  anim.controller = CoinController();
  g.app->Step(2);
  anim.SetTrigger("Pop");
  g.app->Step(5);  // 0.1 s into the pop
  EXPECT_EQ(anim.currentState(), "PopStar");
  EXPECT_NEAR(coin.transform().localScale().x, 0.5f, 0.11f);
  EXPECT_TRUE(receiver.events.empty());
  g.app->Step(8);
  EXPECT_EQ(Find("coin"), nullptr);
}

TEST(Animator, PlayFromAPointOfTheCycleAndFollowOnStates) {
  Game g;
  GameObject& flag = CreateObject("flag");
  auto& anim = flag.AddComponent<Animator>();
  anim.controller = CoinController();
  int ends = 0;
  anim.AddEventListener([&](const std::string&) { ++ends; });
  anim.Play("Flag", 0.5f);  // the pose shows at once
  EXPECT_NEAR(flag.transform().localScale().x, 2.0f, 1e-4f);
  g.app->Step(11);  // 0.22 s more: past the end, into Idle
  EXPECT_EQ(anim.currentState(), "Idle");
  EXPECT_TRUE(anim.HasState("PopStar"));
  anim.Play("Nowhere");  // unknown: logged, nothing changes
  EXPECT_EQ(anim.currentState(), "Idle");
  // A disabled animator holds its pose.
  anim.SetEnabled(false);
  float held = flag.transform().localScale().x;
  g.app->Step(10);
  EXPECT_EQ(flag.transform().localScale().x, held);
  EXPECT_EQ(ends, 0);
}

// A game that draws nothing plays the same states, times and events as one that draws; it
// writes what play may read (a transform with a collider) but no look, and nothing a clip or
// tween says only shows, whose timing and callbacks it keeps.
TEST(Animator, ASimulationOnlyGameKeepsTimeAndEventsButPosesNoLooks) {
  struct Seen {
    std::vector<std::string> events;
    std::string state;
    float normalizedTime = 0;
    Vector2 coinScale, flagScale, ringScale;
    float coinAlpha = 0, ringAlpha = 0;
    int samples = 0;
    int tweensDone = 0;
  };
  auto play = [](bool simulationOnly) {
    Seen seen;
    SceneGame game(simulationOnly, 0.02);
    App& app = game.app;

    GameObject& coin = CreateObject("coin");
    auto& coinSprite = coin.AddComponent<SpriteRenderer>();
    coin.AddComponent<CircleCollider2D>().SetTrigger(true);
    auto& receiver = coin.AddComponent<PopReceiver>();
    auto pulse = Clip("Idle", 1.0f, true, AnimationCurve::Linear(0, 1, 1, 2), {{0.5f, "Half"}});
    pulse->tracks.push_back({"", AnimatedProperty::Alpha, AnimationCurve::Linear(0, 1, 1, 0), {}});
    auto coinStates = std::make_shared<AnimatorController>();
    coinStates->AddState("Idle", pulse);
    auto& anim = coin.AddComponent<Animator>();
    anim.controller = coinStates;

    GameObject& flag = CreateObject("flag", &coin.transform());
    auto sway = Clip("Sway", 0.4f, true, AnimationCurve::Linear(0, 1, 0.4f, 3));
    sway->onlyShows = true;
    sway->sample = [&seen](GameObject&, float) { ++seen.samples; };
    auto flagStates = std::make_shared<AnimatorController>();
    flagStates->AddState("Sway", sway);
    flag.AddComponent<Animator>().controller = flagStates;

    GameObject& ring = CreateObject("ring");
    auto& ringSprite = ring.AddComponent<SpriteRenderer>();
    Tween::Scale(ring.transform(), {2, 2}, 0.2f).SetOnlyShows().OnComplete([&seen] {
      ++seen.tweensDone;
    });
    Tween::Fade(ringSprite, 0, 0.3f).OnComplete([&seen] { ++seen.tweensDone; });

    app.Step(26);  // 0.52 s
    seen.events = receiver.events;
    seen.state = anim.currentState();
    seen.normalizedTime = anim.normalizedTime();
    seen.coinScale = coin.transform().localScale();
    seen.coinAlpha = coinSprite.color.a;
    seen.flagScale = flag.transform().localScale();
    seen.ringScale = ring.transform().localScale();
    seen.ringAlpha = ringSprite.color.a;
    return seen;
  };
  const Seen drawn = play(false), unseen = play(true);
  EXPECT_EQ(drawn.events, (std::vector<std::string>{"Half"}));
  EXPECT_NEAR(drawn.coinAlpha, 0.48f, 0.01f);
  EXPECT_GT(drawn.flagScale.x, 1.1f);
  EXPECT_GT(drawn.samples, 0);
  EXPECT_EQ(drawn.ringScale, (Vector2{2, 2}));
  EXPECT_EQ(drawn.ringAlpha, 0);

  EXPECT_EQ(unseen.events, drawn.events);
  EXPECT_EQ(unseen.state, drawn.state);
  EXPECT_EQ(unseen.normalizedTime, drawn.normalizedTime);
  EXPECT_EQ(unseen.coinScale, drawn.coinScale);  // a transform: play may read it
  EXPECT_EQ(unseen.tweensDone, 2);
  EXPECT_EQ(unseen.tweensDone, drawn.tweensDone);
  // Looks and what only shows keep the values they were made with.
  EXPECT_EQ(unseen.coinAlpha, 1);
  EXPECT_EQ(unseen.flagScale, (Vector2{1, 1}));
  EXPECT_EQ(unseen.samples, 0);
  EXPECT_EQ(unseen.ringScale, (Vector2{1, 1}));
  EXPECT_EQ(unseen.ringAlpha, 1);
}

// Where a simulation-only game leaves an animator asleep (its pose moves no collider), it still
// counts its time, follows triggers, ends clips and fires events on the frames a drawing game
// does, and poses again from the frame a collider comes under what it moves.
TEST(Animator, ASleepingAnimatorWakesOnTheFramesAWakeOneActs) {
  struct Seen {
    std::vector<std::string> events;
    std::vector<float> times;         // normalized time after each step
    std::vector<float> pictureScale;  // the moved child, after each step
    std::string state;
  };
  auto play = [](bool simulationOnly) {
    Seen seen;
    SceneGame game(simulationOnly, 0.02);
    App& app = game.app;

    GameObject& root = CreateObject("portal");
    GameObject& picture = CreateObject("picture", &root.transform());
    auto spin = std::make_shared<AnimationClip>();
    spin->name = "Spin";
    spin->length = 0.3f;
    spin->loop = true;
    spin->tracks.push_back(
        {"picture", AnimatedProperty::Scale, AnimationCurve::Linear(0, 1, 0.3f, 2), {}});
    auto fade = std::make_shared<AnimationClip>(*spin);  // ends on its own, with no event
    fade->name = "Fade";
    fade->length = 0.13f;
    fade->loop = false;
    auto pop = Clip("Pop", 0.1f, false, AnimationCurve::Linear(0, 1, 0.1f, 3),
                    {{0, "Popping"}, {0.1f, "Popped"}});
    auto states = std::make_shared<AnimatorController>();
    states->AddState("Spin", spin);
    states->AddState("Fade", fade, "Pop");
    states->AddState("Pop", pop, "Spin");
    states->AddTransition("Spin", "Pop", "Fade");
    auto& anim = root.AddComponent<Animator>();
    anim.controller = states;
    anim.speed = 1.3f;  // a time that is no sum of whole frames
    anim.AddEventListener([&seen](const std::string& name) {
      seen.events.push_back(name + " after " + std::to_string(seen.times.size()));
    });

    auto step = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        app.Step(1);
        seen.times.push_back(anim.normalizedTime());
        seen.pictureScale.push_back(picture.transform().localScale().x);
      }
    };
    step(20);
    anim.SetTrigger("Pop");
    step(10);
    picture.AddComponent<BoxCollider2D>().SetTrigger(true);
    step(10);
    seen.state = anim.currentState();
    return seen;
  };
  const Seen drawn = play(false), unseen = play(true);
  EXPECT_EQ(drawn.events, (std::vector<std::string>{"Popping after 25", "Popped after 28"}));
  EXPECT_EQ(drawn.state, "Spin");
  EXPECT_EQ(unseen.events, drawn.events);
  EXPECT_EQ(unseen.state, drawn.state);
  ASSERT_EQ(unseen.times.size(), drawn.times.size());
  for (size_t i = 0; i < drawn.times.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(&unseen.times[i], &drawn.times[i], sizeof(float)), 0);
    if (i < 30) {
      EXPECT_EQ(unseen.pictureScale[i], 1);  // nothing play reads moves
    } else {
      EXPECT_EQ(unseen.pictureScale[i], drawn.pictureScale[i]);
    }
  }
  EXPECT_NE(drawn.pictureScale[35], 1);
}

// A sleeper whose clip loops leaves the frame's walk in a game that draws nothing and counts
// the frames it missed when it is read or brought back. However long it waits and whatever
// brings it back, its clock, events and pose are those of a drawing game, where it never sleeps.
TEST(Animator, ASleeperOutOfTheWalkKeepsTheClockOfOneThatNeverSlept) {
  enum class Poke { None, Trigger, Speed, Unscaled, Disable, Deactivate, Collider, Controller };
  struct Case {
    const char* name;
    Poke poke;
    int pokeAt;  // frames played before it
    int frames;
  };
  const Case cases[] = {
      {"read after many frames", Poke::None, 4500, 6000},  // more than the system keeps
      {"trigger", Poke::Trigger, 700, 760},
      {"speed", Poke::Speed, 333, 400},
      {"unscaled clock", Poke::Unscaled, 333, 400},
      {"disabled a while", Poke::Disable, 250, 400},
      {"object inactive a while", Poke::Deactivate, 250, 400},
      {"a collider under what it moves", Poke::Collider, 300, 340},
      {"another controller", Poke::Controller, 300, 340},
  };
  // The watcher's clip fires on every cycle and never sleeps; mid-walk, on its fourth tick it
  // brings back the sleepers made before and after it, on its fifth reads them and on its
  // sixth wakes them.
  auto play = [](const Case& c, bool simulationOnly) {
    std::vector<std::string> seen;
    SceneGame game(simulationOnly, 0.02);
    App& app = game.app;
    Time::SetTimeScale(0.75f);  // scaled and unscaled steps differ

    auto spin = Clip("Spin", 0.3f, true, AnimationCurve::Linear(0, 1, 0.3f, 2));
    auto pop = Clip("Pop", 0.1f, false, AnimationCurve::Linear(0, 1, 0.1f, 3), {{0.1f, "Popped"}});
    auto states = std::make_shared<AnimatorController>();
    states->AddState("Spin", spin);
    states->AddState("Pop", pop, "Spin");
    states->AddTransition("Spin", "Pop", "Pop");
    auto faster = std::make_shared<AnimatorController>(*states);
    faster->states[0].speed = 2.5f;

    auto makeSleeper = [&](const char* name) -> Animator& {
      GameObject& go = CreateObject(name);
      auto& anim = go.AddComponent<Animator>();
      anim.controller = states;
      anim.speed = 1.3f;  // a time that is no sum of whole frames
      anim.AddEventListener([&seen, &app, name](const std::string& event) {
        seen.push_back(std::to_string(app.clock().frameCount) + " " + name + " " + event);
      });
      return anim;
    };
    Animator& before = makeSleeper("before");
    GameObject& watcher = CreateObject("watcher");
    auto& watch = watcher.AddComponent<Animator>();
    auto tick = std::make_shared<AnimatorController>();
    tick->AddState(
        "Tick", Clip("Tick", 0.5f, true, AnimationCurve::Linear(0, 1, 0.5f, 1), {{0.25f, "Tick"}}));
    watch.controller = tick;
    Animator& after = makeSleeper("after");
    auto note = [&](Animator& anim, bool posed = false) {
      const float t = anim.normalizedTime();
      uint32_t bits = 0;
      std::memcpy(&bits, &t, sizeof bits);
      seen.push_back(std::to_string(app.clock().frameCount) + " " + anim.gameObject().name + " " +
                     anim.currentState() + " " + std::to_string(bits));
      // Only a pose play reads is written in both games.
      if (posed) seen.push_back("scale " + std::to_string(anim.transform().localScale().x));
    };
    int ticks = 0;
    watch.AddEventListener([&](const std::string&) {
      if (++ticks == 4) {
        before.speed = 0.9f;
        after.speed = 0.9f;
      } else if (ticks == 5) {
        note(before);
        note(after);
      } else if (ticks == 6) {
        before.SetTrigger("Pop");
        after.SetTrigger("Pop");
      }
    });
    for (int frame = 0; frame < c.frames; ++frame) {
      if (frame == c.pokeAt / 3) note(after);  // a read in between changes nothing
      if (frame == c.pokeAt) {
        switch (c.poke) {
          case Poke::None: break;
          case Poke::Trigger: after.SetTrigger("Pop"); break;
          case Poke::Speed: after.speed = 0.7f; break;
          case Poke::Unscaled: after.unscaledTime = true; break;
          case Poke::Disable: after.SetEnabled(false); break;
          case Poke::Deactivate: after.gameObject().SetActive(false); break;
          case Poke::Collider:
            after.gameObject().AddComponent<BoxCollider2D>().SetTrigger(true);
            break;
          case Poke::Controller: after.controller = faster; break;
        }
      }
      if (frame == c.pokeAt + 37) {
        if (c.poke == Poke::Disable) after.SetEnabled(true);
        if (c.poke == Poke::Deactivate) after.gameObject().SetActive(true);
      }
      app.Step(1);
    }
    note(before);
    note(after, c.poke == Poke::Collider);
    return seen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawn = play(c, false), unseen = play(c, true);
    EXPECT_EQ(unseen, drawn);
    // The watcher woke both: the one before it in the walk pops a frame later than the one after.
    auto frameOf = [&drawn](const char* what) {
      for (const std::string& line : drawn)
        if (line.find(what) != std::string::npos) return std::stol(line);
      return -1L;
    };
    EXPECT_GT(frameOf("after Popped"), 0);
    EXPECT_EQ(frameOf("before Popped"), frameOf("after Popped") + 1);
  }
}

}  // namespace
