// Draw callbacks of the tab panels: the selected-tool boxes, the creature cells, the
// player rows and the alliance buttons of the information panel.
#include "gui/panel_draw.h"

#include <algorithm>
#include <cstdio>

#include "core/records/person.h"
#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/ingame_internal.h"
#include "gui/mouse_clicks.h"
#include "gui/side_panel.h"
#include "gui/text_output.h"
#include "core/report_error.h"
#include "creatures/possession_and_hand.h"
#include "kernel/thing_create.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "rooms/MAGIC.h"
#include "rooms/MAGIC_gather.h"
#include "kernel/game_actions.h"
#include "rooms/DUNGEON.h"
#include "rooms/ROOM.h"
#include "rooms/workshop.h"

namespace {

// Divisor from GUI units to screen pixels, held at 1 or more so that it can't divide by zero.
// Boxes and text are divided here, while the sprite calls take GUI units as they are.
int32_t units() { return std::max(1, gui_units_per_pixel()); }
// The blink clock: it changes with the game turn, not with the frames drawn.
bool odd_turn() { return game.game_turn & 1; }
int tool_of(const Button& b) { return int(button_number(b)); }

void bar_box(int32_t x, int32_t y, int32_t w, int32_t h) {
  // An empty box draws nothing, but a thin one keeps at least one pixel: a height of 1 at 2 units
  // per pixel would otherwise round to 0.
  if (w > 0 && h > 0) KyDrawBox(x / units(), y / units(), std::max(1, w / units()), std::max(1, h / units()), gui_bar_colour);
}

void text_at(int32_t x, int32_t y, const char* text) {
  // The text colour is shared state, so it is put back after drawing.
  const uint8_t saved = text_colour();
  text_colour() = 0;
  draw_text_block(x / units(), y / units(), text);
  text_colour() = saved;
}

// Lowers every character, which selects the font's coloured digits.
void affordable(char* text) {
  // The digit '0' (48) becomes -72, which is byte 184. Meant for digit strings: a character of
  // code 120 would turn into the terminator and cut the text short.
  for (char* c = text; *c; ++c) *c = char(*c - 120);
}

// Takes a fraction of 256 and paints the part still missing, with its right end fixed at b.x +
// 114. Fraction 0 gives width 42, 128 gives 42 - 2 * 10 = 22, and 256 gives 0, for which bar_box
// draws nothing.
void gauge(const Button& b, int32_t fraction) {
  draw_gui_sprite(b.x, b.y, panel_sprite(23));
  const int32_t w = 42 - 2 * (std::clamp(fraction, 0, 256) * 21 / 256);
  bar_box(b.x + 114 - w, b.y + 12, w, 6);
}

// The sprite after the button's own shows that the tool can't be paid for or is out of stock. That
// state wins over the highlight, which blinks on odd turns while the tool is in use.
void large_icon(const Button& b, bool short_of, bool current) {
  const Sprite* s = panel_sprite(short_of ? b.sprite + 1 : b.sprite);
  if (!short_of && current && odd_turn())
    draw_gui_sprite_highlighted(b.x - 4, b.y - 32, s);
  else
    draw_gui_sprite(b.x - 4, b.y - 32, s);
}

// A negative argument accepts any room kind; powers and workshop items pass -1. State 0 matches
// nothing, so a table row without a work state does not light up.
bool local_work_state_is(int state, int argument) {
  const Player* p = local_player();
  return p && state != 0 && p->work_state == state && (argument < 0 || p->room_kind == argument);
}

}  // namespace

void gui_area_room_info(Button& b) {
  const int kind = tool_of(b);
  // No tool is remembered, so just the empty box is drawn.
  if (kind == 0) {
    draw_gui_sprite(b.x, b.y, panel_sprite(26));
    return;
  }
  const int32_t fraction = room_kind_used_ratio(local_player_number, kind);
  // Kinds 1 and 7 get the plain box whatever their ratio, as does a kind with a negative ratio.
  if (kind != 1 && kind != 7 && fraction >= 0)
    gauge(b, fraction);
  else
    draw_gui_sprite(b.x, b.y, panel_sprite(26));
  const int32_t price = room_slab_cost(kind);
  // Gold equal to the price is enough. Work state 2 is the one gui_choose_room sends, with the
  // kind beside it.
  large_icon(b, dungeon_gold(local_player_number) < price, local_work_state_is(2, kind));
  char text[32];
  std::snprintf(text, sizeof text, "%ld", long(price));
  text_at(b.x + 44, b.y + 2, text);
  const Dungeon* d = local_dungeon();
  // Without a dungeon, or for a kind past the table, the count shows as 0.
  std::snprintf(text, sizeof text, "@%ld", long(d && kind < kDungeonRoomKinds ? d->room_count_of_kind[kind] : 0));
  text_at(b.x + 40, b.y - 20, text);
}

void gui_area_power_timer(Button& b) {
  const int power = tool_of(b);
  if (power <= 0 || power >= kPowerKinds) {
    draw_gui_sprite(b.x, b.y, panel_sprite(26));
    return;
  }
  const int32_t progress = get_power_progress(power);
  // Negative progress selects the plain box without a gauge.
  if (progress >= 0)
    gauge(b, progress);
  else
    draw_gui_sprite(b.x, b.y, panel_sprite(26));
  const int32_t price = power_first_price(local_player_number, power);
  const bool short_of = dungeon_gold(local_player_number) < price;
  large_icon(b, short_of, local_work_state_is(power_info[power].work_state, -1));
  char text[32];
  std::snprintf(text, sizeof text, "%ld", long(price));
  // The price changes to the coloured digits while it can be paid, in step with the icon chosen
  // above.
  if (!short_of) affordable(text);
  text_at(b.x + 44, b.y + 2, text);
}

