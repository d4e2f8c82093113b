/*
 * Looks layer names up in a table held by the current App's PhysicsSystem, reached through
 * Names(); with no App current, only layer 0 answers, as "Default", and renaming does nothing.
 */
#include "engine/physics/layer_mask.hpp"

#include "engine/core/app.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

namespace {
std::array<std::string, kLayerCount>* Names() {
  App* app = App::Current();
  return app ? &app->GetSystem<PhysicsSystem>().layerNames : nullptr;
}
}  // namespace

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t bits = 0;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    // An unknown name gives -1, which must not reach the shift.
    if (layer >= 0) bits |= 1u << layer;
  }
  return LayerMask(bits);
}

int LayerMask::NameToLayer(std::string_view name) {
  // An empty query would otherwise match the first layer whose name is empty.
  if (name.empty()) return -1;
  if (auto* names = Names()) {
    // When two layers share a name, the lowest number wins.
    for (int i = 0; i < kLayerCount; ++i)
      if ((*names)[static_cast<size_t>(i)] == name) return i;
    return -1;
  }
  return name == "Default" ? 0 : -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  if (auto* names = Names()) return (*names)[static_cast<size_t>(layer)];
  return layer == 0 ? "Default" : "";
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) return;
  if (auto* names = Names()) (*names)[static_cast<size_t>(layer)] = std::move(name);
}

}  // namespace engine
