// Physics through the real frame loop: drag, triggers, tunnelling, queries, contacts, sync.
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/collision2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "tests/support/test_app.hpp"

namespace {

using namespace engine;
using golf::testing::HeadlessOptions;
using golf::testing::TempDir;

/// A headless game that runs exactly one fixed step per frame.
struct StepGame {
  TempDir dir;
  std::unique_ptr<App> app;
  StepGame() {
    auto o = HeadlessOptions(dir.path());
    o.headlessFrameStep = Time::fixedDeltaTime;
    app = std::make_unique<App>(o);
    app->RegisterScene("Physics", [](Scene&) {});
    app->LoadSceneImmediate("Physics");
  }
  Scene& scene() { return app->activeScene(); }
  PhysicsWorld& world() { return scene().Service<PhysicsWorld>(); }
};

/// Records every trigger and collision callback its object receives.
class Probe : public Component {
 public:
  std::vector<std::string> log;
  std::vector<Collision2D> collisions;
  void OnTriggerEnter2D(Collider2D& other) override { log.push_back("enter " + other.name()); }
  void OnTriggerStay2D(Collider2D&) override { ++stays; }
  void OnTriggerExit2D(Collider2D& other) override { log.push_back("exit " + other.name()); }
  void OnCollisionEnter2D(const Collision2D& c) override {
    log.push_back("hit " + c.collider->name());
    collisions.push_back(c);
  }
  int stays = 0;
};

GameObject& Ball(Scene& scene, Vector2 at, Vector2 velocity, float radius = 0.25f,
                 bool bullet = true) {
  GameObject& go = scene.CreateObject("ball");
  go.transform().SetLocalPosition(at);
  auto& rb = go.AddComponent<Rigidbody2D>();
  rb.SetBullet(bullet);
  rb.SetVelocity(velocity);
  go.AddComponent<CircleCollider2D>().SetRadius(radius);
  return go;
}

GameObject& StaticBox(Scene& scene, std::string name, Vector2 center, Vector2 size,
                      bool trigger = false, int layer = 0) {
  GameObject& go = scene.CreateObject(std::move(name));
  go.layer = layer;
  go.transform().SetLocalPosition(center);
  auto& box = go.AddComponent<BoxCollider2D>();
  box.SetSize(size);
  box.SetTrigger(trigger);
  return go;
}

GameObject& StaticCircle(Scene& scene, std::string name, Vector2 center, float radius,
                         bool trigger = false, int layer = 0) {
  GameObject& go = scene.CreateObject(std::move(name));
  go.layer = layer;
  go.transform().SetLocalPosition(center);
  auto& c = go.AddComponent<CircleCollider2D>();
  c.SetRadius(radius);
  c.SetTrigger(trigger);
  return go;
}

TEST(PhysicsDrag, OneSecondAtTheFixedStepFollowsTheDampingLaw) {
  // v(n+1) = v(n) / (1 + dt * drag) per fixed step, 50 steps in a second.
  for (float drag : {0.0f, 0.5f, 2.0f, 8.0f}) {
    SCOPED_TRACE(drag);
    StepGame g;
    GameObject& ball = Ball(g.scene(), {0, 0}, {10, 0});
    ball.GetComponent<Rigidbody2D>()->SetDrag(drag);
    g.app->Step(50);
    ASSERT_EQ(g.world().stepCount(), 50);
    double expected = 10.0 * std::pow(1.0 / (1.0 + 0.02 * drag), 50);
    float speed = ball.GetComponent<Rigidbody2D>()->velocity().Magnitude();
    EXPECT_NEAR(speed, expected, 1e-4 * 10);
    // The transform follows the body.
    EXPECT_NEAR(ball.transform().position().x, ball.GetComponent<Rigidbody2D>()->position().x,
                1e-6);
  }
}

TEST(PhysicsTriggers, BallCrossingASensorEntersAndExitsOnce) {
  StepGame g;
  GameObject& sensor = StaticBox(g.scene(), "sensor", {3, 0}, {1, 1}, true);
  auto& sensorProbe = sensor.AddComponent<Probe>();
  GameObject& ball = Ball(g.scene(), {0, 0}, {5, 0});
  auto& ballProbe = ball.AddComponent<Probe>();
  g.app->Step(100);
  EXPECT_EQ(sensorProbe.log, (std::vector<std::string>{"enter ball", "exit ball"}));
  EXPECT_EQ(ballProbe.log, (std::vector<std::string>{"enter sensor", "exit sensor"}));
  // 1.5 units of overlap at 5 units per second: several steps of stay in between.
  EXPECT_GT(sensorProbe.stays, 3);
  EXPECT_GT(ball.transform().position().x, 5.0f);  // a trigger never stops the ball
}

TEST(PhysicsTriggers, FastBallDoesNotSkipASmallTrigger) {
  // 60 units per second moves the ball 1.2 per step, far more than ball and trigger together
  // (0.3 across): the step before the trigger ends short of it and the next one beyond it.
  // The mode may also change after the body has stepped once at rest.
  struct Case {
    bool bullet;
    bool late;
    size_t events;
  };
  for (Case c :
       {Case{true, false, 2}, Case{false, false, 0}, Case{true, true, 2}, Case{false, true, 0}}) {
    SCOPED_TRACE(testing::Message() << c.bullet << " late " << c.late);
    StepGame g;
    GameObject& coin = StaticCircle(g.scene(), "coin", {5.5f, 0}, 0.05f, true);
    auto& coinProbe = coin.AddComponent<Probe>();
    GameObject& ball = Ball(g.scene(), {0, 0}, c.late ? Vector2{} : Vector2{60, 0}, 0.1f,
                            c.late ? !c.bullet : c.bullet);
    auto& ballProbe = ball.AddComponent<Probe>();
    if (c.late) {
      g.app->Step(1);
      auto& rb = *ball.GetComponent<Rigidbody2D>();
      rb.SetBullet(c.bullet);
      rb.SetVelocity({60, 0});
    }
    g.app->Step(10);
    EXPECT_EQ(coinProbe.log.size(), c.events);
    if (c.bullet) {
      EXPECT_EQ(coinProbe.log, (std::vector<std::string>{"enter ball", "exit ball"}));
      EXPECT_EQ(ballProbe.log, (std::vector<std::string>{"enter coin", "exit coin"}));
    }
  }
}

TEST(PhysicsTriggers, ASweepFindsEveryKindOfTriggerInItsPath) {
  // A bullet at 60 units per second crosses a small trigger at x = 5.5 whole between its
  // fourth and fifth steps, so only the sweep can see it. The sweep leaves out Box2D's query
  // when no trigger's box is near its path; each kind of trigger, and each way of coming into
  // the path after play began, must still be found. Far-off triggers of both kinds make sure the
  // sweep has something to look past.
  enum class Kind { Own, Shared, Kinematic };
  enum class Late { No, MovedIn, Made, Enabled, BecameTrigger, KinematicSlidesIn };
  struct Case {
    const char* what;
    Kind kind;
    Late late;
    Vector2 at;
    size_t events;
  };
  const Case cases[] = {
      {"own body", Kind::Own, Late::No, {5.5f, 0}, 2},
      {"shared body", Kind::Shared, Late::No, {5.5f, 0}, 2},
      {"kinematic body", Kind::Kinematic, Late::No, {5.5f, 0}, 2},
      {"beside the path", Kind::Own, Late::No, {5.5f, 0.4f}, 0},
      {"own body moved into the path", Kind::Own, Late::MovedIn, {5.5f, 6}, 2},
      {"shared cell made during play", Kind::Shared, Late::Made, {5.5f, 0}, 2},
      {"own body made during play", Kind::Own, Late::Made, {5.5f, 0}, 2},
      {"shared cell enabled during play", Kind::Shared, Late::Enabled, {5.5f, 0}, 2},
      {"solid made a trigger during play", Kind::Own, Late::BecameTrigger, {5.5f, 0}, 2},
      {"kinematic body sliding into the path",
       Kind::Kinematic,
       Late::KinematicSlidesIn,
       {5.5f, 0.9f},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepGame g;
    auto shared = [&](std::string name, Vector2 at) -> GameObject& {
      GameObject& go = g.scene().CreateObject(std::move(name));
      go.transform().SetLocalPosition(at);
      auto& box = go.AddComponent<BoxCollider2D>();
      box.SetSize({0.1f, 0.1f});
      box.SetTrigger(true);
      box.SetOnSharedBody(true);
      return go;
    };
    shared("far cell", {5.5f, -8});
    StaticCircle(g.scene(), "far coin", {-4, 3}, 0.05f, true);
    GameObject& ball = Ball(g.scene(), {0, 0}, {60, 0}, 0.1f);
    auto& ballProbe = ball.AddComponent<Probe>();
    auto make = [&]() -> GameObject& {
      const bool trigger = c.late != Late::BecameTrigger;
      if (c.kind == Kind::Shared) return shared("trigger", c.at);
      if (c.kind == Kind::Own) return StaticCircle(g.scene(), "trigger", c.at, 0.05f, trigger);
      GameObject& go = StaticCircle(g.scene(), "trigger", c.at, 0.05f, trigger);
      auto& rb = go.AddComponent<Rigidbody2D>();
      rb.SetBodyType(RigidbodyType2D::Kinematic);
      // 0.9 down in the 4.5 steps before the ball's crossing: in its path only by then.
      if (c.late == Late::KinematicSlidesIn) rb.SetVelocity({0, -10});
      return go;
    };
    GameObject* trigger = c.late == Late::Made ? nullptr : &make();
    if (trigger && c.late == Late::Enabled) trigger->GetComponent<Collider2D>()->SetEnabled(false);
    g.app->Step(2);  // the sweep has looked past the far triggers, with nothing in the way
    switch (c.late) {
      case Late::MovedIn: trigger->transform().SetLocalPosition({5.5f, 0}); break;
      case Late::Made: trigger = &make(); break;
      case Late::Enabled: trigger->GetComponent<Collider2D>()->SetEnabled(true); break;
      case Late::BecameTrigger: trigger->GetComponent<Collider2D>()->SetTrigger(true); break;
      default: break;
    }
    auto& probe = trigger->AddComponent<Probe>();
    g.app->Step(8);
    ASSERT_GT(ball.transform().position().x, 6.0f);
    const std::vector<std::string> crossed = {"enter ball", "exit ball"};
    EXPECT_EQ(probe.log, c.events ? crossed : std::vector<std::string>{});
    EXPECT_EQ(ballProbe.log, c.events ? (std::vector<std::string>{"enter trigger", "exit trigger"})
                                      : std::vector<std::string>{});
  }
}

TEST(PhysicsTriggers, SweptTriggerThatTheBallStopsInsideEntersOnce) {
  // The sweep reports only triggers crossed completely; one the ball ends inside comes from
  // Box2D a step later, and must not enter twice.
  StepGame g;
  GameObject& hole = StaticCircle(g.scene(), "hole", {3, 0}, 0.3f, true);
  auto& probe = hole.AddComponent<Probe>();
  GameObject& ball = Ball(g.scene(), {0, 0}, {30, 0}, 0.1f);
  auto& rb = *ball.GetComponent<Rigidbody2D>();
  for (int i = 0; i < 30 && ball.transform().position().x < 2.9f; ++i) g.app->Step(1);
  rb.SetVelocity({});
  rb.SetPosition({3, 0});
  g.app->Step(10);
  EXPECT_EQ(probe.log, (std::vector<std::string>{"enter ball"}));
}

TEST(PhysicsContacts, BallAtSpeed30DoesNotPassAOneCellWall) {
  for (bool bullet : {true, false}) {
    SCOPED_TRACE(bullet);
    StepGame g;
    GameObject& wall = StaticBox(g.scene(), "wall", {5.5f, 0}, {1, 6});
    wall.GetComponent<Collider2D>()->SetMaterial({0.4f, 0.8f});
    GameObject& ball = Ball(g.scene(), {0, 0}, {30, 0}, 0.25f, bullet);
    auto& probe = ball.AddComponent<Probe>();
    for (int i = 0; i < 100; ++i) {
      g.app->Step(1);
      ASSERT_LT(ball.transform().position().x, 5.0f - 0.25f + 0.02f) << "step " << i;
    }
    ASSERT_EQ(probe.collisions.size(), 1u);
    const Collision2D& hit = probe.collisions[0];
    EXPECT_EQ(hit.collider, wall.GetComponent<Collider2D>());
    EXPECT_EQ(hit.otherCollider, ball.GetComponent<Collider2D>());
    EXPECT_NEAR(hit.relativeVelocity.Magnitude(), 30.0f, 0.5f);  // the speed of the impact
    ASSERT_EQ(hit.contactCount(), 1);
    EXPECT_NEAR(hit.GetContact(0).point.x, 5.0f, 0.05f);
    EXPECT_NEAR(hit.GetContact(0).normal.x, -1.0f, 1e-3f);  // from the wall towards the ball
    EXPECT_LT(ball.GetComponent<Rigidbody2D>()->velocity().x, -10.0f);  // it bounced
  }
}

TEST(PhysicsContacts, CallbacksMayDestroyAndDisableWhatTheyTouch) {
  // A coin that destroys itself, a gate that disables its collider: both in their callbacks.
  class SelfDestruct : public Component {
   public:
    void OnTriggerEnter2D(Collider2D&) override { Destroy(gameObject()); }
  };
  class Gate : public Component {
   public:
    void OnCollisionEnter2D(const Collision2D&) override {
      GetComponent<Collider2D>()->SetEnabled(false);
    }
  };
  StepGame g;
  StaticCircle(g.scene(), "coin", {2, 0}, 0.2f, true).AddComponent<SelfDestruct>();
  StaticBox(g.scene(), "gate", {5, 0}, {0.5f, 4}).AddComponent<Gate>();
  GameObject& ball = Ball(g.scene(), {0, 0}, {10, 0});
  auto& probe = ball.AddComponent<Probe>();
  g.app->Step(80);
  EXPECT_EQ(Find("coin"), nullptr);
  // The gate was hit once (the step had already stopped the ball) and opened.
  EXPECT_EQ(probe.log, (std::vector<std::string>{"enter coin", "exit coin", "hit gate"}));
  EXPECT_LT(ball.transform().position().x, 5.0f);
  ball.GetComponent<Rigidbody2D>()->SetVelocity({10, 0});
  g.app->Step(20);
  EXPECT_GT(ball.transform().position().x, 6.0f);
}

TEST(PhysicsTriggers, DisablingAColliderInsideATriggerReportsTheExit) {
  StepGame g;
  GameObject& sand = StaticBox(g.scene(), "sand", {0, 0}, {2, 2}, true);
  auto& sandProbe = sand.AddComponent<Probe>();
  GameObject& ball = Ball(g.scene(), {0, 0}, {});
  g.app->Step(3);
  ASSERT_EQ(sandProbe.log, (std::vector<std::string>{"enter ball"}));
  ball.GetComponent<Collider2D>()->SetEnabled(false);
  g.app->Step(2);
  EXPECT_EQ(sandProbe.log, (std::vector<std::string>{"enter ball", "exit ball"}));
  ball.GetComponent<Collider2D>()->SetEnabled(true);
  g.app->Step(2);
  EXPECT_EQ(sandProbe.log.back(), "enter ball");
  // Destroying the ball inside delivers the exit while the ball still exists.
  Destroy(ball);
  g.app->Step(2);
  EXPECT_EQ(sandProbe.log.back(), "exit ball");
}

TEST(PhysicsQueries, OverlapCircleIsExactAndMasked) {
  StepGame g;
  StaticBox(g.scene(), "wall", {0, 0}, {1, 1}, false, 3);
  StaticCircle(g.scene(), "post", {3, 0}, 0.5f, false, 5);
  StaticCircle(g.scene(), "coin", {6, 0}, 0.5f, true, 5);
  g.app->Step(1);
  struct Case {
    Vector2 point;
    float radius;
    LayerMask mask;
    QueryTriggers triggers;
    const char* expected;  // null: nothing
  };
  const Case cases[] = {
      {{0, 0}, 0.1f, LayerMask::All(), QueryTriggers::Ignore, "wall"},
      {{0, 0}, 0.1f, LayerMask::Of(5), QueryTriggers::Ignore, nullptr},
      // The circle's bounding box reaches over the box corner, the circle does not.
      {{0.9f, 0.9f}, 0.5f, LayerMask::All(), QueryTriggers::Ignore, nullptr},
      {{0.9f, 0.9f}, 0.6f, LayerMask::All(), QueryTriggers::Ignore, "wall"},
      {{3, 0.9f}, 0.45f, LayerMask::Of({3, 5}), QueryTriggers::Ignore, "post"},
      {{3, 0.9f}, 0.35f, LayerMask::All(), QueryTriggers::Ignore, nullptr},
      {{6, 0}, 0.1f, LayerMask::All(), QueryTriggers::Ignore, nullptr},
      {{6, 0}, 0.1f, LayerMask::All(), QueryTriggers::Collide, "coin"},
      {{6, 0}, 0.1f, LayerMask::Of(3), QueryTriggers::Collide, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.point.x << "," << c.point.y << " r" << c.radius << " mask " << c.mask.value);
    Collider2D* hit = Physics2D::OverlapCircle(c.point, c.radius, c.mask, c.triggers);
    if (c.expected) {
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->name(), c.expected);
    } else {
      EXPECT_EQ(hit, nullptr) << hit->name();
    }
  }
}

TEST(PhysicsQueries, RaycastReportsDistancePointAndRespectsMasksAndTriggers) {
  StepGame g;
  StaticBox(g.scene(), "near", {3, 0}, {1, 1}, false, 1);
  StaticBox(g.scene(), "far", {8, 0}, {1, 1}, false, 2);
  StaticBox(g.scene(), "beam-stop", {1.5f, 0}, {0.2f, 4}, true, 1);
  g.app->Step(1);
  struct Case {
    LayerMask mask;
    QueryTriggers triggers;
    float distance;
    const char* expected;
    float hitDistance;
  };
  const Case cases[] = {
      {LayerMask::All(), QueryTriggers::Ignore, Physics2D::kInfinity, "near", 2.5f},
      {LayerMask::Of(2), QueryTriggers::Ignore, Physics2D::kInfinity, "far", 7.5f},
      {LayerMask::All(), QueryTriggers::Collide, Physics2D::kInfinity, "beam-stop", 1.4f},
      {LayerMask::All(), QueryTriggers::Ignore, 2.0f, nullptr, 0},
      {LayerMask::Of(4), QueryTriggers::Ignore, 25.0f, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask.value << " d " << c.distance);
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {2, 0}, c.distance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->name(), c.expected);
    EXPECT_NEAR(hit.distance, c.hitDistance, 1e-4f);
    EXPECT_NEAR(hit.point.x, c.hitDistance, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
  }
  auto all = Physics2D::RaycastAll({0, 0}, {1, 0}, 25.0f);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider->name(), "near");
  EXPECT_EQ(all[1].collider->name(), "far");
}

