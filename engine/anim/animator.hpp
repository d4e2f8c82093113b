#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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
/// nothing else runs until the clip ends.
class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;
  bool unscaledTime = false;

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
  /// Advances by `dt` seconds: transitions, clip time, events, pose.
  void Advance(float dt);

 private:
  void Enter(const AnimatorState& state, float normalizedTime);
  void ApplyPose();
  /// Poses `state` (the current one) unless nothing of its clip is read in this game.
  void ApplyPose(const AnimatorState& state);
  void Pose(const AnimatorState& state);
  void FireEvents(float from, float to, bool includeStart);
  void Fire(const std::string& name);
  bool TryTransitions();
  const AnimatorState* current() const {
    // Asked several times an advance: the state found last stands while its controller does.
    if (currentState_ != nullptr && currentFrom_ == controller && !state_.empty())
      return currentState_;
    return FindCurrent();
  }
  const AnimatorState* FindCurrent() const;
  /// Finds the objects and sprites the clip's tracks drive, unless found for this clip and
  /// hierarchy already, and whether posing it writes anything in this game.
  void RefreshTargets(const std::shared_ptr<const AnimationClip>& clip);
  /// After an advance in a game that draws nothing: sleeps if nothing but the clock would run.
  void MaybeSleep();
  /// An advance of a sleeping animator: the clock alone, as Advance would move it. False, with
  /// nothing changed, when the step ends its clip: Advance then finishes it.
  bool Doze(float dt) {
    if (finished_) return true;
    const float time = time_ + dt * speed * sleepRate_;
    if (!sleepLoops_ && time >= sleepLength_) return false;
    time_ = time;
    return true;
  }
  bool StaysAsleep(uint64_t hierarchyVersion) const {
    return controller == currentFrom_ && hierarchyVersion == targetsVersion_;
  }
  friend class AnimatorSystem;

  std::string state_;
  // The state named state_, found once per entry (and again when the controller is replaced).
  mutable const AnimatorState* currentState_ = nullptr;
  // Held, so that a new controller made where a freed one was is never taken for it.
  mutable std::shared_ptr<const AnimatorController> currentFrom_;
  // Whether currentFrom_ has transitions on bools, which are checked on every advance.
  mutable bool hasConditions_ = false;
  uint64_t entries_ = 0;  // grows with every state entered
  float time_ = 0;        // seconds in the current state
  bool finished_ = false;
  bool started_ = false;
  bool enterPending_ = false;
  std::vector<std::string> triggers_;
  std::map<std::string, bool, std::less<>> bools_;
  std::vector<std::pair<int, std::function<void(const std::string&)>>> listeners_;
  int nextListener_ = 1;
  // The object and sprite each track of the posed clip drives, found again when the clip or
  // anything in the hierarchy changed (finding a child by path every frame is most of a pose).
  struct TrackTarget {
    GameObject* object = nullptr;
    SpriteRenderer* sprite = nullptr;
    bool written = true;  // false: it only shows, and this game draws nothing
  };
  std::vector<TrackTarget> targets_;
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
};

/// Advances every Animator once per frame, after LateUpdate.
class AnimatorSystem : public System {
 public:
  void PostLateUpdate(float dt, float unscaledDt) override;
  void Add(Animator* a) { animators_.push_back(a); }
  void Remove(Animator* a);

 private:
  std::vector<Animator*> animators_;
};

}  // namespace engine
