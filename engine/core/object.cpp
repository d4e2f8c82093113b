#include "engine/core/object.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/app.hpp"
#include "engine/core/scene.hpp"

namespace engine {

// ---------------------------------------------------------------- Transform

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  // Goes through the parent's transform, not this one's: an object's own rotation and scale do not
  // move its origin. z takes no part in scaling or rotation and simply adds up along the chain.
  Vector2 p = parent_->TransformPoint({localPosition_.x, localPosition_.y});
  return {p.x, p.y, parent_->positionZ() + localPosition_.z};
}

float Transform::positionZ() const {
  return parent_ ? parent_->positionZ() + localPosition_.z : localPosition_.z;
}

void Transform::SetPosition(Vector3 world) {
  if (!parent_) {
    SetLocalPosition(world);
    return;
  }
  // The new parent-relative offset is found by undoing the whole parent chain. An axis scaled to 0
  // up there comes back as 0, so on that axis the requested position is not reached.
  Vector2 local = parent_->InverseTransformPoint({world.x, world.y});
  SetLocalPosition({local.x, local.y, world.z - parent_->positionZ()});
}

float Transform::rotation() const {
  return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}

void Transform::SetRotation(float worldDegrees) {
  // With the parent at 30 degrees, asking for 90 stores 60. Angles are not wrapped, here or in
  // rotation().
  SetLocalRotation(parent_ ? worldDegrees - parent_->rotation() : worldDegrees);
}

Vector2 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  // Multiplies axis by axis and leaves rotation out, so under a rotated chain with uneven scales
  // it is only an approximation.
  Vector2 s = parent_->lossyScale();
  return {s.x * localScale_.x, s.y * localScale_.y};
}

