/*
 * Builds the object tree behind each placeholder: sprites, a circle collider, the component and
 * its per-colour sprite tables. Builders start from Placeholder<T>, which wires the main sprite
 * and collider, then add child sprites and fill the component's own fields. Tables are filled in
 * colour order, because components look a sprite up by colour index. The portal and the belt use
 * animator clips in place of tables. BuildSelector stands apart: it makes a bare sprite with no
 * component or collider.
 */
#include "editor/placeholders/placeholder_templates.hpp"

#include <memory>
#include <string>

#include "editor/placeholders/ball_placeholder.hpp"
#include "editor/placeholders/button_switch.hpp"
#include "editor/placeholders/cannon_placeholder.hpp"
#include "editor/placeholders/door_placeholder.hpp"
#include "editor/placeholders/hole_placeholder.hpp"
#include "editor/placeholders/key_placeholder.hpp"
#include "editor/placeholders/lever_placeholder.hpp"
#include "editor/placeholders/oven_placeholder.hpp"
#include "editor/placeholders/placeholder_table.hpp"
#include "editor/placeholders/portal_placeholder.hpp"
#include "editor/placeholders/ray_placeholder.hpp"
#include "editor/placeholders/runnin_machine_placeholder.hpp"
#include "editor/placeholders/shooter_placeholder.hpp"
#include "editor/placeholders/triangle_block_placeholder.hpp"
#include "editor/placeholders/two_states_block_placeholder.hpp"
#include "editor/placeholders/vortex_placeholder.hpp"
#include "engine/anim/animator.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/drawing_order.hpp"

namespace golf::placeholder_templates {

namespace {

using engine::GameObject;
using engine::Sprite;
using engine::SpriteRenderer;

// Flat parts (beams, swirls) sit on the floor under standing objects.
constexpr int kFlatOrder = drawing_order::kFlat;

// "art/objects/<folder>/<file>" with "{c}" replaced by the colour's name.
Sprite Art(const std::string& folder, std::string file, int32_t color = 0) {
  // Just the first {c} is replaced: folder "key", file "key_{c}.png" and colour 2 give
  // "art/objects/key/key_gold.png". The colour indexes the name array directly, so it must be 0 to
  // 3 here.
  if (auto at = file.find("{c}"); at != std::string::npos)
    file.replace(at, 3, std::string(kPlaceholderColors[color]));
  return Sprite("art/objects/" + folder + "/" + file);
}

SpriteRenderer& AddSprite(GameObject& object, Sprite sprite, engine::Vector2 size) {
  auto& renderer = object.AddComponent<SpriteRenderer>(std::move(sprite));
  renderer.size = size;
  return renderer;
}

SpriteRenderer& AddChildSprite(GameObject& parent, const char* name, Sprite sprite,
                               engine::Vector2 size, int order = 0) {
  GameObject& child = engine::CreateObject(name, &parent.transform());
  SpriteRenderer& renderer = AddSprite(child, std::move(sprite), size);
  renderer.sortingOrder = order;
  return renderer;
}

// Every placeholder: its main sprite, the component, and the collider that takes the cell.
template <class T>
T& Placeholder(GameObject& object, Sprite sprite, engine::Vector2 size = {1, 1}) {
  object.layer = ObjectPlaceholder::kLayer;
  SpriteRenderer& renderer = AddSprite(object, std::move(sprite), size);
  auto& circle = object.AddComponent<engine::CircleCollider2D>();
  circle.SetRadius(ObjectPlaceholder::kColliderRadius);
  T& placeholder = object.AddComponent<T>();
  // T must derive from ObjectPlaceholder, which owns these two fields. ApplyDrawingOrder sorts
  // through _renderer, and the ray compares hits with collider to skip itself.
  placeholder._renderer = &renderer;
  placeholder.collider = &circle;
  return placeholder;
}

// Wraps one sprite as a looping clip, since an animator state needs a clip even for a look that
// does not move. The curve stays at 0, the index of the one frame pushed.
std::shared_ptr<engine::AnimationClip> StillClip(std::string name, Sprite sprite) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = std::move(name);
  clip->length = 1;
  clip->loop = true;
  engine::AnimationTrack track;
  track.property = engine::AnimatedProperty::SpriteFrame;
  track.curve = engine::AnimationCurve::Constant(0, 1, 0);
  track.frames.push_back(std::move(sprite));
  clip->tracks.push_back(std::move(track));
  return clip;
}

// The portal's looks: "Color<c>" on, "Color<c>Desativado" off.
std::shared_ptr<const engine::AnimatorController> PortalLooks() {
  return engine::SharedController([] {
    auto c = std::make_shared<engine::AnimatorController>();
    for (int32_t color = 0; color < kPlaceholderColorCount; ++color) {
      // The second argument is switchedOff, so false gives the on name: colour 1 yields Color1 and
      // Color1Desativado. PortalPlaceholder::SetState plays states by these names, so both sides
      // must build them with ClipName.
      const std::string on = PortalPlaceholder::ClipName(color, false);
      const std::string off = PortalPlaceholder::ClipName(color, true);
      c->AddState(on, StillClip(on, Art("portal", "portal_{c}_on.png", color)));
      c->AddState(off, StillClip(off, Art("portal", "portal_{c}_off.png", color)));
    }
    c->defaultState = PortalPlaceholder::ClipName(0, false);
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  });
}

// The belt runs through four frames when on and shows its dark belt when off.
std::shared_ptr<const engine::AnimatorController> BeltLooks() {
  return engine::SharedController([] {
    auto c = std::make_shared<engine::AnimatorController>();
    for (int32_t color = 0; color < kPlaceholderColorCount; ++color) {
      // Belt states share the portal's naming, so a change to ClipName renames these too.
      const std::string on = PortalPlaceholder::ClipName(color, false);
      const std::string off = PortalPlaceholder::ClipName(color, true);
      auto running = std::make_shared<engine::AnimationClip>();
      running->name = on;
      running->length = 0.4f;
      running->loop = true;
      engine::AnimationTrack frames;
      frames.property = engine::AnimatedProperty::SpriteFrame;
      // The curve climbs from 0 to 4 over the clip's 0.4 s, so it spends 0.1 s in each unit step,
      // one per frame; at 0.25 s it is 2.5. Changing the length or the frame count means changing
      // the curve too.
      frames.curve = engine::AnimationCurve::Linear(0, 0, 0.4f, 4);
      for (int f = 0; f < 4; ++f)
        frames.frames.push_back(
            Art("running_machine", "belt_{c}_" + std::to_string(f) + ".png", color));
      running->tracks.push_back(std::move(frames));
      c->AddState(on, running);
      c->AddState(off, StillClip(off, Art("running_machine", "belt_{c}_off.png", color)));
    }
    c->defaultState = PortalPlaceholder::ClipName(0, false);
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  });
}

// The base is the main sprite and the barrel is a child. cannonTop points at the child's
// transform, so turning it leaves the base still.
template <class T>
void Turret(GameObject& object, const char* folder, const char* base, const char* barrel) {
  auto& turret = Placeholder<T>(object, Art(folder, base), {1, 1});
  SpriteRenderer& top = AddChildSprite(object, "CannonTop", Art(folder, barrel), {1, 1});
  turret.cannonTop = &top.transform();
}

}  // namespace

