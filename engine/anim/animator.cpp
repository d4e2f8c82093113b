#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/app.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

bool IsTransformTrack(AnimatedProperty property) {
  switch (property) {
    case AnimatedProperty::PositionX:
    case AnimatedProperty::PositionY:
    case AnimatedProperty::ScaleX:
    case AnimatedProperty::ScaleY:
    case AnimatedProperty::Scale:
    case AnimatedProperty::Rotation: return true;
    default: return false;
  }
}

// Whether a game that draws nothing must still write the track: play reads activity, renderer
// switches and transforms (a pulsing coin's trigger), never a look.
bool PlayMayRead(AnimatedProperty property, bool clipOnlyShows) {
  switch (property) {
    case AnimatedProperty::Active:
    case AnimatedProperty::RendererEnabled: return true;
    case AnimatedProperty::PositionX:
    case AnimatedProperty::PositionY:
    case AnimatedProperty::ScaleX:
    case AnimatedProperty::ScaleY:
    case AnimatedProperty::Scale:
    case AnimatedProperty::Rotation: return !clipOnlyShows;
    case AnimatedProperty::ColorR:
    case AnimatedProperty::ColorG:
    case AnimatedProperty::ColorB:
    case AnimatedProperty::Alpha:
    case AnimatedProperty::SpriteFrame: return false;
  }
  return true;
}

// Whether moving the object can change what play reads: a collider's place or size, a body,
// a control's rectangle, on it or anywhere under it (inactive ones too: they may wake).
bool MovesWhatPlayReads(const GameObject& object) {
  for (const auto& c : object.components()) {
    const Component* p = c.get();
    if (dynamic_cast<const Collider2D*>(p) != nullptr ||
        dynamic_cast<const Rigidbody2D*>(p) != nullptr ||
        dynamic_cast<const ui::RectTransform*>(p) != nullptr)
      return true;
  }
  for (const Transform* child : object.transform().children())
    if (MovesWhatPlayReads(child->gameObject())) return true;
  return false;
}

// Whether a game that draws nothing must pose the clip at all.
bool PlayMayRead(const AnimationClip& clip) {
  if (clip.sample && !clip.onlyShows) return true;
  for (const AnimationTrack& track : clip.tracks)
    if (PlayMayRead(track.property, clip.onlyShows)) return true;
  return false;
}

// The controllers a game has built, by the lambda that built them.
struct SharedControllers {
  std::map<std::type_index, std::shared_ptr<const AnimatorController>> built;
};
}  // namespace

std::shared_ptr<const AnimatorController> SharedController(
    std::type_index key, const std::function<std::shared_ptr<const AnimatorController>()>& build) {
  App* app = App::Current();
  if (app == nullptr) return build();
  auto& built = app->Context<SharedControllers>().built;
  if (auto it = built.find(key); it != built.end()) return it->second;
  return built.emplace(key, build()).first->second;
}

float CycleTime(float time, float length) {
  if (time >= 0 && time < length) return time;  // the first cycle
  // In doubles the remainder of one float by another is exact whenever the quotient's whole
  // part has at most 29 bits (its product with a float's 24 then fits a double's 53), so it is
  // std::fmod's own result; a quotient one off from rounding is put right by one length.
  if (!(time > 0) || !(length > 0) || !(time / length < 5.0e8f)) return std::fmod(time, length);
  const double x = time, y = length;
  double r = x - std::floor(x / y) * y;
  if (r < 0)
    r += y;
  else if (r >= y)
    r -= y;
  return static_cast<float>(r);
}

// ---------------------------------------------------------------- controller

AnimatorController& AnimatorController::AddState(std::string name,
                                                 std::shared_ptr<const AnimationClip> clip,
                                                 std::string next, float speed) {
  states.push_back({std::move(name), std::move(clip), speed, std::move(next)});
  return *this;
}

AnimatorController& AnimatorController::AddTransition(std::string from, std::string trigger,
                                                      std::string to) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.trigger = std::move(trigger);
  t.to = std::move(to);
  transitions.push_back(std::move(t));
  return *this;
}

