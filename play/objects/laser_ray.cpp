/*
 * Drives an emitter whose beam is cast from the head at a steady interval and stretched to where
 * the cast stops. Loading a record or calling ChangeState sets isActive and goes through SetState,
 * which shows or hides the beam and its glow, casts at once when on, and picks the on or off
 * pictures. The routine begun in Start then keeps the length right as things move in and out of
 * the way. The beam object carries the trigger and the Spikes component that act on the ball.
 */
#include "play/objects/laser_ray.hpp"

#include <cmath>

#include "engine/physics/collider2d.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/drawing_order.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/spikes.hpp"

namespace golf {

void LaserRay::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  isActive = data.isActive;
  // Only the head turns, with the sign of the record's rotation flipped. The beam is the head's
  // child and turns with it, while the box collider on the emitter itself stays as it was.
  if (top != nullptr) top->SetLocalRotation(-static_cast<float>(data.rotation));
  SetState();
}

void LaserRay::Start() { StartRoutine(BeamRoutine(), "Beam"); }

void LaserRay::ChangeState() {
  isActive = !isActive;
  SetState();
}

void LaserRay::SetState() {
  if (laser != nullptr) laser->SetActive(isActive);
  if (colisionFx != nullptr) colisionFx->SetActive(isActive);
  // A beam switched on reaches its stop at once, not a tenth of a second later.
  if (isActive && gameObject().activeInHierarchy()) UpdateBeam();
  ShowColor();
}

void LaserRay::ShowColor() {
  const int32_t slot = obstacles::ColorSlot(objectData.color);
  if (laser != nullptr && !beamSprites.empty())
    if (auto* glow = laser->GetComponent<engine::SpriteRenderer>())
      glow->sprite = beamSprites[static_cast<size_t>(slot) % beamSprites.size()];
  if (colisionFx != nullptr)
    if (auto* spark = colisionFx->GetComponent<engine::SpriteRenderer>())
      spark->color = obstacles::kColorTints[slot];
  // Only the head pictures depend on being on or off. The beam and glow are coloured above in
  // either state, so they are already right when next shown.
  const auto& table = isActive ? coloredSprites : desativetedColoredSprites;
  if (table.empty()) return;
  const ColoredSprites& look = table[static_cast<size_t>(slot) % table.size()];
  const int order = DrawingOrderFor(transform().position().y);
  if (topRenderer != nullptr) {
    topRenderer->sprite = look.topSprite;
    topRenderer->sortingOrder = order;
  }
  if (frontRenderer != nullptr) {
    frontRenderer->sprite = look.frontSprite;
    frontRenderer->sortingOrder = order;
  }
}

float LaserRay::UpdateBeam() {
  if (laser == nullptr || top == nullptr) return beamLength_;
  const engine::Vector2 origin = laser->transform().position();
  // The ray follows the head's local up axis, the same axis along which the beam picture and
  // trigger are stretched.
  const engine::Vector2 direction = top->up();
  engine::RaycastHit2D hit = engine::Physics2D::Raycast(origin, direction, kRange, whatIsHittable);
  // A miss counts as a full-length beam: length 25, ending 25 units ahead of the origin.
  const float length = hit ? hit.distance : kRange;
  const engine::Vector2 end = hit ? hit.point : origin + direction * kRange;
  // Changes of a thousandth or less are skipped, so the trigger is not rebuilt on every cast while
  // nothing moves. From length 0, a wall 3 units away sets the length to 3; the next cast finds a
  // difference of 0 and leaves the beam alone.
  if (std::fabs(length - beamLength_) > 1e-3f) {
    beamLength_ = length;
    // The beam is one unit long at scale 1, so its y scale is its length. The floor of 0.01 keeps
    // the trigger from shrinking to zero height when something stands right at the mouth.
    laser->transform().SetLocalScale({1, std::max(length, 0.01f)});
    // The beam's trigger is rebuilt at its new length.
    if (auto* shape = laser->GetComponent<engine::Collider2D>()) shape->Refresh();
  }
  // Done on every cast, because the end point can shift while the distance stays the same, for
  // example when the emitter is turned.
  if (hitFx != nullptr) hitFx->transform().SetPosition({end.x, end.y, 0});
  return beamLength_;
}

