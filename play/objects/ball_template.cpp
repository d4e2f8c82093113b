/*
 * Assembles the player's ball and its trajectory ghost from engine components, with physics values
 * and drawing orders taken from shared constants. BuildBall puts the sprite, body, collider and
 * trail on the object first, then adds PlayerBall and hands it pointers to them. The decorations
 * follow as child objects, and BuildArrow adds the aiming arrow with its force manager.
 * BuildExplosion and BuildTrajectoryGhost are only stored in the ball as functions, to be run
 * later on the object they are given.
 */
#include "engine/anim/tween.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/trail_renderer.hpp"
#include "play/drawing_order.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/ball_force_manager.hpp"
#include "play/physics_content.hpp"
#include "play/play_layers.hpp"
#include "play/world_label.hpp"

namespace golf {

namespace {

namespace pc = physics_content;
using engine::Color;
using engine::GameObject;
using engine::Sprite;
using engine::SpriteRenderer;

// The ball art's circle is 54 of its 64 pixels.
constexpr float kBallArtScale = 64.0f / 54.0f;
// The whole image, margin included, is drawn at 64/54 (about 1.19) times the ball's diameter, so
// the visible circle matches the collider. A diameter of 0.54 would give a sprite 0.64 wide.
constexpr float kBallDrawSize = 2 * pc::kBallRadius * kBallArtScale;
// The arrow art is drawn at twice the arrow's own units, so a full pull reaches well past the ball.
constexpr float kArrowScale = 2;

// Removes its object after a while (one-shot effects).
class DestroyAfter : public engine::Component {
 public:
  explicit DestroyAfter(double seconds) : seconds_(seconds) { wantsUpdate = false; }
  void Start() override { StartRoutine(Run()); }

