/*
 * Builds the editor's screen in code and wires it to one LevelEditor. BuildLevelEditor creates the
 * controller first and passes it to a builder for each band or panel. The builders store pointers
 * to their widgets in its fields, while clicks travel back through LevelEditor::Instance. The tile
 * palette, object palette and properties panel share the bottom band. The top band has to be built
 * before BuildLevelEditor replaces onWorldChanged, because the new handler wraps the one the top
 * band installed.
 */
#include "editor/editor_canvas.hpp"

#include <functional>
#include <string>

#include "core/game_manager_god.hpp"
#include "editor/build_area_grid.hpp"
#include "editor/editor_cloud.hpp"
#include "editor/editor_screens.hpp"
#include "editor/editor_world_chooser.hpp"
#include "editor/level_editor.hpp"
#include "editor/placeholders/placeholder_table.hpp"
#include "editor/placeholders/placeholder_templates.hpp"
#include "engine/core/app.hpp"
#include "engine/ui/ui_factory.hpp"
#include "play/objects/object_kinds.hpp"

namespace golf {

namespace {

namespace ui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using ui::Anchor;
using ui::Place;
using ui::Term;
using ui::TextStyle;
using namespace editor_layout;

// Colour of each colour index on the property buttons, as the obstacle art draws it.
constexpr Color kSwatches[] = {Color::FromBytes(56, 232, 255), Color::FromBytes(255, 79, 216),
                               Color::FromBytes(255, 216, 74), Color::FromBytes(141, 255, 106)};

// The palette entry of tile brush t (entry t - 1): its picture in the world's tile set.
struct TileEntry {
  // Completes the object's name, as in Tile_Floor; the caption the player reads comes from term.
  const char* name;
  const char* term;
  const char* picture;  // file in the tile set's folder
};
// The order is the brush number: Floor is brush 1 and Sand is brush 4. The world-change handler
// walks this table and the collected images with one index, so the rows must keep step with the
// numbers given to SetTileType.
constexpr TileEntry kTileEntries[] = {{"Floor", "editor_floor", "floor_a.png"},
                                      {"Eraser", "editor_eraser", "wall_block.png"},
                                      {"Water", "editor_water", "water_a.png"},
                                      {"Sand", "editor_sand", "sand_a.png"}};

// An empty tile set name falls back to verdant, which covers a start with no game manager:
// floor_a.png then becomes art/tilesets/verdant/floor_a.png.
std::string TilePicture(const std::string& tileSet, const char* picture) {
  return "art/tilesets/" + (tileSet.empty() ? std::string("verdant") : tileSet) + "/" + picture;
}

// The listener looks the editor up at click time instead of holding a reference, so a click with
// no editor alive does nothing. The button is returned so that a caller can go on to its
// gameObject().
ui::Button& OnClick(ui::Button& button, std::function<void(LevelEditor&)> action) {
  button.onClick.AddListener([action] {
    if (LevelEditor* editor = LevelEditor::Instance) action(*editor);
  });
  return button;
}

// The mode buttons and the level's numbers across the top.
void BuildTopBand(GameObject& canvas, LevelEditor& editor) {
  ui::Image& band =
      ui::MakePanel(canvas, "TopBand", Place::Top(kTopBand, -24, -24), ui::PanelStyle::Window);
  GameObject& modes = ui::MakeObject(band, "Modes", Place::Top(112, 40, 40));
  struct Mode {
    const char* name;
    const char* term;
    ui::ButtonStyle style;
    std::function<void(LevelEditor&)> action;
  };
  // Each row carries its own action, so one loop builds and binds the whole bar. The names matter
  // as well, since the loop picks out the cloud buttons by them.
  const Mode buttons[] = {
      {"TilesButton", "editor_tiles", ui::ButtonStyle::Blue,
       [](LevelEditor& e) { e.ChangeToTileEditMode(); }},
      {"ObjectsButton", "editor_objects", ui::ButtonStyle::Blue,
       [](LevelEditor& e) { e.SetEditObjectMode(); }},
      {"LevelsButton", "editor_levels", ui::ButtonStyle::Purple,
       [](LevelEditor& e) { e.SetLoadMode(); }},
      {"SaveModeButton", "editor_save", ui::ButtonStyle::Purple,
       [](LevelEditor& e) { e.SetSaveMode(); }},
      {"CloudButton", "editor_cloud", ui::ButtonStyle::Grey,
       [](LevelEditor& e) { e.SetCloudLoadMode(); }},
      {"UploadButton", "editor_upload", ui::ButtonStyle::Grey,
       [](LevelEditor& e) { e.UploadLevel(); }},
  };
  // Six buttons share 1000 units: they start about 166.7 apart and are 156.7 wide, which leaves a
  // gap of 10. The 6 is separate from the table, so a new row needs it changed too.
  const float width = 1000.0f / 6;
  for (size_t i = 0; i < std::size(buttons); ++i) {
    ui::Button& b = ui::MakeButton(modes, buttons[i].name,
                                   Place::At(Anchor::Left, {i * width, 0}, {width - 10, 112}),
                                   Term(buttons[i].term), buttons[i].style);
    // One size for the whole row, small enough for the longest word.
    b.label.get()->fontSize = 30;
    b.label.get()->bestFit = false;
    OnClick(b, buttons[i].action);
    // Comparing through string_view tests the characters; == on two plain char pointers would test
    // addresses. The gate then switches these two buttons on and off by itself.
    if (std::string_view(buttons[i].name) == "CloudButton" ||
        std::string_view(buttons[i].name) == "UploadButton")
      b.gameObject().AddComponent<CloudButtonGate>();
  }

  GameObject& level = ui::MakeObject(band, "Level", Place::Top(112, 164, 40));
  // Makes one group of minus button, number and plus button. The number's text is handed out
  // through `value`, so that the controller can rewrite it later, and `step` receives -1 or +1.
  // The listeners copy `step`, since the parameter is gone once the group is built.
  auto stepper = [&](const char* name, const char* term, float x, ui::Text*& value,
                     std::function<void(LevelEditor&, int)> step) -> GameObject& {
    ui::Image& group = ui::MakePanel(level, name, Place::At(Anchor::Left, {x, 0}, {318, 108}),
                                     ui::PanelStyle::Inset);
    ui::MakeText(group, "Caption", Place::At(Anchor::Left, {20, 0}, {104, 80}), Term(term),
                 TextStyle::Caption().Size(28).Fit(18).Align(ui::TextAlign::MiddleLeft));
    OnClick(ui::MakeButton(group, "Minus", Place::At(Anchor::Left, {124, 0}, {72, 80}), "-",
                           ui::ButtonStyle::Orange),
            [step](LevelEditor& e) { step(e, -1); });
    value = &ui::MakeText(group, "Value", Place::At(Anchor::Left, {196, 2}, {52, 80}), "3",
                          TextStyle::Number().Size(46));
    OnClick(ui::MakeButton(group, "Plus", Place::At(Anchor::Left, {244, 0}, {72, 80}), "+",
                           ui::ButtonStyle::Green),
            [step](LevelEditor& e) { step(e, +1); });
    return group.gameObject();
  };
  // Battle worlds have no par: their name stands where par and chances would be.
  ui::Text& worldName =
      ui::MakeText(level, "WorldName", Place::At(Anchor::Left, {10, 0}, {620, 100}), "",
                   TextStyle::Heading().Size(46).Fit(28).Align(ui::TextAlign::MiddleLeft));
  // The groups are 318 wide, so the second one at 332 leaves 14 units between them.
  editor.parGroup = &stepper("ParGroup", "editor_par", 0, editor.parText,
                             [](LevelEditor& e, int d) { e.ChangePar(d); });
  editor.strokeGroup = &stepper("StrokeGroup", "editor_strokes", 332, editor.chancesText,
                                [](LevelEditor& e, int d) { e.ChangeChances(d); });
  // The handler is kept by the controller and may run after the label is destroyed; the weak
  // handle then gives null and the handler does nothing.
  engine::Weak<ui::Text> label(&worldName);
  // Switches the name label alone; the par and chances groups are not touched here.
  // BuildLevelEditor later wraps this handler in one that also changes the tile pictures.
  editor.onWorldChanged = [label](const WorldData& world) {
    if (ui::Text* text = label.get()) {
      text->SetTerm(WorldNameTerm(world));
      text->gameObject().SetActive(world.isVersus);
    }
  };
  // Test and Clear are placed from the right edge: Clear is 170 wide, so Test at -178 leaves 8
  // units between them.
  OnClick(
      ui::MakeIconLabelButton(level, "TestButton", Place::At(Anchor::Right, {-178, 0}, {176, 108}),
                              "art/ui/icons/play.png", Term("editor_test"), ui::ButtonStyle::Green),
      [](LevelEditor& e) { e.TestLevel(); });
  OnClick(ui::MakeIconLabelButton(
              level, "ClearButton", Place::At(Anchor::Right, {0, 0}, {170, 108}),
              "art/editor/icon_clear.png", Term("editor_clear"), ui::ButtonStyle::Orange),
          [](LevelEditor& e) { e.ClearMap(); });
}

// A square palette entry with its picture and the highlight frame's place.
ui::Button& PaletteEntry(GameObject& parent, const std::string& name, Vector2 at, float size,
                         const std::vector<std::string>& layers) {
  // The first layer becomes the button's own icon and the others are stacked over it as extra
  // images. With no layers the button gets an empty picture path, which the object palette uses
  // for its hidden entries.
  ui::Button& entry =
      ui::MakeIconButton(parent, name, Place::At(Anchor::TopLeft, at, {size, size}),
                         layers.empty() ? std::string() : layers.front(), ui::ButtonStyle::Purple);
  // Relies on MakeIconButton giving its button a child called Content; the extra layers go inside
  // it, beside the icon.
  GameObject& content = entry.transform().Find("Content")->gameObject();
  const float inset = size * 0.1f;
  // Starts at 1 because layer 0 is already the icon. The inset is a tenth of the size, so a 92
  // unit entry keeps 9.2 units free on each side.
  for (size_t i = 1; i < layers.size(); ++i) {
    ui::Image& layer = ui::MakeImage(content, "Layer" + std::to_string(i),
                                     Place::Fill(inset, inset, inset, inset), layers[i]);
    layer.preserveAspect = true;
    // A layer that caught the pointer would take the click from the button below it.
    layer.raycastTarget = false;
  }
  return entry;
}

// The selection frame lies over the entries, so it must let clicks through to them. Callers make
// it larger than the entry: a 168 unit tile gets a 190 unit frame, 11 units more on each side.
GameObject& Frame(GameObject& parent, const std::string& name, float size) {
  ui::Image& frame =
      ui::MakeImage(parent, name, Place::Center({size, size}), "art/editor/palette_frame.png");
  frame.raycastTarget = false;
  return frame.gameObject();
}

// Collects the icon images in `swatches` in brush order, index 0 for brush 1, so that they can be
// given new pictures when the world changes.
void BuildTilePalette(GameObject& band, LevelEditor& editor, const std::string& tileSet,
                      std::vector<ui::Image*>& swatches) {
  GameObject& group = ui::MakeObject(band, "TileGroup", Place::Fill(30, 30, 30, 30));
  editor.tileGroup = &group;
  const float size = 168, gap = 70;
  // Centres the row in 960 units: four entries of 168 and three gaps of 70 take 882, so the
  // remaining 78 is halved and the first entry starts at 39. The next ones follow at 277, 515 and
  // 753.
  const float left = (1020 - 60 - 4 * size - 3 * gap) * 0.5f;
  for (int32_t t = 1; t <= 4; ++t) {
    const TileEntry& e = kTileEntries[t - 1];
    ui::Button& entry =
        PaletteEntry(group, std::string("Tile_") + e.name, {left + (t - 1) * (size + gap), -4},
                     size, {TilePicture(tileSet, e.picture)});
    // The brush number is captured by value, because the loop variable is gone by the time of a
    // click.
    OnClick(entry, [t](LevelEditor& ed) { ed.SetTileType(t); });
    swatches.push_back(
        entry.transform().Find("Content")->Find("Icon")->gameObject().GetComponent<ui::Image>());
    ui::MakeText(entry, "Caption", Place::Bottom(40, -46), Term(e.term),
                 TextStyle::Caption().Size(28).Tint(ui::Theme::kTextSoft));
    // Pushed in brush order, so the entry of brush t has index t - 1.
    editor.tileGroupSelectables.push_back(&entry.gameObject());
  }
  editor.frameTileGroupSelector = &Frame(group, "TileFrame", size + 22);
}

void BuildObjectPalette(GameObject& band, LevelEditor& editor) {
  GameObject& group = ui::MakeObject(band, "ObjectsGroup", Place::Fill(24, 34, 24, 34));
  editor.objectsGroup = &group;
  // A column is 972 / 10 = 97.2 units wide, so a 92 unit icon has 2.6 units free on each side.
  const float cell = (1020 - 48) / static_cast<float>(kPaletteColumns);
  int32_t count = 0;
  // The highest id plus one, not the number of kinds: ids may have gaps, and the kinds need not
  // come sorted.
  for (const ObjectKind& kind : ObjectKinds()) count = std::max(count, kind.id + 1);
  // One child per id, so the palette's child number is the object id.
  for (int32_t id = 0; id < count; ++id) {
    const PlaceholderKind* entry = FindPlaceholderKind(id);
    // Fills rows from left to right. Id 23 is column 3 of row 2: x is 3 * 97.2 + 2.6 = 294.2 and y
    // is -2 * 116 = -232.
    const Vector2 at{(id % kPaletteColumns) * cell + (cell - kPaletteIcon) * 0.5f,
                     -(id / kPaletteColumns) * (kPaletteIcon + 24.0f)};
    ui::Button& button = PaletteEntry(group, "Object_" + std::to_string(id), at, kPaletteIcon,
                                      entry != nullptr ? entry->icon : std::vector<std::string>{});
    // An id with no placeholder keeps a hidden child, so later children still match their ids and
    // its place in the grid stays blank. It is left out of allItems, whose index therefore differs
    // from the id after such a gap.
    if (entry == nullptr) {
      button.gameObject().SetActive(false);
      continue;
    }
    OnClick(button, [id](LevelEditor& e) { e.ChangeObjectId(id); });
    editor.allItems.push_back(&button.gameObject());
  }
  // Added after the entries, because a frame placed among them would shift the child numbers that
  // stand for object ids.
  editor.frameObjectGroupSelector = &Frame(group, "ObjectFrame", kPaletteIcon + 18);
}

// Fills the panel for the selected object: rotation, state, colour, speed, delete and close. The
// groups that suit only some objects are handed to the controller separately, so it can show or
// hide them one by one.
void BuildProperties(GameObject& band, LevelEditor& editor) {
  // Opaque, so the palette under it does not show through.
  ui::Image& panel =
      ui::MakePanel(band, "ObjectProprieties", Place::Fill(-6, -6, -6, 6), ui::PanelStyle::Window);
  editor.objectPriprietiesGroup = &panel.gameObject();
  GameObject& row = ui::MakeObject(panel, "Row", Place::Fill(34, 30, 34, 30));
  editor.rotationButton =
      &OnClick(
           ui::MakeIconButton(row, "RotateButton", Place::At(Anchor::TopLeft, {0, 0}, {112, 112}),
                              "art/editor/icon_rotate.png", ui::ButtonStyle::Blue),
           [](LevelEditor& e) { e.RotateObject(); })
           .gameObject();
  editor.switchStateButton =
      &OnClick(
           ui::MakeIconButton(row, "SwitchButton", Place::At(Anchor::TopLeft, {128, 0}, {112, 112}),
                              "art/editor/icon_switch.png", ui::ButtonStyle::Blue),
           [](LevelEditor& e) { e.SwitchState(); })
           .gameObject();

  editor.selectedName =
      &ui::MakeText(row, "SelectedName", Place::At(Anchor::TopRight, {0, 0}, {300, 112}), "",
                    TextStyle::Heading().Size(44).Fit(26).Align(ui::TextAlign::MiddleRight));
  GameObject& colors =
      ui::MakeObject(row, "ColorStats", Place::At(Anchor::TopLeft, {264, 0}, {420, 112}));
  editor.colorStats = &colors;
  // Index c picks the tint, the value sent to SetColor and the place in colorMarks, so the three
  // stay in step. kSwatches has four entries, so kPlaceholderColorCount must not exceed four.
  for (int32_t c = 0; c < kPlaceholderColorCount; ++c) {
    ui::Button& swatch = ui::MakeButton(colors, "Color_" + std::to_string(c),
                                        Place::At(Anchor::Left, {c * 104.0f, 0}, {96, 112}), "",
                                        ui::ButtonStyle::Grey);
    ui::MakeImage(swatch.transform().Find("Content")->gameObject(), "Swatch",
                  Place::Center({52, 52}), "art/editor/color_swatch.png", kSwatches[c])
        .raycastTarget = false;
    OnClick(swatch, [c](LevelEditor& e) { e.SetColor(c); });
    // The mark covers the whole swatch and more, so it must not catch the pointer, or the colour
    // could not be clicked.
    ui::Image& mark = ui::MakeImage(swatch, "Mark", Place::Fill(-10, -10, -10, -4),
                                    "art/editor/palette_frame.png");
    mark.raycastTarget = false;
    editor.colorMarks.push_back(&mark.gameObject());
  }

  ui::Image& speed =
      ui::MakePanel(row, "VelocityStats", Place::At(Anchor::BottomLeft, {0, 0}, {440, 100}),
                    ui::PanelStyle::Pill);
  editor.velocityStats = &speed.gameObject();
  ui::MakeText(speed, "Caption", Place::At(Anchor::Left, {24, 0}, {150, 80}), Term("editor_speed"),
               TextStyle::Caption().Size(30).Fit(18).Align(ui::TextAlign::MiddleLeft));
  OnClick(ui::MakeButton(speed, "Slower", Place::At(Anchor::Left, {180, 0}, {80, 80}), "-",
                         ui::ButtonStyle::Orange),
          [](LevelEditor& e) { e.ChangeVelocity(-1); });
  editor.objectVelocity = &ui::MakeText(speed, "Value", Place::At(Anchor::Left, {262, 2}, {80, 80}),
                                        "1", TextStyle::Number().Size(46));
  OnClick(ui::MakeButton(speed, "Faster", Place::At(Anchor::Left, {344, 0}, {80, 80}), "+",
                         ui::ButtonStyle::Green),
          [](LevelEditor& e) { e.ChangeVelocity(+1); });

  OnClick(ui::MakeIconLabelButton(
              row, "DeleteButton", Place::At(Anchor::BottomRight, {-132, 0}, {220, 100}),
              "art/editor/icon_delete.png", Term("editor_delete"), ui::ButtonStyle::Orange),
          [](LevelEditor& e) { e.DeleteObject(); });
  OnClick(ui::MakeIconButton(row, "CloseButton", Place::At(Anchor::BottomRight, {0, 0}, {112, 100}),
                             "art/ui/icons/close.png", ui::ButtonStyle::Purple),
          [](LevelEditor& e) { e.CloseObjectsProprieties(); });
  // Starts hidden, since it would cover the palettes; this comes last, once its controls are in
  // place.
  panel.gameObject().SetActive(false);
}

}  // namespace

// Makes a new editor on each call, so a caller that may already have one checks
// LevelEditor::Instance first, as the setEditorMode seam does.
LevelEditor& BuildLevelEditor() {
  // Awake of the controller waits until its controls exist: it already uses them.
  engine::App& app = engine::App::Get();
  app.BeginBuild();
  GameObject& root = engine::CreateObject("LevelEditor");
  GameObject& canvas = ui::MakeCanvas("LevelEditorCanvas", ui::Layer::kScreen);
  LevelEditor& editor = root.AddComponent<LevelEditor>();
  GameObject& grid = engine::CreateObject("BuildAreaGrid", &root.transform());
  grid.AddComponent<BuildAreaGrid>();
  editor.buildAreaGrid = &grid;
  // Hands over the builder itself; no marker is made at this point.
  editor.selectorTemplate = placeholder_templates::BuildSelector;

  // Without a game manager the name stays empty and TilePicture chooses the default set.
  GameManagerGod* gm = GameManagerGod::Instance;
  const std::string tileSet = gm != nullptr ? gm->CurrentWorld().tileset : std::string();

  BuildTopBand(canvas, editor);
  ui::Image& bottom = ui::MakePanel(canvas, "BottomBand", Place::Bottom(kBottomBand, -24, -24),
                                    ui::PanelStyle::Window);
  GameObject& inside = ui::MakeObject(bottom, "Inside", Place::Fill(30, 0, 30, 24));
  // Shared, because the world-change handler below goes on using the list after this function has
  // returned.
  auto swatches = std::make_shared<std::vector<ui::Image*>>();
  BuildTilePalette(inside, editor, tileSet, *swatches);
  BuildObjectPalette(inside, editor);
  BuildProperties(inside, editor);
  // The capture reads the top band's handler before the assignment replaces it, so both run: first
  // the name label, then the tile pictures. The images are held as plain pointers, so the palette
  // must live as long as this handler is called.
  editor.onWorldChanged = [swatches, named = editor.onWorldChanged](const WorldData& world) {
    if (named) named(world);
    for (size_t i = 0; i < swatches->size() && i < std::size(kTileEntries); ++i)
      (*swatches)[i]->SetSprite(TilePicture(world.tileset, kTileEntries[i].picture));
  };
  BuildStorageScreens(canvas, editor);
  BuildPopup(canvas, editor);
  // Ends the build begun above and lets Awake run, so everything the controller uses has to be
  // made before this line.
  app.EndBuild();
  return editor;
}

}  // namespace golf
