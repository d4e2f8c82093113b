/*
 * Builds the editor's level list, save form and message box as trees of UI objects, and stores the
 * parts that change later in pointer fields of the editor, the row, the world chooser and the
 * popup. Screen buttons look the editor up when pressed, while row and popup buttons hold weak
 * references to their component, so a press does nothing once its target is gone. The load panel,
 * the save panel and the popup layer are switched off at the end of building and appear when the
 * stored object is activated.
 */
#include "editor/editor_screens.hpp"

#include <functional>

#include "editor/editor_canvas.hpp"
#include "editor/editor_world_chooser.hpp"
#include "editor/level_editor.hpp"
#include "editor/load_button.hpp"
#include "editor/popup_simple.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/thumbnail_image.hpp"

namespace golf {

namespace {

namespace ui = engine::ui;
using engine::GameObject;
using ui::Anchor;
using ui::Place;
using ui::Term;
using ui::TextStyle;
using namespace editor_layout;

// The fixed sizes in BuildLevelRow have to fit in this height: the tallest part, the 184 high
// block of arrows, leaves 26 units to spare.
constexpr float kRowHeight = 210;
// Room kept on the right of a row: the list's scroll bar, then Delete and Open.
constexpr float kRowRightInset = 22;
// 22 inset + 96 Delete + 14 gap + 190 Open = 322. BuildLevelRow repeats the button sizes as plain
// numbers, so a change there has to be made here too, or the name runs under the buttons.
constexpr float kRowButtonsWidth = kRowRightInset + 96 + 14 + 190;

// Reads LevelEditor::Instance at press time instead of capturing the editor, so the listener holds
// no pointer that could outlive it. Returning the same button lets a call wrap a Make call and
// still pass the button on, as the Save button needs.
ui::Button& OnClick(ui::Button& button, std::function<void(LevelEditor&)> action) {
  button.onClick.AddListener([action] {
    if (LevelEditor* editor = LevelEditor::Instance) action(*editor);
  });
  return button;
}

// The row's component is held weakly and the action is skipped once it is gone. The action is
// copied into the listener and runs long after the builder has returned, so it must not capture
// the builder's locals by reference.
template <class F>
ui::Button& OnRow(ui::Button& button, LoadButton& row, F action) {
  engine::Weak<LoadButton> target(&row);
  button.onClick.AddListener([target, action] {
    if (LoadButton* r = target.get()) action(*r);
  });
  return button;
}

// The middle of the screen, between the editor's bands.
Place Middle() { return Place::Fill(28, kTopBand - 8, 28, kBottomBand - 8); }

// The vertical numbers depend on each other: the dropdown starts 140 below the top and is 100
// high, ending at 240, and the list inset begins at 262. At the bottom the footer takes 24 + 112 =
// 136 of the 150 left free under the inset.
void BuildLoadGroup(GameObject& canvas, LevelEditor& editor) {
  ui::Image& panel = ui::MakePanel(canvas, "LoadGroup", Middle(), ui::PanelStyle::Window);
  editor.loadGroup = &panel.gameObject();
  ui::MakeText(panel, "Title", Place::Top(84, 34, 150), Term("editor_levels_title"),
               TextStyle::Heading().Size(54));
  // Going to tile mode closes every screen on the way, so the button needs no code of its own to
  // hide this panel.
  OnClick(
      ui::MakeIconButton(panel, "CloseLoad", Place::At(Anchor::TopRight, {-30, -30}, {104, 104}),
                         "art/ui/icons/close.png", ui::ButtonStyle::Purple),
      [](LevelEditor& e) { e.ChangeToTileEditMode(); });

  ui::MakeText(panel, "WorldCaption", Place::At(Anchor::TopLeft, {44, -142}, {200, 96}),
               Term("editor_world"),
               TextStyle::Caption().Size(32).Align(ui::TextAlign::MiddleLeft));
  ui::Dropdown& dropdown = ui::MakeDropdown(
      panel, "WorldDropdown", Place::At(Anchor::TopRight, {-44, -140}, {700, 100}), {});
  // The chooser sits on the dropdown's own object, so the plain pointer between them stays within
  // one lifetime. The dropdown is made without options; EditorWorldChooser::SetUp fills them in.
  auto& chooser = dropdown.gameObject().AddComponent<EditorWorldChooser>();
  chooser.dropdown = &dropdown;
  editor.worldChooser = &chooser;

  ui::Image& inset =
      ui::MakePanel(panel, "ListInset", Place::Fill(36, 262, 36, 150), ui::PanelStyle::Inset);
  ui::ScrollList& list = ui::MakeScrollList(inset, "LevelList", Place::Fill(12, 12, 12, 12),
                                            kRowHeight, BuildLevelRow, nullptr);
  list.spacing = 12;
  list.paddingTop = list.paddingBottom = 6;
  editor.loadlevelsContentTransform = &list;
  // Lies over the same inset as the list. The object is stored rather than the text, so the whole
  // message can be switched on and off.
  editor.emptyListText =
      &ui::MakeText(inset, "NoLevels", Place::Fill(40, 40, 40, 40), Term("editor_no_levels"),
                    TextStyle::Body().Size(38).Tint(ui::Theme::kTextMuted))
           .gameObject();

  // Device levels on players' builds; authoring tools on development builds.
  GameObject& footer = ui::MakeObject(panel, "Footer", Place::Bottom(112, 24, 36));
  // The hint and the tools below fill the same footer and would overlap; LevelEditor::SetUp shows
  // one or the other according to developmentBuild.
  editor.playerOnly.push_back(&ui::MakeText(footer, "DeviceHint", Place::Fill(),
                                            Term("editor_device_levels"),
                                            TextStyle::Caption().Size(30).Fit(20))
                                   .gameObject());
  GameObject& tools = ui::MakeObject(footer, "DevTools", Place::Fill());
  editor.developmentOnly.push_back(&tools);
  OnClick(ui::MakeIconLabelButton(
              tools, "PlaySequence", Place::At(Anchor::Left, {0, 0}, {380, 104}),
              "art/ui/icons/play.png", Term("editor_play_all"), ui::ButtonStyle::Blue),
          [](LevelEditor& e) { e.PlayLevelSequence(); });
  ui::MakeText(tools, "BotsCaption", Place::At(Anchor::Right, {-290, 0}, {200, 90}),
               Term("editor_bots"),
               TextStyle::Caption().Size(30).Align(ui::TextAlign::MiddleRight));
  // Reads "0" until LevelEditor::UpdateBotCount writes the real number.
  editor.levelBotCount =
      &ui::MakeText(tools, "BotCount", Place::At(Anchor::Right, {-200, 2}, {80, 90}), "0",
                    TextStyle::Number().Size(44));
  OnClick(ui::MakeIconButton(tools, "DeleteBots", Place::At(Anchor::Right, {0, 0}, {180, 104}),
                             "art/editor/icon_delete.png", ui::ButtonStyle::Orange),
          [](LevelEditor& e) { e.DeleteLevelBots(); });
  // Switches off the panel alone. Its children keep their own active state, so activating the
  // panel brings the screen back as it was.
  panel.gameObject().SetActive(false);
}

// The caption starts at `top` and the 104 high input at top + 58, so one field takes 162 units:
// the level name at 170 ends at 332, and the next field starts at 360.
ui::InputField& Field(ui::Parent parent, const char* name, const char* caption, float top,
                      const char* hint, int limit) {
  ui::MakeText(parent, std::string(name) + "Caption", Place::Top(52, top, 60), Term(caption),
               TextStyle::Caption().Size(32).Align(ui::TextAlign::MiddleLeft));
  return ui::MakeInputField(parent, name, Place::Top(104, top + 58, 56), Term(hint), limit);
}

// Fields are 190 apart. The last one ends at 550 + 162 = 712, and the Save button's top edge is at
// 1040 - 70 - 124 = 846, so one more field at this spacing would not fit without a taller panel.
void BuildSaveGroup(GameObject& canvas, LevelEditor& editor) {
  ui::Image& panel = ui::MakePanel(canvas, "SaveGroup", Place::Center({940, 1040}, {0, 14}),
                                   ui::PanelStyle::Window);
  editor.saveGroup = &panel.gameObject();
  ui::MakeText(panel, "Title", Place::Top(84, 40, 150), Term("editor_save_title"),
               TextStyle::Heading().Size(54));
  OnClick(
      ui::MakeIconButton(panel, "CloseSave", Place::At(Anchor::TopRight, {-30, -30}, {104, 104}),
                         "art/ui/icons/close.png", ui::ButtonStyle::Purple),
      [](LevelEditor& e) { e.ChangeToTileEditMode(); });
  editor.levelNameInputField =
      &Field(panel, "LevelName", "editor_level_name", 170, "editor_level_name_hint", 40);
  ui::InputField& difficulty =
      Field(panel, "Difficulty", "editor_difficulty", 360, "editor_difficulty_hint", 3);
  // Together with the limit of 3 characters this keeps the entry to a short whole number, 999 at
  // the highest.
  difficulty.contentType = ui::InputField::ContentType::IntegerNumber;
  editor.levelDifficultyInputField = &difficulty;
  // Read-only in spirit: players select and copy it; typing into it changes nothing stored.
  editor.shareCodeField =
      &Field(panel, "ShareCode", "editor_share_code", 550, "editor_share_code_hint", 0);
  editor.saveButton = &OnClick(ui::MakeButton(panel, "SaveButton", Place::Bottom(124, 70, 220),
                                              Term("editor_save"), ui::ButtonStyle::Green),
                               [](LevelEditor& e) { e.SaveCurrentLevel(); })
                           .gameObject();
  // Has exactly the Save button's place, so only one of the two should be active at a time; the
  // button is the one left showing here.
  ui::Text& saving =
      ui::MakeText(panel, "Saving", Place::Bottom(124, 70, 220), Term("editor_saving"),
                   TextStyle::Heading().Size(48).Tint(ui::Theme::kCyan));
  editor.textfeedback = &saving.gameObject();
  saving.gameObject().SetActive(false);
  panel.gameObject().SetActive(false);
}

}  // namespace

// Runs once for each pooled row, before the row stands for a level, so texts start empty. Whatever
// depends on the level has to be written later through the pointers stored in LoadButton.
void BuildLevelRow(GameObject& row) {
  // Left to right: number, thumbnail (file rows) or the reorder arrows (built-in rows, which
  // have no thumbnail), name, Open, Delete. Everything stays inside the row's rim and clear of
  // the list's scroll bar on the right.
  ui::Image& bg = row.AddComponent<ui::Image>();
  ui::Theme::ApplyPanel(bg, ui::PanelStyle::Row);
  auto& button = row.AddComponent<LoadButton>();
  button.idText = &ui::MakeText(row, "Number", Place::At(Anchor::Left, {18, 0}, {76, 90}), "",
                                TextStyle::Number().Size(46));
  // Covers x 100 to 200, while the arrows cover 106 to 194. They share the space, so a row must
  // hide one of them.
  button.levelThumbnail =
      &ui::MakeObject(row, "Thumbnail", Place::At(Anchor::Left, {100, 0}, {100, 178}))
           .AddComponent<ThumbnailImage>();
  GameObject& move = ui::MakeObject(row, "Move", Place::At(Anchor::Left, {106, 0}, {88, 184}));
  button.moveButtons = &move;
  OnRow(ui::MakeIconButton(move, "Up", Place::At(Anchor::Top, {0, 0}, {88, 86}),
                           "art/editor/icon_up.png", ui::ButtonStyle::Purple),
        button, [](LoadButton& r) { r.MoveUp(); });
  OnRow(ui::MakeIconButton(move, "Down", Place::At(Anchor::Bottom, {0, 0}, {88, 86}),
                           "art/editor/icon_down.png", ui::ButtonStyle::Purple),
        button, [](LoadButton& r) { r.MoveDown(); });
  button.levelName =
      &ui::MakeText(row, "Name", Place::Fill(218, 10, kRowButtonsWidth + 14, 10), "",
                    TextStyle::Body().Size(40).Fit(24).Align(ui::TextAlign::MiddleLeft));
  // Open ends 22 + 96 + 14 = 132 from the right edge, just left of Delete and its gap.
  OnRow(ui::MakeButton(row, "Open",
                       Place::At(Anchor::Right, {-kRowRightInset - 96 - 14, 0}, {190, 104}),
                       Term("editor_open"), ui::ButtonStyle::Green),
        button, [](LoadButton& r) { r.LoadThisLevel(); });
  OnRow(ui::MakeIconButton(row, "Delete", Place::At(Anchor::Right, {-kRowRightInset, 0}, {96, 96}),
                           "art/editor/icon_delete.png", ui::ButtonStyle::Orange),
        button, [](LoadButton& r) { r.Delete(); });
}

void BuildStorageScreens(GameObject& canvas, LevelEditor& editor) {
  BuildLoadGroup(canvas, editor);
  BuildSaveGroup(canvas, editor);
}

// The holder with the PopupSimple component stays active and only the nested canvas under it is
// switched, so the component remains available while the box is hidden.
void BuildPopup(GameObject& canvas, LevelEditor& editor) {
  GameObject& holder = ui::MakeObject(canvas, "Popup", Place::Fill());
  auto& popup = holder.AddComponent<PopupSimple>();
  GameObject& layer = ui::MakeNestedCanvas(holder, "PopupCanvas", Place::Fill(), ui::Layer::kPopup);
  // The dim backdrop takes every press, so nothing under the message reacts.
  ui::MakeImage(layer, "Dim", Place::Fill(), {}, ui::Theme::kDim);
  ui::Image& box = ui::MakePanel(layer, "Box", Place::Center({900, 560}), ui::PanelStyle::Window);
  popup.text = &ui::MakeText(box, "Message", Place::Fill(60, 60, 60, 200), "",
                             TextStyle::Body().Size(44).Fit(26));
  // The button centres are 170 either side of the middle and each is 300 wide, which leaves a gap
  // of 40 between them.
  ui::Button& ok = ui::MakeButton(box, "OkButton", Place::At(Anchor::Bottom, {170, 60}, {300, 120}),
                                  Term("editor_ok"), ui::ButtonStyle::Green);
  ui::Button& cancel =
      ui::MakeButton(box, "CancelButton", Place::At(Anchor::Bottom, {-170, 60}, {300, 120}),
                     Term("editor_cancel"), ui::ButtonStyle::Orange);
  engine::Weak<PopupSimple> target(&popup);
  ok.onClick.AddListener([target] {
    if (PopupSimple* p = target.get()) p->ClickOk();
  });
  cancel.onClick.AddListener([target] {
    if (PopupSimple* p = target.get()) p->ClosePopup();
  });
  popup.cancelButton = &cancel.gameObject();
  popup.okButton = &ok.gameObject();
  popup.panel = &layer;
  layer.SetActive(false);
  // From here on LevelEditor::Update finds the popup and stops handling the map while a message is
  // showing.
  editor.popup = &popup;
}

}  // namespace golf
