// The frame loop, routines, tasks, scenes and object lifecycle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "engine/core/time.hpp"
#include "engine/core/worker_pool.hpp"
#include "tests/support/test_app.hpp"

namespace {

using engine::Component;
using engine::Routine;
using golf::testing::HeadlessGame;

/// Runs routines handed to it and counts fixed steps.
class Host : public Component {
 public:
  void FixedUpdate() override { ++fixedSteps; }
  int fixedSteps = 0;
};

// Loads a fresh, empty scene and returns it. The reference is good only until the next load.
engine::Scene& EmptyScene(HeadlessGame& g) {
  g.Load("Test", [](engine::Scene&) {});
  return g.app->activeScene();
}

// Loads a new scene on every call, so a second call in one test would destroy the first host along
// with its scene.
Host& MakeHost(HeadlessGame& g, const std::string& name = "host") {
  return EmptyScene(g).CreateObject(name).AddComponent<Host>();
}

// The flag is held by reference in the routine's frame, so it has to live for as long as the
// routine may still resume.
Routine WaitScaled(double seconds, bool& done) {
  co_await engine::Seconds(seconds);
  done = true;
}

Routine WaitReal(double seconds, bool& done) {
  co_await engine::RealSeconds(seconds);
  done = true;
}

TEST(Routines, WaitsCountScaledTimeAndRealTimeRunsWhilePaused) {
  struct Case {
    float scale;
    // A frame adds scale / 60 seconds of game time: at scale 10 that is 1/6 s, so one second takes
    // 6 frames.
    int framesForOneSecond;  // at 60 frames per second of real time; -1: never
  };
  for (Case c : {Case{1, 60}, Case{10, 6}, Case{0, -1}}) {
    SCOPED_TRACE(c.scale);
    HeadlessGame g;
    Host& host = MakeHost(g);
    engine::Time::SetTimeScale(c.scale);
    bool scaledDone = false, realDone = false;
    host.StartRoutine(WaitScaled(1.0, scaledDone), "scaled");
    host.StartRoutine(WaitReal(1.0, realDone), "real");
    int frames = 0;
    // The limit of 200 frames is what ends the loop at scale 0, where the scaled wait never
    // finishes.
    while (!scaledDone && frames < 200) {
      g.app->Frame();
      ++frames;
    }
    if (c.framesForOneSecond < 0) {
      EXPECT_FALSE(scaledDone);
    } else {
      EXPECT_TRUE(scaledDone);
      // One frame of tolerance, since summed frame times may fall just short of the full second.
      EXPECT_NEAR(frames, c.framesForOneSecond, 1);
    }
    // 70 frames are about 1.17 s of real time, enough even at scale 10, where the loop above ran
    // only some 6 frames.
    g.app->Step(70);
    EXPECT_TRUE(realDone) << "real-time waits ignore the time scale";
  }
}

Routine Inner(std::vector<std::string>& log) {
  log.push_back("inner start");
  co_await engine::NextFrame();
  log.push_back("inner end");
}

Routine Outer(std::vector<std::string>& log) {
  log.push_back("outer start");
  co_await Inner(log);
  log.push_back("outer after inner");
  co_await engine::NextFrame();
  log.push_back("outer end");
}

TEST(Routines, NestedRoutineRunsInsideItsCaller) {
  HeadlessGame g;
  Host& host = MakeHost(g);
  std::vector<std::string> log;
  host.StartRoutine(Outer(log), "outer");
  // StartRoutine runs the body at once, through the nested call, up to the first real wait.
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
  // When the inner routine ends, the caller goes on within the same frame; the return itself costs
  // no extra one.
  g.app->Frame();
  EXPECT_EQ(log.back(), "outer after inner");
  g.app->Frame();
  EXPECT_EQ(log.back(), "outer end");
  EXPECT_EQ(g.app->runningRoutineCount(), 0u);
}

// The count goes up before the wait, so the first tick already happens inside StartRoutine.
Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await engine::NextFrame();
  }
}

