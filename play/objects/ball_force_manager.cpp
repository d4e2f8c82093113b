/*
 * Turns a raw pull and a club's stats into shot strength and inaccuracy, and shows them as arrow,
 * circle and percentage. SetForceAndAccuracy brings the cached ranges up to date first, because
 * the clamp, the inaccuracy and the label all read them. The drawn parts are optional: the numbers
 * come out the same without them.
 */
#include "play/objects/ball_force_manager.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_manager_god.hpp"
#include "play/world_label.hpp"

namespace golf {

void BallForceManager::ComputeRanges(const Club& club, int32_t level) {
  // The ranges depend only on the club and its level, so they are kept until one of these changes.
  if (club.id == clubId && level == clubLevel) return;
  clubId = club.id;
  clubLevel = level;
  rangeForce.min = 1;
  controlRange = club.Control(level) / 100.0f * 9.0f;
  rangeForce.max = MaxStrength(club, level);
  // The accurate part of the reach ends at accuracyInit. Control 50 and accuracy 80 give a maximum
  // of 5.5, a range of 4.5 * 0.2 = 0.9 and a start of 4.6.
  accuracyRange = (rangeForce.max - 1) * (1 - club.Accuracy(level) / 100.0f);
  accuracyInit = rangeForce.max - accuracyRange;
}

namespace {
int32_t LevelInRecord(const Club& club) {
  GameManagerGod* gm = GameManagerGod::Instance;
  // Without a game manager there is no record to read, and level 0 is used.
  return gm != nullptr ? club.clubLevel(gm->playerData) : 0;
}
}  // namespace

// Control 0 gives strength 1 and control 100 gives 10.
float BallForceManager::MaxStrength(const Club& club, int32_t level) {
  const float controlRange = club.Control(level) / 100.0f * 9.0f;
  return 1 + controlRange;
}

float BallForceManager::MaxStrength(const Club& club) {
  return MaxStrength(club, LevelInRecord(club));
}

BallForceManager::ForceAndAccuracy BallForceManager::SetForceAndAccuracy(float angle, float raw,
                                                                         const Club& club) {
  return SetForceAndAccuracy(angle, raw, club, LevelInRecord(club));
}

BallForceManager::ForceAndAccuracy BallForceManager::SetForceAndAccuracy(float angle, float raw,
                                                                         const Club& club,
                                                                         int32_t level) {
  ShowArrow();
  ComputeRanges(club, level);
  if (arrowHolder != nullptr) arrowHolder->SetLocalRotation(-angle);

  ForceAndAccuracy out;
  // Raw 1 becomes 0 and raw 10 becomes 10, before the club's maximum cuts it off.
  out.force = std::clamp((raw - 1) / 9.0f * 10.0f, 0.0f, rangeForce.max);
  if (strengthCircle != nullptr) {
    float s = out.force / 10.0f;
    strengthCircle->transform().SetLocalScale({s, s});
  }

  const float accuracy = club.Accuracy(level) / 100.0f;
  // Inaccuracy grows evenly from accuracyInit: in the example above, force 5.05 is half-way and
  // gives 0.1, and 5.5 gives 0.2. Accuracy 100 makes the range 0, which must not be divided by.
  if (out.force >= accuracyInit && accuracyRange > 0)
    out.unaccuracy = (out.force - accuracyInit) / accuracyRange * (1 - accuracy);

  const float length = (out.force > 0 ? arrowHeightMin : 0.0f) +
                       out.force / 10.0f * arrowHeightMax * club.GuidLine(level) / 100.0f;
  if (arrowHolder != nullptr) arrowHolder->SetLocalScale({arrowHolder->localScale().x, length});
  // Our arrow art points up, so the body's width is its x scale.
  if (arrowSprite != nullptr)
    arrowSprite->SetLocalScale(
        {arrowWidthMax * out.unaccuracy + 0.1f, arrowSprite->localScale().y});
  // The inverse undoes a stretch by length, 2 against 0.5, and a length of 0 is kept out of the
  // division.
  if (arrowHead != nullptr)
    arrowHead->SetLocalScale({arrowHead->localScale().x, length > 0 ? 1 / length : 1});

  const float t = std::clamp(out.force / 10.0f, 0.0f, 1.0f);
  // The label is the share of this club's own reach: a full pull reads 100% with any club.
  const float share = rangeForce.max > 0 ? out.force / rangeForce.max : 0.0f;
  labelText_ = std::to_string(static_cast<int>(share * 100.0f)) + "%";
  // The label's place follows t, the strength out of 10, and not the share in its text: a full
  // pull of 5.5 reads 100% but sits 55% of the way.
  if (percentagePivot != nullptr && percentageLabel != nullptr &&
      percentagePivot->childCount() > 0) {
    engine::Vector2 from = percentagePivot->GetChild(0)->position();
    engine::Vector2 to = percentagePivot->position();
    engine::Vector2 at = engine::Vector2::Lerp(from, to, t);
    percentageLabel->transform().SetPosition({at.x, at.y, 0});
  }
  if (percentageLabel != nullptr) percentageLabel->SetText(labelText_);
  return out;
}

void BallForceManager::ShowArrow() {
  if (arrowShown_) return;
  arrowShown_ = true;
  if (arrowHolder != nullptr) arrowHolder->gameObject().SetActive(true);
  if (strengthCircle != nullptr) strengthCircle->SetActive(true);
  if (percentageLabel != nullptr) percentageLabel->SetVisible(true);
}

// Unlike ShowArrow this has no early return, so it turns the parts off even if they were never
// shown through the flag.
void BallForceManager::HideArrow() {
  arrowShown_ = false;
  if (arrowHolder != nullptr) arrowHolder->gameObject().SetActive(false);
  if (strengthCircle != nullptr) strengthCircle->SetActive(false);
  if (percentageLabel != nullptr) percentageLabel->SetVisible(false);
}

}  // namespace golf
