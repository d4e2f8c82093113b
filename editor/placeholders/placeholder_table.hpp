#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"

namespace golf {

// The editor's stand-in for one kind of level object: the kind's name in the game's kinds table
// (play/objects/object_kinds.cpp), the placeholder's own name, its template and the picture of
// its palette entry. Ids are not repeated here: they come from the kinds table by name, so the
// editor always numbers kinds as play does.
struct PlaceholderKind {
  std::string_view kindName;
  std::string_view placeholderName;
  engine::Prefab prefab;
  // Built art of its palette entry, drawn bottom first (a cannon's base, then its barrel).
  std::vector<std::string> icon;
};

std::span<const PlaceholderKind> PlaceholderKinds();
// The placeholder of the kind with this id in the kinds table, or null.
const PlaceholderKind* FindPlaceholderKind(int32_t id);
// Templates indexed by kind id (0 the ball, 1 the hole); ids without a placeholder stay empty.
std::vector<engine::Prefab> PlaceholderTemplates();
// "BallPlaceholder" for id 0; "Placeholder" for an id without one.
std::string PlaceholderName(int32_t id);

// The colour names of the coloured kinds' art, by colour index.
inline constexpr std::string_view kPlaceholderColors[] = {"cyan", "magenta", "gold", "lime"};
inline constexpr int32_t kPlaceholderColorCount = 4;

}  // namespace golf