const AnimatorState* AnimatorController::Find(std::string_view name) const {
  for (const AnimatorState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

// ---------------------------------------------------------------- Animator

Animator::Animator() : app_(&App::Get()), simulationOnly_(app_->simulationOnly()) {
  wantsUpdate = false;
  app_->GetSystem<AnimatorSystem>().Add(this);
}

void Animator::RefreshTargets(const std::shared_ptr<const AnimationClip>& clip) {
  const uint64_t version = app_->hierarchyVersion();
  if (targetsClip_ != clip || targetsVersion_ != version) FindTargets(clip, version);
}

void Animator::Wake() {
  asleep_ = false;
  if (outIndex_ >= 0 && !inactiveOut_) system_->Rejoin(this);
}

void Animator::SettingChanging() {
  if (outIndex_ >= 0 && !inactiveOut_) system_->Rejoin(this);
}

void Animator::OnEnable() {
  if (outIndex_ >= 0 && inactiveOut_) system_->Unpark(this);
}

// The walk skips an inactive animator: one asleep out of it stops counting frames here, and
// the walk parks it.
void Animator::OnDisable() {
  if (outIndex_ >= 0 && !inactiveOut_) system_->Rejoin(this);
}

Animator::~Animator() {
  if (App* app = App::Current())
    if (auto* s = app->FindSystem<AnimatorSystem>()) s->Remove(this);
}

const AnimatorState* Animator::FindCurrent() const {
  if (!controller || state_.empty()) return nullptr;
  if (currentFrom_ != controller.value() || currentState_ == nullptr) {
    if (currentFrom_ != controller.value())
      hasConditions_ =
          std::any_of(controller->transitions.begin(), controller->transitions.end(),
                      [](const AnimatorTransition& t) { return !t.condition.empty(); });
    currentFrom_ = controller;
    currentState_ = controller->Find(state_);
  }
  return currentState_;
}

bool Animator::HasState(std::string_view name) const {
  return controller && controller->Find(name) != nullptr;
}

void Animator::Start() {
  if (state_.empty() && controller && !controller->states.empty()) {
    const AnimatorState* first = controller->defaultState.empty()
                                     ? &controller->states.front()
                                     : controller->Find(controller->defaultState);
    if (first) Enter(*first, 0);
  }
}

void Animator::Play(std::string_view name, float normalizedTime) {
  const AnimatorState* s = controller ? controller->Find(name) : nullptr;
  if (!s) {
    Log::Warning("Animator on '{}' has no state '{}'", gameObject().name, name);
    return;
  }
  Enter(*s, normalizedTime);
  ApplyPose();
}

void Animator::Enter(const AnimatorState& state, float normalizedTime) {
  Wake();
  state_ = state.name;
  currentState_ = nullptr;  // found again on the next look, in whichever controller is set
  ++entries_;
  float length = state.clip ? std::max(state.clip->length, 1e-4f) : 1.0f;
  time_ = std::max(0.0f, normalizedTime) * length;
  finished_ = false;
  started_ = true;
  enterPending_ = true;  // events at the starting time fire with the first advance
}

void Animator::SetTrigger(std::string_view name) {
  Wake();
  if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end())
    triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) { std::erase(triggers_, std::string(name)); }

void Animator::SetBool(std::string_view name, bool value) {
  Wake();
  bools_[std::string(name)] = value;
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

float Animator::normalizedTime() const {
  if (outIndex_ >= 0) system_->CountMissed(*this);
  const AnimatorState* s = current();
  float length = s && s->clip ? std::max(s->clip->length, 1e-4f) : 1.0f;
  return time_ / length;
}

int Animator::AddEventListener(std::function<void(const std::string&)> listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void Animator::RemoveEventListener(int id) {
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

bool Animator::TryTransitions() {
  if (!controller) return false;
  // Nothing set and no bool to test: no transition can fire.
  if (triggers_.empty() && currentFrom_ == controller.value() && !hasConditions_) return false;
  for (const AnimatorTransition& t : controller->transitions) {
    // Without a trigger set, a trigger's transition cannot fire: skip it before naming states.
    if (!t.trigger.empty() && triggers_.empty()) continue;
    if (!t.from.empty() && t.from != state_) continue;
    bool fire = false;
    if (!t.trigger.empty()) {
      auto it = std::find(triggers_.begin(), triggers_.end(), t.trigger);
      if (it != triggers_.end()) {
        triggers_.erase(it);
        fire = true;
      }
    } else if (!t.condition.empty()) {
      fire = GetBool(t.condition) == t.whenTrue && t.to != state_;
    }
    if (!fire) continue;
    if (const AnimatorState* to = controller->Find(t.to)) {
      Enter(*to, 0);
      return true;
    }
    Log::Warning("Animator on '{}': transition to unknown state '{}'", gameObject().name, t.to);
  }
  return false;
}

void Animator::Fire(const std::string& name) {
  // The receivers on the object, found again only once a component came or went (either
  // changes the hierarchy's version); a handler that adds or destroys one leaves this event's
  // list as it was when the event began.
  if (const uint64_t version = app_->hierarchyVersion();
      !receivers_ || receiversVersion_ != version) {
    auto found = std::make_shared<std::vector<AnimationEventReceiver*>>();
    for (const auto& c : gameObject().components())
      if (auto* r = dynamic_cast<AnimationEventReceiver*>(c.get()); r && !c->destroyed())
        found->push_back(r);
    receivers_ = std::move(found);
    receiversVersion_ = version;
  }
  if (!receivers_->empty()) {
    const auto receivers = receivers_;
    for (AnimationEventReceiver* r : *receivers) r->OnAnimationEvent(name);
  }
  if (listeners_.empty()) return;
  auto listeners = listeners_;  // a listener may remove itself
  for (auto& [id, fn] : listeners) fn(name);
}

void Animator::FireEvents(float from, float to, bool includeStart) {
  const AnimatorState* s = current();
  if (!s || !s->clip || s->clip->events.empty()) return;
  const AnimationClip& clip = *s->clip;
  float length = std::max(clip.length, 1e-4f);
  // Times are in the clip's cycle; a looping clip may pass several cycles in one step.
  auto fireRange = [&](float a, float b, bool inclusiveA) {
    for (const AnimationEvent& e : clip.events) {
      float t = std::min(e.time, length);
      if ((inclusiveA ? t >= a : t > a) && t <= b) Fire(e.name);
    }
  };
  if (!clip.loop) {
    fireRange(std::min(from, length), std::min(to, length), includeStart);
    return;
  }
  float cycleA = std::floor(from / length), cycleB = std::floor(to / length);
  float a = from - cycleA * length;
  if (cycleA == cycleB) {
    fireRange(a, to - cycleB * length, includeStart);
    return;
  }
  fireRange(a, length, includeStart);
  for (float c = cycleA + 1; c < cycleB && c < cycleA + 64; ++c) fireRange(0, length, true);
  fireRange(0, to - cycleB * length, true);
}

void Animator::Advance(float dt) {
  Wake();
  if (!controller) return;
  if (state_.empty()) Start();
  // Nothing set and no bool to test: no transition can fire (most advances).
  if (!triggers_.empty() || currentFrom_ != controller.value() || hasConditions_) TryTransitions();
  const AnimatorState* s = current();
  if (!s) return;
  bool includeStart = enterPending_;
  enterPending_ = false;
  const uint64_t entered = entries_;
  float from = time_;
  if (!finished_) time_ += dt * speed * s->speed;
  float length = s->clip ? std::max(s->clip->length, 1e-4f) : 1.0f;
  bool loops = s->clip && s->clip->loop;
  if (!loops && time_ >= length) time_ = length;
  const bool hasEvents = s->clip && !s->clip->events.empty();
  if (hasEvents && (!finished_ || includeStart)) FireEvents(from, time_, includeStart);
  // An event handler played another state.
  if (entries_ != entered && current() != s) return;
  if (!loops && time_ >= length && !finished_) {
    finished_ = true;
    ApplyPose();
    if (!s->next.empty()) {
      if (const AnimatorState* next = controller->Find(s->next)) Enter(*next, 0);
    }
  }
  // No handler ran and no state was entered: the state is still `s`, found above.
  if (!hasEvents && entries_ == entered)
    ApplyPose(*s);
  else
    ApplyPose();
  if (simulationOnly_) {
    // A state that moves what play reads stays awake: most advances that run at all.
    const AnimatorState* now = current();
    if (!(now != nullptr && now->clip == targetsClip_ && posesAnything_)) MaybeSleep();
  }
}

void Animator::MaybeSleep() {
  const AnimatorState* s = current();
  if (s == nullptr || !s->clip || enterPending_ || !triggers_.empty() || hasConditions_) return;
  if (targetsClip_ == s->clip && posesAnything_) return;  // it moves what play reads
  const AnimationClip& clip = *s->clip;
  if (!clip.events.empty()) return;  // they need the full advance
  if (readClip_ != s->clip) {
    readClip_ = s->clip;
    playReadsClip_ = PlayMayRead(clip);
  }
  if (playReadsClip_) {
    // Posed this advance already; a hierarchy changed since wakes it on the next frame.
    if (targetsClip_ != s->clip) RefreshTargets(s->clip);
    if (posesAnything_) return;
  } else {
    // Nothing of it is ever written: only the hierarchy it slept with needs remembering.
    targetsClip_ = nullptr;
    targetsVersion_ = app_->hierarchyVersion();
  }
  asleep_ = true;
  sleepRate_ = s->speed;
  sleepLength_ = std::max(clip.length, 1e-4f);
  sleepLoops_ = clip.loop;
}

void Animator::ApplyPose() {
  if (const AnimatorState* s = current()) ApplyPose(*s);
}

void Animator::ApplyPose(const AnimatorState& state) {
  if (!state.clip) return;
  if (simulationOnly_) {
    if (readClip_ != state.clip) {
      readClip_ = state.clip;
      playReadsClip_ = PlayMayRead(*state.clip);
    }
    if (!playReadsClip_) return;
  }
  RefreshTargets(state.clip);
  if (simulationOnly_ && !posesAnything_) return;
  Pose(state);
}

void Animator::FindTargets(const std::shared_ptr<const AnimationClip>& clipRef, uint64_t version) {
  const AnimationClip& clip = *clipRef;
  targetsClip_ = clipRef;
  targetsVersion_ = version;
  targets_.assign(clip.tracks.size(), TrackTarget{});
  posesAnything_ = clip.sample && !(simulationOnly_ && clip.onlyShows);
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimationTrack& track = clip.tracks[i];
    GameObject* target = &gameObject();
    if (!track.path.empty()) {
      Transform* found = transform().Find(track.path);
      target = found ? &found->gameObject() : nullptr;
    }
    targets_[i].object = target;
    if (!target) continue;
    targets_[i].sprite = target->GetComponent<SpriteRenderer>();
    bool written = true;
    if (simulationOnly_) {
      written = PlayMayRead(track.property, clip.onlyShows);
      if (written && IsTransformTrack(track.property)) written = MovesWhatPlayReads(*target);
    }
    targets_[i].written = written;
    posesAnything_ = posesAnything_ || written;
  }
}

void Animator::Pose(const AnimatorState& state) {
  const AnimatorState* s = &state;
  const AnimationClip& clip = *s->clip;
  float length = std::max(clip.length, 1e-4f);
  float t = !clip.loop ? std::min(time_, length) : CycleTime(time_, length);
  const bool sample = clip.sample && !(simulationOnly_ && clip.onlyShows);
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimationTrack& track = clip.tracks[i];
    GameObject* target = targets_[i].object;
    if (!target || !targets_[i].written) continue;
    float v = track.curve.Evaluate(t);
    Transform& tr = target->transform();
    SpriteRenderer* r = targets_[i].sprite;
    switch (track.property) {
      case AnimatedProperty::PositionX:
        tr.SetLocalPosition({v, tr.localPosition().y, tr.localPosition().z});
        break;
      case AnimatedProperty::PositionY:
        tr.SetLocalPosition({tr.localPosition().x, v, tr.localPosition().z});
        break;
      case AnimatedProperty::ScaleX: tr.SetLocalScale({v, tr.localScale().y}); break;
      case AnimatedProperty::ScaleY: tr.SetLocalScale({tr.localScale().x, v}); break;
      case AnimatedProperty::Scale: tr.SetLocalScale({v, v}); break;
      case AnimatedProperty::Rotation: tr.SetLocalRotation(v); break;
      case AnimatedProperty::ColorR:
        if (r) r->color.r = v;
        break;
      case AnimatedProperty::ColorG:
        if (r) r->color.g = v;
        break;
      case AnimatedProperty::ColorB:
        if (r) r->color.b = v;
        break;
      case AnimatedProperty::Alpha:
        if (r) r->color.a = v;
        break;
      case AnimatedProperty::SpriteFrame:
        if (r && !track.frames.empty()) {
          int frame = std::clamp(static_cast<int>(std::floor(v)), 0,
                                 static_cast<int>(track.frames.size()) - 1);
          r->sprite = track.frames[static_cast<size_t>(frame)];
        }
        break;
      case AnimatedProperty::Active:
        target->SetActive(v >= 0.5f);
        RefreshTargets(s->clip);  // what woke may have changed the hierarchy
        break;
      case AnimatedProperty::RendererEnabled:
        if (r) r->SetEnabled(v >= 0.5f);
        RefreshTargets(s->clip);
        break;
    }
  }
  if (sample) clip.sample(gameObject(), t);
}

// ---------------------------------------------------------------- AnimatorSystem

namespace {
// Frames kept for the sleepers out of the walk before their clocks are brought up to date.
constexpr size_t kMaxMissedSteps = 4096;
}  // namespace

void AnimatorSystem::Add(Animator* a) {
  a->system_ = this;
  a->order_ = nextOrder_++;
  walk_.push_back(a);
}

size_t AnimatorSystem::PlaceOf(uint64_t order) const {
  return static_cast<size_t>(
      std::lower_bound(walk_.begin(), walk_.end(), order,
                       [](const Animator* a, uint64_t o) { return a->order_ < o; }) -
      walk_.begin());
}

void AnimatorSystem::Unlist(std::vector<Animator*>& list, Animator* a) {
  const auto index = static_cast<size_t>(a->outIndex_);
  list[index] = list.back();
  list[index]->outIndex_ = static_cast<int>(index);
  list.pop_back();
  a->outIndex_ = -1;
}

void AnimatorSystem::Remove(Animator* a) {
  if (a->outIndex_ >= 0) {
    Unlist(a->inactiveOut_ ? parked_ : out_, a);
    return;
  }
  const size_t place = PlaceOf(a->order_);
  if (place < walk_.size() && walk_[place] == a) walk_.erase(walk_.begin() + place);
}

void AnimatorSystem::CountMissed(const Animator& a) const {
  // The walk under way is on the clock once it has passed the animator's place.
  const uint64_t end = walking_ && a.order_ > cursor_ ? walks_ - 1 : walks_;
  if (end <= a.missedFrom_) return;
  if (!a.finished_) {
    float time = a.time_;
    const bool unscaled = a.unscaledTime;
    const float speed = a.speed;
    for (uint64_t w = a.missedFrom_; w < end; ++w) {
      const auto& [dt, unscaledDt] = steps_[static_cast<size_t>(w - firstStep_)];
      time = Animator::DozeTime(time, unscaled ? unscaledDt : dt, speed, a.sleepRate_);
    }
    a.time_ = time;
  }
  a.missedFrom_ = end;
}

void AnimatorSystem::LeaveWalk(Animator* a, size_t index) {
  walk_.erase(walk_.begin() + static_cast<std::ptrdiff_t>(index));
  a->outIndex_ = static_cast<int>(out_.size());
  a->missedFrom_ = walks_;  // this walk's step is on its clock already
  out_.push_back(a);
}

void AnimatorSystem::Rejoin(Animator* a) {
  CountMissed(*a);
  Unlist(out_, a);
  walk_.insert(walk_.begin() + static_cast<std::ptrdiff_t>(PlaceOf(a->order_)), a);
}

void AnimatorSystem::Park(Animator* a, size_t index) {
  walk_.erase(walk_.begin() + static_cast<std::ptrdiff_t>(index));
  a->outIndex_ = static_cast<int>(parked_.size());
  a->inactiveOut_ = true;
  parked_.push_back(a);
}

void AnimatorSystem::Unpark(Animator* a) {
  Unlist(parked_, a);
  a->inactiveOut_ = false;
  walk_.insert(walk_.begin() + static_cast<std::ptrdiff_t>(PlaceOf(a->order_)), a);
}

void AnimatorSystem::RejoinAll() {
  if (out_.empty()) return;
  const size_t kept = walk_.size();
  for (Animator* a : out_) {
    CountMissed(*a);
    a->outIndex_ = -1;
    walk_.push_back(a);
  }
  out_.clear();
  const auto byOrder = [](const Animator* x, const Animator* y) { return x->order_ < y->order_; };
  std::sort(walk_.begin() + static_cast<std::ptrdiff_t>(kept), walk_.end(), byOrder);
  std::inplace_merge(walk_.begin(), walk_.begin() + static_cast<std::ptrdiff_t>(kept), walk_.end(),
                     byOrder);
}

void AnimatorSystem::PostLateUpdate(float dt, float unscaledDt) {
  const App* app = App::Current();
  const auto hierarchyVersion = [app] { return app != nullptr ? app->hierarchyVersion() : 0; };
  uint64_t version = hierarchyVersion();
  // A change of the hierarchy may give a sleeper something to pose: the walk decides.
  if (version != outVersion_) RejoinAll();
  outVersion_ = version;
  if (!out_.empty() && steps_.size() >= kMaxMissedSteps) {
    for (const Animator* a : out_) CountMissed(*a);
    steps_.clear();
  }
  if (out_.empty() || steps_.empty()) {
    steps_.clear();
    firstStep_ = walks_;
  }
  steps_.emplace_back(dt, unscaledDt);
  ++walks_;
  walking_ = true;
  const uint64_t endOrder = nextOrder_;  // animators made by events start next frame
  size_t i = 0;
  while (i < walk_.size() && walk_[i]->order_ < endOrder) {
    Animator* a = walk_[i];
    cursor_ = a->order_;
    if (!a->isActiveAndEnabled()) {
      // OnEnable brings it back: nothing makes an animator active and enabled without it.
      Park(a, i);
      continue;
    }
    const float step = a->unscaledTime ? unscaledDt : dt;
    if (!(a->asleep_ && a->StaysAsleep(version) && a->Doze(step))) {
      a->Advance(step);
      version = hierarchyVersion();  // its events may have changed the hierarchy
      if (version != outVersion_) RejoinAll();
      outVersion_ = version;
      // Its events may have woken others or removed some: find its place again.
      if (i >= walk_.size() || walk_[i] != a) {
        i = PlaceOf(cursor_);
        if (i == walk_.size() || walk_[i] != a) continue;  // gone: i is the next one
      }
    }
    // An advance may have made it inactive: the next walk parks it, with its clock standing.
    if (a->MayLeaveWalk() && a->StaysAsleep(version) && a->isActiveAndEnabled())
      LeaveWalk(a, i);
    else
      ++i;
  }
  walking_ = false;
}

}  // namespace engine
