/*
 * Runs the game loop and owns the services, scenes, routines and systems that it drives. Each
 * frame takes input and posted work, starts new components, runs fixed steps, updates, routines,
 * audio and drawing, then frees queued objects and performs a requested scene load. Destroying an
 * object or asking for a scene therefore mostly just marks and queues, so the lists being walked
 * keep valid pointers until the end of the frame. Other threads hand work in through the locked
 * main queue, which is emptied once per frame. The thread's current app is set on entry and put
 * back afterwards, so apps can nest on one thread.
 */
#include "engine/core/app.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "engine/audio/audio_system.hpp"
#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "engine/core/worker_pool.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/random.hpp"
#include "engine/platform/uptime.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

namespace {
// One slot per thread: a thread that has built no app sees null here, so App::Get aborts on it.
thread_local App* tCurrent = nullptr;

// The steady clock does not follow changes to the wall time, so differences never go negative. Its
// epoch is arbitrary: only subtract two readings, never show one.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Key MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_SPACE: return Key::Space;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_a: return Key::A;
    case SDLK_c: return Key::C;
    case SDLK_d: return Key::D;
    case SDLK_e: return Key::E;
    case SDLK_f: return Key::F;
    case SDLK_p: return Key::P;
    case SDLK_r: return Key::R;
    case SDLK_s: return Key::S;
    case SDLK_v: return Key::V;
    case SDLK_w: return Key::W;
    case SDLK_x: return Key::X;
    case SDLK_z: return Key::Z;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return Key::LeftCtrl;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return Key::LeftShift;
    default:
      // Relies on Key::Num0 and the digits after it being consecutive: SDLK_3 - SDLK_0 is 3, which
      // gives Num0 + 3.
      if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
      return Key::Unknown;
  }
}
}  // namespace

App* App::Current() { return tCurrent; }

// For code that cannot work without an app; code that can cope with none should ask Current and
// test for null.
App& App::Get() {
  if (!tCurrent) {
    std::fprintf(stderr, "fatal: no game is running on this thread\n");
    std::abort();
  }
  return *tCurrent;
}

App::App(AppOptions options) : options_(std::move(options)) {
  // The destructor restores this, so apps nested on one thread must be destroyed in the reverse
  // order of their creation.
  previous_ = tCurrent;
  tCurrent = this;
  startReal_ = SteadySeconds();

  dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
  assetsDir_ = options_.assetsDir.empty() ? DefaultAssetsDir() : options_.assetsDir;
  // An in-memory app creates no folders, keeps its prefs without a file and hands the logger and
  // the device an empty path.
  const bool onDisk = !options_.inMemory;
  // The error-code overload keeps a folder that cannot be created from throwing out of the
  // constructor.
  std::error_code ec;
  if (onDisk) std::filesystem::create_directories(dataDir_ / "logs", ec);

  logger_ = std::make_unique<Logger>(onDisk ? dataDir_ / "logs" : std::filesystem::path(),
                                     options_.consoleLog);
  mainQueue_ = std::make_shared<MainQueue>();
  prefs_ = onDisk ? std::make_unique<Prefs>(dataDir_ / "prefs.sqlite") : std::make_unique<Prefs>();
  localization_ = std::make_unique<Localization>(assetsDir_ / "lang");
  if (!options_.language.empty()) {
    if (!localization_->SetLanguage(options_.language))
      Log::Warning("Unknown language '{}'; using {}", options_.language,
                   localization_->currentLanguage());
  } else if (const std::string chosen = prefs_->GetString(kLanguageKey); !chosen.empty()) {
    // The language the player chose in the settings (an unknown one keeps English).
    localization_->SetLanguage(chosen);
  }
  // Tests whether a seed was given, not its value, so a seed of 0 is used as it is and not
  // replaced by a random one.
  uint64_t seed = options_.seed ? *options_.seed : std::random_device{}();
  random_ = std::make_unique<Random>(seed);
  device_ =
      std::make_unique<Device>(onDisk ? dataDir_ : std::filesystem::path(), options_.headless);
  input_ = std::make_unique<Input>();

  // Headless wins over the audio option. Sound lengths are read whenever audio is wanted, because
  // the system plays on its silent clock until OpenDevice; a silent app reads them only on
  // request.
  bool wantAudio = options_.audio && !options_.headless;
  audio_ =
      std::make_unique<AudioSystem>(assetsDir_, !wantAudio, wantAudio || options_.soundLengths);

  // This only logs: the app still starts, and the next branch leaves it without a renderer.
  if (options_.simulationOnly && (!options_.headless || !options_.screenshot.empty()))
    Log::Error("A simulation-only game does not draw: no window and no screenshot");
  if (options_.simulationOnly) {
    // Nothing to draw with: the looks it skips would be stale in any picture.
  } else if (!options_.headless) {
    renderer_ = Renderer::CreateWindow("Orbit Golf", options_.windowWidth, options_.windowHeight,
                                       options_.fullscreen);
    if (!renderer_) throw std::runtime_error("could not open the game window");
  } else if (options_.draw && !options_.screenshot.empty()) {
    // A headless app gets a renderer up front only for a screenshot; otherwise renderer_ stays
    // null and Frame skips drawing until EnsureRenderer makes one.
    renderer_ = Renderer::CreateOffscreen(options_.windowWidth, options_.windowHeight);
  }

  // Both scenes exist from here on, so the passes can walk them without null checks even before
  // the first load.
  persistentScene_ = std::make_unique<Scene>("DontDestroyOnLoad");
  activeScene_ = std::make_unique<Scene>("Untitled");
}

