// The kit's campaign levels as a new player meets them: each starts with its own
// objective, has rooms to build, and a stretch of play left to itself reports nothing.
#include <gtest/gtest.h>

#include <string>

#include "core/GameStructure.h"
#include "gui/event_bars.h"
#include "gui/side_panel.h"
#include "rooms/EVENTS.h"
#include "kernel/PACKET.h"
#include "kernel/UPDATE.h"
#include "rooms/room_kinds.h"
#include "tests/kernel/level_fixture.h"

namespace {

struct CampaignLevel {
  int level;
  int objective_text;
  const char* objective;
};

constexpr CampaignLevel kCampaign[] = {
    {1, 31, "Dig out your realm. Build a treasury and a lair."},
    {2, 34, "A rival keeps a realm nearby. Destroy its heart."},
};

class CampaignLevels : public LevelTest {};

TEST_F(CampaignLevels, EachStartsWithItsObjectiveAndRoomsAndPlaysWithoutReports) {
  for (const CampaignLevel& c : kCampaign) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    clear_game();
    ErrorCapture errors;
    game.level_campaign.current_level = c.level;
    game.players[0].kind = kPlayerKindGaoler;
    ASSERT_EQ(network_start_game(), 1);
    for (int turn = 0; turn < 3000; ++turn) update_game_turn();  // past level 1's heroes at 2400
    EXPECT_EQ(ingame.objective_text_number, c.objective_text);
    EXPECT_EQ(std::string(game.gui_values.objective_text), c.objective);
    const Dungeon& d = game.dungeons[0];
    for (int room : {kRoomTreasure, kRoomLair}) EXPECT_NE(d.room_available[room], 0) << "room kind " << room;
    EXPECT_EQ(int32_t{d.doors_destroyed}, 0);  // a door the level places stands
    // Level 2's research list holds a creature, which choosing the next item reports.
    for (const ReportedError& e : errors.all())
      if (e.message != "Illegal research type in getting next research item")
        ADD_FAILURE() << e.module << "(" << e.line << "): " << e.message;
  }
}

// Level 2's quick information ("A rival digs near"), opened from the event list, shows
// the script's own text in the message bar and counts as read.
TEST_F(CampaignLevels, LevelTwosQuickInformationShowsItsText) {
  if (!GH_VARIANT_XP) GTEST_SKIP() << "the base build has no quick texts";
  game.level_campaign.current_level = 2;
  game.players[0].kind = kPlayerKindGaoler;
  ASSERT_EQ(network_start_game(), 1);
  int quick = 0;
  for (uint8_t e : game.dungeons[0].event_slots)
    if (const Event* ev = event_get(e); ev && ev->kind == 27) quick = e;
  ASSERT_NE(quick, 0);
  activate_event(0, quick);
  EXPECT_STREQ(game.gui_values.message_text.text, "A rival digs near");
  EXPECT_GT(event_get(quick)->target, 0);
}

}  // namespace
