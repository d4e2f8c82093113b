/*
 * Drives a plate that burns on a timed cycle, and builds the object that carries it. The routine
 * begun in Start plays the heating and cooling clips, and those clips raise events that
 * OnAnimationEvent turns into the hot flag and the trigger's enabled state. The burn therefore
 * follows the animation, not the routine itself. BuildOven has to fill in the animator, trigger
 * and speed table before Start, because the cycle reads them.
 */
#include "play/objects/oven.hpp"

#include "engine/physics/collider2d.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "play/objects/obstacle_common.hpp"

namespace golf {

void Oven::SetObjectState(const ObjectData& data) {
  BaseObject::SetObjectState(data);
  if (renderer != nullptr) renderer->sortingOrder = kFlatDrawingOrder;
}

void Oven::Start() { StartRoutine(HeatCycle(), "HeatCycle"); }

double Oven::PhaseSeconds() const {
  // With the table {1, 2, 3}, step 1 gives 4 / 2 = 2 seconds, step 2 gives 1 and step 3 about
  // 0.67. Step 0 looks up 0, which must not reach the division.
  const int32_t perTwoSeconds = obstacles::StepValue(times, objectData.velocity);
  return perTwoSeconds > 0 ? 4.0 / (2.0 * perTwoSeconds) : 0;
}

engine::Routine Oven::HeatCycle() {
  for (;;) {
    if (animator != nullptr) animator->Play("OvenGetHot");
    obstacles::PlaySideSound(gameObject(), "heatOven");
    // The length is read once per round, so both halves match. A 0 ends the routine after the
    // heating clip has started, and the plate stays hot because no cooling clip follows.
    const double phase = PhaseSeconds();
    if (phase <= 0) co_return;
    co_await engine::Seconds(phase);
    if (animator != nullptr) animator->Play("OvenGetCold");
    co_await engine::Seconds(phase);
  }
}

void Oven::OnAnimationEvent(const std::string& name) {
  if (name == "Hot")
    hot_ = true;
  else if (name == "Cold")
    hot_ = false;
  else
    return;
  if (heatTrigger != nullptr) heatTrigger->SetEnabled(hot_);
}

namespace kinds {

namespace {

constexpr float kOvenTriggerSize = 0.7f;
constexpr int32_t kOvenTimes[] = {1, 2, 3};

std::shared_ptr<const engine::AnimatorController> OvenController() {
  return engine::SharedController([] {
    using obstacles::Keys;
    // The coils glow up; the plate burns once they are bright.
    auto hot = obstacles::MakeClip("OvenGetHot", 0.4f);
    hot->tracks.push_back(
        {"Heat", engine::AnimatedProperty::Alpha, Keys({{0, 0}, {0.25f, 0.8f}, {0.4f, 1}}), {}});
    hot->tracks.push_back(
        {"Heat", engine::AnimatedProperty::Scale, Keys({{0, 0.9f}, {0.4f, 1}}), {}});
    // Burning starts 0.2 s into heating and ends 0.05 s into cooling, so at step 1 the trigger is
    // on from 0.2 to 2.05 s of a 4 s round.
    hot->events.push_back({0.2f, "Hot"});
    auto glowing = obstacles::MakeClip("Hot", 0.8f, true);
    glowing->tracks.push_back(
        {"Heat", engine::AnimatedProperty::Alpha, Keys({{0, 1}, {0.4f, 0.8f}, {0.8f, 1}}), {}});
    auto cold = obstacles::MakeClip("OvenGetCold", 0.5f);
    cold->tracks.push_back(
        {"Heat", engine::AnimatedProperty::Alpha, Keys({{0, 1}, {0.5f, 0}}), {}});
    cold->events.push_back({0.05f, "Cold"});
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddState("Cold", obstacles::MakeClip("Cold", 1));
    c->AddState("OvenGetHot", hot, "Hot");
    c->AddState("Hot", glowing);
    c->AddState("OvenGetCold", cold, "Cold");
    c->defaultState = "Cold";
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  });
}

}  // namespace

void BuildOven(engine::GameObject& object) {
  object.tag = obstacles::kTag;
  auto& plate =
      object.AddComponent<engine::SpriteRenderer>(obstacles::ArtSprite("oven", "oven.png"));
  plate.size = {1, 1};
  auto& trigger = object.AddComponent<engine::BoxCollider2D>();
  trigger.SetTrigger(true);
  trigger.SetSize({kOvenTriggerSize, kOvenTriggerSize});
  trigger.SetEnabled(false);  // cold until the first heat comes up
  auto& heat = obstacles::AddSpriteChild(object, "Heat", obstacles::ArtSprite("oven", "heat.png"),
                                         {1, 1}, BaseObject::kFlatDrawingOrder);
  // The Cold state has no tracks, so the glow's hidden start has to come from this zero alpha.
  heat.color = {1, 1, 1, 0};
  auto& animator = object.AddComponent<engine::Animator>();
  animator.controller = OvenController();
  auto& oven = object.AddComponent<Oven>();
  oven.renderer = &plate;
  oven.animator = &animator;
  oven.heatTrigger = &trigger;
  oven.times.assign(std::begin(kOvenTimes), std::end(kOvenTimes));
}

}  // namespace kinds
}  // namespace golf