TEST(Routines, StopByNameAndEndWithOwner) {
  HeadlessGame g;
  Host& host = MakeHost(g);
  int a = 0, b = 0;
  host.StartRoutine(Forever(a), "a");
  host.StartRoutine(Forever(b), "b");
  g.app->Step(3);
  host.StopRoutine("a");
  int aAtStop = a;
  g.app->Step(3);
  EXPECT_EQ(a, aAtStop);
  // Both routines had ticked equally often when "a" was stopped, so a higher count shows that "b"
  // ran on alone.
  EXPECT_GT(b, aAtStop);

  // Destroy takes effect at the end of the frame, so the routine may tick once more before its
  // owner goes. The check below allows for exactly that one tick.
  int bAtDestroy = b;
  engine::Destroy(host.gameObject());
  g.app->Step(3);
  EXPECT_LE(b, bAtDestroy + 1) << "the routine ends with its owner";
  EXPECT_EQ(g.app->runningRoutineCount(), 0u);
}

TEST(Routines, DeactivatingTheOwnerStopsItsRoutines) {
  HeadlessGame g;
  Host& host = MakeHost(g);
  int ticks = 0;
  host.StartRoutine(Forever(ticks), "loop");
  g.app->Step(2);
  host.gameObject().SetActive(false);
  // Unlike destruction, deactivation stops the routine on the spot, so the count has to stay
  // exactly the same from here.
  int at = ticks;
  g.app->Step(3);
  EXPECT_EQ(ticks, at);
}

// Runs ten seconds of game time at each scale and expects 500 steps of 0.02 s. At scale 10 a frame
// covers 1/6 s, or 8.33 steps, so the remainder has to be carried from frame to frame for the
// total to come out.
TEST(FixedSteps, OneSecondOfGameTimeIsFiftyStepsAtEveryScale) {
  for (float scale : {1.0f, 0.5f, 2.0f, 10.0f}) {
    SCOPED_TRACE(scale);
    HeadlessGame g;
    Host& host = MakeHost(g);
    engine::Time::SetTimeScale(scale);
    g.app->Frame();  // Start runs on the first frame
    // Time and step count are both taken after the first frame, so the steps counted belong to the
    // measured span only.
    double t0 = engine::Time::time();
    int s0 = host.fixedSteps;
    while (engine::Time::time() - t0 < 10.0 - 1e-9) g.app->Frame();
    // Each scale divides ten seconds into whole frames (1200, 600, 300 and 60), so the loop ends
    // on the mark and not part of a frame beyond it.
    EXPECT_NEAR(engine::Time::time() - t0, 10.0, 1e-6);
    EXPECT_EQ(host.fixedSteps - s0, 500);
  }
}

TEST(FixedSteps, PausedGameRunsNoSteps) {
  HeadlessGame g;
  Host& host = MakeHost(g);
  engine::Time::SetTimeScale(0);
  g.app->Step(60);
  EXPECT_EQ(host.fixedSteps, 0);
  EXPECT_EQ(engine::Time::time(), 0.0);
}

// The task comes in by value, so the coroutine's frame keeps it alive while waiting. There is no
// catch here: a failed or cancelled input ends this task the same way.
engine::Task<int> Doubled(engine::Task<int> input) {
  int v = co_await input;
  co_return v * 2;
}

// The outcome stays empty until the task settles, which is what the tests poll for, and it must
// outlive the routine.
Routine AwaitTask(engine::Task<int> task, std::string& outcome) {
  try {
    int v = co_await task;
    outcome = "value " + std::to_string(v);
  } catch (const engine::TaskError& e) {
    outcome = std::string("error ") + e.what();
  }
}

TEST(Tasks, ContinuationsResumeOnTheMainThread) {
  HeadlessGame g;
  Host& host = MakeHost(g);
  const auto mainThread = std::this_thread::get_id();
  std::thread::id workThread, continuationThread;
  auto work = engine::Task<int>::Run([&] {
    // Written on a worker thread; the test reads it only after WaitIdle has returned.
    workThread = std::this_thread::get_id();
    return 21;
  });
  auto chained = Doubled(work);
  // Hung on the chained task, not on the work itself, so it records where the continuation ran and
  // not where the work was done.
  chained.OnDone([&] { continuationThread = std::this_thread::get_id(); });
  std::string outcome;
  host.StartRoutine(AwaitTask(chained, outcome), "await");
  g.app->workers().WaitIdle();  // headless frames take no real time; let the worker finish
  // The finished work still needs frames: its continuation is handed to the main thread and runs
  // while the loop steps.
  ASSERT_TRUE(g.app->StepUntil([&] { return !outcome.empty(); }, 3));
  EXPECT_EQ(outcome, "value 42");
  EXPECT_NE(workThread, mainThread);
  EXPECT_EQ(continuationThread, mainThread);
  EXPECT_TRUE(chained.IsCompleted());
}

