#include "gui/statistics_screen.h"

#include "gui/FRONTEND.h"
#include "gui/NEWGUI.h"
#include "gui/frontend_screens.h"
#include "gui/frontend_widgets.h"
#include "kernel/GameStructure.h"
#include "kernel/program_state.h"

void collect_level_statistics() {}
void start_statistics_timer() {}
void statistics_update() {}

namespace {

void statistics_done(Button&) {
  came_through_main_menu = false;
  frontend_set_state(local_player_number < kPlayerCount && game.players[local_player_number].victory_state == 1
                         ? kFrontHighScores
                         : kFrontCampaignMap);
}

}  // namespace

void install_statistics_menu() {
  static ButtonInit rows[3] = {};
  static MenuDefinition menu{};
  rows[0].x = rows[0].hit_x = kCentred;
  rows[0].y = rows[0].hit_y = 30;
  rows[0].width = 496;
  rows[0].height = 46;
  rows[0].draw = frontend_draw_large_button;
  rows[0].tooltip = kNoTooltip;
  rows[0].content = reinterpret_cast<void*>(intptr_t(22));
  rows[1] = rows[0];
  rows[1].y = rows[1].hit_y = 404;
  rows[1].width = 371;
  rows[1].draw = frontend_draw_medium_button;
  rows[1].content = reinterpret_cast<void*>(intptr_t(21));
  rows[1].left_click = statistics_done;
  rows[1].hover = frontend_button_hover;
  rows[2].kind = kButtonListEnd;
  menu.type = 25;
  menu.buttons = rows;
  menu.width = 640;
  menu.height = 480;
  menu.frame_draw = frontend_draw_menu_background;
  menu_list[25] = &menu;
}