// Goes from users to services: listeners hear of the quit while everything is alive, then scenes,
// contexts and systems go, then the workers, then the services. The logger goes last of the
// services, and tCurrent is put back only at the end so teardown code can still call App::Get.
App::~App() {
  tCurrent = this;
  NotifyApplication(AppEvent::Quitting);
  // Scenes go first so OnDestroy hooks still see every service.
  if (activeScene_) {
    const auto systems = SystemsSnapshot();  // held for the whole pass
    for (System* s : systems->all) s->SceneUnloading(*activeScene_);
    TearDownScene(*activeScene_);
  }
  if (persistentScene_) TearDownScene(*persistentScene_);
  // Tearing down the scenes removed the routines owned by their components; this frees the rest,
  // such as those without an owner.
  routines_.clear();
  activeScene_.reset();
  persistentScene_.reset();
  DestroyContexts();
  systemIndex_.clear();
  systems_.clear();
  workers_.reset();  // joins; late results are dropped by the dead queue
  {
    // Results posted while the pool was joining already sit in items and are dropped unrun. The
    // flag turns away a poster that still holds the queue through its weak pointer.
    std::lock_guard lock(mainQueue_->mutex);
    mainQueue_->alive = false;
    mainQueue_->items.clear();
  }
  audio_.reset();
  renderer_.reset();
  if (logger_) logger_->Flush();
  input_.reset();
  device_.reset();
  random_.reset();
  localization_.reset();
  prefs_.reset();
  logger_.reset();
  tCurrent = previous_;
}

void App::DestroyContexts() {
  // Newest first: a later context may use an earlier one while it goes. Each leaves the list
  // before it is destroyed, so one that asks for another while it goes is safe.
  while (!contexts_.empty()) {
    ContextSlot last = std::move(contexts_.back());
    contexts_.pop_back();
  }
}

WorkerPool& App::workers() {
  // Made on first use, so an app that submits no work starts no threads. Nothing guards the
  // creation, so the first call must not race with another.
  if (!workers_) workers_ = std::make_unique<WorkerPool>(2);
  return *workers_;
}

double App::realtimeSinceStartup() const { return SteadySeconds() - startReal_; }

// ---------------------------------------------------------------- loop

int App::Run() {
  // Zero or less means no limit. framesRun_ also counts frames run by Step: after Step(10), a
  // limit of 30 leaves 20 frames for Run.
  long limit = options_.frames;
  while (!quit_ && (limit <= 0 || framesRun_ < limit)) Frame();
  if (!options_.screenshot.empty()) {
    // A failed screenshot returns 1 whatever exit code Quit was given.
    if (!SaveScreenshot(options_.screenshot)) {
      Log::Error("Could not write the screenshot {}", options_.screenshot.string());
      return 1;
    }
    Log::Message("Screenshot written to {}", options_.screenshot.string());
  }
  return exitCode_;
}

void App::Step(long count) {
  for (long i = 0; i < count && !quit_; ++i) Frame();
}

// Tests before each frame and once after the last, so maxFrames of 3 allows three frames and four
// tests, and 0 just reports the present state. Unlike Step, it does not look at quit_.
bool App::StepUntil(const std::function<bool()>& done, long maxFrames) {
  for (long i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Frame();
  }
  return done();
}

void App::LogReadyAfterThisFrame(std::string what) {
  // The first call wins. Frame logs the note after drawing and clears it, while readyLogged_ stays
  // set so later calls do nothing.
  if (readyLogged_) return;
  readyLogged_ = true;
  readyNote_ = std::move(what);
}

void App::Quit(int exitCode) {
  // Just a flag: the frame in progress runs to its end, and Run or Step looks at it before the
  // next one.
  quit_ = true;
  exitCode_ = exitCode;
}