TEST(Tasks, FailureReachesTheAwaitingRoutine) {
  HeadlessGame g;
  Host& host = MakeHost(g);
  // The return type is spelled out because the body only throws; it would otherwise be deduced as
  // void and not fit a Task<int>.
  auto failing = engine::Task<int>::Run([]() -> int { throw std::runtime_error("no server"); });
  auto chained = Doubled(failing);
  std::string outcome;
  host.StartRoutine(AwaitTask(chained, outcome), "await");
  g.app->workers().WaitIdle();
  ASSERT_TRUE(g.app->StepUntil([&] { return !outcome.empty(); }, 3));
  // The message has crossed two waits by now: the one in Doubled, which failed in turn, and the
  // one in the routine.
  EXPECT_EQ(outcome, "error no server");
  EXPECT_TRUE(chained.IsFailed());
  EXPECT_EQ(chained.Error(), "no server");

  // A task settled by hand needs neither a worker nor a frame: the waiting coroutine resumes
  // within SetCancelled, so the check can follow directly.
  engine::TaskCompletionSource<int> source;
  auto cancelled = Doubled(source.task());
  source.SetCancelled();
  EXPECT_TRUE(cancelled.IsCancelled());
}

/// Records its lifecycle hooks in a shared log.
class Probe : public Component {
 public:
  explicit Probe(std::vector<std::string>& log) : log_(log) {}
  void Awake() override { log_.push_back(name() + " awake"); }
  void OnEnable() override { log_.push_back(name() + " enable"); }
  void Start() override { log_.push_back(name() + " start"); }
  void OnDisable() override { log_.push_back(name() + " disable"); }
  void OnDestroy() override { log_.push_back(name() + " destroy"); }

 private:
  std::vector<std::string>& log_;
};

TEST(Scenes, KeptObjectsSurviveALoadAndTheRestAreDestroyed) {
  std::vector<std::string> log;  // outlives the game, whose teardown still logs
  HeadlessGame g;
  g.app->RegisterScene("A", [&](engine::Scene& s) {
    auto& kept = s.CreateObject("kept");
    kept.AddComponent<Probe>(log);
    kept.tag = "Manager";
    s.CreateObject("local").AddComponent<Probe>(log);
  });
  g.app->RegisterScene("B",
                       [&](engine::Scene& s) { s.CreateObject("fresh").AddComponent<Probe>(log); });
  g.app->LoadSceneImmediate("A");
  engine::DontDestroyOnLoad(*engine::Find("kept"));
  // Lets both objects start, so that their "start" lines are cleared with the rest and cannot turn
  // up in the log of the load.
  g.app->Frame();
  log.clear();

  // The call only asks for the load; the switch happens during the next frame, and until then the
  // operation is not done.
  auto op = g.app->LoadSceneAsync("B");
  EXPECT_FALSE(op->isDone);
  g.app->Frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(g.app->activeScene().name(), "B");
  EXPECT_NE(engine::FindWithTag("Manager"), nullptr);
  EXPECT_EQ(engine::Find("local"), nullptr);
  EXPECT_NE(engine::Find("fresh"), nullptr);
  // The old scene is taken down completely before the new one is built. The kept object logs
  // nothing, not even a disable, and "fresh" has not yet reached Start.
  EXPECT_EQ(log, (std::vector<std::string>{"local disable", "local destroy", "fresh awake",
                                           "fresh enable"}));
}

