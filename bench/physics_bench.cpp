// Physics steps per second of a course-sized scene through the engine (one ball, the tilemap
// collider of an 11 × 20 course, 50 static bodies) and of a plain Box2D world holding the very
// same shapes, and the ratio of the two: what the wrapper costs per step.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/app.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/tilemap/tilemap.hpp"
#include "engine/tilemap/tilemap_collider2d.hpp"

namespace {

using namespace engine;

constexpr int kWidth = 11;
constexpr int kHeight = 20;
constexpr int kStaticBodies = 50;
constexpr int kStepsPerShot = 150;  // the ball is shot again every three seconds of play
constexpr float kStep = Time::fixedDeltaTime;

// Cycles through the four launch velocities by shot number, so shot 4, at step 600, repeats the
// first. n must not be negative, since it indexes the array.
Vector2 Shot(long n) {
  // A few shots in turn, all hard, so the ball keeps hitting things.
  static const Vector2 kShots[] = {{22, 17}, {-19, 24}, {25, -8}, {-12, -26}};
  return kShots[n % 4];
}

/// A headless game with the course scene built in it.
struct CourseScene {
  std::filesystem::path dir;
  std::unique_ptr<App> app;
  // Set by Build while the scene loads. It points into the scene, so it is good only while app
  // lives.
  Rigidbody2D* ball = nullptr;

  CourseScene() {
    dir = std::filesystem::temp_directory_path() / "golf-bench-physics";
    AppOptions o;
    o.headless = true;
    o.dataDir = dir;
    o.consoleLog = false;
    o.seed = 1;
    app = std::make_unique<App>(o);
    // The builder holds this object's address, so a CourseScene has to stay where it was
    // constructed.
    app->RegisterScene("Course", [this](Scene& scene) { Build(scene); });
    app->LoadSceneImmediate("Course");
  }
  ~CourseScene() {
    // The app has dir as its data folder, so it goes before the folder does. The error_code
    // overload keeps a failed delete from throwing out of the destructor.
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void Build(Scene& scene) {
    GameObject& level = scene.CreateObject("Level");
    auto& map = level.AddComponent<Tilemap>();
    for (int x = -2; x <= kWidth + 1; ++x)
      for (int y = -2; y <= kHeight + 1; ++y) {
        // Two rings surround the course cells, and outer is tested first: (-2, 13) also satisfies
        // wall but gets 0, while (-1, 13) gets 2. Inside, row 13 is walled except for x 4 to 8,
        // and two more wall cells stand at x 7, y 6 and 7.
        bool outer = x == -2 || y == -2 || x == kWidth + 1 || y == kHeight + 1;
        bool inner = x == -1 || y == -1 || x == kWidth || y == kHeight;
        bool wall = (y == 13 && (x < 4 || x > 8)) || (x == 7 && (y == 6 || y == 7));
        map.SetTile(x, y, 0, outer ? 0 : (inner || wall) ? 2 : 1);
      }
    level.AddComponent<TilemapCollider2D>().SetMaterial({0.1f, 0.75f});
    map.Rebuild();
    // Posts and blocks on a grid, as a busy course's obstacles would stand.
    for (int i = 0; i < kStaticBodies; ++i) {
      GameObject& go = CreateObject("Obstacle", &level.transform());
      // The column is i % 10 and the row i / 10 in whole numbers: obstacle 37 lands at x 0.5 + 7 ×
      // 1.05 = 7.85, y 1.6 + 3 × 3.6 = 12.4. Ten columns is an even count, so circles and boxes
      // alternate by column.
      go.transform().SetLocalPosition({0.5f + float(i % 10) * 1.05f, 1.6f + float(i / 10) * 3.6f});
      if (i % 2 == 0)
        go.AddComponent<CircleCollider2D>().SetRadius(0.22f);
      else
        go.AddComponent<BoxCollider2D>().SetSize({0.4f, 0.4f});
      go.GetComponent<Collider2D>()->SetMaterial({0.1f, 0.75f});
    }
    GameObject& b = CreateObject("Ball", &level.transform());
    b.transform().SetLocalPosition({5.5f, 0.8f});
    ball = &b.AddComponent<Rigidbody2D>();
    ball->SetBullet(true);
    ball->SetDrag(0.6f);
    b.AddComponent<CircleCollider2D>().SetRadius(0.2f);
    b.GetComponent<Collider2D>()->SetMaterial({0.1f, 0.75f});
  }

  PhysicsWorld& world() { return app->activeScene().Service<PhysicsWorld>(); }
};

/// A plain Box2D world with a copy of every body and shape of the engine's world.
struct PlainWorld {
  // Gravity is fixed at zero, not read from the source world.
  b2World world{b2Vec2(0, 0)};
  b2Body* ball = nullptr;

