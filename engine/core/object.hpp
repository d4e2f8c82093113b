#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class App;
class Scene;
class GameObject;
class Collider2D;
class Component;
void NotifyDestroyed(Component& c);
struct Collision2D;

/// Position, z rotation (degrees, counter-clockwise) and scale, with ordered children.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;  // a copy would carry the original's stamp
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 value) {
    localPosition_ = value;
    Touch();
  }
  /// Degrees about z, counter-clockwise.
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    Touch();
  }
  const Vector2& localScale() const { return localScale_; }
  void SetLocalScale(Vector2 value) {
    localScale_ = value;
    Touch();
  }
  /// Changes on every write of the local pose (even of the same value) and on every change of
  /// parent. Stamps come from one counter per thread and never repeat, so a transform made
  /// where a destroyed one lived never shows that one's stamp: a transform whose stamp and
  /// parent, and those of every parent up the chain, are as seen before has the same world pose.
  uint64_t stamp() const { return stamp_; }
  /// The newest stamp given out on this thread: every later write gets a greater one.
  static uint64_t lastStamp() { return nextStamp_; }

  Vector3 position() const;
  /// position().z alone, without working out x and y.
  float positionZ() const;
  void SetPosition(Vector3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vector2 lossyScale() const;
  /// Local point to world point through every parent.
  Vector2 TransformPoint(Vector2 local) const;
  Vector2 InverseTransformPoint(Vector2 world) const;
  /// The object's +x axis in world space.
  Vector2 right() const { return Vector2::FromAngle(rotation()); }
  Vector2 up() const { return Vector2::FromAngle(rotation() + 90.0f); }

  Transform* parent() const { return parent_; }
  /// Re-parents keeping the world position when `keepWorld` is true.
  void SetParent(Transform* parent, bool keepWorld = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  Transform* Find(std::string_view childName) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();

 private:
  friend class App;
  void Touch() { stamp_ = ++nextStamp_; }
  static inline constinit thread_local uint64_t nextStamp_ = 0;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  uint64_t stamp_ = ++nextStamp_;  // next to parent_: a walk up a chain reads the two together
  Vector3 localPosition_;
  float localRotation_ = 0;
  Vector2 localScale_{1, 1};
  std::vector<Transform*> children_;
};

/// Base of all behaviour attached to a GameObject. Hooks follow the frame loop order.
class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  /// Enabled and its object active in the hierarchy.
  inline bool isActiveAndEnabled() const;
  /// Destroyed and waiting for the end of the frame, when it goes; GetComponent no longer finds it.
  bool destroyed() const { return destroyed_; }

  template <class T>
  T* GetComponent() const;

  /// Starts a routine owned by this component; it stops when the owner is destroyed or
  /// its object deactivated. A named routine can be stopped by that name.
  RoutineHandle StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(std::string_view name);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  /// Token that expires with this component; see Weak<T>. Made when first asked for: most
  /// components are never referred to weakly.
  const std::shared_ptr<int>& lifetime() const {
    if (!lifetime_) lifetime_ = std::make_shared<int>(0);
    return lifetime_;
  }

 protected:
  Component() = default;

 public:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  /// False keeps the component out of the per-frame hooks even where it overrides them. The
  /// loop already skips kinds that override none of Update/FixedUpdate/LateUpdate; this is read
  /// once, when the component is added, so set it in the constructor.
  bool wantsUpdate = true;
  /// False takes the component out of its per-frame hook lists, keeping its place in them:
  /// something with nothing to do for a while (a particle effect at rest) is not called, and
  /// true puts it back where it was, so that it ticks on the very frames it would have.
  void SetTicking(bool ticking);

  /// The per-frame hooks a component kind overrides, found from its type when it is added.
  enum Hook : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
  template <class T>
  static constexpr uint8_t HooksOf() {
    using Base = void (Component::*)();
    uint8_t hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Base>) hooks |= kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Update), Base>) hooks |= kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Base>) hooks |= kLateUpdate;
    return hooks;
  }

 private:
  friend class GameObject;
  friend class Scene;
  friend class App;
  friend void NotifyDestroyed(Component&);
  GameObject* gameObject_ = nullptr;
  mutable std::shared_ptr<int> lifetime_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool destroyed_ = false;
  uint8_t hooks_ = 0;  // Hook bits the loop calls
  // Started, enabled, not destroyed and in an active object: what the loop checks per hook
  // call, kept up to date by whatever changes one of them.
  bool ticks_ = false;
  inline void RefreshTicks();
};

/// Non-owning reference that becomes null when its target is destroyed.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* target) { Reset(target); }  // NOLINT: implicit on purpose
  void Reset(T* target) {
    ptr_ = target;
    token_ = target ? std::weak_ptr<int>(target->lifetime()) : std::weak_ptr<int>();
  }
  T* get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<int> token_;
};

/// A named object in a scene: transform, components, tag, layer and active flag.
class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  bool activeSelf() const { return activeSelf_; }
  /// Active itself and under active parents; kept up to date on every change, so it is a read.
  bool activeInHierarchy() const { return activeInHierarchy_ && !destroyed_; }
  void SetActive(bool value);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool destroyed() const { return destroyed_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned), Component::HooksOf<T>());
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroyed_) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroyed_) out.push_back(p);
    return out;
  }
  /// This object first, then its children depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* p = GetComponent<T>()) return p;
    for (Transform* child : transform_.children())
      if (auto* p = child->gameObject().template GetComponentInChildren<T>(includeInactive))
        return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* p = t->gameObject().GetComponent<T>()) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Token that expires with this object, made when first asked for.
  const std::shared_ptr<int>& lifetime() const {
    if (!lifetime_) lifetime_ = std::make_shared<int>(0);
    return lifetime_;
  }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend class App;
  friend void DontDestroyOnLoad(GameObject&);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* p : GetComponents<T>()) out.push_back(p);
    for (Transform* child : transform_.children())
      child->gameObject().template CollectInChildren<T>(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> component, uint8_t hooks);
  void PropagateActive(bool becameActive);
  /// Recomputes the cached hierarchy flag of this object and everything below it.
  void RefreshActiveInHierarchy();

  Scene* scene_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::shared_ptr<int> lifetime_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // activeSelf_ of this object and of every parent
  bool destroyed_ = false;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

inline bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

inline void Component::RefreshTicks() { ticks_ = started_ && isActiveAndEnabled(); }

/// A template: a function that fills a fresh object with components and children.
using Prefab = std::function<void(GameObject&)>;

/// Creates an object from a template in the active scene. Awake and OnEnable of everything the
/// template builds run after the template returns, so components can find their siblings.
GameObject& Instantiate(const Prefab& prefab, std::string name = "GameObject",
                        Transform* parent = nullptr, Vector3 position = {}, float rotation = 0);
/// A plain new object in the active scene.
GameObject& CreateObject(std::string name, Transform* parent = nullptr);
/// Destroys the object (and its children) at the end of the frame.
void Destroy(GameObject& object);
void Destroy(Component& component);
/// Moves a root object to the scene that survives loads.
void DontDestroyOnLoad(GameObject& object);

/// The running game's hierarchy version (App::hierarchyVersion); 0 with no game.
uint64_t HierarchyVersion();

GameObject* FindWithTag(std::string_view tag);
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
GameObject* Find(std::string_view name);

}  // namespace engine