// The lookup is by base type, so one function serves all kinds; an object without a placeholder is
// left as it is. Call it after the builder, as PlaceholderTemplates does, because the component
// must exist first.
void SetKindId(GameObject& object, int32_t id) {
  if (auto* placeholder = object.GetComponent<ObjectPlaceholder>()) placeholder->_id = id;
}

void BuildBall(GameObject& object) {
  // The ball is drawn 0.62 wide but its collider is 0.8 across: the space a placeholder takes does
  // not follow its art.
  Placeholder<BallPlaceholder>(object, Sprite("art/sprites/ball.png"), {0.62f, 0.62f});
  AddChildSprite(object, "Shadow", Sprite("art/sprites/ball_shadow.png"), {0.62f, 0.62f},
                 kFlatOrder);
}

void BuildHole(GameObject& object) {
  Placeholder<HolePlaceholder>(object, Sprite("art/sprites/hole.png"));
  // The flag stands over the cup; it follows the cup's drawing order through its own object.
  AddChildSprite(object, "Flag", Sprite("art/sprites/flag.png", 64, {0.31f, 0.05f}), {0.8f, 1.6f},
                 150);
}

void BuildSpikes(GameObject& object) {
  // The plain base type has no colour, switch or speed interface, so the editor cannot change
  // those here. stopsLaser stays false and the laser preview passes over.
  Placeholder<ObjectPlaceholder>(object, Art("spikes", "spikes.png"));
}

void BuildVortex(GameObject& object) {
  Placeholder<VortexPlaceholder>(object, Art("vortex", "vortex_base.png"), {1.2f, 1.2f});
  AddChildSprite(object, "Swirl", Art("vortex", "vortex_swirl.png"), {1.1f, 1.1f}, kFlatOrder)
      .color = {1, 1, 1, 0.8f};
}

