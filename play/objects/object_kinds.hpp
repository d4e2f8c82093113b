#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"

namespace golf {

// One kind of level object: the `_id` stored in level files (never renumbered), its name, the
// template that builds it in play, and a one-line summary for the generated docs.
struct ObjectKind {
  int32_t id = 0;
  std::string_view name;
  engine::Prefab prefab;
  std::string_view summary;
};

// Every kind, ordered by id. The table itself is object_kinds.cpp: one line per kind.
std::span<const ObjectKind> ObjectKinds();

// The kind with this id, or null.
const ObjectKind* FindObjectKind(int32_t id);

// Templates indexed by id; ids the table skips hold an empty template.
std::vector<engine::Prefab> ObjectTemplates();

}  // namespace golf