void App::Frame() {
  App* saved = tCurrent;
  tCurrent = this;
  // A hook may run frames itself, for example through Step, so depth is counted and not just
  // flagged.
  ++frameDepth_;
  double dt;
  // A fixed step makes headless time independent of the speed of the machine.
  if (options_.headless) {
    dt = options_.headlessFrameStep;
  } else {
    double now = SteadySeconds();
    // Zero means no frame has been timed yet; the first one is taken as 1/60 s instead of the
    // whole time since the clock's epoch.
    dt = lastFrameReal_ == 0 ? 1.0 / 60.0 : now - lastFrameReal_;
    lastFrameReal_ = now;
  }
  // A long stall, such as a dragged window or a breakpoint, advances the game by at most
  // kMaxFrameTime.
  dt = std::clamp(dt, 0.0, Time::kMaxFrameTime);

  ++clock_.frameCount;
  ++framesRun_;
  clock_.unscaledDeltaTime = static_cast<float>(dt);
  clock_.unscaledTime += dt;

  input_->BeginFrame();
  if (!options_.headless && renderer_ && !ProcessPlatformEvents()) quit_ = true;
  // Checked without the lock: a post that lands meanwhile is taken next frame.
  if (mainQueue_->pending.load(std::memory_order_acquire)) DrainMainQueue();
  // Comes before the hooks, so a component that is ready now gets Start ahead of its first update
  // in this same frame.
  StartPending();
  // A system made during a pass replaces passes_ and joins the next pass; the list being
  // walked stays alive in retiredPasses_ until the frame ends.
  for (System* s : passes_->earlyUpdate) s->EarlyUpdate();

  // The returned delta may be shorter than the one passed in. Game time must advance by the
  // returned value, or it would run ahead of the fixed step count. The steps themselves still see
  // the old clock_.time.
  double scaled = RunFixedSteps(dt * clock_.timeScale);
  clock_.deltaTime = static_cast<float>(scaled);
  clock_.time += scaled;

  RunHook<Component::kUpdate>([](Component& c) { c.Update(); });
  // Timed and conditional waits are polled in this phase too. It sits between the two hooks, so
  // LateUpdate sees what routines changed.
  RunRoutines(RoutineWait::Kind::NextFrame);
  RunHook<Component::kLateUpdate>([](Component& c) { c.LateUpdate(); });
  for (System* s : passes_->postLateUpdate)
    s->PostLateUpdate(clock_.deltaTime, clock_.unscaledDeltaTime);
  // Real time, so sounds and fades go on while timeScale is 0.
  audio_->Update(clock_.unscaledDeltaTime);

  if (renderer_) {
    renderer_->BeginFrame(Color::Black());
    for (System* s : passes_->render) s->Render(*renderer_);
    if (!options_.headless) {
      renderer_->Present();
      if (!firstFrameLogged_) {
        firstFrameLogged_ = true;
        Log::Message("First frame drawn {:.0f} ms after the process started",
                     MillisecondsSinceProcessStart());
        audio_->OpenDevice();  // the sound card waits until the player sees something
      }
    }
  }
  if (!readyNote_.empty()) {
    Log::Message("{} {:.0f} ms after the process started", readyNote_,
                 MillisecondsSinceProcessStart());
    readyNote_.clear();
  }
  RunRoutines(RoutineWait::Kind::EndOfFrame);
  // Holes alone are reason enough to call it, because FlushDestroys also compacts the lists of
  // both scenes.
  if (!destroyQueue_.empty() || !componentDestroyQueue_.empty() || persistentScene_->holes_ ||
      activeScene_->holes_)
    FlushDestroys();
  // Placed after every pass and routine of this frame, since it frees the active scene.
  if (!pendingScene_.empty()) PerformSceneLoad();
  // Only the outermost frame may drop the old lists: an outer frame can still be walking one while
  // an inner frame ends.
  if (--frameDepth_ == 0) retiredPasses_.clear();
  tCurrent = saved;
}

// Runs the fixed steps that became due and returns the delta by which game time may advance.
double App::RunFixedSteps(double scaledDelta) {
  // Steps are counted from the total game time, so rounding never drifts: one second of game
  // time is always 50 steps, whatever the time scale or frame rate.
  constexpr double kStep = Time::fixedDeltaTime;
  double target = clock_.time + scaledDelta;
  // With a step of 0.02, time 1.00, 50 steps done and a delta of 0.05, the target 1.05 gives 52.5,
  // so 2 steps are due and the remaining 0.01 counts towards a later frame. The small addend makes
  // a quotient such as 49.9999999 count as 50.
  long due = static_cast<long>(std::floor(target / kStep + 1e-6)) - clock_.fixedStepCount;
  if (due > Time::kMaxFixedStepsPerFrame) {
    due = Time::kMaxFixedStepsPerFrame;
    // Time beyond the cap is dropped, not owed, so a slow frame cannot build up a backlog. If the
    // cap were 5, with 50 steps done at time 1.00 and a target of 1.40, 20 steps would be due; 5
    // run, capped is 1.10 and the delta shrinks from 0.40 to 0.10.
    double capped = (clock_.fixedStepCount + due) * kStep;
    scaledDelta = std::max(0.0, capped - clock_.time);
  }
  for (long i = 0; i < due; ++i) {
    clock_.inFixedStep = true;
    ++clock_.fixedStepCount;
    clock_.fixedTime = clock_.fixedStepCount * kStep;
    RunHook<Component::kFixedUpdate>([](Component& c) { c.FixedUpdate(); });
    // Systems step after the components, so they work with what FixedUpdate has just set.
    for (System* s : passes_->fixedStep) s->FixedStep(Time::fixedDeltaTime);
    clock_.inFixedStep = false;
    // Routines run with inFixedStep already off, but before the next step begins.
    RunRoutines(RoutineWait::Kind::FixedStep);
  }
  return scaledDelta;
}