void BuildPortal(GameObject& object) {
  auto& portal =
      Placeholder<PortalPlaceholder>(object, Art("portal", "portal_cyan_on.png"), {1.1f, 1.1f});
  SpriteRenderer& swirl = AddChildSprite(object, "PortalFx", Art("portal", "portal_swirl.png"),
                                         {0.95f, 0.95f}, kFlatOrder);
  swirl.color = {1, 1, 1, 0.75f};
  auto& animator = object.AddComponent<engine::Animator>();
  animator.controller = PortalLooks();
  // SetState skips a null animator or portalFx, so without these two pointers the portal would
  // keep one look whatever its colour or state.
  portal.animator = &animator;
  portal.portalFx = &swirl.gameObject();
}

void BuildBrakebleBlock(GameObject& object) {
  auto& block = Placeholder<ObjectPlaceholder>(object, Art("breakable_block", "frame.png"));
  // Without this the laser preview would run through the block: the base default is false, and
  // UpdateBeam skips such hits.
  block.stopsLaser = true;
  AddChildSprite(object, "Field", Art("breakable_block", "field.png"), {1, 1}, kFlatOrder).color = {
      1, 1, 1, 0.85f};
}

void BuildTriangleBlock(GameObject& object) {
  auto& block = Placeholder<TriangleBlockPlaceholder>(
      object, Art("triangle_block", "triangle_cyan_raised_0.png"));
  // A colour indexes both tables, so index 3 is lime in each. The lowered look goes into the
  // active table and the raised one into the inactive table, with two sprites apiece in
  // spriteStates.
  for (int32_t color = 0; color < kPlaceholderColorCount; ++color) {
    ColoredSprites lowered, raised;
    lowered.spriteStates = {Art("triangle_block", "triangle_{c}_lowered_0.png", color),
                            Art("triangle_block", "triangle_{c}_lowered_1.png", color)};
    raised.spriteStates = {Art("triangle_block", "triangle_{c}_raised_0.png", color),
                           Art("triangle_block", "triangle_{c}_raised_1.png", color)};
    block._activesColoredSprites.push_back(std::move(lowered));
    block._inactivesColoredSprites.push_back(std::move(raised));
  }
}

void BuildTwoStatesBlock(GameObject& object) {
  auto& block = Placeholder<TwoStatesBlockPlaceholder>(
      object, Art("two_states_block", "block_cyan_raised.png"));
  for (int32_t color = 0; color < kPlaceholderColorCount; ++color) {
    ColoredSprites look;
    // Here spriteStates holds the state itself: index 0 is raised, 1 is lowered. In the triangle
    // block the choice of table does that.
    look.spriteStates = {Art("two_states_block", "block_{c}_raised.png", color),
                         Art("two_states_block", "block_{c}_lowered.png", color)};
    block._coloredSprites.push_back(std::move(look));
  }
}

void BuildCoin(GameObject& object) {
  Placeholder<ObjectPlaceholder>(object, Art("coin", "star.png"), {0.8f, 0.8f});
}

void BuildDoor(GameObject& object) {
  auto& door = Placeholder<DoorPlaceholder>(object, Art("door", "door_cyan_bottom.png"));
  // The bottom half is the main sprite under a second name, so the base ApplyDrawingOrder reaches
  // it too; the top half depends on the door's override.
  door.bottomRenderer = door._renderer;
  door.topRenderer = &AddChildSprite(object, "Top", Art("door", "door_cyan_top.png"), {1, 1});
  for (int32_t color = 0; color < kPlaceholderColorCount; ++color) {
    ColoredSprites look;
    look.topSprite = Art("door", "door_{c}_top.png", color);
    look.bottomSprite = Art("door", "door_{c}_bottom.png", color);
    door.sprites.push_back(std::move(look));
  }
}

void BuildKey(GameObject& object) {
  auto& key = Placeholder<KeyPlaceholder>(object, Art("key", "key_cyan.png"), {0.8f, 0.8f});
  for (int32_t color = 0; color < kPlaceholderColorCount; ++color)
    key.keySprites.push_back(Art("key", "key_{c}.png", color));
}

void BuildLever(GameObject& object) {
  auto& lever = Placeholder<LeverPlaceholder>(object, Art("lever", "lever_cyan_off.png"));
  // Off art is enough: a lever placeholder can change colour but has no switched state to show.
  // The floor switch below works the same way.
  for (int32_t color = 0; color < kPlaceholderColorCount; ++color)
    lever.leverColor.push_back(Art("lever", "lever_{c}_off.png", color));
}

