#include "versus/battle_install.hpp"

#include "menus/menu_seams.hpp"
#include "play/play_seams.hpp"
#include "versus/battle_screen.hpp"
#include "versus/finish_versus_mode.hpp"
#include "versus/time_counter_popup.hpp"

namespace golf {

void InstallBattle(engine::App& /*app*/) {
  MenuHooks().windowBuilders[static_cast<size_t>(WindowType::Versus)] = BuildBattleWindow;
  PlaySeams& seams = Seams();
  seams.showFinishVersusScreen = ShowFinishVersusMode;
  seams.finishCountdown.start = [](int seconds, std::function<void()> onEnd) {
    EnsureTimeCounterPopup().StartCount(seconds, seconds, 0, true, std::move(onEnd));
  };
  seams.finishCountdown.cancel = [] {
    if (TimeCounterPopup* popup = TimeCounterPopup::Instance) popup->Cancel();
  };
  seams.finishCountdown.counting = [] {
    return TimeCounterPopup::Instance != nullptr && TimeCounterPopup::Instance->IsCounting();
  };
}

}  // namespace golf