template <uint8_t hook, class Fn>
void App::RunHook(Fn fn) {
  // Turns the hook bits 1, 2 and 4 into the list indexes 0, 1 and 2; the assertion stops the build
  // if a constant changes.
  constexpr int index = hook == Component::kFixedUpdate ? 0 : hook == Component::kUpdate ? 1 : 2;
  static_assert((1 << index) == hook);
  for (Scene* scene : {persistentScene_.get(), activeScene_.get()}) {
    // By index: a hook may add components, which join this pass (they have not started, so
    // they wait for the next frame's Start like any other).
    auto& list = scene->ticking_[index];
    for (size_t i = 0; i < list.size(); ++i) {
      // A null entry is a hole left in the list. Queuing a destroy clears ticks_, so a component
      // destroyed earlier in the pass gets no further calls though its memory is still valid.
      Component* c = list[i];
      if (c && c->ticks_) fn(*c);
    }
  }
}

void App::StartPending() {
  // Only a wake-up, an enable or an activation can make a component ready to start, and each
  // of them raises the flag; a frame after none of them has nothing to start.
  if (!startsPending_) return;
  // Cleared before the walk, so a Start that wakes or enables another component raises it again
  // for the next frame instead of having it wiped.
  startsPending_ = false;
  for (Scene* scene : {persistentScene_.get(), activeScene_.get()}) {
    auto& list = scene->components_;
    for (size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i];
      if (c && !c->started_ && c->awoken_ && c->isActiveAndEnabled()) {
        // Set before the call, so Start cannot run twice. Ticks are refreshed first as well, so
        // that a Start which destroys its own component has the last word on ticks_.
        c->started_ = true;
        c->RefreshTicks();
        c->Start();
      }
    }
  }
}

// Returns false once the window was asked to close, but still drains the rest of the queue first.
bool App::ProcessPlatformEvents() {
  if (options_.headless || !renderer_) return true;
  SDL_Event e;
  bool keepGoing = true;
  // With the canvas size set on the renderer, SDL reports mouse positions in canvas pixels
  // (letterbox and window scale already taken out): they only turn to y up here.
  auto toInput = [](int x, int y) {
    // On a canvas 1080 high, for example, SDL's y of 80 from the top becomes 1000 from the bottom.
    return Vector2{static_cast<float>(x), Input::kCanvasHeight - static_cast<float>(y)};
  };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: keepGoing = false; break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT)
          input_->PointerDown(toInput(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) input_->PointerUp(toInput(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION: input_->PointerMove(toInput(e.motion.x, e.motion.y)); break;
      case SDL_KEYDOWN:
        // Key repeats are dropped except for Backspace, so holding that key sends repeated
        // presses.
        if (!e.key.repeat || MapKey(e.key.keysym.sym) == Key::Backspace)
          input_->KeyDown(MapKey(e.key.keysym.sym));
        break;
      case SDL_KEYUP: input_->KeyUp(MapKey(e.key.keysym.sym)); break;
      case SDL_TEXTINPUT: input_->Text(e.text.text); break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: renderer_->TargetsLost(); break;
      case SDL_WINDOWEVENT: NotifyWindowEvent(e.window.event); break;
      case SDL_APP_WILLENTERBACKGROUND: NotifyApplication(AppEvent::Paused); break;
      case SDL_APP_DIDENTERFOREGROUND: NotifyApplication(AppEvent::Resumed); break;
      default: break;
    }
  }
  return keepGoing;
}

void App::NotifyWindowEvent(int windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: NotifyApplication(AppEvent::FocusGained); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: NotifyApplication(AppEvent::FocusLost); break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: NotifyApplication(AppEvent::Paused); break;
    // A window comes back from the task bar as restored, or as shown after being hidden.
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: NotifyApplication(AppEvent::Resumed); break;
    default: break;
  }
}

// Publishes changes only. Minimizing can report more than one window event, and a repeat of the
// current state returns early. The new state is stored before publishing, so a listener that
// causes another event is compared with the new value. Quitting is told once at most.
void App::NotifyApplication(AppEvent event) {
  switch (event) {
    case AppEvent::FocusGained:
    case AppEvent::FocusLost: {
      const bool focused = event == AppEvent::FocusGained;
      if (focused == focused_) return;
      focused_ = focused;
      break;
    }
    case AppEvent::Paused:
    case AppEvent::Resumed: {
      const bool paused = event == AppEvent::Paused;
      if (paused == paused_) return;
      paused_ = paused;
      break;
    }
    case AppEvent::Quitting:
      if (quitTold_) return;
      quitTold_ = true;
      break;
  }
  App* saved = tCurrent;
  tCurrent = this;
  appEvents_.Publish(event);
  tCurrent = saved;
}

