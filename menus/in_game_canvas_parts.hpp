/*
 * Declares helpers that assemble the in-game canvas from engine UI parts. Three of them take a
 * parent, a name and a place, while Panel works on an object the caller already has; results come
 * back as references, so callers have no null to test.
 */
#pragma once

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine::ui {
// Naming the types is enough for references; callers that use the returned object need its full
// header.
class Image;
class Button;
}  // namespace engine::ui

namespace golf::canvas_parts {

// Small builders of the in-game canvas's elements.
engine::GameObject& Element(engine::GameObject& parent, const char* name,
                            const engine::ui::Place& place);
engine::ui::Image& Panel(engine::GameObject& object, const char* sprite, engine::Color color);
engine::ui::Text& Label(engine::GameObject& parent, const char* name,
                        const engine::ui::Place& place, float size, const char* font,
                        engine::ui::TextAlign align, engine::Color color);
engine::ui::Button& RoundButton(engine::GameObject& parent, const char* name,
                                const engine::ui::Place& place, const char* colour,
                                const char* icon, float iconSize);

}  // namespace golf::canvas_parts
