#pragma once

namespace golf {

// Whether this run is the authoring host (`golf --authoring`): there the editor works on the
// shipped worlds' own levels; everywhere else it behaves as on a player's device. Kept by the
// running game.
bool IsAuthoringHost();
void SetAuthoringHost(bool value);

}  // namespace golf