// ---------------------------------------------------------------- main-thread queue

void App::Post(std::function<void()> fn) {
  std::lock_guard lock(mainQueue_->mutex);
  if (!mainQueue_->alive) return;
  mainQueue_->items.push_back(std::move(fn));
  // Raised under the same lock under which DrainMainQueue lowers it, so the flag cannot be lowered
  // over an item that was not taken.
  mainQueue_->pending.store(true, std::memory_order_release);
}

// The returned function holds the queue weakly and not the app, so it may outlive the app; after
// that it silently drops what it is given.
std::function<void(std::function<void()>)> App::MainThreadPoster() {
  std::weak_ptr<MainQueue> weak = mainQueue_;
  return [weak](std::function<void()> fn) {
    if (auto q = weak.lock()) {
      std::lock_guard lock(q->mutex);
      if (!q->alive) return;
      q->items.push_back(std::move(fn));
      q->pending.store(true, std::memory_order_release);
    }
  };
}

void App::DrainMainQueue() {
  std::vector<std::function<void()>> items;
  {
    std::lock_guard lock(mainQueue_->mutex);
    // The items are taken under the lock but run outside it, so a function may call Post without
    // deadlock. What it posts waits for the next frame.
    items.swap(mainQueue_->items);
    mainQueue_->pending.store(false, std::memory_order_relaxed);
  }
  for (auto& fn : items) fn();
}

namespace detail {
// Call it on the app's own thread: App::Get aborts on a thread without an app. The poster it
// returns can then be passed to another thread.
MainThreadPost CaptureMainThread() { return App::Get().MainThreadPoster(); }
void RunOnWorkerPool(std::function<void()> work) { App::Get().workers().Submit(std::move(work)); }
}  // namespace detail

// ---------------------------------------------------------------- routines

RoutineHandle App::StartRoutine(Component* owner, Routine routine, std::string name) {
  // An invalid routine or an inactive owner yields an empty handle. A routine without an owner is
  // not ended by a scene change.
  if (!routine.valid()) return {};
  if (owner && !owner->gameObject().activeInHierarchy()) {
    Log::Warning("Routine '{}' not started: '{}' is inactive", name, owner->name());
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  // The state takes over the coroutine handle, and the promise points back to it with a plain
  // pointer, so the state must live as long as the coroutine runs.
  state->root = routine.release();
  state->root.promise().state = state.get();
  state->leaf = state->root;
  state->owner = owner;
  state->name = std::move(name);
  // Listed before the first step, so that stop calls made within that step can find it.
  routines_.push_back(state);
  state->leaf.resume();  // the first step runs now
  NoteWait(*state);
  // The first step may already end the routine. Its exception is logged here and not passed on to
  // the caller, who still gets a handle.
  if (state->finished && state->error) {
    try {
      std::rethrow_exception(state->error);
    } catch (const std::exception& e) {
      Log::Error("Routine '{}' failed: {}", state->name, e.what());
    }
  }
  return RoutineHandle(state);
}

// Stopping only marks, here and in the two functions below, so it is allowed while RunRoutines
// walks the list; marked entries are erased at the end of a NextFrame pass. A null owner matches
// the routines that have none.
void App::StopRoutines(Component* owner, std::string_view name) {
  for (auto& r : routines_)
    if (r->owner == owner && r->name == name) r->stopped = true;
}

void App::StopRoutine(const RoutineHandle& handle) {
  if (auto s = handle.state()) s->stopped = true;
}

void App::StopAllRoutines(Component* owner) {
  for (auto& r : routines_)
    if (r->owner == owner) r->stopped = true;
}

size_t App::runningRoutineCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                           [](auto& r) { return !r->finished && !r->stopped; }));
}