TEST(PhysicsLayers, IgnoredLayerPairsPassThroughEachOther) {
  StepGame g;
  g.world().IgnoreLayerCollision(4, 6);
  StaticBox(g.scene(), "wall", {3, 0}, {1, 4}, false, 6);
  GameObject& ball = Ball(g.scene(), {0, 0}, {10, 0});
  ball.layer = 4;
  g.app->Step(50);
  EXPECT_GT(ball.transform().position().x, 5.0f);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(6, 4));
  // Putting the ball on a layer that collides, at run time, makes the wall solid again.
  ball.layer = 0;
  ball.GetComponent<Rigidbody2D>()->SetVelocity({-10, 0});
  g.app->Step(50);
  EXPECT_GT(ball.transform().position().x, 3.5f);
}

TEST(PhysicsSync, MovedTransformsMoveTheirBodiesAndParentsAreHonoured) {
  StepGame g;
  GameObject& root = g.scene().CreateObject("level");
  root.transform().SetLocalPosition({10, 0});
  GameObject& post = CreateObject("post", &root.transform());
  post.transform().SetLocalPosition({2, 0});
  post.AddComponent<CircleCollider2D>().SetRadius(0.5f);
  GameObject& ball = CreateObject("ball", &root.transform());
  ball.transform().SetLocalPosition({0, 3});
  auto& rb = ball.AddComponent<Rigidbody2D>();
  ball.AddComponent<CircleCollider2D>().SetRadius(0.25f);
  g.app->Step(1);
  EXPECT_NE(Physics2D::OverlapPoint({12, 0}), nullptr);
  // A static collider moved by its transform.
  post.transform().SetLocalPosition({2, 5});
  g.app->Step(1);
  EXPECT_EQ(Physics2D::OverlapPoint({12, 0}), nullptr);
  EXPECT_NE(Physics2D::OverlapPoint({12, 5}), nullptr);
  // A dynamic body under a parent: world velocity, local transform written back.
  rb.SetVelocity({1, 0});
  g.app->Step(50);
  EXPECT_NEAR(ball.transform().position().x, 11.0f, 1e-3f);
  EXPECT_NEAR(ball.transform().localPosition().x, 1.0f, 1e-3f);
  // Teleporting by transform keeps the velocity.
  ball.transform().SetLocalPosition({-5, 3});
  g.app->Step(1);
  EXPECT_NEAR(rb.position().x, 5.0f + 0.02f, 1e-3f);
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
  // MovePosition arrives in one step and leaves the velocity as it was; a move longer than a
  // step can sweep jumps there first and then the step moves on at that velocity.
  struct Move {
    float target;
    float after;
  };
  for (Move m : {Move{6.0f, 6.0f}, Move{20.0f, 20.02f}}) {
    rb.MovePosition({m.target, 3});
    g.app->Step(1);
    EXPECT_NEAR(rb.position().x, m.after, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
  }
}

TEST(PhysicsSync, BodiesFollowReparentingAndWritesAnywhereUpTheirChain) {
  StepGame g;
  GameObject& left = g.scene().CreateObject("left");
  GameObject& right = g.scene().CreateObject("right");
  right.transform().SetLocalPosition({20, 0});
  GameObject& arm = CreateObject("arm", &left.transform());
  GameObject& post = CreateObject("post", &arm.transform());
  post.transform().SetLocalPosition({2, 0});
  post.AddComponent<CircleCollider2D>().SetRadius(0.5f);
  g.app->Step(3);  // at rest for a while: the steps have seen the chain unchanged
  const struct {
    const char* what;
    std::function<void()> write;
    Vector2 at;
  } cases[] = {
      {"grandparent moved",
       [&] {
         left.transform().SetLocalPosition({0, 5});
       },
       {2, 5}},
      {"parent turned", [&] { arm.transform().SetLocalRotation(90); }, {0, 7}},
      // The post's own pose stays as it was; only its parent changes.
      {"re-parented, keeping its local pose",
       [&] { post.transform().SetParent(&right.transform(), false); },
       {22, 0}},
      {"new parent moved",
       [&] {
         right.transform().SetLocalPosition({20, -4});
       },
       {22, -4}},
      {"old parent moved",
       [&] {
         arm.transform().SetLocalPosition({-9, 0});
       },
       {22, -4}},
  };
  for (const auto& c : cases) {
    c.write();
    g.app->Step(1);
    const Collider2D* found = Physics2D::OverlapPoint(c.at);
    ASSERT_NE(found, nullptr) << c.what;
    EXPECT_EQ(found->name(), "post") << c.what;
  }
}

TEST(PhysicsSync, ScaledAndMovedCollidersRebuildTheirShapes) {
  StepGame g;
  // A beam whose length is its scale, as a laser sets it.
  GameObject& beam = StaticBox(g.scene(), "beam", {0, 0}, {1, 1}, true);
  auto& probe = beam.AddComponent<Probe>();
  Ball(g.scene(), {0.2f, 0}, {});
  g.app->Step(3);
  EXPECT_EQ(Physics2D::OverlapPoint({3, 0}, LayerMask::All(), QueryTriggers::Collide), nullptr);
  beam.transform().SetLocalScale({8, 1});
  g.app->Step(1);
  EXPECT_NE(Physics2D::OverlapPoint({3, 0}, LayerMask::All(), QueryTriggers::Collide), nullptr);
  beam.transform().SetLocalScale({6, 1});
  g.app->Step(3);
  // The ball stayed inside while the beam changed: one enter, no exit.
  EXPECT_EQ(probe.log, (std::vector<std::string>{"enter ball"}));
  // A collider on a child of a body, moved on the body.
  GameObject& cart = Ball(g.scene(), {10, 0}, {});
  cart.name = "cart";
  GameObject& bumper = CreateObject("bumper", &cart.transform());
  bumper.AddComponent<CircleCollider2D>().SetRadius(0.3f);
  g.app->Step(1);
  ASSERT_EQ(bumper.GetComponent<Collider2D>()->attachedRigidbody(),
            cart.GetComponent<Rigidbody2D>());
  EXPECT_EQ(Physics2D::OverlapPoint({10, 2}), nullptr);
  bumper.transform().SetLocalPosition({0, 2});
  g.app->Step(1);
  EXPECT_NE(Physics2D::OverlapPoint({10, 2}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({10, 2})->name(), "bumper");
}

TEST(PhysicsShapes, EachBoxGetsTheShapeBox2DMakesOfItsOwnCorners) {
  // Boxes made one after another, as a course's cells are: the same corners again, other
  // corners, a rounded box between two plain ones, a box moved off its object's centre.
  struct Case {
    Vector2 size;
    float edgeRadius;
    Vector2 offset;
  };
  const Case cases[] = {{{1, 1}, 0, {}},       {{1, 1}, 0, {}}, {{2, 0.5f}, 0, {}},
                        {{1, 1}, 0.1f, {}},    {{1, 1}, 0, {}}, {{1, 1}, 0, {0.25f, -0.5f}},
                        {{0.9f, 0.9f}, 0, {}}, {{1, 1}, 0, {}}};
  StepGame g;
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y << ", radius " << c.edgeRadius
                                    << ", offset " << c.offset.x << ", " << c.offset.y);
    GameObject& go = StaticBox(g.scene(), "box", {x += 3, 0.5f}, c.size);
    auto* box = static_cast<BoxCollider2D*>(go.GetComponent<Collider2D>());
    box->SetEdgeRadius(c.edgeRadius);
    box->SetOffset(c.offset);
    g.app->Step(1);
    ASSERT_EQ(box->fixtures().size(), 1u);
    const auto& made = *static_cast<const b2PolygonShape*>(box->fixtures()[0]->GetShape());
    const float hx = c.size.x / 2, hy = c.size.y / 2, ox = c.offset.x, oy = c.offset.y;
    const b2Vec2 corners[4] = {
        {ox - hx, oy - hy}, {ox + hx, oy - hy}, {ox + hx, oy + hy}, {ox - hx, oy + hy}};
    b2PolygonShape expected;
    expected.Set(corners, 4);
    if (c.edgeRadius > 0) expected.m_radius = c.edgeRadius;
    ASSERT_EQ(made.m_count, expected.m_count);
    const size_t bytes = sizeof(b2Vec2) * static_cast<size_t>(made.m_count);
    EXPECT_EQ(std::memcmp(made.m_vertices, expected.m_vertices, bytes), 0);
    EXPECT_EQ(std::memcmp(made.m_normals, expected.m_normals, bytes), 0);
    EXPECT_EQ(std::memcmp(&made.m_centroid, &expected.m_centroid, sizeof(b2Vec2)), 0);
    EXPECT_EQ(made.m_radius, expected.m_radius);
  }
}