 private:
  engine::Routine Run() {
    co_await engine::Seconds(seconds_);
    engine::Destroy(gameObject());
  }
  double seconds_;
};

// Returns the renderer so that callers can adjust its colour or size; the sprite is square until
// they do. The pivot is a fraction of the image, counted from its lower left corner.
SpriteRenderer& AddSprite(GameObject& parent, const char* name, const char* path, float size,
                          int order, engine::Vector2 pivot = {0.5f, 0.5f}) {
  auto& child = engine::CreateObject(name, &parent.transform());
  auto& sprite = child.AddComponent<SpriteRenderer>(Sprite(path, 64, pivot));
  sprite.size = {size, size};
  sprite.sortingOrder = order;
  return sprite;
}

void BuildExplosion(GameObject& object) {
  auto& fx = object.AddComponent<engine::ParticleEffect>(engine::ParticleEffect::Explosion());
  fx.playOnEnable = true;
  fx.sortingOrder = drawing_order::kSparkle;
  object.AddComponent<DestroyAfter>(1.5);
}

// The circle and the label hang from the root, while the body, head and percentage pivot hang from
// the holder, so turning the holder swings the arrow without turning the circle or the label.
void BuildArrow(GameObject& ball, Ball& component) {
  auto& root = engine::CreateObject("Arrow", &ball.transform());
  root.transform().SetLocalScale({kArrowScale, kArrowScale});
  auto& arrow = root.AddComponent<BallForceManager>();

  auto& circle = AddSprite(root, "StrengthCircle", "art/sprites/ready_ring.png", 2.4f,
                           drawing_order::kStrengthCircle);
  circle.color = {1, 0.85f, 0.35f, 0.55f};
  arrow.strengthCircle = &circle.gameObject();

  auto& holder = engine::CreateObject("ArrowHolder", &root.transform());
  arrow.arrowHolder = &holder.transform();
  // With its pivot in the middle of the lower edge, the body grows away from the ball when
  // stretched and its foot stays in place.
  auto& body = AddSprite(holder, "ArrowBody", "art/sprites/arrow_body.png", 1,
                         drawing_order::kArrowBody, {0.5f, 0});
  body.size = {0.4f, 1};
  arrow.arrowSprite = &body.transform();
  auto& head = AddSprite(holder, "ArrowHead", "art/sprites/arrow_head.png", 0.42f,
                         drawing_order::kArrowHead, {0.5f, 0.1f});
  // One unit up is the end of the unstretched body. The head is a sibling of the body, not its
  // child, so stretching the body does not distort it.
  head.transform().SetLocalPosition({0, 1, 0});
  arrow.arrowHead = &head.transform();

  auto& pivot = engine::CreateObject("PercentagePivot", &holder.transform());
  pivot.transform().SetLocalPosition({0.42f, 1.05f, 0});
  // This must stay the pivot's first child, because that is where the label's starting place is
  // taken from.
  auto& from = engine::CreateObject("LabelStart", &pivot.transform());
  from.transform().SetLocalPosition({0, -0.6f, 0});
  arrow.percentagePivot = &pivot.transform();
  auto& label = engine::CreateObject("PercentageLabel", &root.transform());
  arrow.percentageLabel = &label.AddComponent<WorldLabel>();

  arrow.HideArrow();
  component.forceManager = &arrow;
}

}  // namespace

// Mass, drag, radius and material repeat those in BuildBall so that the ghost moves as the ball
// would; a change to one belongs in both. Bullets ignore the ghost by its layer.
void BuildTrajectoryGhost(GameObject& object) {
  object.layer = kBallGhostLayer;
  object.AddComponent<TrajectoryGhost>();
  auto& body = object.AddComponent<engine::Rigidbody2D>();
  body.SetMass(pc::kBallMass);
  body.SetBullet(true);
  body.SetFreezeRotation(true);
  body.SetDrag(pc::kLinearDrag);
  auto& circle = object.AddComponent<engine::CircleCollider2D>();
  circle.SetRadius(pc::kBallRadius);
  circle.SetMaterial({pc::kBallFriction, pc::kBallBounciness});
  auto& sprite = object.AddComponent<SpriteRenderer>(Sprite("art/sprites/ball.png"));
  sprite.size = {kBallDrawSize, kBallDrawSize};
  sprite.color = {0.6f, 0.95f, 1, 0.35f};
  sprite.sortingOrder = drawing_order::kGhost;
  auto& trail = object.AddComponent<engine::TrailRenderer>();
  trail.time = 4;
  trail.startWidth = 0.16f;
  trail.endWidth = 0.16f;
  trail.colorGradient =
      engine::Gradient(Color::FromBytes(56, 232, 255, 200), Color::FromBytes(56, 232, 255, 60));
  trail.sortingOrder = drawing_order::kGhostTrail;
}

namespace kinds {

void BuildBall(GameObject& object) {
  object.tag = "Ball";
  object.layer = kBallLayer;
  auto& sprite = object.AddComponent<SpriteRenderer>(Sprite("art/sprites/ball.png"));
  sprite.size = {kBallDrawSize, kBallDrawSize};
  auto& body = object.AddComponent<engine::Rigidbody2D>();
  body.SetMass(pc::kBallMass);
  body.SetBullet(true);
  // The shadow, markers and arrow are children of this object, so a spinning body would carry them
  // round with it.
  body.SetFreezeRotation(true);
  body.SetDrag(pc::kLinearDrag);
  auto& circle = object.AddComponent<engine::CircleCollider2D>();
  circle.SetRadius(pc::kBallRadius);
  circle.SetMaterial({pc::kBallFriction, pc::kBallBounciness});
  auto& trail = object.AddComponent<engine::TrailRenderer>();
  trail.time = Ball::kTrailTime;
  trail.startWidth = 2 * pc::kBallRadius * 0.8f;
  trail.endWidth = 0;
  trail.sortingOrder = drawing_order::kBallTrail;

  auto& ball = object.AddComponent<PlayerBall>();
  ball.renderer = &sprite;
  ball.body = &body;
  ball.circle = &circle;
  ball.trail = &trail;
  ball.magnitudeFactor = pc::kMagnitudeFactor;
  ball.linearDrag = pc::kLinearDrag;
  ball.extraDragLimiter = pc::kExtraDragLimiter;
  ball.extraDragMultiplier = pc::kExtraDragMultiplier;
  ball.explosionFx = BuildExplosion;
  ball.ghostTemplate = BuildTrajectoryGhost;

  auto& shadow = AddSprite(object, "Shadow", "art/sprites/ball_shadow.png", kBallDrawSize,
                           drawing_order::kFloorMarks);
  shadow.transform().SetLocalPosition({0.05f, -0.07f, 0});
  ball.shadow = &shadow.gameObject();

  auto& outline = AddSprite(object, "Outline", "art/sprites/ball_outline.png", kBallDrawSize,
                            drawing_order::kAimOutline);
  outline.gameObject().SetActive(false);
  ball.outline = &outline.gameObject();

  auto& ready = AddSprite(object, "ReadyMarker", "art/sprites/ready_ring.png", 0.9f,
                          drawing_order::kFloorFitting);
  ready.color = {1, 1, 1, 0.85f};
  // The ring swells to 1.18 times its size in 0.6 seconds and shrinks back in the next 0.6,
  // without end. The link ties the tween's life to the ring.
  engine::Tween::Scale(ready.transform(), {1.18f, 1.18f}, 0.6f)
      .SetEase(engine::Ease::InOutSine)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetLink(ready.gameObject())
      .SetOnlyShows();  // the ring has no collider
  ball.readyMarker = &ready.gameObject();

  // The pivot is the point 46 pixels from the left and 24 from the top of a 128-pixel image,
  // (0.359, 0.8125). Pivots count upwards, hence the subtraction from 1.
  auto& finger = AddSprite(object, "FingerMarker", "art/sprites/finger.png", 1.1f,
                           drawing_order::kFinger, {46.0f / 128.0f, 1 - 24.0f / 128.0f});
  finger.color = {1, 1, 1, 0.8f};
  finger.gameObject().SetActive(false);
  ball.fingerMarker = &finger.gameObject();

  BuildArrow(object, ball);
}

}  // namespace kinds
}  // namespace golf