void BuildButtonSwitch(GameObject& object) {
  auto& button = Placeholder<ButtonSwitch>(object, Art("floor_switch", "switch_cyan_off.png"));
  for (int32_t color = 0; color < kPlaceholderColorCount; ++color)
    button.buttonColor.push_back(Art("floor_switch", "switch_{c}_off.png", color));
}

void BuildRay(GameObject& object) {
  auto& ray = Placeholder<RayPlaceholder>(object, Art("laser", "laser_cyan_front_on.png"));
  ray.frontRenderer = ray._renderer;
  // The head gets its own object so that SetRotation can turn it, with the beam beneath it, while
  // the front sprite stays still.
  GameObject& top = engine::CreateObject("Top", &object.transform());
  ray.top = &top;
  ray.topTransform = &top.transform();
  // The beam grows from the emitter's centre along the head's up direction.
  SpriteRenderer& beam =
      AddChildSprite(top, "Laser", Sprite("art/objects/laser/beam_cyan.png", 64, {0.5f, 0}),
                     {0.35f, 1}, kFlatOrder);
  // The pivot {0.5, 0} is the middle of the beam's near end, so UpdateBeam's y scale stretches it
  // away from the emitter and not both ways.
  ray.laser = &beam.gameObject();
  ray.topRenderer = &AddSprite(top, Art("laser", "laser_cyan_top_on.png"), {1, 1});
  SpriteRenderer& glow =
      AddChildSprite(object, "HitFx", Art("laser", "hit_glow.png"), {0.6f, 0.6f}, kFlatOrder + 1);
  // One glow fills both roles: UpdateBeam moves hitFx to the beam's end, and SetState shows or
  // hides colisionFx with the laser.
  ray.hitFx = &glow.gameObject();
  ray.colisionFx = &glow.gameObject();
  // Walls (the tilemap, layer 0) and the placeholders that stand in for solid obstacles.
  ray.whatIsHittable = engine::LayerMask::Of({0, ObjectPlaceholder::kLayer});
  // Both tables need the same colour order: RefreshSprites picks the table by isActive, then uses
  // the same index in either.
  for (int32_t color = 0; color < kPlaceholderColorCount; ++color) {
    ColoredSprites on, off;
    on.topSprite = Art("laser", "laser_{c}_top_on.png", color);
    on.frontSprite = Art("laser", "laser_{c}_front_on.png", color);
    off.topSprite = Art("laser", "laser_{c}_top_off.png", color);
    off.frontSprite = Art("laser", "laser_{c}_front_off.png", color);
    ray.coloredSprites.push_back(std::move(on));
    ray.desativetedColoredSprites.push_back(std::move(off));
  }
  // A new emitter is on, as in play.
  ray.isActive = true;
  // The record has its own copy of the flag, which ChangeState keeps equal. Setting just one would
  // leave a new emitter's look at odds with its record.
  ray._objectData.isActive = true;
}

void BuildRunninMachine(GameObject& object) {
  auto& belt =
      Placeholder<RunninMachinePlaceholder>(object, Art("running_machine", "belt_cyan_0.png"));
  auto& animator = object.AddComponent<engine::Animator>();
  animator.controller = BeltLooks();
  belt.animator = &animator;
}

void BuildMovingBlock(GameObject& object) {
  auto& block = Placeholder<ObjectPlaceholder>(object, Art("moving_block", "block.png"));
  // The flag is all that sets this block apart from spikes in the editor, besides its art.
  block.stopsLaser = true;
}

void BuildOven(GameObject& object) {
  Placeholder<OvenPlaceholder>(object, Art("oven", "oven.png"));
}

void BuildCannon(GameObject& object) {
  Turret<CannonPlaceholder>(object, "cannon", "cannon_base.png", "cannon_barrel.png");
}

void BuildShooter(GameObject& object) {
  Turret<ShooterPlaceholder>(object, "shooter", "shooter_base.png", "shooter_barrel.png");
}

void BuildSelector(GameObject& object) {
  // With no collider the marker takes no cell, so a query there finds the selected object and not
  // the ring. At 1.25 units it reaches 0.125 past each side of a one-unit object.
  auto& ring = object.AddComponent<SpriteRenderer>(Sprite("art/editor/selector.png"));
  ring.size = {1.25f, 1.25f};
  ring.sortingOrder = drawing_order::kEditorSelector;
}

}  // namespace golf::placeholder_templates
