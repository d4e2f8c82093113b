#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/app_events.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/system.hpp"
#include "engine/core/time.hpp"

namespace engine {

class Prefs;
class Logger;
class Localization;
class Random;
class Device;
class Input;
class Renderer;
class AudioSystem;
class WorkerPool;
struct MainQueue;

struct AppOptions {
  bool headless = false;
  /// Frames to run before exiting; 0 runs until the window closes.
  long frames = 0;
  /// Write the last frame as a PNG here.
  std::filesystem::path screenshot;
  int windowWidth = 540;
  int windowHeight = 960;
  bool fullscreen = false;
  /// Empty: $XDG_DATA_HOME/orbit-golf (or ~/.local/share/orbit-golf).
  std::filesystem::path dataDir;
  /// Empty: $GOLF_ASSETS, else the assets folder beside the executable.
  std::filesystem::path assetsDir;
  std::string language;
  std::string startScene;
  std::optional<uint64_t> seed;
  /// Headless runs draw only when a screenshot or thumbnail asks for it.
  bool draw = true;
  bool audio = true;
  /// Frame step of a headless run (virtual clock).
  double headlessFrameStep = 1.0 / 60.0;
  /// Log to the console as well as to the log file.
  bool consoleLog = true;
  /// Keep nothing on disk: preferences held in memory, no log file, a device identifier for
  /// this run only. For tools that play the game apart from any player's data (golf sim); the
  /// data folder is made only if something asks Files::DataPath() for it.
  bool inMemory = false;
  /// With audio off, each sound's length is still read from its file so that the silent clock
  /// plays it for as long as it lasts; false reads no sound file, and a sound ends at the next
  /// update (for runs where nothing waits on a sound).
  bool soundLengths = true;
  /// A run that never draws (golf sim, the solver, the bench's sim session): what only shows
  /// is left out (sprite looks and colours set by animators and tweens, particles, trail
  /// points, the golfer's pose), while everything play reads is kept as in any other run.
  /// Such a run has no renderer and refuses to make one (EnsureRenderer, screenshots).
  bool simulationOnly = false;
};

/// One running game: its clocks, scenes, systems and platform services. The game loop runs
/// on the thread that created it; App::Current() is that thread's game.
class App {
 public:
  /// Preference holding the language code the player chose ("en", "pt"); --lang wins over it.
  static constexpr const char* kLanguageKey = "Language";
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  static App* Current();
  static App& Get();

  const AppOptions& options() const { return options_; }
  bool headless() const { return options_.headless; }
  bool simulationOnly() const { return options_.simulationOnly; }

  /// Runs frames until quit, the window closes or options.frames frames have run.
  /// Returns the process exit code.
  int Run();
  /// Runs one frame of the loop.
  void Frame();
  /// Runs `count` frames.
  void Step(long count);
  /// Runs frames until `done` is true or `maxFrames` have run; true when `done` became true.
  bool StepUntil(const std::function<bool()>& done, long maxFrames);
  void Quit(int exitCode = 0);
  bool quitting() const { return quit_; }
  /// Logs "`what` N ms after the process started" once the frame now running is drawn; only
  /// the first call of a run logs (start-up time: when the player can first touch the game).
  void LogReadyAfterThisFrame(std::string what);

  // --- the application as a whole ---
  /// Focus, background and quit events (window events on the desktop). Quitting is told once,
  /// when the game is destroyed, while its scenes are still alive.
  AppEvents& applicationEvents() { return appEvents_; }
  /// Tells the listeners of `event` unless it repeats the current state (a second focus loss,
  /// a resume while not paused). Platform events come here; headless runs and tests call it.
  void NotifyApplication(AppEvent event);
  bool applicationFocused() const { return focused_; }
  bool applicationPaused() const { return paused_; }