TEST(Objects, PrefabComponentsSeeTheirSiblingsInAwake) {
  HeadlessGame g;
  EmptyScene(g);
  // Looks for its sibling in Awake, the earliest hook, and remembers the answer for the test.
  struct Needs : Component {
    bool sawHost = false;
    void Awake() override { sawHost = GetComponent<Host>() != nullptr; }
  };
  auto& go = engine::Instantiate(
      [](engine::GameObject& o) {
        // Added before the Host on purpose: it can see its sibling only if Awake is held back
        // until the whole prefab function has run.
        o.AddComponent<Needs>();
        o.AddComponent<Host>();
      },
      "prefab");
  EXPECT_TRUE(go.GetComponent<Needs>()->sawHost);
}

TEST(Objects, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
  std::vector<std::string> log;
  HeadlessGame g;
  auto& scene = EmptyScene(g);
  auto& parent = scene.CreateObject("parent");
  parent.AddComponent<Probe>(log);
  auto& child = scene.CreateObject("child");
  child.AddComponent<Probe>(log);
  child.transform().SetParent(&parent.transform());
  // A weak reference turns empty when its target is gone, so the test can ask about the child
  // without touching freed memory.
  engine::Weak<Probe> weakChild(child.GetComponent<Probe>());
  g.app->Frame();
  log.clear();
  engine::Destroy(parent);
  // Neither a hook nor the removal itself happens inside Destroy; both wait for the end of the
  // next frame.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(weakChild);
  g.app->Frame();
  EXPECT_FALSE(weakChild);
  EXPECT_EQ(scene.Objects().size(), 0u);
  // The child is both in the scene and under its parent, and must still be destroyed only once.
  EXPECT_EQ(std::count(log.begin(), log.end(), "child destroy"), 1);
}

TEST(Objects, EveryPoseOrParentWriteMovesTheStampOnAndReadsLeaveIt) {
  HeadlessGame g;
  auto& scene = EmptyScene(g);
  engine::Transform& root = scene.CreateObject("root").transform();
  engine::Transform& other = scene.CreateObject("other").transform();
  engine::Transform& child = scene.CreateObject("child").transform();
  child.SetParent(&root);
  // The parent gets a pose of its own so that the child's world and local values differ, and the
  // world setters have something to convert.
  root.SetLocalPosition({3, 4, 0});
  root.SetLocalRotation(30);
  // Writes of the value already there count too: the stamp says "written", not "different".
  const struct {
    const char* what;
    std::function<void(engine::Transform&)> write;
  } writes[] = {
      {"local position", [](auto& t) { t.SetLocalPosition(t.localPosition()); }},
      {"local rotation", [](auto& t) { t.SetLocalRotation(t.localRotation()); }},
      {"local scale", [](auto& t) { t.SetLocalScale(t.localScale()); }},
      {"world position", [](auto& t) { t.SetPosition(t.position()); }},
      {"world rotation", [](auto& t) { t.SetRotation(t.rotation()); }},
      {"parent, keeping the world pose", [&](auto& t) { t.SetParent(&other); }},
      {"parent, keeping the local pose", [&](auto& t) { t.SetParent(&root, false); }},
      {"no parent", [](auto& t) { t.SetParent(nullptr); }},
  };
  // The rows run in order on one child, and each parent row is a real change: from root to other,
  // back to root, then to none.
  for (const auto& w : writes) {
    const uint64_t before = child.stamp();
    const uint64_t rootBefore = root.stamp();
    w.write(child);
    EXPECT_GT(child.stamp(), before) << w.what;
    // A write to a child must leave its parent's stamp alone.
    EXPECT_EQ(root.stamp(), rootBefore) << w.what;
  }
  child.SetParent(&root);
  const uint64_t settled = child.stamp();
  (void)child.position();
  (void)child.rotation();
  (void)child.lossyScale();
  (void)child.InverseTransformPoint(child.TransformPoint({1, 2}));
  child.SetParent(&root);  // already its parent
  child.SetAsLastSibling();
  // Reads, setting the parent it already has and reordering among siblings all leave the stamp as
  // it was.
  EXPECT_EQ(child.stamp(), settled);
  // A transform made later never shows a stamp seen before, wherever it lives.
  EXPECT_GT(scene.CreateObject("fresh").transform().stamp(), settled);
}

