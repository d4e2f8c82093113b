// The Community world's list: approved uploads read from the cloud database, each row with its
// thumbnail, name, author and the player's best result, and a Play button.
#include "menus/community_list.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "core/game_manager_god.hpp"
#include "engine/platform/localization.hpp"
#include "engine/platform/log.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_list.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "menus/explore_window.hpp"
#include "menus/initial_scene_manager.hpp"
#include "menus/menu_audio.hpp"
#include "menus/menu_texts.hpp"
#include "menus/thumbnail_image.hpp"
#include "menus/window_type.hpp"
#include "online/firestore_manager.hpp"

namespace golf {

namespace ui = engine::ui;
using engine::GameObject;
using ui::Anchor;
using ui::Place;
using ui::TextStyle;

namespace {

constexpr float kRowHeight = 176;

// What a row shows; bound again whenever the list is refilled.
class CommunityRow : public engine::Component {
 public:
  CommunityRow() { wantsUpdate = false; }
  // Stays -1 until BindRow fills the row, and Play refuses a negative index.
  int index = -1;
  ThumbnailImage* thumbnail = nullptr;
  ui::Text* name = nullptr;
  ui::Text* author = nullptr;
  ui::Text* best = nullptr;
  ui::Image* par = nullptr;
  ui::Image* coin = nullptr;
};

// The list fills the panel, less the More button's row when it shows.
Place InsetPlace(bool withMore) { return Place::Fill(18, 18, 18, withMore ? 136 : 18); }

// Initialized() is asked first, so db() is called only once the manager is up.
bool DatabaseReady() {
  return FirestoreManager::Initialized() && FirestoreManager::db() != nullptr;
}

void BuildRow(GameObject& row, CommunityList& owner) {
  ui::Image& bg = row.AddComponent<ui::Image>();
  ui::Theme::ApplyPanel(bg, ui::PanelStyle::Row);
  auto& r = row.AddComponent<CommunityRow>();
  r.thumbnail = &ui::MakeObject(row, "Thumbnail", Place::At(Anchor::Left, {14, 0}, {148, 148}))
                     .AddComponent<ThumbnailImage>();
  r.name = &ui::MakeText(row, "Name", Place::Fill(180, 14, 250, 86), "",
                         TextStyle::Heading().Size(42).Fit(24).Align(ui::TextAlign::MiddleLeft));
  r.author = &ui::MakeText(row, "Author", Place::Fill(180, 84, 250, 54), "",
                           TextStyle::Body()
                               .Size(32)
                               .Fit(20)
                               .Tint(ui::Theme::kTextSoft)
                               .Align(ui::TextAlign::MiddleLeft));
  r.best = &ui::MakeText(
      row, "Best", Place::Fill(180, 122, 330, 14), "",
      TextStyle::Body().Size(28).Fit(18).Tint(ui::Theme::kCyan).Align(ui::TextAlign::MiddleLeft));
  r.par = &ui::MakeImage(row, "Par", Place::At(Anchor::BottomRight, {-312, 14}, {40, 40}),
                         "art/ui/icons/star.png");
  r.coin = &ui::MakeImage(row, "Coin", Place::At(Anchor::BottomRight, {-266, 14}, {40, 40}),
                          "art/ui/icons/coin.png");
  for (ui::Image* icon : {r.par, r.coin}) {
    icon->preserveAspect = true;
    icon->raycastTarget = false;
  }
  ui::Button& play =
      ui::MakeButton(row, "PlayCommunity", Place::At(Anchor::Right, {-24, 0}, {210, 108}),
                     ui::Term("community_play"), ui::ButtonStyle::Green);
  // The index is read at the click, not captured here: the list can bind the same row to another
  // level later, and this one listener then serves that level too.
  CommunityRow* rowPtr = &r;
  CommunityList* list = &owner;
  play.onClick.AddListener([list, rowPtr] { list->Play(rowPtr->index); });
}

}  // namespace

void CommunityList::Show() {
  limit = community::kPageSize;
  Load();
}

void CommunityList::More() {
  // A page shorter than limit was the last one: with a limit of 40 and 37 levels back there is
  // nothing more to ask for. The same test turns down a second press while the longer page loads,
  // because limit has by then grown past the rows held.
  if (state_ != State::Listed || static_cast<int64_t>(levels.size()) < limit) return;
  PlayMenuSound("confirmInteraction");
  // The request is for the whole list up to the new limit, not for the next page alone; its result
  // replaces levels.
  limit = std::min(limit + community::kPageSize, community::kMaxListed);
  Load();
}

void CommunityList::Load() {
  // Drops a request still under way, so Update can no longer take its result for the new one.
  task_.reset();
  if (!DatabaseReady()) {
    // Listed as soon as the database is up (Update keeps asking).
    SetState(State::Waiting);
    return;
  }
  task_ = community::Load(*FirestoreManager::db(), limit);
  // Rows already shown stay while a longer page comes.
  if (levels.empty()) SetState(State::Loading);
}

void CommunityList::Update() {
  if (state_ == State::Waiting) {
    if (DatabaseReady()) Load();
    return;
  }
  if (!task_ || !task_->IsDone()) return;
  if (task_->IsCompleted()) {
    // levels comes first: SetState reads its size for the row count, the More button and the
    // progress text.
    levels = task_->Result();
    SetState(levels.empty() ? State::Empty : State::Listed);
  } else {
    engine::Log::Warning("The Community levels could not be read: {}",
                         task_->IsCancelled() ? std::string("cancelled") : task_->Error());
    // With no levels left, the next request shows the loading text again.
    levels.clear();
    SetState(State::Offline);
  }
  task_.reset();
}

void CommunityList::SetState(State state) {
  state_ = state;
  if (stateText != nullptr) {
    // Stays null for Listed and Idle, which hides the text; the other states show a message in
    // place of the rows.
    const char* term = nullptr;
    switch (state) {
      case State::Waiting:
      case State::Offline: term = "community_offline"; break;
      case State::Loading: term = "community_loading"; break;
      case State::Empty: term = "community_empty"; break;
      default: break;
    }
    stateText->gameObject().SetActive(term != nullptr);
    if (term != nullptr) stateText->SetTerm(term);
  }
  const bool listed = state == State::Listed;
  // Any state but Listed shows no rows, even if levels still holds some.
  if (list != nullptr) list->SetCount(listed ? static_cast<int>(levels.size()) : 0);
  // A full page hints that more exist. With a limit of 20, 20 levels show the button and 19 hide
  // it; at kMaxListed it is hidden however many came back.
  const bool more =
      listed && static_cast<int64_t>(levels.size()) >= limit && limit < community::kMaxListed;
  if (moreButton != nullptr) moreButton->SetActive(more);
  if (inset != nullptr) inset->SetPlace(InsetPlace(more));
  if (ExploreGroup* explore = GetComponent<ExploreGroup>()) explore->RefreshCommunityProgress();
}

// Fills a row for one level. Rows are reused, so the widgets are set on each call, including those
// that have to be emptied or hidden.
void CommunityList::BindRow(GameObject& row, int index) {
  auto* r = row.GetComponent<CommunityRow>();
  if (r == nullptr || index < 0 || static_cast<size_t>(index) >= levels.size()) return;
  const community::Level& level = levels[static_cast<size_t>(index)];
  r->index = index;
  if (level.level.name.empty())
    r->name->SetTerm("community_untitled");
  else
    r->name->SetText(level.level.name);
  // The text functions below hold copies, not references into levels, because Update replaces that
  // vector while a row may still be showing.
  const std::string author = level.author;
  r->author->SetLocalized([author] { return engine::Loc::Get("community_by") + " " + author; });
  const community::Best best = community::BestOf(level.id);
  // Zero strokes means there is no finished result; the par and coin icons are then hidden as
  // well.
  const bool finished = best.strokes > 0;
  const int32_t strokes = best.strokes;
  r->best->SetLocalized([finished, strokes] {
    return finished ? TermWith("community_best", strokes) : engine::Loc::Get("community_new");
  });
  r->par->gameObject().SetActive(finished && best.goals.gotPar);
  r->coin->gameObject().SetActive(finished && best.goals.collectedCoins);
  auto png = level.file.GetThumbnailTexture();
  // A missing or unreadable picture has to clear the image, or a reused row would keep the
  // previous level's thumbnail.
  if (!png || !r->thumbnail->SetPng(*png)) r->thumbnail->Clear();
}

int32_t CommunityList::FinishedCount() const {
  return static_cast<int32_t>(std::count_if(levels.begin(), levels.end(), [](const auto& l) {
    return community::BestOf(l.id).strokes > 0;
  }));
}

void CommunityList::Play(int index) {
  GameManagerGod* gm = GameManagerGod::Instance;
  // A refill can leave fewer levels than the index a row was bound to.
  if (gm == nullptr || index < 0 || static_cast<size_t>(index) >= levels.size()) return;
  PlayMenuSound("confirmInteraction");
  // Only a reference is passed on; PlayCommunityLevel makes its own copy, which can outlive this
  // list.
  const community::Level& level = levels[static_cast<size_t>(index)];
  if (ExploreGroup* explore = GetComponent<ExploreGroup>())
    explore->PlayCommunityLevel(level.level, level.world);
}

// Wires the rows and the More button to one CommunityList. That component looks for ExploreGroup
// on its own object, so `window` has to be the one carrying `explore`; otherwise neither the
// progress nor Play would reach the group.
void BuildCommunityPanel(GameObject& window, ExploreGroup& explore) {
  auto& owner = window.AddComponent<CommunityList>();
  ui::Image& panel = ui::MakePanel(window, "CommunityPanel", Place::Fill(36, 652, 36, 26));
  ui::Image& inset =
      ui::MakePanel(panel, "CommunityInset", InsetPlace(false), ui::PanelStyle::Inset);
  // Kept so that SetState can resize the frame as the More button comes and goes; it starts at
  // full length to match the button, hidden below.
  owner.inset = inset.GetComponent<ui::RectTransform>();
  CommunityList* list = &owner;
  owner.list = &ui::MakeScrollList(
      inset, "CommunityLevelList", Place::Fill(10, 10, 10, 10), kRowHeight,
      [list](GameObject& row) { BuildRow(row, *list); },
      [list](GameObject& row, int index) { list->BindRow(row, index); });
  owner.list->spacing = 12;
  owner.list->paddingTop = owner.list->paddingBottom = 8;
  owner.stateText = &ui::MakeText(inset, "CommunityState", Place::Fill(60, 60, 60, 60), "",
                                  TextStyle::Body().Size(40).Tint(ui::Theme::kTextSoft));
  ui::Button& more = ui::MakeButton(panel, "CommunityMore", Place::Bottom(104, 18, 300),
                                    ui::Term("community_more"), ui::ButtonStyle::Blue);
  more.onClick.AddListener([list] { list->More(); });
  owner.moreButton = &more.gameObject();
  more.gameObject().SetActive(false);
  explore.communityPanel = &panel.gameObject();
  explore.communityList = &owner;
  panel.gameObject().SetActive(false);
}

}  // namespace golf