// Records the trigger callbacks of its object into a log shared by every cell and the ball, so
// that the order across cells shows.
class SharedLog : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter2D(Collider2D& other) override {
    log->push_back(name() + " enter " + other.name());
  }
  void OnTriggerExit2D(Collider2D& other) override {
    log->push_back(name() + " exit " + other.name());
  }
};

TEST(PhysicsSharedBody, CellTriggersOnOneBodyReportAndPlayAsTriggersOfTheirOwn) {
  // Each course is played twice, with the cells' triggers on bodies of their own and on the
  // world's shared body: every callback, in order, and every position of the ball, bit for bit,
  // must be the same, and each cell must report as itself.
  struct Cell {
    const char* name;
    Vector2 at;
    float size;
  };
  struct Course {
    const char* what;
    std::vector<Cell> cells;
    Vector2 from, velocity;
    float radius;
    bool bullet;
    bool wall;                            // a wall at x = 4.5 to 5.5
    std::vector<std::string> cellEvents;  // what the cells hear, in order; empty: any order
  };
  const Course courses[] = {
      // 1.2 a step: both cells are crossed whole between two steps (the bullet sweep).
      {"crosses two cells in one step",
       {{"a", {3.1f, 0}, 0.4f}, {"b", {3.5f, 0}, 0.4f}},
       {0.3f, 0},
       {60, 0},
       0.1f,
       true,
       false,
       {}},
      {"water next to sand",
       {{"water", {2, 0}, 0.5f}, {"sand", {2.5f, 0}, 0.4f}},
       {0, 0},
       {4, 0},
       0.25f,
       false,
       false,
       {"water enter ball", "sand enter ball", "water exit ball", "sand exit ball"}},
      // The wall sends the ball back through the cell against it.
      {"a cell at the edge of the map",
       {{"edge", {4, 0}, 1}},
       {2, 0},
       {6, 0},
       0.25f,
       false,
       true,
       {"edge enter ball", "edge exit ball"}},
      {"leaving one cell into its neighbour",
       {{"left", {1, 0}, 1}, {"right", {2, 0}, 1}},
       {0.2f, 0.1f},
       {3, 0.2f},
       0.2f,
       false,
       false,
       {"left enter ball", "right enter ball", "left exit ball", "right exit ball"}},
  };
  struct Run {
    std::vector<std::string> log;
    std::vector<float> path;
    std::vector<Bounds2D> bounds;
    int bodies = 0;
  };
  auto play = [](const Course& c, bool shared) {
    Run run;
    StepGame g;
    if (c.wall) StaticBox(g.scene(), "wall", {5, 0}, {1, 4});
    for (const Cell& cell : c.cells) {
      GameObject& go = g.scene().CreateObject(cell.name);
      go.transform().SetLocalPosition(cell.at);
      auto& box = go.AddComponent<BoxCollider2D>();
      box.SetTrigger(true);
      box.SetOnSharedBody(shared);
      box.SetSize({cell.size, cell.size});
      go.AddComponent<SharedLog>().log = &run.log;
    }
    GameObject& ball = Ball(g.scene(), c.from, c.velocity, c.radius, c.bullet);
    ball.GetComponent<Collider2D>()->SetMaterial({0.4f, 1});
    ball.AddComponent<SharedLog>().log = &run.log;
    g.app->Step(1);
    for (const Cell& cell : c.cells)
      run.bounds.push_back(Find(cell.name)->GetComponent<Collider2D>()->bounds());
    run.bodies = g.world().bodyCount();
    for (int i = 0; i < 120; ++i) {
      g.app->Step(1);
      const Vector3 p = ball.transform().position();
      run.path.push_back(p.x);
      run.path.push_back(p.y);
    }
    return run;
  };
  for (const Course& c : courses) {
    SCOPED_TRACE(c.what);
    const Run own = play(c, false), shared = play(c, true);
    EXPECT_EQ(shared.log, own.log);
    ASSERT_EQ(shared.path.size(), own.path.size());
    EXPECT_EQ(std::memcmp(shared.path.data(), own.path.data(), own.path.size() * sizeof(float)), 0);
    for (size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_EQ(std::memcmp(&shared.bounds[i], &own.bounds[i], sizeof(Bounds2D)), 0)
          << c.cells[i].name;
    }
    // The ball, the wall and one body for all the cells.
    const int others = c.wall ? 2 : 1;
    EXPECT_EQ(shared.bodies, others + 1);
    EXPECT_EQ(own.bodies, others + static_cast<int>(c.cells.size()));
    // Each cell enters once and exits once, and the ball hears the same cell by name.
    for (const Cell& cell : c.cells) {
      const std::string n = cell.name;
      std::vector<std::string> heard;
      for (const std::string& line : shared.log)
        if (line.starts_with(n + " ") || line.ends_with(" " + n)) heard.push_back(line);
      EXPECT_EQ(heard, (std::vector<std::string>{n + " enter ball", "ball enter " + n,
                                                 n + " exit ball", "ball exit " + n}))
          << n;
    }
    if (!c.cellEvents.empty()) {
      std::vector<std::string> cellSide;
      for (const std::string& line : shared.log)
        if (!line.starts_with("ball ")) cellSide.push_back(line);
      EXPECT_EQ(cellSide, c.cellEvents);
    }
  }
}