void App::RunRoutines(RoutineWait::Kind phase) {
  using K = RoutineWait::Kind;
  // routineWaits_ has one bit per kind of wait, which lets the fixed-step and end-of-frame phases
  // return at once when nobody waits for them. NextFrame always runs, since it also polls times
  // and conditions and erases ended routines.
  const uint32_t bit = 1u << static_cast<int>(phase);
  if (phase != K::NextFrame) {
    if (!(routineWaits_ & bit)) return;
    routineWaits_ &= ~bit;  // set again below by any routine still waiting here
  }
  const long frame = clock_.frameCount;
  size_t count = routines_.size();  // routines started during this pass already ran a step
  // The second test matters when a step runs a nested frame, whose own pass may erase entries and
  // shorten the list.
  for (size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineState* r = routines_[i].get();
    if (r->finished || r->stopped) continue;
    const RoutineWait& w = r->wait;
    bool ready = false;
    if (phase == K::NextFrame) {
      // Keeps a routine from advancing twice in one frame: a wait stamped with frame 10 is ready
      // from frame 11.
      bool later = frame > w.frame;
      switch (w.kind) {
        case K::None:
        case K::NextFrame: ready = later; break;
        // The tolerance lets a wait end on the intended frame when summed deltas fall short by a
        // rounding error.
        case K::ScaledTime: ready = later && clock_.time >= w.until - 1e-9; break;
        case K::RealTime: ready = later && clock_.unscaledTime >= w.until - 1e-9; break;
        // A missing condition counts as met. The order of the tests means the condition is not
        // called in the frame that set it.
        case K::Condition: ready = later && (!w.condition || w.condition()); break;
        default: break;
      }
    } else {
      ready = w.kind == phase;
    }
    if (!ready) {
      NoteWait(*r);
      continue;
    }
    std::shared_ptr<RoutineState> hold = routines_[i];  // the step may stop or end its routine
    // The old wait is cleared before resuming, so that it cannot linger if the step sets no new
    // one.
    r->wait = RoutineWait{};
    r->leaf.resume();
    NoteWait(*r);
    if (r->finished && r->error) {
      try {
        std::rethrow_exception(r->error);
      } catch (const std::exception& e) {
        Log::Error("Routine '{}' failed: {}", r->name, e.what());
      }
    }
  }
  // Other phases leave ended routines in the list, where the test at the top of the loop skips
  // them until this point.
  if (phase == K::NextFrame)
    std::erase_if(routines_, [](auto& r) { return r->finished || r->stopped; });
}

// ---------------------------------------------------------------- object lifecycle

void App::BeginBuild() { ++buildDepth_; }

// Only the outermost build releases the queue. It is moved out first, and as the depth is then 0,
// components added by an Awake are woken at once and do not grow the list being walked. A
// component queued twice is harmless, since AwakeAndEnable checks its flags.
void App::EndBuild() {
  if (--buildDepth_ > 0) return;
  auto pending = std::move(pendingAwake_);
  pendingAwake_.clear();
  for (Component* c : pending)
    if (!c->destroyed_) AwakeAndEnable(*c);
}

void App::ComponentAttached(Component& c) {
  // During a build the wake-up is put off, so Awake finds the finished hierarchy and not a
  // half-built one.
  if (buildDepth_ > 0)
    pendingAwake_.push_back(&c);
  else
    AwakeAndEnable(c);
}

// Awake runs once in a component's life, OnEnable once per period of being enabled and active.
// Each flag is set before its hook, so a hook that leads back here does not run it again.
void App::AwakeAndEnable(Component& c) {
  if (c.destroyed_ || !c.gameObject().activeInHierarchy()) return;
  startsPending_ = true;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  // Checked again because Awake may have disabled, destroyed or deactivated the component.
  if (c.enabled_ && !c.enabledCalled_ && !c.destroyed_ && c.gameObject().activeInHierarchy()) {
    c.enabledCalled_ = true;
    c.OnEnable();
  }
}

void App::ObjectActivated(GameObject& object) {
  // Collected before any hook runs, as hooks may change the children being walked. A child that is
  // itself inactive ends its branch.
  std::vector<Component*> comps;
  std::function<void(GameObject&)> walk = [&](GameObject& g) {
    if (!g.activeSelf_) return;
    for (auto& c : g.components_) comps.push_back(c.get());
    for (Transform* t : g.transform().children()) walk(t->gameObject());
  };
  walk(object);
  for (Component* c : comps) {
    if (buildDepth_ > 0)
      pendingAwake_.push_back(c);
    else
      AwakeAndEnable(*c);
  }
}

