/*
 * Keeps one set of economy hooks in the running app's context.
 */
#include "economy/economy_seams.hpp"

#include "engine/core/app.hpp"

namespace golf {

EconomySeams& EconomyHooks() { return engine::App::Get().Context<EconomySeams>(); }

}  // namespace golf
