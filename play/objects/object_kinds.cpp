/*
 * Turns the shared list of kinds into a table sorted by id, and from it a list of templates
 * indexed by id. The list macro is expanded twice, to declare the builders and to fill the rows,
 * so a new kind needs both a list entry and a matching Build function.
 */
#include "play/objects/object_kinds.hpp"

#include <algorithm>
#include <vector>

#include "core/object_kind_list.hpp"

namespace golf {

// The kinds and their ids are listed once, in core/object_kind_list.hpp; each is bound here to
// `void golf::kinds::BuildName(engine::GameObject&)`, defined beside the kind's class.

namespace kinds {
#define GOLF_DECLARE_KIND(id, Name, summary) void Build##Name(engine::GameObject& object);
GOLF_OBJECT_KINDS(GOLF_DECLARE_KIND)
#undef GOLF_DECLARE_KIND
}  // namespace kinds

namespace {
std::vector<ObjectKind> MakeTable() {
  std::vector<ObjectKind> table = {
#define GOLF_TABLE_ROW(id, Name, summary) ObjectKind{id, #Name, &kinds::Build##Name, summary},
      GOLF_OBJECT_KINDS(GOLF_TABLE_ROW)
#undef GOLF_TABLE_ROW
  };
  std::stable_sort(table.begin(), table.end(),
                   [](const ObjectKind& a, const ObjectKind& b) { return a.id < b.id; });
  return table;
}
}  // namespace

std::span<const ObjectKind> ObjectKinds() {
  // Built on the first call and kept until the program ends, so the returned span and pointers
  // into it stay valid.
  static const std::vector<ObjectKind> table = MakeTable();
  return table;
}

const ObjectKind* FindObjectKind(int32_t id) {
  for (const ObjectKind& kind : ObjectKinds())
    if (kind.id == id) return &kind;
  return nullptr;
}

std::vector<engine::Prefab> ObjectTemplates() {
  std::vector<engine::Prefab> out;
  for (const ObjectKind& kind : ObjectKinds()) {
    if (kind.id < 0) continue;
    // Grows the list just far enough for this id. Ids 1 and 3 give four slots, with 0 and 2 left
    // empty.
    if (out.size() <= static_cast<size_t>(kind.id)) out.resize(static_cast<size_t>(kind.id) + 1);
    out[static_cast<size_t>(kind.id)] = kind.prefab;
  }
  return out;
}

}  // namespace golf
