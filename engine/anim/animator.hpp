#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/anim/curve.hpp"
#include "engine/core/object.hpp"
#include "engine/core/system.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

class SpriteRenderer;

/// What a track of a clip drives, on the object found by the track's path.
enum class AnimatedProperty {
  PositionX,
  PositionY,  // local position
  ScaleX,
  ScaleY,
  Scale,     // local scale (Scale sets both)
  Rotation,  // local z rotation in degrees
  ColorR,
  ColorG,
  ColorB,
  Alpha,            // the SpriteRenderer's colour
  SpriteFrame,      // index into `frames` (floor of the curve) shown by the SpriteRenderer
  Active,           // SetActive(value >= 0.5) on the object
  RendererEnabled,  // the SpriteRenderer's enabled flag
};

struct AnimationTrack {
  /// Child path from the animator's object ("" is the object itself, "a/b" a grandchild).
  std::string path;
  AnimatedProperty property = AnimatedProperty::PositionX;
  AnimationCurve curve;
  std::vector<Sprite> frames;  // for SpriteFrame
};

/// A named call at a time of a clip, delivered to AnimationEventReceiver components on the
/// animator's object and to the animator's listeners. An event at the clip's length fires when
/// the clip reaches its end.
struct AnimationEvent {
  float time = 0;
  std::string name;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;
  /// Free-form sampling for what tracks cannot say; called after the tracks with the clip time.
  std::function<void(GameObject& root, float time)> sample;
  /// Its transform tracks and its sample move only what is drawn (a flag, a figure's pose, a
  /// counter's pulse): a simulation-only game skips them, keeping the clip's time and events.
  bool onlyShows = false;
};

/// A state: a clip played at a speed, then (for clips that do not loop) an optional next state.
struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1;
  std::string next;  // entered when the clip ends; empty holds the last frame
};

/// From state `from` (empty: any state) to `to` when `trigger` is set, or when bool `condition`
/// equals `whenTrue`.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::string trigger;
  std::string condition;
  bool whenTrue = true;
};

/// The states and transitions an Animator runs; shared between copies of a template.
struct AnimatorController {
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // the first state when empty

  AnimatorController& AddState(std::string name, std::shared_ptr<const AnimationClip> clip,
                               std::string next = {}, float speed = 1);
  AnimatorController& AddTransition(std::string from, std::string trigger, std::string to);
  const AnimatorState* Find(std::string_view name) const;
};

/// The game's one controller made by `build`, built on first use and shared by every animator
/// that plays it until the game ends. `build` is a lambda: its type is the key, so each place
/// that makes a controller this way gets its own.
std::shared_ptr<const AnimatorController> SharedController(
    std::type_index key, const std::function<std::shared_ptr<const AnimatorController>()>& build);
template <class Build>
std::shared_ptr<const AnimatorController> SharedController(Build build) {
  return SharedController(std::type_index(typeid(Build)), build);
}

/// Where `time` falls in a looping clip of `length` seconds: std::fmod's result, got without
/// the library call (each looping clip asks for it on every frame).
float CycleTime(float time, float length);

class Animator;
class AnimatorSystem;

/// A setting of an animator (its controller, speed, which clock it follows) that tells it when
/// written: an animator asleep out of the frame's walk comes back to it, where the change takes
/// effect on the frame it always did. Reads as the value itself.
template <class T>
class AnimatorSetting {
 public:
  AnimatorSetting(Animator& owner, T value) : owner_(&owner), value_(std::move(value)) {}
  AnimatorSetting(const AnimatorSetting&) = delete;
  AnimatorSetting& operator=(const AnimatorSetting&) = delete;
  inline AnimatorSetting& operator=(T value);

  operator const T&() const { return value_; }  // NOLINT: reads as the value on purpose
  const T& value() const { return value_; }
  const T& operator->() const { return value_; }
  explicit operator bool() const requires(!std::is_arithmetic_v<T>) {
    return static_cast<bool>(value_);
  }

 private:
  Animator* owner_;
  T value_;
};

/// Components that want clip events implement this (as a second base).
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& name) = 0;
};