  // --- scenes ---
  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(const std::string& name) const;
  /// Loads at the end of this frame: every object not kept across loads is destroyed.
  void LoadScene(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  /// Loads now (outside the frame loop, e.g. at start or in tests).
  void LoadSceneImmediate(const std::string& name);
  Scene& activeScene() { return *activeScene_; }
  Scene& persistentScene() { return *persistentScene_; }

  // --- systems ---
  template <class T>
  T& GetSystem() {
    auto key = std::type_index(typeid(T));
    auto it = systemIndex_.find(key);
    if (it != systemIndex_.end()) return static_cast<T&>(*it->second);
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    AddSystem(key, std::move(owned), System::PassesOf<T>());
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // --- per-game state ---
  /// The game's one `T`: hooks, caches and flags that belong to this running game rather than
  /// to a scene or to the thread. Made (value-initialised) on first use; destroyed with the
  /// game, newest first, after its scenes and before its systems and services.
  template <class T>
  T& Context() {
    const std::type_index key(typeid(T));
    for (ContextSlot& slot : contexts_)
      if (slot.key == key) return *static_cast<T*>(slot.object.get());
    contexts_.push_back({key, {new T(), [](void* p) { delete static_cast<T*>(p); }}});
    return *static_cast<T*>(contexts_.back().object.get());
  }

  // --- services ---
  Clock& clock() { return clock_; }
  Prefs& prefs() { return *prefs_; }
  Logger& logger() { return *logger_; }
  Localization& localization() { return *localization_; }
  Random& random() { return *random_; }
  Device& device() { return *device_; }
  Input& input() { return *input_; }
  /// Null when this run does not draw.
  Renderer* renderer() { return renderer_.get(); }
  /// The renderer, made off-screen on demand (thumbnails in a headless run). Null, with an
  /// error logged, in a simulation-only run: what it left out would be drawn stale or missing.
  Renderer* EnsureRenderer();
  AudioSystem& audio() { return *audio_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  const std::filesystem::path& assetsDir() const { return assetsDir_; }
  double realtimeSinceStartup() const;

  /// Queues `fn` to run on the main thread at the start of the next frame. Thread-safe.
  void Post(std::function<void()> fn);
  std::function<void(std::function<void()>)> MainThreadPoster();
  /// Started on first use: most games (every `golf sim` attempt) never hand work to a thread.
  WorkerPool& workers();

  // --- routines ---
  RoutineHandle StartRoutine(Component* owner, Routine routine, std::string name);
  void StopRoutines(Component* owner, std::string_view name);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines(Component* owner);
  size_t runningRoutineCount() const;

  // --- object lifecycle (used by GameObject/Component) ---
  void QueueDestroy(GameObject& object);
  void QueueDestroy(Component& component);
  /// While > 0, Awake/OnEnable of new components wait until the outermost build ends.
  void BeginBuild();
  void EndBuild();
  void ComponentAttached(Component& c);
  void ObjectActivated(GameObject& object);
  void ObjectDeactivated(GameObject& object);
  void ComponentEnabledChanged(Component& c, bool enabled);
  /// Grows whenever an object changes parent or a component is added or destroyed, so callers
  /// can keep what they found in the hierarchy until it changes.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  void HierarchyChanged() { ++hierarchyVersion_; }

  /// Writes the current back buffer to a PNG file. False when this run does not draw.
  bool SaveScreenshot(const std::filesystem::path& file);

 private:
  /// The systems in update order, and per pass those that override it.
  struct SystemPasses {
    std::vector<System*> all;
    std::vector<System*> fixedStep;
    std::vector<System*> earlyUpdate;
    std::vector<System*> postLateUpdate;
    std::vector<System*> render;  // in render order
  };
  void AddSystem(std::type_index key, std::unique_ptr<System> system, uint8_t passes);
  std::shared_ptr<const SystemPasses> SystemsSnapshot() const;
  double RunFixedSteps(double scaledDelta);
  void RunRoutines(RoutineWait::Kind phase);
  void DrainMainQueue();
  void FlushDestroys();
  void PerformSceneLoad();
  void TearDownScene(Scene& scene);
  void DestroyNow(GameObject& object);
  void AwakeAndEnable(Component& c);
  /// Calls `fn` on every started, active and enabled component whose kind overrides `hook`.
  template <uint8_t hook, class Fn>
  void RunHook(Fn fn);
  void StartPending();
  bool ProcessPlatformEvents();
  void NotifyWindowEvent(int windowEvent);

  AppOptions options_;
  App* previous_ = nullptr;
  std::filesystem::path dataDir_;
  std::filesystem::path assetsDir_;
  Clock clock_;
  bool quit_ = false;
  int exitCode_ = 0;
  long framesRun_ = 0;

  std::map<std::string, SceneBuilder> sceneRegistry_;
  std::unique_ptr<Scene> persistentScene_;
  std::unique_ptr<Scene> activeScene_;
  std::string pendingScene_;
  bool loadingScene_ = false;
  std::vector<std::shared_ptr<AsyncOperation>> pendingOps_;

  std::vector<std::unique_ptr<System>> systems_;
  std::map<std::type_index, System*> systemIndex_;
  std::shared_ptr<const SystemPasses> passes_ = std::make_shared<SystemPasses>();
  // Lists replaced while a pass of this frame may still walk them; freed when the frame ends.
  std::vector<std::shared_ptr<const SystemPasses>> retiredPasses_;
  int frameDepth_ = 0;

  struct ContextSlot {
    std::type_index key;
    std::unique_ptr<void, void (*)(void*)> object;
  };
  std::vector<ContextSlot> contexts_;
  void DestroyContexts();

  std::vector<std::shared_ptr<RoutineState>> routines_;
  // Bit 1 << Kind: some routine may wait on that kind. Set after every step of a routine,
  // cleared by a pass that finds none left, so the end-of-frame and fixed-step passes cost
  // nothing while no routine waits there.
  uint32_t routineWaits_ = 0;
  void NoteWait(const RoutineState& r) { routineWaits_ |= 1u << static_cast<int>(r.wait.kind); }
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  int buildDepth_ = 0;
  std::vector<Component*> pendingAwake_;
  bool startsPending_ =
      false;  // something woke, was enabled or activated since the last Start pass
  uint64_t hierarchyVersion_ = 0;

  std::shared_ptr<MainQueue> mainQueue_;
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<Logger> logger_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<Localization> localization_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<AudioSystem> audio_;
  double startReal_ = 0;
  double lastFrameReal_ = 0;
  bool firstFrameLogged_ = false;
  bool readyLogged_ = false;
  std::string readyNote_;  // logged at the end of this frame
  AppEvents appEvents_;
  bool focused_ = true;
  bool paused_ = false;
  bool quitTold_ = false;
};

}  // namespace engine