TEST(Objects, DeactivationCallsOnDisableAndReactivationOnEnable) {
  std::vector<std::string> log;
  HeadlessGame g;
  auto& scene = EmptyScene(g);
  auto& go = scene.CreateObject("p");
  go.AddComponent<Probe>(log);
  go.SetActive(false);
  go.SetActive(true);
  // No "start" appears, because Start waits for a frame and none was run, while Awake and the
  // enable and disable hooks are called at once.
  EXPECT_EQ(log, (std::vector<std::string>{"p awake", "p enable", "p disable", "p enable"}));
}

}  // namespace

namespace {

// The token is never raised above 0, so the wait cannot end by itself. The routine and its
// predicate each hold a copy, which makes the use count show whether they were released.
Routine WaitOn(std::shared_ptr<int> token) {
  // Named, as docs/engine.md asks for predicates that own something.
  auto ready = [token] { return *token > 0; };
  co_await engine::Until(ready);
}

Routine NestedWait(std::shared_ptr<int> token) { co_await WaitOn(token); }

// The task from Doubled is a temporary that nothing else names, so the waiting routine has to keep
// it alive.
Routine WaitOnTemporaryTask(engine::TaskCompletionSource<int> source) {
  int v = co_await Doubled(source.task());
  (void)v;
}

// A routine stopped while it waits must release what its wait holds exactly once: nested
// routines and temporary tasks are owned by the routine's state, not by the co_await.
TEST(Routines, StoppingAWaitingRoutineReleasesItsCapturesOnce) {
  HeadlessGame g;
  Host& host = MakeHost(g);
  auto token = std::make_shared<int>(0);
  host.StartRoutine(WaitOn(token), "plain");
  host.StartRoutine(NestedWait(token), "nested");
  engine::TaskCompletionSource<int> source;
  host.StartRoutine(WaitOnTemporaryTask(source), "task");
  g.app->Step(2);
  // Confirms that the waiting routines hold copies; otherwise the count of 1 below would prove
  // nothing.
  EXPECT_GT(token.use_count(), 1);
  host.StopAllRoutines();
  g.app->Step(2);
  // Only the test's own pointer is left. A wait that was not released would leave the count
  // higher.
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(g.app->runningRoutineCount(), 0u);
  source.SetResult(1);  // the abandoned chain settles without touching freed frames
}

TEST(Routines, NestedRoutineErrorReachesItsCaller) {
  HeadlessGame g;
  Host& host = MakeHost(g);
  std::string caught;
  auto failing = []() -> Routine {
    co_await engine::NextFrame();
    throw std::runtime_error("inner failed");
  };
  // Both lambdas have names because a coroutine lambda's captures live in the lambda object, not
  // in the coroutine's frame. This one captures by reference, so the object must outlast the
  // routine.
  auto outer = [&]() -> Routine {
    try {
      co_await failing();
    } catch (const std::exception& e) {
      caught = e.what();
    }
  };
  host.StartRoutine(outer(), "outer");
  // The inner routine throws when it resumes after its wait, and the error comes out of the
  // caller's co_await, inside the try.
  g.app->Step(2);
  EXPECT_EQ(caught, "inner failed");
}

}  // namespace

namespace {

// Kinds that override some of the per-frame hooks, each writing its name to a shared log.
struct Journal {
  std::vector<std::string> calls;
};
class Ticker : public Component {
 public:
  Ticker(Journal& j, std::string n) : journal(j), name(std::move(n)) {}
  void Update() override { journal.calls.push_back(name + ".Update"); }
  Journal& journal;
  // Hides the name() function that components have, so within this class and its children the word
  // means the label given by the test.
  std::string name;
};
class LateOnly : public Component {
 public:
  explicit LateOnly(Journal& j) : journal(j) {}
  void LateUpdate() override { journal.calls.push_back("late.LateUpdate"); }
  Journal& journal;
};
class FixedOnly : public Component {
 public:
  explicit FixedOnly(Journal& j) : journal(j) {}
  void FixedUpdate() override { journal.calls.push_back("fixed.FixedUpdate"); }
  Journal& journal;
};
// Ticks through its base's override.
class InheritsTicker : public Ticker {
 public:
  using Ticker::Ticker;
};
class OptedOut : public Ticker {
 public:
  // The override of Update is still there; clearing the flag alone has to keep the loop from
  // calling it.
  OptedOut(Journal& j, std::string n) : Ticker(j, std::move(n)) { wantsUpdate = false; }
};
// Counts its hooks.
class Counter : public Component {
 public:
  void Start() override { ++starts; }
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  void Update() override { ++updates; }
  int starts = 0, enables = 0, disables = 0, updates = 0;
};

}  // namespace

