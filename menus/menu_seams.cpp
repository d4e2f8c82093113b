#include "menus/menu_seams.hpp"

namespace golf {

namespace {
thread_local MenuSeams tMenuSeams;
}

MenuSeams& MenuHooks() { return tMenuSeams; }

}  // namespace golf