void gui_area_amount(Button& b) {
  draw_gui_sprite(b.x, b.y, panel_sprite(26));
  const int item = tool_of(b);
  if (item <= 0 || item >= kWorkshopItems) return;
  // Items 1 to 6 are traps and carry their own number as model; doors begin at 7, so item 8 is
  // door model 2.
  const bool door = item >= 7;
  const int model = door ? item - 6 : item;
  const int32_t stock = trap_model_stock(local_player_number, model, door);
  large_icon(b, stock == 0, local_work_state_is(workshop_item(item).work_state, -1));
  char text[32];
  std::snprintf(text, sizeof text, "@%ld", long(stock));
  text_at(b.x + 44, b.y + 2, text);
}

void gui_area_value_sprite(Button& b) {
  if (!(b.flags & kButtonEnabled) || !b.content) return;
  // The content must point to an int32_t total, unlike the tool boxes, whose content holds a
  // number.
  const int32_t total = *static_cast<const int32_t*>(b.content);
  // The low byte of the index packs row * 4 + column: 9 is row 2, column 1.
  const int row = (b.index & 0xFF) / 4, column = (b.index & 0xFF) % 4;
  const int kind = creature_row_kind(row);
  const Dungeon* d = local_dungeon();
  const int32_t busy = d && kind > 0 && kind < 32 && column < 3 ? d->creatures_by_job_column[kind][column] : 0;
  // Picks one of 15 consecutive sprites by the busy share: 1 of 4 gives 14 / 4 = 3 and all busy
  // gives 14. Capping busy at the total keeps the step from passing 14, and a total of 0 skips the
  // division.
  const int32_t step = total > 0 ? std::min<int32_t>(busy, total) * 14 / total : 0;
  const Sprite* s = panel_sprite(b.sprite + step);
  if (b.left_state || b.right_state)
    draw_gui_sprite_greyed(b.x, b.y - 2, s);
  else
    draw_gui_sprite(b.x, b.y - 2, s);
  char text[16];
  std::snprintf(text, sizeof text, "%ld", long(total));
  // The coloured digits mark a cell whose second job table is nonzero for this kind and column.
  if (d && kind > 0 && kind < 32 && column < 3 && d->creatures_by_job_column_b[kind][column] != 0) affordable(text);
  draw_button_text(b, text);
}

void gui_area_number_sprite(Button& b) {
  draw_gui_sprite(b.x, b.y, panel_sprite(459));
  const int k = tool_of(b);
  const Player* p = player_get(k);
  const Dungeon* d = dungeon_get(k);
  // The background is already drawn, so the row of an absent player stays blank instead of keeping
  // old pixels.
  if (!p || !(p->flags & kPlayerInUse) || !d) return;
  // Either the dungeon's own limit or an empty creature pool counts as full; the sprite then
  // blinks, highlighted on even turns.
  const bool full = d->creature_count >= d->max_creatures || game.creature_pool.empty;
  if (full && !odd_turn())
    draw_gui_sprite_highlighted(b.x, b.y, panel_sprite(b.sprite));
  else
    draw_gui_sprite(b.x, b.y, panel_sprite(b.sprite));
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(d->creature_count));
  draw_button_text(b, text);
}

void gui_area_number(Button& b) {
  draw_gui_sprite(b.x, b.y, panel_sprite(459));
  const int k = tool_of(b);
  const Player* p = player_get(k);
  const Dungeon* d = dungeon_get(k);
  if (!p || !(p->flags & kPlayerInUse) || !d) return;
  draw_gui_sprite(b.x, b.y, panel_sprite(b.sprite));
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(d->room_total));
  draw_button_text(b, text);
}

void gui_area_small_sprite(Button& b) {
  const int k = tool_of(b);
  const Player* me = local_player();
  const Player* other = player_get(k);
  bool allied = false;
  // Odd turns show whether the other player is allied to the local one, even turns the reverse. A
  // mutual alliance gives a steady sprite, a one-sided one flickers between 488 + k and 498.
  // Player 5 shows no alliance on either side.
  if (me && other && k != 5 && local_player_number != 5)
    allied = odd_turn() ? (other->alliances >> local_player_number) & 1 : (me->alliances >> k) & 1;
  const Sprite* s = panel_sprite(allied ? 488 + k : 498);
  if (b.left_state)
    draw_gui_sprite_highlighted(b.x, b.y, s);
  else
    draw_gui_sprite(b.x, b.y, s);
}

void create_floating_spirit(int player) {
  Player* p = player_get(player);
  // Saves the active camera's zoom before the spirit is created; the mask keeps the index within 0
  // to 3.
  if (p != nullptr) p->saved_zoom = p->cameras[p->current_camera & 3].zoom;
  // The heart's place is kept in the dungeon: a player who has lost has no heart left.
  const Dungeon* d = dungeon_get(player);
  const Coord3d heart = d ? Coord3d{d->heart_position[0], d->heart_position[1], d->heart_position[2]} : Coord3d{};
  // Both the player and the dungeon are needed, so the zeroed fallback position above is not used
  // to create anything.
  Thing* spirit = p && d ? create_possession_creature(player, 31, heart) : nullptr;
  if (!spirit) {
    report_error("GUI", __LINE__, "Unable to create floating spirit");
    return;
  }
  if (Person* c = person_of(*spirit)) c->possession_flags |= 0x02;
}