TEST(Loop, EachHookReachesTheKindsThatOverrideItInCreationOrder) {
  HeadlessGame g;
  Journal j;
  engine::Scene& scene = EmptyScene(g);
  scene.CreateObject("a").AddComponent<Ticker>(j, "a");
  scene.CreateObject("late").AddComponent<LateOnly>(j);
  scene.CreateObject("inherits").AddComponent<InheritsTicker>(j, "inherits");
  scene.CreateObject("out").AddComponent<OptedOut>(j, "out");
  scene.CreateObject("fixed").AddComponent<FixedOnly>(j);
  scene.CreateObject("b").AddComponent<Ticker>(j, "b");
  g.app->Step(1);  // starts
  j.calls.clear();
  // A frame lasts 1/60 s and a fixed step 0.02 s, so some frames run no step. This looks for one
  // that does, giving up after 10 frames.
  for (int frame = 0; frame < 10 && (j.calls.empty() || j.calls.front() != "fixed.FixedUpdate");
       ++frame) {
    // Cleared before each step so that the log holds the calls of a single frame.
    j.calls.clear();
    g.app->Step(1);  // until a frame that runs a fixed step
  }
  // The phase comes first and creation order second: "fixed" was made fifth but leads, "late" was
  // made second but closes. Within Update the order is a, inherits, b, and "out" is missing.
  EXPECT_EQ(j.calls, (std::vector<std::string>{"fixed.FixedUpdate", "a.Update", "inherits.Update",
                                               "b.Update", "late.LateUpdate"}));
}

TEST(Loop, TheActiveFlagFollowsSwitchesAndReparentingDownTheTree) {
  HeadlessGame g;
  engine::Scene& scene = EmptyScene(g);
  engine::GameObject& root = scene.CreateObject("root");
  engine::GameObject& mid = engine::CreateObject("mid", &root.transform());
  engine::GameObject& leaf = engine::CreateObject("leaf", &mid.transform());
  engine::GameObject& other = scene.CreateObject("other");
  Counter& c = leaf.AddComponent<Counter>();
  g.app->Step(2);
  ASSERT_EQ(c.starts, 1);
  const int ticking = c.updates;

  root.SetActive(false);
  EXPECT_FALSE(leaf.activeInHierarchy());
  // The object's own switch was never touched; only the state it inherits from above has changed.
  EXPECT_TRUE(leaf.activeSelf());
  EXPECT_EQ(c.disables, 1);
  g.app->Step(3);
  EXPECT_EQ(c.updates, ticking) << "nothing under an inactive root ticks";

  mid.transform().SetParent(&other.transform());  // out from under the inactive root
  EXPECT_TRUE(leaf.activeInHierarchy());
  // One enable came with the component's creation, the second with the move to an active parent.
  EXPECT_EQ(c.enables, 2);
  g.app->Step(1);
  EXPECT_EQ(c.updates, ticking + 1);

  other.SetActive(false);
  // Switched off while already inactive through its parent, so no second disable is sent. When
  // "other" comes back on, this switch still holds the leaf down.
  mid.SetActive(false);
  other.SetActive(true);
  EXPECT_FALSE(leaf.activeInHierarchy()) << "its own parent is still off";
  // Now the other way round: the object's own switch goes on, but it hangs under a root that is
  // still off.
  mid.transform().SetParent(&root.transform());
  mid.SetActive(true);
  EXPECT_FALSE(leaf.activeInHierarchy()) << "back under the inactive root";
  root.SetActive(true);
  EXPECT_TRUE(leaf.activeInHierarchy());
  // Hooks fire only when the effective state flips: on at creation, after the first move and at
  // the end; off with the root and then with "other".
  EXPECT_EQ(c.enables, 3);
  EXPECT_EQ(c.disables, 2);
  // Start belongs to the component's first active frame and is not repeated when it is enabled
  // again.
  EXPECT_EQ(c.starts, 1);
}

