#pragma once

#include <string>
#include <string_view>

namespace golf {

// A sound of the audio manager by its field name ("confirmInteraction").
void PlayMenuSound(std::string_view field);
// A one-shot event by path ("event:/SFX/Gameplay/GoalComplete1"); an unknown path plays nothing.
void PlayEventByPath(const std::string& path);
// The music theme ("Intro", "InGame").
void PlayMenuMusic(std::string_view music);

}  // namespace golf
