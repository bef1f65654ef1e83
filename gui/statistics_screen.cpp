/*
 * Gathers the local player's end-of-level figures, then shows them on a menu screen with a fixed
 * headline block and a looping list. The figures are written into the dungeon record first and
 * copied to statistics_copy last; drawing and row visits read only that copy, so collection must
 * run before the screen is shown. The timer start resets the scrolling and the speech delay, and
 * each update then moves the list and may start the speech. The done button picks the next
 * front-end state.
 */
#include "gui/statistics_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gui/FRONTEND.h"
#include "gui/FRONTMAP.h"
#include "gui/NEWGUI.h"
#include "gui/frontend_widgets.h"
#include "gui/network_screens.h"
#include "gui/text_output.h"
#include "host/audio.h"
#include "host/clock.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/install_config.h"
#include "core/program_state.h"
#include "programs/variant.h"
#include "platform/Sddsdk.h"
#include "rooms/ROOM.h"
#include "core/records/dungeon_record.h"
#include "core/records/room_record.h"

// Holds record offsets 4503 to 4894, so the last figure, at 4883, fits with its four bytes.
uint8_t statistics_copy[kStatisticsBytes];

namespace {

// Dungeon offsets count from the expansion's record; the base build's is shorter.
constexpr int kFirst = 4503;

// A text number and the record offset of its figure. Offset 4507 is read from byte 4 of the copy,
// since kFirst is subtracted.
struct Row {
  int16_t text;
  int16_t offset;
};
constexpr Row kHeadline[] = {{749, 4507}, {743, 4851}, {746, 4875}, {747, 4859}, {748, 4855}};
// The temple's sacrifices (4687) go under their own text, 793, rather than under the
// scavenging-loss text, which names another counter in this list.
constexpr Row kList[] = {
    {741, 4795}, {742, 4643}, {745, 4811}, {750, 4803}, {751, 4807}, {752, 4815}, {753, 4799}, {755, 4819},
    {756, 4823}, {757, 4827}, {758, 4831}, {759, 4835}, {760, 4839}, {761, 4679}, {762, 4675}, {763, 4671},
    {764, 4847}, {765, 4843}, {766, 4655}, {767, 4867}, {768, 4651}, {769, 4863}, {770, 4871}, {771, 4879},
    {772, 4691}, {773, 4695}, {774, 4771}, {775, 4699}, {776, 4703}, {777, 4707}, {778, 4711}, {779, 4715},
    {780, 4723}, {781, 4727}, {782, 4739}, {783, 4743}, {784, 4747}, {785, 4751}, {786, 4755}, {787, 4883},
    {788, 4763}, {789, 4767}, {790, 4735}, {791, 4775}, {792, 4503}, {794, 4659}, {795, 4683}, {793, 4687},
    {796, 4719}, {797, 4731}, {798, 4759}, {799, 4779}, {800, 4783}, {801, 4787}, {802, 4791},
};
constexpr int kListRows = int(sizeof kList / sizeof kList[0]);

// first_row is the list row at the top, and scroll_offset is how many pixels of it have already
// moved above the edge.
int first_row = 0;
int32_t scroll_offset = 0;
StatisticsObserver statistics_observer = nullptr;
uint32_t speech_time = 0;
bool speech_played = false;

uint8_t* dungeon_bytes(Dungeon& d) { return reinterpret_cast<uint8_t*>(&d); }
// Offsets are given in the expansion's numbering and shifted to the record in use. The copy goes
// through memcpy because an offset such as 4507 need not be aligned for an int32_t.
void put(Dungeon& d, int offset, int32_t value) { std::memcpy(dungeon_bytes(d) + offset - int(dungeon_layout::kShift), &value, 4); }
int32_t shown_value(int offset) {
  int32_t v;
  std::memcpy(&v, statistics_copy + offset - kFirst, 4);
  return v;
}

struct RoomSums {
  int64_t efficiency = 0, slabs = 0;
  int32_t count = 0;
};

// Follows each kind's chain of room indices until index 0 or a missing room. The guard stops after
// kRoomSlots steps, so a chain that loops back on itself still ends.
RoomSums sum_rooms(const Dungeon& d) {
  RoomSums sums;
  for (int kind = 0; kind < kDungeonRoomKinds; ++kind) {
    int guard = 0;
    for (uint16_t i = d.first_room_of_kind[kind]; i != 0 && guard < kRoomSlots; ++guard) {
      const Room* r = room_get(i);
      if (!r) break;
      sums.efficiency += r->efficiency;
      sums.slabs += r->slab_count;
      ++sums.count;
      i = r->next_of_kind;
    }
  }
  return sums;
}

// Whole-number division, held to 10..100: 45 won and 3 lost give 15, while 3 won and 2 lost give
// 1, raised to 10. No losses give 100 and avoid dividing by zero.
int32_t battle_ratio(int32_t won, int32_t lost) {
  if (lost == 0) return 100;
  return std::clamp(won / lost, 10, 100);
}

}  // namespace