TEST(Loop, LateEnabledAndKeptComponentsStartAndTick) {
  HeadlessGame g;
  engine::Scene& scene = EmptyScene(g);
  Counter& late = scene.CreateObject("late").AddComponent<Counter>();
  // Switched off before any frame has run, so its Start is still owed and has to wait until it is
  // enabled.
  late.SetEnabled(false);
  engine::GameObject& kept = scene.CreateObject("kept");
  Counter& k = kept.AddComponent<Counter>();
  engine::DontDestroyOnLoad(kept);
  g.app->Step(3);
  EXPECT_EQ(late.starts, 0);
  late.SetEnabled(true);
  g.app->Step(1);
  EXPECT_EQ(late.starts, 1);
  // Start and the first Update fall in the same frame, so one step gives one of each.
  EXPECT_EQ(late.updates, 1);

  g.Load("Next", [](engine::Scene&) {});
  const int before = k.updates;
  g.app->Step(2);
  EXPECT_EQ(k.updates, before + 2) << "a kept component ticks in the new scene";
  EXPECT_EQ(k.starts, 1);
}

namespace {
// Systems that make other systems while a pass walks the list (a tween started by a press).
struct Spawned : engine::System {
  // Counts an early and a late pass of the frame separately, which shows in which of them a new
  // system takes part first.
  void EarlyUpdate() override { ++early; }
  void PostLateUpdate(float, float) override { ++late; }
  int early = 0;
  int late = 0;
};
// The number only makes separate types, so that the game holds one system for each.
template <int N>
struct Spawner : engine::System {
  // Makes the system on the first call and finds that same one afterwards, so three spawners over
  // many frames still share one Spawned.
  void EarlyUpdate() override { engine::App::Current()->GetSystem<Spawned>(); }
};
}  // namespace

TEST(Loop, ASystemMadeDuringAPassJoinsTheNextPass) {
  HeadlessGame g;
  EmptyScene(g);
  // Several systems, so the list being walked is reallocated when one more joins it.
  g.app->GetSystem<Spawner<0>>();
  g.app->GetSystem<Spawner<1>>();
  g.app->GetSystem<Spawner<2>>();
  g.app->Step(1);
  // FindSystem only looks. GetSystem would make the missing system here and hide that the pass had
  // not.
  Spawned* spawned = g.app->FindSystem<Spawned>();
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->early, 0) << "made during the pass: not in the list it walked";
  g.app->Step(2);
  EXPECT_EQ(spawned->early, 2);
  // The frame that made the system reached its late pass afterwards, with the system already in
  // the list: 1 + 2 = 3 late passes against 2 early ones.
  EXPECT_EQ(spawned->late, 3);
}

namespace {
// Switches other components off and on from its own Update, before they get theirs.
class Switcher : public Component {
 public:
  void Update() override {
    if (!armed) return;
    // Disarmed first, so the switches are thrown in one frame only and the destroyed component is
    // not touched again later.
    armed = false;
    disable->SetEnabled(false);
    engine::Destroy(*destroy);
    parentOff->SetActive(false);
    enable->SetEnabled(true);
  }
  bool armed = false;
  Component* disable = nullptr;
  Component* destroy = nullptr;
  engine::GameObject* parentOff = nullptr;
  Component* enable = nullptr;
};

// Counts its updates where the test can still read them once it is gone.
class OutsideCounter : public Component {
 public:
  // The count lives in the test, because a field of the component could not be read after its
  // destruction.
  void Update() override { ++*updates; }
  int* updates = nullptr;
};
}  // namespace

