/*
 * Keeps the menus' hooks in the running app's context.
 */
#include "menus/menu_seams.hpp"

#include "engine/core/app.hpp"

namespace golf {

MenuSeams& MenuHooks() { return engine::App::Get().Context<MenuSeams>(); }

}  // namespace golf