/// Plays an AnimatorController's states on its object. Advanced after LateUpdate with game time
/// (or real time when `unscaledTime`); a disabled animator holds its pose. In a
/// simulation-only game it keeps its states, time and events exactly, but writes no colour,
/// alpha or sprite frame, none of a clip's transforms or sample that only show, and no
/// transform that has no collider, body or UI rectangle on it or under it (play reads the
/// course's transforms through physics). While its state then poses nothing, fires no event
/// and can only be left by a trigger, a call or its end, it sleeps: its clock goes on, and
/// nothing else runs until the clip ends. A sleeper whose clip loops or has ended is not even
/// visited: it counts the frames it missed when it is read, written or woken.
class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  AnimatorSetting<std::shared_ptr<const AnimatorController>> controller{*this, nullptr};
  AnimatorSetting<float> speed{*this, 1};
  AnimatorSetting<bool> unscaledTime{*this, false};

  /// Starts `state` at `normalizedTime` of its cycle (0 the start, 0.5 half-way, 1.25 a
  /// quarter into the second loop). Unknown states log a warning and change nothing.
  void Play(std::string_view state, float normalizedTime = 0);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  bool HasState(std::string_view name) const;

  const std::string& currentState() const { return state_; }
  bool IsInState(std::string_view name) const { return state_ == name; }
  /// Time in the state divided by its clip's length (grows past 1 while looping).
  float normalizedTime() const;
  /// True when a clip that does not loop has reached its end.
  bool finished() const { return finished_; }

  int AddEventListener(std::function<void(const std::string&)> listener);
  void RemoveEventListener(int id);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  /// Advances by `dt` seconds: transitions, clip time, events, pose.
  void Advance(float dt);

 private:
  template <class T>
  friend class AnimatorSetting;
  /// Clears asleep_ and puts a sleeper out of the walk back into it.
  void Wake();
  /// A setting is about to change: a sleeper out of the walk returns to it with its clock
  /// counted up to now, so that the walk sees the new value on the frames it always did.
  void SettingChanging();
  /// The clock one frame of sleep moves: the sum Advance makes, operation for operation.
  static float DozeTime(float time, float dt, float speed, float rate) {
    return time + dt * speed * rate;
  }
  void Enter(const AnimatorState& state, float normalizedTime);
  void ApplyPose();
  /// Poses `state` (the current one) unless nothing of its clip is read in this game; its
  /// targets are found first.
  void ApplyPose(const AnimatorState& state);
  void Pose(const AnimatorState& state);
  void FireEvents(float from, float to, bool includeStart);
  void Fire(const std::string& name);
  bool TryTransitions();
  const AnimatorState* current() const {
    // Asked several times an advance: the state found last stands while its controller does.
    if (currentState_ != nullptr && currentFrom_ == controller.value() && !state_.empty())
      return currentState_;
    return FindCurrent();
  }
  const AnimatorState* FindCurrent() const;
  /// Finds the objects and sprites the clip's tracks drive, unless found for this clip and
  /// hierarchy already, and whether posing it writes anything in this game.
  inline void RefreshTargets(const std::shared_ptr<const AnimationClip>& clip);
  void FindTargets(const std::shared_ptr<const AnimationClip>& clip, uint64_t hierarchyVersion);
  /// After an advance in a game that draws nothing: sleeps if nothing but the clock would run.
  void MaybeSleep();
  /// An advance of a sleeping animator: the clock alone, as Advance would move it. False, with
  /// nothing changed, when the step ends its clip: Advance then finishes it.
  bool Doze(float dt) {
    if (finished_) return true;
    const float time = DozeTime(time_, dt, speed, sleepRate_);
    if (!sleepLoops_ && time >= sleepLength_) return false;
    time_ = time;
    return true;
  }
  bool StaysAsleep(uint64_t hierarchyVersion) const {
    return controller.value() == currentFrom_ && hierarchyVersion == targetsVersion_;
  }
  /// Asleep with a clock that no frame can end: it may leave the walk.
  bool MayLeaveWalk() const { return asleep_ && (finished_ || sleepLoops_); }
  friend class AnimatorSystem;

  std::string state_;
  // The state named state_, found once per entry (and again when the controller is replaced).
  mutable const AnimatorState* currentState_ = nullptr;
  // Held, so that a new controller made where a freed one was is never taken for it.
  mutable std::shared_ptr<const AnimatorController> currentFrom_;
  // Whether currentFrom_ has transitions on bools, which are checked on every advance.
  mutable bool hasConditions_ = false;
  uint64_t entries_ = 0;  // grows with every state entered
  // Seconds in the current state; mutable since out of the walk it is counted up when read.
  mutable float time_ = 0;
  bool finished_ = false;
  bool started_ = false;
  bool enterPending_ = false;
  std::vector<std::string> triggers_;
  std::map<std::string, bool, std::less<>> bools_;
  std::vector<std::pair<int, std::function<void(const std::string&)>>> listeners_;
  // The AnimationEventReceiver components of the object, as of receiversVersion_.
  std::shared_ptr<const std::vector<AnimationEventReceiver*>> receivers_;
  uint64_t receiversVersion_ = 0;
  int nextListener_ = 1;
  // The object and sprite each track of the posed clip drives, found again when the clip or
  // anything in the hierarchy changed (finding a child by path every frame is most of a pose).
  struct TrackTarget {
    GameObject* object = nullptr;
    SpriteRenderer* sprite = nullptr;
    bool written = true;  // false: it only shows, and this game draws nothing
  };
  std::vector<TrackTarget> targets_;
  App* const app_;  // its game, whose hierarchy version it reads on every pose
  const bool simulationOnly_;
  // Whether play may read anything the clip poses, in a game that draws nothing.
  std::shared_ptr<const AnimationClip> readClip_;
  bool playReadsClip_ = true;
  std::shared_ptr<const AnimationClip> targetsClip_;
  uint64_t targetsVersion_ = 0;
  bool posesAnything_ = true;  // for targetsClip_ in this game
  // Asleep: the state, controller and hierarchy it fell asleep with still stand.
  bool asleep_ = false;
  float sleepRate_ = 1;  // the state's speed
  float sleepLength_ = 1;
  bool sleepLoops_ = true;
  // Its place in the system: the order it was added in, and out of the walk its index in the
  // list it waits in (asleep, or inactive and counting nothing) and, asleep, the first of the
  // system's frames not yet on its clock.
  AnimatorSystem* system_ = nullptr;
  uint64_t order_ = 0;
  int outIndex_ = -1;
  bool inactiveOut_ = false;
  mutable uint64_t missedFrom_ = 0;
};

