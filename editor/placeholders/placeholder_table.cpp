/*
 * Joins the editor's placeholder rows to the game's object kinds by name. An id is looked up in
 * the kinds table first, and the kind's name then picks the row, so a row whose kindName matches
 * no kind is never found by id. PlaceholderTemplates walks the kinds and wraps each builder so
 * that it also stamps the id.
 */
#include "editor/placeholders/placeholder_table.hpp"

#include <vector>

#include "editor/placeholders/placeholder_templates.hpp"
#include "play/objects/object_kinds.hpp"

namespace golf {

std::span<const PlaceholderKind> PlaceholderKinds() {
  using namespace placeholder_templates;
  // Built once, on the first call, and kept until the program ends, so the returned span and the
  // pointers from FindPlaceholderKind stay valid.
  static const std::vector<PlaceholderKind> table = {
      {"Ball", "BallPlaceholder", BuildBall, {"art/sprites/ball.png"}},
      {"Hole", "HolePlaceholder", BuildHole, {"art/sprites/hole.png", "art/sprites/flag.png"}},
      {"Spikes", "SpikesPlaceholder", BuildSpikes, {"art/objects/spikes/spikes.png"}},
      {"Vortex", "VortexPlaceholder", BuildVortex, {"art/objects/vortex/vortex_base.png"}},
      {"Portal", "PortalPlaceholder", BuildPortal, {"art/objects/portal/portal_cyan_on.png"}},
      {"BrakebleBlock",
       "BrakebleBlockPlaceholder",
       BuildBrakebleBlock,
       {"art/objects/breakable_block/frame.png"}},
      {"TriangleBlock",
       "TriangleBlockPlaceholder",
       BuildTriangleBlock,
       {"art/objects/triangle_block/triangle_cyan_raised_0.png"}},
      {"TwoStatesBlock",
       "TwoStatesBlockPlaceholder",
       BuildTwoStatesBlock,
       {"art/objects/two_states_block/block_cyan_raised.png"}},
      {"Coin", "CoinPlaceholder", BuildCoin, {"art/objects/coin/star.png"}},
      {"Door",
       "DoorPlaceholder",
       BuildDoor,
       {"art/objects/door/door_cyan_bottom.png", "art/objects/door/door_cyan_top.png"}},
      {"Key", "KeyPlaceholder", BuildKey, {"art/objects/key/key_cyan.png"}},
      {"Lever", "LeverPlaceholder", BuildLever, {"art/objects/lever/lever_cyan_off.png"}},
      {"FloorLightSwitch",
       "ButtonSwitch",
       BuildButtonSwitch,
       {"art/objects/floor_switch/switch_cyan_off.png"}},
      {"LaserRay",
       "RayPlaceholder",
       BuildRay,
       {"art/objects/laser/laser_cyan_front_on.png", "art/objects/laser/laser_cyan_top_on.png"}},
      {"RunningMachine",
       "RunninMachinePlaceholder",
       BuildRunninMachine,
       {"art/objects/running_machine/belt_cyan_0.png"}},
      {"MovingBlock",
       "MovingBlockPlaceholder",
       BuildMovingBlock,
       {"art/objects/moving_block/block.png"}},
      {"Oven", "OvenPlaceholder", BuildOven, {"art/objects/oven/oven.png"}},
      {"Cannon",
       "CannonPlaceholder",
       BuildCannon,
       {"art/objects/cannon/cannon_base.png", "art/objects/cannon/cannon_barrel.png"}},
      {"Shooter",
       "ShooterPlaceholder",
       BuildShooter,
       {"art/objects/shooter/shooter_base.png", "art/objects/shooter/shooter_barrel.png"}},
  };
  return table;
}

// Goes from id to kind, then from the kind's name to a row by linear scan. Null comes back both
// for an unknown id and for a kind that has no row here.
const PlaceholderKind* FindPlaceholderKind(int32_t id) {
  const ObjectKind* kind = FindObjectKind(id);
  if (kind == nullptr) return nullptr;
  for (const PlaceholderKind& entry : PlaceholderKinds())
    if (entry.kindName == kind->name) return &entry;
  return nullptr;
}

std::vector<engine::Prefab> PlaceholderTemplates() {
  std::vector<engine::Prefab> out;
  for (const ObjectKind& kind : ObjectKinds()) {
    // A negative id would turn into a huge index in the size_t casts below.
    if (kind.id < 0) continue;
    const PlaceholderKind* entry = FindPlaceholderKind(kind.id);
    if (entry == nullptr) continue;
    // Kinds may come in any id order, as the list grows to the highest id met. At size 2, id 5
    // resizes it to 6 and leaves 2 to 4 empty until their own kinds arrive.
    if (out.size() <= static_cast<size_t>(kind.id)) out.resize(static_cast<size_t>(kind.id) + 1);
    const int32_t id = kind.id;
    // Copied so that the lambda owns its builder and needs no pointer into the table.
    const engine::Prefab build = entry->prefab;
    // Each template stamps its kind id, so a placeholder always knows what it stands for.
    out[static_cast<size_t>(id)] = [id, build](engine::GameObject& object) {
      build(object);
      placeholder_templates::SetKindId(object, id);
    };
  }
  return out;
}

std::string PlaceholderName(int32_t id) {
  const PlaceholderKind* entry = FindPlaceholderKind(id);
  return entry != nullptr ? std::string(entry->placeholderName) : "Placeholder";
}

}  // namespace golf