// Efficiency 80 and space 50 give 40, and a final score of 800 adds 100. With 12 battles won and 1
// lost the ratio is 12, so 140 gains 16 and the result is 156 * 75 = 11700. Without more wins than
// losses there is no battle bonus.
int32_t level_statistics_score(int32_t efficiency, int32_t space, bool rooms, int32_t final_score, int32_t won,
                               int32_t lost) {
  int64_t base = rooms ? int64_t(efficiency) * space / 100 : 0;
  base += int64_t(final_score) * 100 / 800;
  if (won > lost) base += base * battle_ratio(won, lost) / 100;
  return int32_t(base * 75);
}

void collect_level_statistics() {
  Dungeon* d = dungeon_get(local_player_number);
  if (!d) return;
  const int32_t now = int32_t(host::clock_ms());
  put(*d, 4667, now);
  put(*d, 4795, d->creature_count);
  put(*d, 4799, d->imp_count);
  // Counters 2 and 1 are also passed to the score below, as battles won and lost.
  put(*d, 4803, d->script_counters[2]);
  put(*d, 4807, d->script_counters[1]);
  put(*d, 4811, d->total_gold);
  put(*d, 4815, d->script_counters[5]);
  put(*d, 4819, d->doors_destroyed);
  put(*d, 4823, d->script_counters[3]);
  put(*d, 4827, d->owned_area);
  put(*d, 4831, d->research_points_total / 256);
  put(*d, 4835, d->creatures_scavenged_gained);
  put(*d, 4839, d->creatures_scavenged_lost);
  put(*d, 4843, d->script_counters[4]);
  put(*d, 4847, d->script_counters[6]);
  const RoomSums rooms = sum_rooms(*d);
  // A room efficiency of 256 counts as 100 percent: rooms at 256 and 128 give 384 * 100 / 512 =
  // 75. No rooms give 0.
  const int32_t efficiency = rooms.count ? int32_t(rooms.efficiency * 100 / (int64_t(rooms.count) * 256)) : 0;
  // Rooms covering half the owned area earn the full 100. With 200 slabs owned, 60 room slabs give
  // 60; an owned area below 2 gives 100 without dividing by zero.
  const int32_t half = d->owned_area / 2;
  const int32_t space = half < 1 || rooms.slabs >= half ? 100 : int32_t(rooms.slabs * 100 / half);
  put(*d, 4851, efficiency);
  put(*d, 4859, space);
  put(*d, 4855, level_statistics_score(efficiency, space, rooms.count > 0, d->final_score, d->script_counters[2],
                                       d->script_counters[1]));
  int32_t doors = 0, traps = 0, kinds = 0;
  for (int k = 1; k <= 4; ++k) doors += d->door_crates[k];
  for (int k = 1; k <= 6; ++k) traps += d->trap_crates[k];
  // Adds up the rooms of kinds 2 to 16 except 7, so this can differ from rooms.count, which takes
  // in every chain.
  for (int k = 2; k <= 16; ++k)
    if (k != 7) kinds += count_player_rooms_of_kind(local_player_number, k);
  put(*d, 4863, doors);
  put(*d, 4867, traps);
  put(*d, 4871, kinds);
  int32_t start;
  // The start time is only read here. It must come from the same millisecond clock as now, because
  // their difference becomes the seconds shown.
  std::memcpy(&start, dungeon_bytes(*d) + 4663 - int(dungeon_layout::kShift), 4);
  put(*d, 4875, (now - start) / 1000);
  put(*d, 4879, rooms.count);
  put(*d, 4883, int32_t(game.game_turn));
  // Three rows show offsets that no turn counts into: they take, at the end, figures the
  // dungeon keeps and no other row shows (the imps' digging, the creatures that walked
  // out, the creatures annoyed now), so that every row has something to say.
  put(*d, 4739, d->slabs_dug);
  put(*d, 4743, d->creatures_left);
  put(*d, 4783, d->script_counters[0]);
  // This must follow every put above, or the screen would show the older bytes.
  std::memcpy(statistics_copy, dungeon_bytes(*d) + kFirst - int(dungeon_layout::kShift), kStatisticsBytes);
}

// Allows the speech after three seconds and puts the list back at its first row.
void start_statistics_timer() {
  speech_time = host::clock_ms() + 3000;
  speech_played = false;
  first_row = 0;
  scroll_offset = 0;
}

void set_statistics_observer(StatisticsObserver observer) { statistics_observer = observer; }

