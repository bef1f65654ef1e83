// The runner's GUI-clicks script on the GUI level: the side panel's pages open through
// their tabs as a player opens them, one page at a time, so every menu the script opens
// gets its buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/NEWGUI.h"
#include "core/program_state.h"
#include "support/temp_dir.h"
#include "tools/runner/runner.h"

namespace {

TEST(GuiClicksScenario, TheSidePanelShowsOnePageAtATimeAndNoMenuLacksButtons) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  runner::Options o;
  o.data_dir = dir.path();
  o.level = 9;
  constexpr int kPages[] = {7, 2, 3, 4, 5};
  int most_pages = 0;
  bool seen[std::size(kPages)] = {};
  const runner::Result r = runner::run(o, 700, [&](uint32_t turn, int player, Packet& packet) {
    runner::gui_clicks_packet(turn, player, packet);
    if (player != local_player_number) return;
    int pages = 0;
    for (size_t i = 0; i < std::size(kPages); ++i) {
      const int slot = menu_slot_of_type(kPages[i]);
      if (slot < 0 || gui.menus[slot].state == kMenuClosing) continue;
      ++pages;
      seen[i] = true;
    }
    most_pages = std::max(most_pages, pages);
  });
  ASSERT_TRUE(r.started);
  ASSERT_EQ(r.turns.size(), 700u);
  EXPECT_EQ(most_pages, 1);
  for (size_t i = 0; i < std::size(kPages); ++i) EXPECT_TRUE(seen[i]) << "page " << kPages[i];
  EXPECT_EQ(r.reports, 0);
}

}  // namespace
