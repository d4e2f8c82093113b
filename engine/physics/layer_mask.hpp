#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// Box2D gives 16 category bits, so there are 16 layers (GameObject::layer 0..15).
constexpr int kLayerCount = 16;

/// A set of layers as a bit mask: bit n is layer n.
struct LayerMask {
  uint32_t value = 0xFFFFu;

  constexpr LayerMask() = default;
  constexpr explicit LayerMask(uint32_t bits) : value(bits & 0xFFFFu) {}

  static constexpr LayerMask All() { return LayerMask(0xFFFFu); }
  static constexpr LayerMask None() { return LayerMask(0u); }
  /// The mask of one layer; an out-of-range layer gives the empty mask.
  static constexpr LayerMask Of(int layer) {
    return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : None();
  }
  static constexpr LayerMask Of(std::initializer_list<int> layers) {
    uint32_t bits = 0;
    for (int l : layers)
      if (l >= 0 && l < kLayerCount) bits |= 1u << l;
    return LayerMask(bits);
  }
  /// Mask of the named layers (names from SetLayerName); unknown names are left out.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  /// Layer number of a name, -1 when no layer has it. Layer 0 is "Default".
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  /// Names a layer for this game (the table lives as long as the App).
  static void SetLayerName(int layer, std::string name);

  constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && (value & (1u << layer)) != 0;
  }
  constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
  constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
  constexpr LayerMask operator~() const { return LayerMask(~value); }
  constexpr bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