Vector2 Transform::TransformPoint(Vector2 local) const {
  float r = localRotation_ * kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  // The order is scale, rotate, translate, then the parent's turn. With scale (2, 2), rotation 90
  // and position (5, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
  Vector2 scaled{local.x * localScale_.x, local.y * localScale_.y};
  Vector2 p{scaled.x * c - scaled.y * s + localPosition_.x,
            scaled.x * s + scaled.y * c + localPosition_.y};
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vector2 Transform::InverseTransformPoint(Vector2 world) const {
  // Undoes TransformPoint backwards, so the outermost parent is undone first and this object's own
  // scale last. In the same example (5, 2) becomes (0, 2), then (2, 0), then (1, 0).
  Vector2 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = p - Vector2{localPosition_.x, localPosition_.y};
  float r = -localRotation_ * kDeg2Rad;
  float c = std::cos(r), s = std::sin(r);
  Vector2 q{p.x * c - p.y * s, p.x * s + p.y * c};
  // A zero scale has no inverse; that axis yields 0 instead of infinity or NaN.
  return {localScale_.x != 0 ? q.x / localScale_.x : 0,
          localScale_.y != 0 ? q.y / localScale_.y : 0};
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  // Setting the current parent again changes nothing, not even the sibling order.
  if (parent == parent_ || parent == this) return;
  // The world pose is kept only when asked for: a fresh object placed under its parent needs none.
  Vector3 world;
  float worldRot = 0;
  if (keepWorld) {
    // Must be read before parent_ changes, because both getters walk the current chain.
    world = position();
    worldRot = rotation();
  }
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  // Also taken under the old parent, to be compared with the state under the new one at the end.
  bool wasActive = owner_->activeInHierarchy();
  parent_ = parent;
  Touch();
  if (parent_) parent_->children_.push_back(this);
  owner_->RefreshActiveInHierarchy();
  if (App* app = App::Current()) app->HierarchyChanged();
  if (keepWorld) {
    // SetPosition and SetRotation solve against the new parent, so they can only run once it is in
    // place. Scale is not adjusted.
    SetPosition(world);
    SetRotation(worldRot);
  }
  bool nowActive = owner_->activeInHierarchy();
  // Comes last, so whatever reacts to the change finds the new parent, flags and pose in place. A
  // move that leaves the active state as it was reports nothing.
  if (wasActive != nowActive) owner_->PropagateActive(nowActive);
}

Transform* Transform::Find(std::string_view childName) const {
  // Supports "a/b" paths like the engine look-ups that screens use.
  auto slash = childName.find('/');
  // Without a slash the head is the whole name. Each path part is matched against direct children
  // only, not deeper descendants.
  std::string_view head = childName.substr(0, slash);
  for (Transform* c : children_) {
    if (c->owner_->name == head) {
      if (slash == std::string_view::npos) return c;
      // Several children may share a name: if the first "a" has no "b" below it, the search goes
      // on with the next "a".
      if (Transform* deeper = c->Find(childName.substr(slash + 1))) return deeper;
    }
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped after the removal, so the index counts the remaining siblings. Moving A to 2 in [A, B,
  // C] leaves [B, C], and inserting at 2 gives [B, C, A].
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  // The count still includes this child, so it is one too high and the clamp brings it to the end:
  // with 3 children, 3 becomes 2.
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// ---------------------------------------------------------------- Component

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }

void Component::SetTicking(bool ticking) {
  // gameObject_ is null until Attach, so a call from a component's constructor has no effect.
  if (gameObject_ != nullptr && !destroyed_) gameObject_->scene().SetTicking(*this, ticking);
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // ticks_ is brought up to date before the App is told, so code called from there sees both flags
  // agree.
  RefreshTicks();
  if (App* app = App::Current()) app->ComponentEnabledChanged(*this, value);
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
  return App::Get().StartRoutine(this, std::move(routine), std::move(name));
}
void Component::StopRoutine(std::string_view name) { App::Get().StopRoutines(this, name); }
void Component::StopRoutine(const RoutineHandle& handle) { App::Get().StopRoutine(handle); }
void Component::StopAllRoutines() { App::Get().StopAllRoutines(this); }

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Scene& scene, std::string n)
    : name(std::move(n)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.parent();
  // The parent's cached flag already covers all its ancestors, so one step up is enough.
  const bool active = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  if (active == activeInHierarchy_) return;  // the subtree below already agrees
  // Stored before the recursion, since each child reads this flag to work out its own.
  activeInHierarchy_ = active;
  for (auto& c : components_) c->RefreshTicks();
  for (Transform* child : transform_.children()) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  // Under an inactive parent only activeSelf_ changes; the object stays inactive in the hierarchy
  // either way, so nothing is announced.
  bool parentActive = !transform_.parent() || transform_.parent()->gameObject().activeInHierarchy();
  activeSelf_ = value;
  RefreshActiveInHierarchy();  // before any hook runs, so every hook sees the new state
  if (parentActive && !destroyed_) PropagateActive(value);
}

void GameObject::PropagateActive(bool becameActive) {
  App* app = App::Current();
  // With no App running the flags still change, but no activation is reported.
  if (!app) return;
  if (becameActive)
    app->ObjectActivated(*this);
  else
    app->ObjectDeactivated(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component, uint8_t hooks) {
  // The reference outlives the move below: only the owning pointer changes hands, the component
  // stays at its address.
  Component& c = *component;
  c.gameObject_ = this;
  // Must be set before Scene::Add, which reads these bits to choose the lists. This is the one
  // place where wantsUpdate is looked at, so later changes to it have no effect.
  c.hooks_ = c.wantsUpdate ? hooks : 0;
  components_.push_back(std::move(component));
  scene_->Add(c);
  if (App* app = App::Current()) {
    app->HierarchyChanged();
    app->ComponentAttached(c);
  }
}

// ---------------------------------------------------------------- free functions

GameObject& CreateObject(std::string name, Transform* parent) {
  GameObject& go = App::Get().activeScene().CreateObject(std::move(name));
  // The local pose is left as it is and now counts relative to the parent.
  if (parent) go.transform().SetParent(parent, false);
  return go;
}

GameObject& Instantiate(const Prefab& prefab, std::string name, Transform* parent, Vector3 position,
                        float rotation) {
  App& app = App::Get();
  // Opens the build before the object exists and closes it after the template returns, so that
  // Awake and OnEnable wait for the complete object.
  app.BeginBuild();
  GameObject& go = app.activeScene().CreateObject(std::move(name));
  if (parent) go.transform().SetParent(parent, false);
  // Position and rotation are relative to the parent, and are set before the template runs so that
  // it can already read them.
  go.transform().SetLocalPosition(position);
  go.transform().SetLocalRotation(rotation);
  if (prefab) prefab(go);
  app.EndBuild();
  return go;
}

uint64_t HierarchyVersion() {
  App* app = App::Current();
  return app ? app->hierarchyVersion() : 0;
}

void Destroy(GameObject& object) { App::Get().QueueDestroy(object); }
void Destroy(Component& component) { App::Get().QueueDestroy(component); }

void DontDestroyOnLoad(GameObject& object) {
  App& app = App::Get();
  Scene& from = object.scene();
  Scene& to = app.persistentScene();
  if (&from == &to) return;
  // A child is first detached with its world position and rotation kept, as its parent stays
  // behind in the old scene.
  if (object.transform().parent()) object.transform().SetParent(nullptr, true);
  std::vector<GameObject*> moving;
  // Gathers the whole subtree first, parents before children; objects_ is a flat list, so children
  // must be moved one by one as well.
  std::function<void(GameObject&)> collect = [&](GameObject& g) {
    moving.push_back(&g);
    for (Transform* c : g.transform().children()) collect(c->gameObject());
  };
  collect(object);
  for (GameObject* g : moving) {
    auto it = std::find_if(from.objects_.begin(), from.objects_.end(),
                           [g](const auto& p) { return p.get() == g; });
    if (it == from.objects_.end()) continue;
    // Only ownership moves; the object keeps its address, so transforms, parents and outside
    // pointers to it stay valid.
    to.objects_.push_back(std::move(*it));
    from.objects_.erase(it);
    g->scene_ = &to;
    for (auto& c : g->components_) {
      // Leaves holes in the old scene's lists and appends to the new scene's, so that the
      // component is no longer called from the old one.
      from.Forget(*c);
      to.Add(*c);
    }
  }
}

namespace {
template <class Fn>
void ForEachLiveObject(Fn fn) {
  App& app = App::Get();
  // The persistent scene comes first, so its objects win in the look-ups that return a single
  // match. Objects() returns a copy, so the callback does not walk the scene's own list. Returning
  // false ends the walk over both scenes.
  for (Scene* s : {&app.persistentScene(), &app.activeScene()})
    for (GameObject* g : s->Objects())
      if (!fn(*g)) return;
}
}  // namespace

GameObject* FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  ForEachLiveObject([&](GameObject& g) {
    // Inactive objects are never found; the first match stops the walk.
    if (g.tag == tag && g.activeInHierarchy()) found = &g;
    return found == nullptr;
  });
  return found;
}

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  ForEachLiveObject([&](GameObject& g) {
    if (g.tag == tag && g.activeInHierarchy()) out.push_back(&g);
    return true;
  });
  return out;
}

GameObject* Find(std::string_view name) {
  GameObject* found = nullptr;
  ForEachLiveObject([&](GameObject& g) {
    // The name is compared whole: unlike Transform::Find, a slash is not a path separator here.
    if (g.name == name && g.activeInHierarchy()) found = &g;
    return found == nullptr;
  });
  return found;
}

// ---------------------------------------------------------------- Scene

Scene::~Scene() = default;

void Scene::Add(Component& c) {
  // List h matches hook bit 1 << h, so hooks_ of 2 enters ticking_[1] alone. A component with no
  // bits is still listed in components_.
  components_.push_back(&c);
  for (int h = 0; h < kHookCount; ++h)
    if (c.hooks_ & (1 << h)) ticking_[h].push_back(&c);
}

namespace {
class ParkedSlot final : public Component {};
}  // namespace

Component* Scene::ParkedStandIn() {
  // Never started, disabled and destroyed, with no object: whatever a walk checks first, it
  // skips the slot.
  static Component* standIn = [] {
    static ParkedSlot slot;
    slot.enabled_ = false;
    slot.destroyed_ = true;
    return &slot;
  }();
  return standIn;
}

void Scene::SetTicking(Component& c, bool ticking) {
  if (ticking) {
    Unpark(c, &c);
    return;
  }
  // Parking covers all of a component's hooks in one go, so one entry means there is nothing left
  // to do.
  for (const Parked& p : parked_)
    if (p.component == &c) return;
  for (int h = 0; h < kHookCount; ++h) {
    if (!(c.hooks_ & (1 << h))) continue;
    auto& list = ticking_[h];
    auto it = std::find(list.begin(), list.end(), &c);
    if (it == list.end()) continue;
    *it = ParkedStandIn();
    parked_.push_back({&c, h, static_cast<size_t>(it - list.begin())});
  }
}

// Drops every parked entry of the component and writes `leave` into its slots: the component
// itself to resume ticking, or null to turn them into holes.
void Scene::Unpark(Component& c, Component* leave) {
  for (auto it = parked_.begin(); it != parked_.end();) {
    if (it->component != &c) {
      ++it;
      continue;
    }
    auto& list = ticking_[it->hook];
    if (it->index < list.size() && list[it->index] == ParkedStandIn()) list[it->index] = leave;
    it = parked_.erase(it);
  }
}

void Scene::Forget(Component& c) {
  holes_ = true;
  if (!parked_.empty()) Unpark(c, nullptr);
  // Nulls the slot rather than erasing it, since erasing would shift later entries and make the
  // parked indices wrong.
  std::replace(components_.begin(), components_.end(), &c, static_cast<Component*>(nullptr));
  for (int h = 0; h < kHookCount; ++h)
    if (c.hooks_ & (1 << h))
      std::replace(ticking_[h].begin(), ticking_[h].end(), &c, static_cast<Component*>(nullptr));
}

void Scene::Compact() {
  if (!holes_) return;
  holes_ = false;
  std::erase(components_, nullptr);
  // Parked slots move down by the holes before them.
  for (Parked& p : parked_) {
    const auto& list = ticking_[p.hook];
    if (p.index < list.size())
      p.index -= static_cast<size_t>(
          std::count(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(p.index), nullptr));
  }
  for (auto& list : ticking_) std::erase(list, nullptr);
}

GameObject& Scene::CreateObject(std::string name) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  // The reference survives growth of objects_, which moves the owning pointers and not the
  // objects.
  return *objects_.back();
}

std::vector<GameObject*> Scene::Objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  // Objects waiting for destruction are still owned here but left out of the result.
  for (auto& o : objects_)
    if (!o->destroyed_) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->transform().parent()) out.push_back(o.get());
  return out;
}

}  // namespace engine
