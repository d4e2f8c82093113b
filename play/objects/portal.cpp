/*
 * Moves a ball between two portals of one colour and builds the portal object. Start looks up the
 * partner among the objects of the same side; when a ball enters, the portal marks the partner
 * through ballTeleported and then places the ball at the partner's position. That mark stops the
 * arrival from sending the ball straight back. Switching and colour changes both end in SetState,
 * which picks the clip and shows or hides the swirl.
 */
#include "play/objects/portal.hpp"

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void Portal::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  // The ball rolls over the ring.
  if (renderer != nullptr) renderer->sortingOrder = kFlatDrawingOrder;
  isActive = data.isActive;
  SetState();
}

void Portal::Start() {
  // The search waits for Start because it compares colours, which SetObjectState has to store on
  // the other portals first.
  otherPortal = FindPartner();
  SetState();
}

Portal* Portal::FindPartner() const {
  // The first match other than this portal wins, so with three of one colour the third pairs with
  // the first, while the first pairs with the second.
  for (Portal* portal : obstacles::SameSide<Portal>(gameObject()))
    if (portal != this && portal->objectData.color == objectData.color) return portal;
  return nullptr;
}

void Portal::OnTriggerEnter2D(engine::Collider2D& other) {
  Ball* ball = BallOf(other);
  // Going from A to B sets B's flag, B's own enter event then returns here, and leaving B clears
  // the flag, after which B can send the ball back.
  if (ball == nullptr || isActive || ballTeleported) return;
  Portal* partner = otherPortal.get();
  if (partner == nullptr) return;
  // The partner ignores the ball's arrival until the ball has left it again.
  partner->ballTeleported = true;
  const engine::Vector3 to = partner->transform().position();
  ball->TeleportBall({to.x, to.y});
}

void Portal::OnTriggerExit2D(engine::Collider2D& other) {
  // Clears even while the portal is off, so switching it with the ball on it leaves no stale mark.
  if (BallOf(other) != nullptr) ballTeleported = false;
}

void Portal::ChangeState() {
  isActive = !isActive;
  SetState();
}

void Portal::SetState() {
  // Colour 2 gives Color2 when on and Color2Desativado when off. Both must match the names made in
  // PortalController, which covers 0 to 3.
  const std::string state = "Color" + std::to_string(objectData.color);
  if (effect != nullptr) effect->SetActive(!isActive);
  if (animator != nullptr) animator->Play(isActive ? state + "Desativado" : state);
}

void Portal::SetColor(int32_t _color) {
  objectData.color = _color;
  SetState();
}

namespace kinds {

namespace {

constexpr float kPortalTriggerRadius = 0.3f;  // the ball's centre must reach the inner ring
constexpr float kSwirlSpeed = 220;            // degrees per second while on

std::shared_ptr<const engine::AnimatorController> PortalController() {
  return engine::SharedController([] {
    using obstacles::Keys;
    auto c = std::make_shared<engine::AnimatorController>();
    for (int32_t color = 0; color < obstacles::kColorCount; ++color) {
      const std::string name = "Color" + std::to_string(color);
      auto on = obstacles::MakeClip(name, 1.2f, true);
      obstacles::ShowSprite(*on, "", obstacles::ArtSprite("portal", "portal_{c}_on.png", color));
      on->tracks.push_back(
          {"", engine::AnimatedProperty::Scale, Keys({{0, 1}, {0.6f, 1.06f}, {1.2f, 1}}), {}});
      on->tracks.push_back({"Swirl",
                            engine::AnimatedProperty::Rotation,
                            engine::AnimationCurve::Linear(0, 0, 1.2f, kSwirlSpeed * 1.2f),
                            {}});
      c->AddState(name, on);
      auto off = obstacles::MakeClip(name + "Desativado", 1, false);
      obstacles::ShowSprite(*off, "", obstacles::ArtSprite("portal", "portal_{c}_off.png", color));
      // The on clip may stop mid pulse at up to 1.06, so a constant scale of 1 restores the ring's
      // size.
      off->tracks.push_back({"", engine::AnimatedProperty::Scale, Keys({{0, 1}, {1, 1}}), {}});
      c->AddState(name + "Desativado", off);
    }
    c->defaultState = "Color0";
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  });
}

}  // namespace

void BuildPortal(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& ring = object.AddComponent<engine::SpriteRenderer>(
      obstacles::ArtSprite("portal", "portal_cyan_on.png"));
  ring.size = {1.1f, 1.1f};
  auto& trigger = object.AddComponent<engine::CircleCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetRadius(kPortalTriggerRadius);
  // Portal::SetObjectState sets the drawing order on the ring's renderer, so the swirl gets its
  // own here.
  auto& swirl =
      obstacles::AddSpriteChild(object, "Swirl", obstacles::ArtSprite("portal", "portal_swirl.png"),
                                {0.95f, 0.95f}, BaseObject::kFlatDrawingOrder);
  swirl.color = {1, 1, 1, 0.75f};
  auto& animator = object.AddComponent<engine::Animator>();
  animator.controller = PortalController();
  auto& portal = object.AddComponent<Portal>();
  portal.renderer = &ring;
  portal.effect = &swirl.gameObject();
  portal.animator = &animator;
}

}  // namespace kinds
}  // namespace golf