TEST(Loop, SwitchesMadeDuringAPassTakeEffectForTheRestOfIt) {
  HeadlessGame g;
  engine::Scene& scene = EmptyScene(g);
  // Created first, so its Update comes before those of the components it switches, within the same
  // pass.
  Switcher& s = scene.CreateObject("switcher").AddComponent<Switcher>();
  Counter& disabled = scene.CreateObject("disabled").AddComponent<Counter>();
  int destroyedUpdates = 0;
  OutsideCounter& destroyed = scene.CreateObject("destroyed").AddComponent<OutsideCounter>();
  destroyed.updates = &destroyedUpdates;
  engine::GameObject& parent = scene.CreateObject("parent");
  Counter& child = engine::CreateObject("child", &parent.transform()).AddComponent<Counter>();
  Counter& enabled = scene.CreateObject("enabled").AddComponent<Counter>();
  s.disable = &disabled;
  s.destroy = &destroyed;
  s.parentOff = &parent;
  s.enable = &enabled;
  g.app->Step(2);
  enabled.SetEnabled(false);  // started, then switched off
  g.app->Step(1);
  // After three frames the untouched counters stand at 3 and "enabled", which sat out the last
  // one, at 2.
  const int before = disabled.updates;
  const int enabledBefore = enabled.updates;
  ASSERT_EQ(enabledBefore, before - 1);
  ASSERT_EQ(destroyedUpdates, before);

  s.armed = true;
  g.app->Step(1);
  EXPECT_EQ(disabled.updates, before) << "disabled earlier in the pass";
  // The component goes away only at the end of the frame, yet being marked for destruction already
  // costs it its Update in this pass.
  EXPECT_EQ(destroyedUpdates, before) << "destroyed earlier in the pass";
  EXPECT_EQ(child.updates, before) << "its parent went inactive earlier in the pass";
  // A component switched on before its turn still gets this frame's Update, since it has already
  // had its Start.
  EXPECT_EQ(enabled.updates, enabledBefore + 1) << "enabled again before its turn";

  // Brings both back to show that missing a turn did not drop them from the loop for good.
  disabled.SetEnabled(true);
  parent.SetActive(true);
  g.app->Step(1);
  EXPECT_EQ(disabled.updates, before + 1);
  EXPECT_EQ(child.updates, before + 1);
  EXPECT_EQ(destroyedUpdates, before) << "gone for good";
}

namespace {
// Writes each hook it gets and each phase its routine resumes in to one log.
class PhaseLog : public Component {
 public:
  void FixedUpdate() override { log.push_back("F"); }
  void Update() override { log.push_back("U"); }
  void LateUpdate() override { log.push_back("L"); }
  // Waits in turn for the next frame, the end of a frame and a fixed step. Each wait is followed
  // by a log entry, so its place among F, U and L shows the phase in which it resumed.
  Routine Walk() {
    co_await engine::NextFrame();
    log.push_back("next");
    co_await engine::EndOfFrame();
    log.push_back("end");
    co_await engine::FixedStep();
    log.push_back("fixed");
    co_await engine::EndOfFrame();
    log.push_back("end");
    co_await engine::NextFrame();
    log.push_back("next");
  }
  std::vector<std::string> log;
};
}  // namespace

TEST(Routines, EachWaitResumesInItsOwnPhase) {
  HeadlessGame g;
  PhaseLog& p = EmptyScene(g).CreateObject("log").AddComponent<PhaseLog>();
  engine::Time::SetTimeScale(1.2f);  // 1/60 s frames of 0.02 s game time: one step a frame
  g.app->Step(3);                    // nothing waits at the end of a frame or on a step for a while
  p.log.clear();
  // Runs straight to the first wait and logs nothing yet, so the log starts with the next frame's
  // own hooks.
  p.StartRoutine(p.Walk(), "walk");
  g.app->Step(3);
  // Frame by frame: NextFrame resumes between Update and LateUpdate, EndOfFrame after LateUpdate,
  // and FixedStep right after FixedUpdate. The fixed-step wait begins at the end of frame 1 and so
  // resumes in frame 2.
  EXPECT_EQ(p.log, (std::vector<std::string>{"F", "U", "next", "L", "end",   //
                                             "F", "fixed", "U", "L", "end",  //
                                             "F", "U", "next", "L"}));
  EXPECT_EQ(g.app->runningRoutineCount(), 0u);
}
