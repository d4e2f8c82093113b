#include "play/objects/object_kinds.hpp"

#include <algorithm>
#include <vector>

namespace golf {

// The kinds of level objects. Adding a kind is one line here: KIND(id, Name, "summary"), with
// `void golf::kinds::BuildName(engine::GameObject&)` defined beside the kind's class.
// Ids are stored in level files: never renumber, never reuse.
#define GOLF_OBJECT_KINDS(KIND)                                                          \
  KIND(0, Ball, "Where the ball starts; builds the ball itself")                         \
  KIND(1, Hole, "The goal: a ball that enters its trigger is holed")                     \
  KIND(2, Vortex, "A whirl that pulls a ball over it towards its centre")                \
  KIND(3, Oven, "A hot plate on a heat cycle; hot, it sends the ball back")              \
  KIND(4, Cannon, "Swallows the ball and fires it on a tap, turning in 45-degree steps") \
  KIND(5, Shooter, "A turret firing bullets that send the ball back")                    \
  KIND(6, Door, "A gate that opens when every key of its colour is taken")               \
  KIND(7, Key, "Taken by a ball; counts for every door of its colour")                   \
  KIND(8, Lever, "Switches the objects of its colour each time a ball touches it")       \
  KIND(9, FloorLightSwitch, "A floor button that switches its colour once")              \
  KIND(10, Portal, "Sends a ball to the other portal of its colour")                     \
  KIND(11, LaserRay,                                                                     \
       "A switchable beam to the first solid thing; touching it sends the ball back")    \
  KIND(12, RunningMachine, "A switchable conveyor belt that speeds the ball along it")   \
  KIND(13, TriangleBlock, "A switchable wedge that deflects the ball by 90 degrees")     \
  KIND(14, TwoStatesBlock, "A block raised (solid) or lowered (flat) by switches")       \
  KIND(15, Spikes, "A floor hazard that sends the ball back")                            \
  KIND(16, BrakebleBlock, "A force-field block that gives way after one hit")            \
  KIND(17, MovingBlock, "A block a hard hit pushes one cell onto free floor")            \
  KIND(18, Coin, "A star to collect for the level's all-coins result")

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
    if (out.size() <= static_cast<size_t>(kind.id)) out.resize(static_cast<size_t>(kind.id) + 1);
    out[static_cast<size_t>(kind.id)] = kind.prefab;
  }
  return out;
}

}  // namespace golf
