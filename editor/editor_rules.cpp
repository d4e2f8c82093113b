/*
 * Holds the editor's rules as plain functions on values, with no scene or controls.
 */
#include "editor/editor_rules.hpp"

#include <algorithm>
#include <map>

namespace golf::editor_rules {

Cell CellAt(engine::Vector2 world) {
  return {static_cast<int32_t>(world.x), static_cast<int32_t>(world.y)};
}

// Par stays at least 1 and pushes chances up with it: 3 of 3 plus 1 gives 4 of 4.
ParChances ChangePar(ParChances current, int32_t delta) {
  current.par = std::max(1, current.par + delta);
  if (current.par > current.maxStrokes) current.maxStrokes = current.par;
  return current;
}

// The mirror case: lowering chances below par pulls par down.
ParChances ChangeChances(ParChances current, int32_t delta) {
  current.maxStrokes = std::max(1, current.maxStrokes + delta);
  if (current.maxStrokes < current.par) current.par = current.maxStrokes;
  return current;
}

int32_t StepVelocity(int32_t current, int32_t delta) {
  return std::clamp(current + delta, kMinVelocity, kMaxVelocity);
}

std::string_view CheckLevel(bool ballCreated, bool holeCreated,
                            const std::vector<int32_t>& portalColors) {
  if (!ballCreated) return "popupEditorNeedBall";
  if (!holeCreated) return "popupEditorNeedHole";
  std::map<int32_t, int> perColor;
  for (int32_t color : portalColors) ++perColor[color];
  // Colours without portals are absent from the map and pass; two of one colour and one of another
  // fail.
  for (const auto& [color, count] : perColor)
    if (count != 2) return "popupEditorNeedTwoPortals";
  return {};
}

}  // namespace golf::editor_rules
