/*
 * Backs two scrolling lists: the local player's dead creatures and the creatures in that player's
 * dungeon. The maint callbacks keep each list's scroll offset in step with its count and enable or
 * disable the buttons. Drawing and clicking both add the button's row to the offset and use the
 * same look-up; if they differed, a click would send another entry than the one shown. A click
 * only fills the local player's packet and closes the menu.
 */
#include "rooms/special_menus.h"

#include <algorithm>
#include <cstdio>

#include "creatures/creature_kinds.h"
#include "core/records/person.h"
#include "gui/NEWGUI.h"
#include "gui/mouse_clicks.h"
#include "gui/text_output.h"
#include "gui/menu_records.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "platform/Sddsdk.h"
#include "rooms/SPECIALS.h"

namespace {

// A missing dungeon counts as an empty list, and dead_count is held to 0..kDeadListSize so that
// scrolling never counts entries beyond the array.
int resurrect_count() {
  const Dungeon* d = dungeon_get(local_player_number);
  return d == nullptr ? 0 : d->dead_count < 0 ? 0 : d->dead_count > kDeadListSize ? kDeadListSize : d->dead_count;
}
int transfer_count() {
  const Dungeon* d = dungeon_get(local_player_number);
  return d == nullptr ? 0 : d->creature_count;
}

void set_enabled(Button& button, bool enabled) {
  button.flags = uint8_t(enabled ? button.flags | kButtonEnabled : button.flags & ~kButtonEnabled);
}

// An offset past the end is pulled back before the button is judged: scroll 5 with count 5 becomes
// 4, which enables up and disables down. With the last argument true, an empty list leaves the
// offset alone.
void maint_scroll(Button& button, int32_t& scroll, int count, bool clamp_only_with_entries) {
  if (scroll >= count && (count > 0 || !clamp_only_with_entries)) scroll = count - 1;
  set_enabled(button, button.index == 1 ? scroll > 0 : scroll < count - 1);
}

// Without a local player or a packet for it, the choice is dropped.
void send_local(uint8_t action, uint16_t p1, uint16_t p2) {
  Player* local = player_get(local_player_number);
  if (Packet* packet = local ? player_packet(*local) : nullptr) set_packet_action(*packet, action, p1, p2);
}

int row_of(const Button& button) { return button.index & 0xFF; }

// A number out of range or without a text gives an empty string, so the row formatting never
// receives a null pointer.
const char* language_text(int n) { return n >= 0 && n < kTextStringCount && text_strings[n] ? text_strings[n] : ""; }

// Both texts go on one line in a window laid over the button, one aligned left and one right. The
// flags and the window outlast this call, so the flags are restored and the window is set back to
// the full screen at the end.
void draw_row(const Button& button, int kind, int level) {
  char left[64], right[64];
  creature_list_row_texts(kind, level, left, right, sizeof left);
  // The floor of 1 keeps the divisions below from dividing by zero.
  const int32_t u = std::max(1, gui_units_per_pixel());
  const uint16_t saved = draw_state.draw_flags;
  set_text_window(button.x / u, button.y / u, button.width / u, button.height / u);
  // Centres the line vertically: height 20 with a line height of 8 leaves 6 above.
  const int32_t top = (button.height / u - text_line_height()) / 2;
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextLeft);
  draw_text_block(0, top, left);
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextRight);
  draw_text_block(0, top, right);
  draw_state.draw_flags = saved;
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

}  // namespace

// Each stored value holds the kind in its low byte and the level above it: 0x0205 gives kind 5,
// level 2. When the result is false, the outputs are left unwritten, so callers must test it
// first.
bool resurrect_list_entry(int player, int p, int* kind, int* level) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr || p < 0) return false;
  const int count = d->dead_count;
  int entry = p;
  // A full list is read as a ring that starts at dead_first: with dead_first 2, the last position,
  // kDeadListSize - 1, wraps to entry 1. A list that is not full is read straight from entry 0.
  if (count >= kDeadListSize) {
    if (p >= kDeadListSize) return false;
    const int first = d->dead_first;
    entry = (p + (first < 0 ? 0 : first)) % kDeadListSize;
  } else if (p >= count) {
    return false;
  }
  *kind = d->dead_creatures[entry] & 0xFF;
  *level = d->dead_creatures[entry] >> 8;
  return true;
}

