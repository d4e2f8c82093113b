#include "play/objects/shooter.hpp"

#include "engine/core/time.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/bullet.hpp"
#include "play/objects/obstacle_common.hpp"

namespace golf {

namespace {
// The turning table is in degrees per frame of a 60 fps phone; scaled by frame time here.
constexpr float kReferenceFrameRate = 60;
}  // namespace

void Shooter::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  if (cannon != nullptr) cannon->SetLocalRotation(-static_cast<float>(data.rotation));
  const int order = DrawingOrderFor(transform().position().y);
  for (auto* r : gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true))
    r->sortingOrder = order;
}

void Shooter::Start() { StartRoutine(FiringRoutine(), "Firing"); }

void Shooter::Update() {
  if (cannon == nullptr || objectData.velocity == 0) return;
  const float perFrame = static_cast<float>(obstacles::StepValue(rotationVel, objectData.velocity));
  float turned =
      cannon->localRotation() + perFrame * kReferenceFrameRate * engine::Time::deltaTime();
  if (turned >= 360) turned -= 360;
  cannon->SetLocalRotation(turned);
}

engine::GameObject* Shooter::Fire() {
  if (!bulletTemplate || cannon == nullptr) return nullptr;
  const engine::Vector2 from = spawnPoint != nullptr ? engine::Vector2(spawnPoint->position())
                                                     : engine::Vector2(transform().position());
  // Bullets live under the shooter so they go with its level.
  engine::GameObject& bullet =
      engine::Instantiate(bulletTemplate, "Bullet", &transform(), {from.x, from.y, 0});
  if (auto* b = bullet.GetComponent<Bullet>())
    b->SetBulletDirection(cannon->up() * bulletVel, from);
  return &bullet;
}

engine::Routine Shooter::FiringRoutine() {
  for (;;) {
    Fire();
    co_await engine::Seconds(fireRate);
  }
}

namespace kinds {

namespace {
// Content: a bullet every 1.5 s at 5 units/s, so a ball can slip between two; the barrel turns
// 1, 2 or 3 degrees per frame (60, 120 or 180 degrees per second).
constexpr float kFireRate = 1.5f;
constexpr float kBulletSpeed = 5;
constexpr int32_t kShooterSteps[] = {1, 2, 3};
constexpr float kShooterRadius = 0.38f;
constexpr float kMuzzle = 0.6f;  // beyond the base, so a bullet never starts inside it
}  // namespace

void BuildShooter(engine::GameObject& object) {
  using obstacles::ArtSprite;
  object.tag = obstacles::kTag;
  auto& base =
      object.AddComponent<engine::SpriteRenderer>(ArtSprite("shooter", "shooter_base.png"));
  base.size = {1, 1};
  auto& body = object.AddComponent<engine::CircleCollider2D>();
  body.SetRadius(kShooterRadius);
  auto& shooter = object.AddComponent<Shooter>();
  shooter.renderer = &base;
  shooter.bulletTemplate = BuildBullet;
  shooter.fireRate = kFireRate;
  shooter.bulletVel = kBulletSpeed;
  shooter.rotationVel.assign(std::begin(kShooterSteps), std::end(kShooterSteps));
  auto& barrel = obstacles::AddSpriteChild(object, "Barrel",
                                           ArtSprite("shooter", "shooter_barrel.png"), {1, 1});
  shooter.cannon = &barrel.transform();
  auto& spawn = engine::CreateObject("SpawnPoint", &barrel.transform());
  spawn.transform().SetLocalPosition({0, kMuzzle, 0});
  shooter.spawnPoint = &spawn.transform();
}

}  // namespace kinds
}  // namespace golf
