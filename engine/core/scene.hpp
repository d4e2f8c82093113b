#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

/// Per-scene service (the physics world, for one); created on first use, destroyed with the scene.
class SceneService {
 public:
  virtual ~SceneService() = default;
};

/// The objects of one loaded scene.
class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }

  GameObject& CreateObject(std::string name);
  /// Every live object, in creation order.
  std::vector<GameObject*> Objects() const;
  std::vector<GameObject*> RootObjects() const;

  template <class T>
  T& Service() {
    auto key = std::type_index(typeid(T));
    auto it = services_.find(key);
    if (it == services_.end()) {
      serviceOrder_.push_back(key);
      it = services_.emplace(key, std::make_unique<T>(*this)).first;
    }
    return static_cast<T&>(*it->second);
  }
  template <class T>
  T* FindService() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  friend class App;
  friend class GameObject;
  friend class Component;
  friend void DontDestroyOnLoad(GameObject&);
  // Hook lists: index h holds the components whose kind overrides Component::Hook 1 << h.
  static constexpr int kHookCount = 3;
  void Add(Component& c);
  /// Leaves a null where `c` was, so passes walking the lists keep their place.
  void Forget(Component& c);
  void Compact();
  void SetTicking(Component& c, bool ticking);
  void Unpark(Component& c, Component* leave);
  static Component* ParkedStandIn();

  // A component out of its hook list for now: its slot holds a stand-in that never starts, so
  // the walks skip it and it comes back to the same slot, mid-walk or not.
  struct Parked {
    Component* component;
    int hook;
    size_t index;
  };
  std::vector<Parked> parked_;

  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;           // creation order; null where destroyed
  std::vector<Component*> ticking_[kHookCount];  // the same order, per hook
  bool holes_ = false;                           // a list holds nulls since the last Compact
  std::map<std::type_index, std::unique_ptr<SceneService>> services_;
  std::vector<std::type_index> serviceOrder_;
};

/// An asynchronous scene load; done once the scene has been built.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace engine