void creature_list_row_texts(int kind, int level, char* left, char* right, int size) {
  if (size <= 0) return;
  std::snprintf(left, size_t(size), " %s", language_text(creature_stats_of(kind).name_text));
  std::snprintf(right, size_t(size), "%s %d ", language_text(406), level + 1);
}

int transfer_list_creature(int player, int p) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr || p < 0 || p >= d->creature_count) return 0;
  const Thing* t = thing_get(d->creature_list);
  // The creatures are chained through their person records, so position 2 means following two
  // links. The kThingSlots limit ends the walk even if the links form a loop.
  for (int n = 0; t != nullptr && n < p && n < kThingSlots; ++n) {
    const Person* person = person_of(*t);
    t = thing_get(person ? person->owner_list_next : 0);
  }
  return t != nullptr ? t->index : 0;
}

void draw_resurrect_entry(Button& button) {
  int kind = 0, level = 0;
  if (resurrect_list_entry(local_player_number, special_menu_state().resurrect_scroll + row_of(button), &kind, &level))
    draw_row(button, kind, level);
}
void resurrect_scroll_up(Button&) {
  if (special_menu_state().resurrect_scroll > 0) --special_menu_state().resurrect_scroll;
}
// The offset may step to the count itself, one past the last entry; maint_scroll then sets it back
// to count - 1.
void resurrect_scroll_down(Button&) {
  if (special_menu_state().resurrect_scroll < resurrect_count()) ++special_menu_state().resurrect_scroll;
}
void maint_resurrect_scroll(Button& button) {
  maint_scroll(button, special_menu_state().resurrect_scroll, resurrect_count(), true);
}
// Rows past the end are disabled: scroll 3 with count 5 leaves only rows 0 and 1 enabled.
void maint_resurrect_entry(Button& button) {
  set_enabled(button, special_menu_state().resurrect_scroll + row_of(button) < resurrect_count());
}
void click_resurrect_entry(Button& button) {
  int kind = 0, level = 0;
  const int p = special_menu_state().resurrect_scroll + row_of(button);
  if (!resurrect_list_entry(local_player_number, p, &kind, &level)) return;
  // The second value packs the player in bits 0..3, the kind in bits 4..11 and the level in bits
  // 12..15: player 0, kind 5, level 2 gives 0x2050.
  send_local(PCKT_RESURRECT_CHOICE, special_menu_state().box,
             uint16_t(local_player_number | kind << 4 | level << 12));
  close_menu_by_type(kResurrectMenu);
}

void draw_transfer_entry(Button& button) {
  const Thing* creature = thing_get(uint32_t(transfer_list_creature(local_player_number,
                                                                    special_menu_state().transfer_scroll + row_of(button))));
  const Person* person = creature ? person_of(*creature) : nullptr;
  if (person != nullptr) draw_row(button, creature->model, person->experience_level);
}
void transfer_scroll_up(Button&) {
  if (special_menu_state().transfer_scroll > 0) --special_menu_state().transfer_scroll;
}
void transfer_scroll_down(Button&) {
  if (special_menu_state().transfer_scroll < transfer_count()) ++special_menu_state().transfer_scroll;
}
void maint_transfer_scroll(Button& button) {
  maint_scroll(button, special_menu_state().transfer_scroll, transfer_count(), false);
}
void maint_transfer_entry(Button& button) {
  set_enabled(button, special_menu_state().transfer_scroll + row_of(button) < transfer_count());
}
// Index 0 means that the row has no creature, so nothing is sent, but the menu still closes. An
// empty resurrect row leaves its menu open instead.
void click_transfer_entry(Button& button) {
  const int creature = transfer_list_creature(local_player_number, special_menu_state().transfer_scroll + row_of(button));
  if (creature != 0) send_local(PCKT_TRANSFER_CHOICE, special_menu_state().box, uint16_t(creature));
  close_menu_by_type(kTransferMenu);
}
