/*
 * Counts collectable stars into the scene and removes each one when a ball touches it. Start adds
 * the coin to the scene's total, and the trigger handler reports the pick-up and plays the pop
 * clip, whose final event destroys the object. The scene manager may be absent, in which case the
 * coin still disappears but nothing is counted or reported.
 */
#include "play/objects/coin.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/in_game_scene_manager.hpp"
#include "play/objects/ball.hpp"
#include "play/objects/obstacle_common.hpp"
#include "play/objects/sand.hpp"

namespace golf {

void Coin::Start() {
  // Only the player's copy counts: the opponent's pick-ups never count either.
  if (obstacles::IsRemoteSide(gameObject())) return;
  if (InGameSceneManager* scene = InGameSceneManager::Instance) scene->coinsInScene += 1;
}

void Coin::OnTriggerEnter2D(engine::Collider2D& other) {
  Ball* ball = BallOf(other);
  // The flag and the disabled trigger both keep one coin from being reported twice while its pop
  // clip is still running.
  if (ball == nullptr || taken_) return;
  taken_ = true;
  if (trigger != nullptr) trigger->SetEnabled(false);
  const engine::Vector3 at = transform().position();
  // The scene is told which side's ball took the coin, so it can treat the two differently.
  if (InGameSceneManager* scene = InGameSceneManager::Instance)
    scene->SetCoinFx({at.x, at.y}, ball->isRemoteBall);
  // With no animator there is no closing event, so the coin is destroyed at once.
  if (animator != nullptr)
    animator->Play("PopStar");
  else
    DestroyIt();
}

void Coin::OnAnimationEvent(const std::string& name) {
  if (name == "DestroyIt") DestroyIt();
}

void Coin::DestroyIt() { engine::Destroy(gameObject()); }

namespace kinds {

namespace {

constexpr float kCoinTriggerRadius = 0.3f;

std::shared_ptr<const engine::AnimatorController> CoinController() {
  return engine::SharedController([] {
    using obstacles::Keys;
    // First and last keys are equal, so the loop joins without a jump.
    auto idle = obstacles::MakeClip("Idle", 1.4f, true);
    idle->tracks.push_back({"",
                            engine::AnimatedProperty::Scale,
                            Keys({{0, 0.92f}, {0.7f, 1.04f}, {1.4f, 0.92f}}),
                            {}});
    idle->tracks.push_back(
        {"", engine::AnimatedProperty::Rotation, Keys({{0, -6}, {0.7f, 6}, {1.4f, -6}}), {}});
    auto pop = obstacles::MakeClip("PopStar", 0.35f);
    pop->tracks.push_back(
        {"", engine::AnimatedProperty::Scale, Keys({{0, 1}, {0.12f, 1.45f}, {0.35f, 1.8f}}), {}});
    // The star stays opaque for the first 0.15 seconds of its swelling, then fades out by 0.35.
    pop->tracks.push_back(
        {"", engine::AnimatedProperty::Alpha, Keys({{0, 1}, {0.15f, 1}, {0.35f, 0}}), {}});
    // The name must match the test in OnAnimationEvent, or the faded coin would stay in the scene.
    pop->events.push_back({0.35f, "DestroyIt"});
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddState("Idle", idle);
    c->AddState("PopStar", pop);
    c->defaultState = "Idle";
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  });
}

}  // namespace

void BuildCoin(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& star =
      object.AddComponent<engine::SpriteRenderer>(obstacles::ArtSprite("coin", "star.png"));
  star.size = {0.8f, 0.8f};
  auto& trigger = object.AddComponent<engine::CircleCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetRadius(kCoinTriggerRadius);
  auto& animator = object.AddComponent<engine::Animator>();
  animator.controller = CoinController();
  auto& coin = object.AddComponent<Coin>();
  coin.renderer = &star;
  coin.trigger = &trigger;
  coin.animator = &animator;
}

}  // namespace kinds
}  // namespace golf
