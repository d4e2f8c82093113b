#pragma once

#include "editor/placeholders/object_placeholder.hpp"

namespace golf {

// A vortex: nothing to set beyond its place.
class VortexPlaceholder : public ObjectPlaceholder {};

}  // namespace golf