void App::ObjectDeactivated(GameObject& object) {
  std::vector<Component*> comps;
  // Unlike activation, this enters inactive children too; enabledCalled_ makes sure that only
  // components which got OnEnable receive OnDisable. enabled_ is left alone, so reactivating the
  // object enables them again.
  std::function<void(GameObject&)> walk = [&](GameObject& g) {
    for (auto& c : g.components_) comps.push_back(c.get());
    for (Transform* t : g.transform().children()) walk(t->gameObject());
  };
  walk(object);
  for (Component* c : comps) {
    StopAllRoutines(c);  // routines end when their object goes inactive
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
}

void App::ComponentEnabledChanged(Component& c, bool enabled) {
  if (enabled) {
    startsPending_ = true;
    if (buildDepth_ > 0)
      pendingAwake_.push_back(&c);
    else
      AwakeAndEnable(c);
  } else if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
}

void App::QueueDestroy(GameObject& object) {
  // Everything below a queued object carries the mark too, so destroying a child after its parent
  // stops here and the child is not queued for a second free.
  if (object.destroyed_) return;
  HierarchyChanged();
  std::function<void(GameObject&)> mark = [&](GameObject& g) {
    // The whole subtree is marked at once and stops ticking, but only its root is queued;
    // DestroyNow gathers the children itself.
    g.destroyed_ = true;
    for (auto& c : g.components_) {
      c->destroyed_ = true;
      c->ticks_ = false;
      StopAllRoutines(c.get());
    }
    for (Transform* t : g.transform().children()) mark(t->gameObject());
  };
  mark(object);
  destroyQueue_.push_back(&object);
}

void App::QueueDestroy(Component& component) {
  if (component.destroyed_) return;
  HierarchyChanged();
  component.destroyed_ = true;
  component.ticks_ = false;
  StopAllRoutines(&component);
  componentDestroyQueue_.push_back(&component);
}

void NotifyDestroyed(Component& c) {
  // OnDisable comes before OnDestroy and only balances an earlier OnEnable. A component that never
  // woke gets neither.
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  if (c.awoken_) c.OnDestroy();
}

void App::FlushDestroys() {
  // Hooks may destroy more; keep going until nothing is queued.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Moved out so that hooks can queue more without disturbing this walk; the outer loop picks
    // those up.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Component* c : comps) {
      if (c->gameObject_->destroyed_) continue;  // goes with its object below
      NotifyDestroyed(*c);
      std::erase_if(routines_, [c](auto& r) { return r->owner == c; });
      // The scene and the wake-up queue hold plain pointers, so both must let go before the erase
      // below frees the component.
      c->gameObject().scene().Forget(*c);
      std::erase(pendingAwake_, c);
      std::erase_if(c->gameObject_->components_, [c](auto& p) { return p.get() == c; });
    }
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (GameObject* g : objects) DestroyNow(*g);
  }
  for (Scene* scene : {persistentScene_.get(), activeScene_.get()}) scene->Compact();
}

// Works in passes over the whole subtree: hooks, routines, detaching, forgetting, and freeing
// last. An OnDestroy can thus still reach every other object of the subtree.
void App::DestroyNow(GameObject& object) {
  std::vector<GameObject*> all;
  std::function<void(GameObject&)> collect = [&](GameObject& g) {
    all.push_back(&g);
    for (Transform* t : g.transform().children()) collect(t->gameObject());
  };
  collect(object);
  for (GameObject* g : all)
    for (auto& c : g->components_) NotifyDestroyed(*c);
  std::erase_if(routines_, [&](auto& r) {
    for (GameObject* g : all)
      if (r->owner && &r->owner->gameObject() == g) return true;
    return false;
  });
  // A surviving parent must drop its pointer to the object. This also covers a child queued before
  // its parent: once detached, the parent's own pass no longer reaches it.
  if (object.transform().parent()) {
    auto& sib = object.transform().parent()->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &object.transform()), sib.end());
    object.transform().parent_ = nullptr;
    object.transform().Touch();
  }
  for (GameObject* g : all) {
    Scene& scene = g->scene();
    for (auto& c : g->components_) {
      scene.Forget(*c);
      std::erase(pendingAwake_, c.get());
    }
  }
  for (GameObject* g : all) {
    // Read the scene before erasing, because the erase frees the object.
    Scene& scene = g->scene();
    std::erase_if(scene.objects_, [g](auto& p) { return p.get() == g; });
  }
}

// ---------------------------------------------------------------- scenes

void App::RegisterScene(std::string name, SceneBuilder builder) {
  // Registering a name again replaces its builder.
  sceneRegistry_[std::move(name)] = std::move(builder);
}

bool App::HasScene(const std::string& name) const { return sceneRegistry_.count(name) > 0; }

void App::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("Scene '{}' is not registered", name);
    return;
  }
  // Only recorded, and performed at the end of the frame. Of several requests in one frame, the
  // last name wins.
  pendingScene_ = name;
}

std::shared_ptr<AsyncOperation> App::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!HasScene(name)) {
    Log::Error("Scene '{}' is not registered", name);
    // Already finished, so a caller waiting on an unknown scene does not wait forever.
    op->isDone = true;
    op->progress = 1;
    return op;
  }
  pendingScene_ = name;
  // Operations are not tied to a name: the next load completes all of them, including those whose
  // scene was replaced by a later request.
  pendingOps_.push_back(op);
  op->progress = 0.1f;
  return op;
}

// Frees the active scene before returning, so do not call it from that scene's own components. The
// name is not checked here: an unknown one leaves the active scene in place. While another load
// runs, it stays pending.
void App::LoadSceneImmediate(const std::string& name) {
  App* saved = tCurrent;
  tCurrent = this;
  pendingScene_ = name;
  PerformSceneLoad();
  tCurrent = saved;
}