TEST(PhysicsSharedBody, ACellStaysWhereItWasMadeAndGoesWhenDisabled) {
  StepGame g;
  GameObject& cell = g.scene().CreateObject("cell");
  cell.transform().SetLocalPosition({3, 0});
  auto& box = cell.AddComponent<BoxCollider2D>();
  box.SetTrigger(true);
  box.SetOnSharedBody(true);
  std::vector<std::string> log;
  cell.AddComponent<SharedLog>().log = &log;
  GameObject& ball = Ball(g.scene(), {3, 0}, {});
  g.app->Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"cell enter ball"}));
  // Moving the transform leaves the shape where it was made.
  cell.transform().SetLocalPosition({-3, 0});
  g.app->Step(2);
  EXPECT_NEAR(box.bounds().center().x, 3, 1e-6f);
  // Disabling takes the shape away and reports the exit; enabling places it anew.
  box.SetEnabled(false);
  g.app->Step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"cell enter ball", "cell exit ball"}));
  box.SetEnabled(true);
  g.app->Step(1);
  EXPECT_NEAR(box.bounds().center().x, -3, 1e-6f);
  EXPECT_EQ(box.shapeCount(), 1);
  ball.transform().SetLocalPosition({-3, 0});
  g.app->Step(2);
  EXPECT_EQ(log.back(), "cell enter ball");
}