template <class T>
AnimatorSetting<T>& AnimatorSetting<T>::operator=(T value) {
  owner_->SettingChanging();
  value_ = std::move(value);
  return *this;
}

/// Advances every Animator once per frame, after LateUpdate, in the order they were made.
/// Sleepers whose clocks no frame can end wait outside the walk; the system keeps the steps of
/// the frames since, so that each one's clock is the same sum of the same steps when counted.
class AnimatorSystem : public System {
 public:
  void PostLateUpdate(float dt, float unscaledDt) override;
  void Add(Animator* a);
  void Remove(Animator* a);

 private:
  friend class Animator;
  void LeaveWalk(Animator* a, size_t index);
  /// An inactive animator waits out of the walk until enabled; its clock stands meanwhile.
  void Park(Animator* a, size_t index);
  void Unpark(Animator* a);
  /// Back into the walk at its place, its clock counted up to now.
  void Rejoin(Animator* a);
  static void Unlist(std::vector<Animator*>& list, Animator* a);
  void RejoinAll();
  /// Adds to a sleeper's clock the frames it missed: every walk since it left, and the one
  /// under way if that has passed its place.
  void CountMissed(const Animator& a) const;
  size_t PlaceOf(uint64_t order) const;

  std::vector<Animator*> walk_;    // by order_
  std::vector<Animator*> out_;     // asleep out of the walk, any order
  std::vector<Animator*> parked_;  // inactive out of the walk, any order
  uint64_t nextOrder_ = 0;
  // The (dt, unscaled dt) of every walk from number firstStep_ on, while any sleeper is out.
  std::vector<std::pair<float, float>> steps_;
  uint64_t firstStep_ = 0;
  uint64_t walks_ = 0;
  bool walking_ = false;
  uint64_t cursor_ = 0;      // order_ of the animator the walk is at
  uint64_t outVersion_ = 0;  // the hierarchy those out of the walk fell asleep with
};

}  // namespace engine