void App::TearDownScene(Scene& scene) {
  std::vector<Component*> comps;
  for (auto& o : scene.objects_)
    for (auto& c : o->components_) comps.push_back(c.get());
  // Everything is marked before any hook runs, so an OnDestroy that destroys something of the same
  // scene returns early in QueueDestroy.
  for (auto& o : scene.objects_) o->destroyed_ = true;
  for (Component* c : comps) {
    c->destroyed_ = true;
    c->ticks_ = false;
    StopAllRoutines(c);
  }
  for (Component* c : comps) NotifyDestroyed(*c);
  std::erase_if(routines_,
                [&](auto& r) { return r->owner && &r->owner->gameObject().scene() == &scene; });
  // These queues hold plain pointers to objects freed below; a later flush would otherwise follow
  // them.
  std::erase_if(destroyQueue_, [&](GameObject* g) { return &g->scene() == &scene; });
  std::erase_if(componentDestroyQueue_,
                [&](Component* c) { return &c->gameObject().scene() == &scene; });
  std::erase_if(pendingAwake_, [&](Component* c) { return &c->gameObject().scene() == &scene; });
  // Children first, so no transform points at a freed parent while objects go.
  for (auto& o : scene.objects_) {
    o->transform().children_.clear();
    o->transform().parent_ = nullptr;
    o->transform().Touch();
  }
  scene.components_.clear();
  for (auto& list : scene.ticking_) list.clear();
  HierarchyChanged();
  // Services (physics world) go before the objects that reference them.
  for (auto it = scene.serviceOrder_.rbegin(); it != scene.serviceOrder_.rend(); ++it)
    scene.services_.erase(*it);
  scene.objects_.clear();
}

void App::PerformSceneLoad() {
  // A load asked for while a scene is being built or torn down waits for the next frame:
  // loading then would free the scene under the code that is building it.
  if (pendingScene_.empty() || loadingScene_) return;
  loadingScene_ = true;
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  auto ops = std::move(pendingOps_);  // loads asked for from here on belong to a later load
  pendingOps_.clear();
  auto it = sceneRegistry_.find(name);
  if (it != sceneRegistry_.end()) {
    const auto systems = SystemsSnapshot();  // held for the whole pass
    for (System* s : systems->all) s->SceneUnloading(*activeScene_);
    // activeScene_ still points at the old scene during teardown, so hooks that ask for the active
    // scene get a valid one.
    TearDownScene(*activeScene_);
    activeScene_ = std::make_unique<Scene>(name);
    Log::Message("Loading scene {}", name);
    // The builder runs inside a build, so no component wakes until the whole scene stands.
    BeginBuild();
    it->second(*activeScene_);
    EndBuild();
  }
  // Completed even if no builder was found, so nobody is left waiting.
  for (auto& op : ops) {
    op->isDone = true;
    op->progress = 1;
  }
  loadingScene_ = false;
}

// ---------------------------------------------------------------- systems

std::shared_ptr<const App::SystemPasses> App::SystemsSnapshot() const {
  // A system may create another while it runs (a tween made in a contact callback): a pass
  // holds the list it started with, and the new system joins the next pass.
  return passes_;
}

void App::AddSystem(std::type_index key, std::unique_ptr<System> system, uint8_t passes) {
  system->passes_ = passes;
  systemIndex_[key] = system.get();
  systems_.push_back(std::move(system));
  // The sort is stable, so systems of equal updateOrder run in the order they were added.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](auto& a, auto& b) { return a->updateOrder < b->updateOrder; });
  // A new set of lists is built and swapped in instead of editing the old one, which a pass may be
  // walking.
  auto lists = std::make_shared<SystemPasses>();
  for (auto& s : systems_) {
    System* p = s.get();
    lists->all.push_back(p);
    if (p->passes_ & System::kFixedStep) lists->fixedStep.push_back(p);
    if (p->passes_ & System::kEarlyUpdate) lists->earlyUpdate.push_back(p);
    if (p->passes_ & System::kPostLateUpdate) lists->postLateUpdate.push_back(p);
    if (p->passes_ & System::kRender) lists->render.push_back(p);
  }
  // Drawing has an order of its own; systems with equal renderOrder keep their update order.
  std::stable_sort(lists->render.begin(), lists->render.end(),
                   [](System* a, System* b) { return a->renderOrder < b->renderOrder; });
  if (frameDepth_ > 0) retiredPasses_.push_back(std::move(passes_));
  passes_ = std::move(lists);
}

bool App::SaveScreenshot(const std::filesystem::path& file) {
  return renderer_ && renderer_->SavePNG(file);
}

// Gives a headless app a renderer on first demand, after which Frame draws too. Callers must
// handle null, which a simulation-only game always gets.
Renderer* App::EnsureRenderer() {
  if (options_.simulationOnly) {
    Log::Error("A simulation-only game cannot draw: it keeps no sprite looks, particles or poses");
    return nullptr;
  }
  if (!renderer_)
    renderer_ = Renderer::CreateOffscreen(options_.windowWidth, options_.windowHeight);
  return renderer_.get();
}

}  // namespace engine