TEST(PhysicsSync, BodiesThatChangeKindStepAsTheirNewKind) {
  StepGame g;
  GameObject& ball = Ball(g.scene(), {0, 0}, {});
  auto& rb = *ball.GetComponent<Rigidbody2D>();
  rb.SetBodyType(RigidbodyType2D::Static);
  g.app->Step(1);
  // Static to dynamic: the step moves it and its transform follows.
  rb.SetBodyType(RigidbodyType2D::Dynamic);
  rb.SetVelocity({5, 0});
  g.app->Step(10);
  EXPECT_NEAR(ball.transform().position().x, 1.0f, 1e-3f);
  // Dynamic to static: it stays where its transform puts it.
  rb.SetBodyType(RigidbodyType2D::Static);
  ball.transform().SetLocalPosition({-3, 2});
  g.app->Step(10);
  EXPECT_NE(Physics2D::OverlapPoint({-3, 2}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({1, 0}), nullptr);
  EXPECT_NEAR(ball.transform().position().x, -3.0f, 1e-6f);
}

TEST(PhysicsSync, UnsimulatedBodiesAndDisabledObjectsLeaveTheWorld) {
  StepGame g;
  GameObject& ball = Ball(g.scene(), {0, 0}, {});
  g.app->Step(1);
  ASSERT_NE(Physics2D::OverlapPoint({0, 0}), nullptr);
  ball.GetComponent<Rigidbody2D>()->SetSimulated(false);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  ball.GetComponent<Rigidbody2D>()->SetSimulated(true);
  ball.SetActive(false);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  ball.SetActive(true);
  EXPECT_NE(Physics2D::OverlapPoint({0, 0}), nullptr);
}

TEST(PhysicsDeterminism, SameObjectsInTheSameOrderGiveTheSameRun) {
  auto run = [] {
    StepGame g;
    for (int i = 0; i < 12; ++i)
      StaticCircle(g.scene(), "post", {2.0f + float(i % 4) * 1.3f, float(i / 4) * 1.7f - 1.5f},
                   0.3f);
    StaticBox(g.scene(), "wall", {9, 0}, {1, 12});
    std::vector<GameObject*> balls;
    for (int i = 0; i < 3; ++i) {
      GameObject& b = Ball(g.scene(), {0, float(i) - 1}, {25, 3.0f - float(i) * 2.1f});
      b.GetComponent<Rigidbody2D>()->SetDrag(0.6f);
      b.GetComponent<Collider2D>()->SetMaterial({0.2f, 0.7f});
      balls.push_back(&b);
    }
    std::vector<float> trace;
    for (int f = 0; f < 150; ++f) {
      g.app->Step(1);
      for (GameObject* b : balls) {
        Vector3 p = b->transform().position();
        trace.push_back(p.x);
        trace.push_back(p.y);
      }
    }
    return trace;
  };
  std::vector<float> a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace
