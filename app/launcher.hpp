#pragma once

#include <string>
#include <vector>

#include "engine/core/app.hpp"

namespace golf {

/// Registers every scene the game has with `app`.
void RegisterScenes(engine::App& app);
/// The scene a plain start opens.
std::string DefaultStartScene(const engine::App& app);
/// Parses the command line and runs the game or one of its tools. Returns the exit code.
int RunMain(int argc, char** argv);

}  // namespace golf