void statistics_entered() {
  if (statistics_observer) statistics_observer();
}

// Visits the whole list from its first entry, whatever the scroll position.
void for_each_statistics_row(void (*visit)(const char* label, int32_t value)) {
  for (const Row& r : kHeadline) visit(frontend_text(r.text), shown_value(r.offset));
  for (const Row& r : kList) visit(frontend_text(r.text), shown_value(r.offset));
}

void statistics_update() {
  select_front_font(kFontNormal);
  // This must equal the row spacing in draw_list, or the list would jump when first_row moves on.
  // The font is selected first because the line height depends on it.
  const int32_t step = text_line_height() + 4;
  // With a step of 20, offset 21 becomes 1 and the next row takes over one pixel above the edge,
  // so the movement stays even.
  if (++scroll_offset > step) {
    scroll_offset -= step;
    first_row = (first_row + 1) % kListRows;
  }
  const uint32_t level = game.level_campaign.current_level;
  // Only levels 1 to 20 have the speech, and the flag lets it start once per timer start.
  if (level >= 1 && level <= 20 && !speech_played && host::clock_ms() >= speech_time) {
    speech_played = true;
    frontmap_play_speech(0);
  }
}

namespace {

// The row is clipped to the band [clip_top, clip_bottom), so that a row scrolling
// past the list panel's edge shows the part of it still inside.
void draw_row(const Row& row, int32_t x, int32_t y, int32_t width, int32_t clip_top, int32_t clip_bottom) {
  const uint16_t saved = draw_state.draw_flags;
  set_text_origin(x, y, width);
  set_text_clip(x, clip_top, width, clip_bottom - clip_top);
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextLeft);
  draw_text_block(0, 0, frontend_text(row.text));
  char value[16];
  std::snprintf(value, sizeof value, "%d", shown_value(row.offset));
  // Starts again from the saved flags, so style codes in the label cannot carry over to the
  // figure.
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextRight);
  draw_text_block(0, 0, value);
  draw_state.draw_flags = saved;
}

void draw_headline(Button& b) {
  draw_list_frame(b.x, b.y, 6, false, false);
  select_front_font(kFontNormal);
  int32_t y = b.y + 14;
  for (const Row& r : kHeadline) {
    draw_row(r, b.x + 16, y, b.width - 32, y, y + text_line_height());
    y += text_line_height() + 1;
  }
  // draw_row leaves the text window narrowed to its last row, so the full screen is set again for
  // later drawing.
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

void draw_list(Button& b) {
  draw_list_frame(b.x, b.y, 5, false, false);
  select_front_font(kFontNormal);
  const int32_t top = b.y + 12, bottom = b.y + b.height - 12;
  // The first row starts above the panel by the scrolled part, and draw_row's clip cuts that part
  // off.
  int32_t y = top - scroll_offset;
  // The index wraps, so the first entries follow the last. The added 4 keeps y advancing even if
  // the line height is 0.
  for (int i = 0; y < bottom; ++i, y += text_line_height() + 4)
    draw_row(kList[(first_row + i) % kListRows], b.x + 16, y, b.width - 32, top, bottom);
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

// After a network game the service is started again, with the main menu as the fallback. Otherwise
// a win leads to the high scores and anything else to the campaign map.
void statistics_done(Button&) {
  came_through_main_menu = false;
  if (game.header.network_flags & kNetworkGame) {
    if (!start_selected_network_service()) frontend_set_state(kFrontMainMenu);
    return;
  }
  const bool won = local_player_number < kPlayerCount && game.players[local_player_number].victory_state == 1;
  frontend_set_state(won ? kFrontHighScores : kFrontCampaignMap);
}

}  // namespace

void install_statistics_menu() {
  // The rows and the menu are static because menu_list keeps a pointer to them after this function
  // returns.
  static ButtonInit rows[5] = {};
  static MenuDefinition menu{};
  rows[0] = centred_panel(30, 496, 46, frontend_draw_large_button, 22);
  rows[1] = centred_panel(90, 450, 158, draw_headline, 0);
  rows[1].index = kIndexIgnoresPointer;
  rows[2] = centred_panel(260, 450, 136, draw_list, 0);
  rows[2].index = kIndexIgnoresPointer;
  rows[3] = centred_panel(404, 371, 46, frontend_draw_medium_button, 21);
  rows[3].left_click = statistics_done;
  rows[3].hover = frontend_button_hover;
  rows[4].kind = kButtonListEnd;
  menu.type = 25;
  menu.fade_time = 1;
  menu.buttons = rows;
  menu.width = 640;
  menu.height = 480;
  menu.frame_draw = frontend_draw_menu_background;
  menu_list[25] = &menu;
}