  explicit PlainWorld(b2World& source, b2Body* sourceBall) {
    for (b2Body* b = source.GetBodyList(); b; b = b->GetNext()) {
      // Velocities are not copied; the ball gets its own from the benchmark's shot at step 0.
      b2BodyDef def;
      def.type = b->GetType();
      def.position = b->GetPosition();
      def.angle = b->GetAngle();
      def.linearDamping = b->GetLinearDamping();
      def.angularDamping = b->GetAngularDamping();
      def.bullet = b->IsBullet();
      def.fixedRotation = b->IsFixedRotation();
      b2Body* copy = world.CreateBody(&def);
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2FixtureDef fd;
        // CreateFixture clones the shape, so the copy shares no geometry with the source world.
        fd.shape = f->GetShape();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.restitutionThreshold = f->GetRestitutionThreshold();
        fd.density = f->GetDensity();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        copy->CreateFixture(&fd);
      }
      // Mass comes after the fixtures because CreateFixture recomputes it from their densities and
      // would overwrite an earlier value.
      if (b->GetType() == b2_dynamicBody) {
        b2MassData md;
        b->GetMassData(&md);
        copy->SetMassData(&md);
      }
      if (b == sourceBall) ball = copy;
    }
  }
};

// Filled by RateReporter and read by main; 0 means that benchmark reported no rate.
double g_engineRate = 0;
double g_plainRate = 0;

void BM_EngineWorld(benchmark::State& state) {
  CourseScene scene;
  PhysicsWorld& world = scene.world();
  long n = 0;
  for (auto _ : state) {
    // True at n = 0, so the ball is launched before the first step; step 300 fires shot 2. The
    // reset is timed, but in both benchmarks alike.
    if (n % kStepsPerShot == 0) {
      scene.ball->SetPosition({5.5f, 0.8f});
      scene.ball->SetVelocity(Shot(n / kStepsPerShot));
    }
    // Steps the physics world directly rather than through a whole app frame, which keeps other
    // per-frame work out of the figure.
    world.Step(kStep);
    ++n;
  }
  state.counters["steps/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
  state.counters["shapes"] = world.shapeCount();
  state.counters["bodies"] = world.bodyCount();
}

void BM_PlainBox2D(benchmark::State& state) {
  CourseScene scene;
  // Copied before the timed loop, from a freshly built course.
  PlainWorld plain(scene.world().box2d(), scene.ball->body());
  long n = 0;
  for (auto _ : state) {
    if (n % kStepsPerShot == 0) {
      plain.ball->SetTransform(b2Vec2(5.5f, 0.8f), 0);
      Vector2 v = Shot(n / kStepsPerShot);
      plain.ball->SetLinearVelocity(b2Vec2(v.x, v.y));
      // SetTransform does not wake a body, and a sleeping ball would stay put.
      plain.ball->SetAwake(true);
    }
    // 8 velocity and 3 position iterations; the ratio compares equal work only while the engine's
    // step uses the same counts.
    plain.world.Step(kStep, 8, 3);
    ++n;
  }
  state.counters["steps/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
  // Counts broad-phase proxies, so a chain shape adds one for each edge.
  state.counters["shapes"] = plain.world.GetProxyCount();
  state.counters["bodies"] = plain.world.GetBodyCount();
}

BENCHMARK(BM_EngineWorld)->MinTime(1.0);
BENCHMARK(BM_PlainBox2D)->MinTime(1.0);

/// Prints as usual and keeps each benchmark's steps per second for the ratio.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("steps/s");
      // Skips aggregates, whose mean or deviation would otherwise overwrite a measured rate when
      // repetitions are on.
      if (it == r.counters.end() || r.run_type != Run::RT_Iteration) continue;
      std::string name = r.benchmark_name();
      // Matches by prefix because the reported name carries a suffix for the minimum time. With
      // several repetitions the last one stays.
      if (name.rfind("BM_EngineWorld", 0) == 0) g_engineRate = it->second.value;
      if (name.rfind("BM_PlainBox2D", 0) == 0) g_plainRate = it->second.value;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // A command-line filter can leave one benchmark out; then there is no ratio to print.
  if (g_engineRate > 0 && g_plainRate > 0) {
    std::printf(
        "\nphysics steps per second, course scene (1 ball, tilemap collider, %d static "
        "bodies):\n",
        kStaticBodies);
    std::printf("  engine world     %12.0f\n", g_engineRate);
    std::printf("  plain Box2D      %12.0f\n", g_plainRate);
    // Below 1 the engine is slower: 0.8 means 80 engine steps in the time of 100 plain ones.
    std::printf("  engine / Box2D   %12.3f\n", g_engineRate / g_plainRate);
  }
  return 0;
}
