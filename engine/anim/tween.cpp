/*
 * Changes values over time: a factory builds a shared state holding two closures, one to capture
 * the start value and one to write an eased value, and puts it in the system's list at once. The
 * setters then edit that same state through the handle. PostLateUpdate steps the list each frame,
 * running delay, loops, pose and callbacks in that order. Ending a tween, by whatever route, only
 * marks it killed; the entry leaves the list when a pass finishes.
 */
#include "engine/anim/tween.hpp"

#include <algorithm>
#include <optional>

#include "engine/core/app.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine {

// All that one tween knows, shared by its handles and the system's list. While it runs, elapsed
// counts within the current play, not since the start, and delay counts down to 0.
struct TweenState {
  float duration = 0;
  float elapsed = 0;
  float delay = 0;
  Ease ease = Ease::Linear;
  std::optional<AnimationCurve> curve;
  int loops = 1;  // plays in all; -1 for ever
  LoopType loopType = LoopType::Restart;
  int played = 0;
  bool backwards = false;
  bool unscaled = false;
  bool started = false;
  bool killed = false;
  bool linked = false;
  bool onlyShows = false;        // moves or tints only what is drawn
  const Scene* scene = nullptr;  // unlinked tweens end with the scene they were made in
  std::vector<std::weak_ptr<int>> links;
  std::function<void()> begin;       // captures the start values
  std::function<void(float)> apply;  // the eased factor
  std::function<void()> onComplete;
  std::function<void()> onUpdate;

  // One dead link is enough to end the tween; with no links at all this is true.
  bool LinksAlive() const {
    for (auto& l : links)
      if (l.expired()) return false;
    return true;
  }
  // Progress is flipped before easing, so the way back retraces the way out: InQuad at progress
  // 0.25 gives 0.0625 forwards and 0.5625 backwards. The result is not clamped, which lets
  // overshoot through.
  float Factor(float progress) const {
    float p = std::clamp(progress, 0.0f, 1.0f);
    if (backwards) p = 1 - p;
    return curve ? curve->Evaluate(p) : engine::Evaluate(ease, p);
  }
};

namespace {

TweenSystem& Tweens() { return App::Get().GetSystem<TweenSystem>(); }

Tween Start(std::shared_ptr<TweenState> s) {
  if (App* app = App::Current()) s->scene = &app->activeScene();
  return Tweens().Add(std::move(s));
}

std::shared_ptr<TweenState> Make(float duration) {
  auto s = std::make_shared<TweenState>();
  s->duration = std::max(0.0f, duration);
  return s;
}

void Link(TweenState& s, const GameObject& go) {
  // Held weakly, so a tween does not keep its target alive; the raw pointers in the closures rely
  // on LinksAlive being checked before they are used.
  s.links.push_back(go.lifetime());
  s.linked = true;
}

}  // namespace

// ---------------------------------------------------------------- factories

Tween Tween::Move(Transform& target, Vector3 to, float duration) {
  auto s = Make(duration);
  Link(*s, target.gameObject());
  auto from = std::make_shared<Vector3>();
  Transform* t = &target;
  // Runs on the first step after any delay, not when the tween is made, so the move starts from
  // wherever the target is by then. The start value is on the heap because both closures need the
  // same one.
  s->begin = [t, from] { *from = t->position(); };
  s->apply = [t, from, to](float k) { t->SetPosition(*from + (to - *from) * k); };
  return Start(std::move(s));
}

Tween Tween::MoveLocal(Transform& target, Vector3 to, float duration) {
  auto s = Make(duration);
  Link(*s, target.gameObject());
  auto from = std::make_shared<Vector3>();
  Transform* t = &target;
  s->begin = [t, from] { *from = t->localPosition(); };
  s->apply = [t, from, to](float k) { t->SetLocalPosition(*from + (to - *from) * k); };
  return Start(std::move(s));
}

Tween Tween::Scale(Transform& target, Vector2 to, float duration) {
  auto s = Make(duration);
  Link(*s, target.gameObject());
  auto from = std::make_shared<Vector2>();
  Transform* t = &target;
  s->begin = [t, from] { *from = t->localScale(); };
  s->apply = [t, from, to](float k) { t->SetLocalScale(Vector2::LerpUnclamped(*from, to, k)); };
  return Start(std::move(s));
}

