#pragma once

#include "engine/core/object.hpp"

namespace golf {

// The online managers are one per run and outlive scene loads. In Awake a manager claims the
// slot: the first one keeps it and its object survives loads; a later copy destroys its whole
// object and gets false.
template <class T>
bool ClaimSingleInstance(T& self) {
  if (T::Instance != nullptr && T::Instance != &self) {
    engine::Destroy(self.gameObject());
    return false;
  }
  T::Instance = &self;
  engine::DontDestroyOnLoad(self.gameObject());
  return true;
}

// In OnDestroy: frees the slot when this manager holds it.
template <class T>
void ReleaseSingleInstance(T& self) {
  if (T::Instance == &self) T::Instance = nullptr;
}

}  // namespace golf
