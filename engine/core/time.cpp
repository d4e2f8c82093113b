/*
 * Forwards static clock queries to the App's state, swapping in fixed-step values while a fixed
 * step runs.
 */
#include "engine/core/time.hpp"

#include "engine/core/app.hpp"

namespace engine {

namespace {
Clock& C() { return App::Get().clock(); }
}  // namespace

float Time::deltaTime() { return C().inFixedStep ? fixedDeltaTime : C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
double Time::time() { return C().inFixedStep ? C().fixedTime : C().time; }
double Time::unscaledTime() { return C().unscaledTime; }
double Time::realtimeSinceStartup() { return App::Get().realtimeSinceStartup(); }
float Time::timeScale() { return C().timeScale; }
// Negative scales clamp to 0, so -2 pauses game time instead of running it backwards.
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
long Time::frameCount() { return C().frameCount; }
long Time::fixedStepCount() { return C().fixedStepCount; }

}  // namespace engine