Tween Tween::Rotate(Transform& target, float toDegrees, float duration) {
  auto s = Make(duration);
  Link(*s, target.gameObject());
  auto from = std::make_shared<float>();
  Transform* t = &target;
  s->begin = [t, from] { *from = t->localRotation(); };
  // A plain difference of degrees with no search for the shorter way: from 350 to 10 turns back
  // through 340.
  s->apply = [t, from, toDegrees](float k) {
    t->SetLocalRotation(*from + (toDegrees - *from) * k);
  };
  return Start(std::move(s));
}

Tween Tween::Fade(SpriteRenderer& target, float toAlpha, float duration) {
  auto s = Make(duration);
  // Linked to the renderer itself rather than its object, so the tween ends when that component
  // goes.
  s->links.push_back(target.lifetime());
  s->linked = true;
  auto from = std::make_shared<float>();
  SpriteRenderer* r = &target;
  s->onlyShows = true;
  s->begin = [r, from] { *from = r->color.a; };
  s->apply = [r, from, toAlpha](float k) { r->color.a = *from + (toAlpha - *from) * k; };
  return Start(std::move(s));
}

Tween Tween::ColorTo(SpriteRenderer& target, Color to, float duration) {
  auto s = Make(duration);
  s->links.push_back(target.lifetime());
  s->linked = true;
  auto from = std::make_shared<Color>();
  SpriteRenderer* r = &target;
  s->onlyShows = true;
  s->begin = [r, from] { *from = r->color; };
  s->apply = [r, from, to](float k) {
    const Color& f = *from;
    r->color = {f.r + (to.r - f.r) * k, f.g + (to.g - f.g) * k, f.b + (to.b - f.b) * k,
                f.a + (to.a - f.a) * k};
  };
  return Start(std::move(s));
}

// Both ends are fixed here, so there is nothing to capture. It has no link either: without SetLink
// it runs until done, killed or its scene unloads.
Tween Tween::Value(float from, float to, float duration, std::function<void(float)> setter) {
  auto s = Make(duration);
  s->apply = [from, to, setter = std::move(setter)](float k) { setter(from + (to - from) * k); };
  return Start(std::move(s));
}

Tween Tween::Value(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> setter) {
  auto s = Make(duration);
  s->apply = [from, to, setter = std::move(setter)](float k) {
    setter(Vector2::LerpUnclamped(from, to, k));
  };
  return Start(std::move(s));
}

Tween Tween::Custom(float duration, std::function<void(float)> step) {
  auto s = Make(duration);
  s->apply = std::move(step);
  return Start(std::move(s));
}

Tween Tween::Delay(float seconds) {
  auto s = Make(seconds);
  // The pass calls apply without checking it, so even a pure wait needs one.
  s->apply = [](float) {};
  return Start(std::move(s));
}

// ---------------------------------------------------------------- settings

Tween& Tween::SetEase(Ease ease) {
  if (state_) {
    state_->ease = ease;
    // Factor prefers a curve whenever there is one, so it must go for the easing to count.
    state_->curve.reset();
  }
  return *this;
}