engine::Routine LaserRay::BeamRoutine() {
  for (;;) {
    // The loop keeps ticking while the beam is off, so ChangeState has no routine to stop or
    // restart.
    if (isActive) UpdateBeam();
    co_await engine::Seconds(kBeamInterval);
  }
}

namespace kinds {

namespace {
// Content. The beam's trigger is narrower than its glow: a ball is hit when its centre comes
// within 0.33 of the beam's middle line.
constexpr float kHeadSize = 0.8f;
// Half the head is 0.4, so with the head pointing along an axis the ray starts 0.02 beyond the
// face of the emitter's own collider.
constexpr float kMouth = 0.42f;  // the beam leaves the head this far ahead of its centre
constexpr float kBeamDrawWidth = 0.3f;
constexpr float kBeamTriggerWidth = 0.16f;
}  // namespace

void BuildLaserRay(engine::GameObject& object) {
  using obstacles::ArtSprite;
  object.tag = obstacles::kTag;
  auto& head = object.AddComponent<engine::BoxCollider2D>();
  head.SetSize({kHeadSize, kHeadSize});
  auto& laserRay = object.AddComponent<LaserRay>();
  laserRay.whatIsHittable = obstacles::kLaserBlockers;

  auto& top = engine::CreateObject("Top", &object.transform());
  laserRay.top = &top.transform();
  auto& housing =
      top.AddComponent<engine::SpriteRenderer>(ArtSprite("laser", "laser_cyan_top_on.png"));
  housing.size = {1, 1};
  laserRay.topRenderer = &housing;
  auto& front = obstacles::AddSpriteChild(top, "Front",
                                          ArtSprite("laser", "laser_cyan_front_on.png"), {1, 1});
  laserRay.frontRenderer = &front;

  auto& beam = engine::CreateObject("Laser", &top.transform());
  beam.transform().SetLocalPosition({0, kMouth, 0});
  // The pivot is at the bottom middle of the picture, so scaling y stretches the beam away from
  // the mouth and not in both directions.
  auto& glow = beam.AddComponent<engine::SpriteRenderer>(
      engine::Sprite(obstacles::ArtPath("laser", "beam_{c}.png", 0), 64, {0.5f, 0}));
  glow.size = {kBeamDrawWidth, 1};
  glow.sortingOrder = drawing_order::kBeam;
  auto& trigger = beam.AddComponent<engine::BoxCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetSize({kBeamTriggerWidth, 1});
  // The shift of half a unit makes the box cover 0 to 1 along the beam, as the picture does. At a
  // y scale of 3 both cover 0 to 3.
  trigger.SetOffset({0, 0.5f});
  // Touching the beam hurts like spikes.
  beam.AddComponent<Spikes>();
  laserRay.laser = &beam;

  // Hung from the emitter and not the head, as UpdateBeam gives it a world position. The glow is a
  // separate child, so hiding it leaves this object active.
  auto& hit = engine::CreateObject("HitFx", &object.transform());
  laserRay.hitFx = &hit;
  auto& spark = obstacles::AddSpriteChild(hit, "Glow", ArtSprite("laser", "hit_glow.png"),
                                          {0.55f, 0.55f}, drawing_order::kBeam + 1);
  laserRay.colisionFx = &spark.gameObject();

  for (int32_t color = 0; color < obstacles::kColorCount; ++color) {
    laserRay.coloredSprites.push_back({ArtSprite("laser", "laser_{c}_top_on.png", color),
                                       ArtSprite("laser", "laser_{c}_front_on.png", color)});
    laserRay.desativetedColoredSprites.push_back(
        {ArtSprite("laser", "laser_{c}_top_off.png", color),
         ArtSprite("laser", "laser_{c}_front_off.png", color)});
    laserRay.beamSprites.emplace_back(obstacles::ArtPath("laser", "beam_{c}.png", color), 64,
                                      engine::Vector2{0.5f, 0});
  }
}

}  // namespace kinds
}  // namespace golf