Tween& Tween::SetEase(AnimationCurve curve) {
  // Read over 0..1 whatever the duration in seconds, so a curve keyed from 0 to 2 would play only
  // its first half.
  if (state_) state_->curve = std::move(curve);
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (state_) state_->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  if (state_) {
    state_->loops = count < 0 ? -1 : std::max(1, count);
    state_->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
  if (state_) state_->unscaled = unscaledTime;
  return *this;
}

Tween& Tween::SetLink(const Component& owner) {
  if (state_) {
    state_->links.push_back(owner.lifetime());
    state_->linked = true;
  }
  return *this;
}

Tween& Tween::SetLink(const GameObject& owner) {
  if (state_) Link(*state_, owner);
  return *this;
}

Tween& Tween::SetOnlyShows() {
  if (state_) state_->onlyShows = true;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (state_) state_->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (state_) state_->onUpdate = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  if (!state_ || state_->killed) return;
  // Set before any callback, so a Kill of the same tween from onComplete returns at once.
  state_->killed = true;
  if (complete && state_->LinksAlive()) {
    const App* app = App::Current();
    const bool pose = !(state_->onlyShows && app != nullptr && app->simulationOnly());
    // A tween killed before its first step has no start value yet, and one that ends backwards
    // lands on it.
    if (pose && !state_->started && state_->begin) state_->begin();
    // An even count of Yoyo plays ends where it began: with 2 loops this is true and Factor(1)
    // reads the easing at 0. Endless tweens finish forwards.
    state_->backwards =
        state_->loopType == LoopType::Yoyo && state_->loops > 0 && state_->loops % 2 == 0;
    if (pose) state_->apply(state_->Factor(1));
    if (state_->onComplete) state_->onComplete();
  }
}

bool Tween::isActive() const { return state_ && !state_->killed; }
float Tween::elapsed() const { return state_ ? state_->elapsed : 0; }
float Tween::duration() const { return state_ ? state_->duration : 0; }

void Tween::KillAll(const GameObject& target, bool complete) {
  App* app = App::Current();
  TweenSystem* sys = app ? app->FindSystem<TweenSystem>() : nullptr;
  if (!sys) return;
  // Linked to the object itself or to any of its components.
  std::vector<const int*> tokens{target.lifetime().get()};
  for (auto& c : target.components()) tokens.push_back(c->lifetime().get());
  // A copy, since onComplete may add tweens to the system's list during the loop; those new ones
  // are not killed.
  auto list = sys->tweens();
  for (auto& s : list) {
    bool mine = false;
    for (auto& l : s->links)
      if (auto p = l.lock(); p && std::find(tokens.begin(), tokens.end(), p.get()) != tokens.end())
        mine = true;
    if (mine) Tween(s).Kill(complete);
  }
}

int Tween::activeCount() {
  App* app = App::Current();
  TweenSystem* sys = app ? app->FindSystem<TweenSystem>() : nullptr;
  return sys ? sys->activeCount() : 0;
}

// ---------------------------------------------------------------- TweenSystem

TweenSystem::TweenSystem() { updateOrder = 10; }

Tween TweenSystem::Add(std::shared_ptr<TweenState> state) {
  tweens_.push_back(state);
  return Tween(std::move(state));
}

// Killed tweens stay listed until a pass ends, and links can die between passes, so the list's
// size would count too many.
int TweenSystem::activeCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                        [](auto& s) { return !s->killed && s->LinksAlive(); }));
}

// Linked tweens are left to their links' lifetimes. No onComplete runs for those ended here.
void TweenSystem::SceneUnloading(Scene& scene) {
  for (auto& s : tweens_)
    if (!s->linked && s->scene == &scene) s->killed = true;
}

void TweenSystem::PostLateUpdate(float dt, float unscaledDt) {
  // Tweens made by callbacks below join at the end and start next frame.
  const size_t count = tweens_.size();
  const App* app = App::Current();
  const bool simulationOnly = app != nullptr && app->simulationOnly();
  for (size_t i = 0; i < count; ++i) {
    // Nothing leaves the list before the pass ends (callbacks only add or kill), so the state
    // outlives its callbacks without a reference of its own.
    TweenState* s = tweens_[i].get();
    if (s->killed) continue;
    if (!s->LinksAlive()) {
      s->killed = true;
      continue;
    }
    float step = s->unscaled ? unscaledDt : dt;
    if (s->delay > 0) {
      s->delay -= step;
      if (s->delay > 0) continue;
      // The part of the frame past the delay still counts: a delay of 0.25 and a step of 0.5 leave
      // 0.25 to play.
      step = -s->delay;
      s->delay = 0;
    }
    // A game that draws nothing keeps a look's timing and callbacks but not its values.
    const bool pose = !(simulationOnly && s->onlyShows);
    if (!s->started) {
      s->started = true;
      if (pose && s->begin) s->begin();
    }
    s->elapsed += step;
    bool done = false;
    // One long frame may finish several plays. With duration 0.5, 4 loops and elapsed 1.25, two
    // plays end, 0.25 remains and Yoyo has flipped twice, so it runs forwards at progress 0.5.
    while (s->duration <= 0 || s->elapsed >= s->duration) {
      ++s->played;
      if (s->loops >= 0 && s->played >= s->loops) {
        done = true;
        break;
      }
      if (s->duration <= 0) break;  // a zero-length loop repeats once per frame
      s->elapsed -= s->duration;
      if (s->loopType == LoopType::Yoyo) s->backwards = !s->backwards;
    }
    if (done) {
      // Poses the exact end, however far the frame ran past it.
      if (pose) s->apply(s->Factor(1));
      s->killed = true;
      if (s->onUpdate) s->onUpdate();
      if (s->onComplete) s->onComplete();
      continue;
    }
    if (pose) s->apply(s->Factor(s->duration > 0 ? s->elapsed / s->duration : 1));
    if (s->onUpdate) s->onUpdate();
  }
  // Waits until here because the loop goes by index, and removing an entry earlier would shift the
  // rest.
  std::erase_if(tweens_, [](auto& s) { return s->killed; });
}

}  // namespace engine
