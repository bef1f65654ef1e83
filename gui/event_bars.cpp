// The event list of the main panel, the message bar with its scrolling text, the
// battle bar and the text box. Opening an event runs on every machine (packet action
// 115); its text and bars are shown for the local player only.
#include "gui/event_bars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "creatures/battle.h"
#include "core/local_player.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/fight_record.h"
#include "core/records/person.h"
#include "creatures/selection_and_discovery.h"
#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/ingame_gui.h"
#include "gui/ingame_internal.h"
#include "gui/mouse_clicks.h"
#include "gui/side_panel.h"
#include "gui/text_output.h"
#include "kernel/objects.h"
#include "kernel/player_actions.h"
#include "core/report_error.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/status_overlays.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"
#include "rooms/ROOM.h"
#include "rooms/room_kinds.h"
#include "rooms/workshop.h"
#include "script/COMMAND.h"
#include "script/SCRIPT.h"
#include "world/MAPWHO.h"

namespace {

void report(int line, const char* message) { report_error("GUI", line, message); }

// The message bar is menu type 16 and the battle bar type 34; show_kind closes one when it opens
// the other, while close_bottom_bars closes the whole list.
constexpr uint8_t kBottomBars[] = {16, 34, 27};
// kLastTextNumber is one past the highest number accepted: 951 still names a text, 952 is refused.
constexpr int kInformationEvent = 21, kQuickInformationEvent = 27, kLastTextNumber = 952;
constexpr uint8_t kBlink[4] = {31, 15, 31, 0};
constexpr size_t kTextBytes = sizeof(TextScrollWindow::text);

// The one window that set_message fills, gui_area_text_scroll draws and the scroll buttons move.
// Text and scroll position live together here, so a change to one has to be matched in the other.
TextScrollWindow& message() { return game.gui_values.message_text; }


// Takes the button's number as an index into the local player's event slots. Event 0 stands for
// none, so a missing dungeon, a number out of range and an empty slot all give the same answer,
// and callers need to test for zero only.
int event_in_button(const Button& b) {
  const Dungeon* d = local_dungeon();
  const intptr_t slot = button_number(b);
  return d && slot >= 0 && slot < kDungeonEventSlots ? d->event_slots[slot] : 0;
}

void close_bottom_bars() {
  for (uint8_t t : kBottomBars)
    if (menu_is_open(t)) close_menu_by_type(t);
}

// A text_height of 0 is also the signal for gui_area_text_scroll to measure the text again.
// Without this call after a change of text, the old height would decide how far the new text can
// scroll.
void clear_scroll(TextScrollWindow& w) {
  w.scroll_offset = 0;
  w.scroll_request = 0;
  w.text_height = 0;
  w.window_height = 0;
}

// Replaces the text but leaves the scroll values alone; activate_event resets those with
// clear_scroll once the final text is in place.
void set_message(const char* text) { copy_text(message().text, kTextBytes, text); }

// "message:\n name" for the kinds that name what they are about, cut to the window's text.
void name_message(const char* name) {
  if (!name || !*name) return;
  const std::string joined = std::string(message().text) + ":\n " + name;
  copy_text(message().text, kTextBytes, joined.c_str());
}

// Finds the trap or door whose box has this model. Entry 0 is skipped because 0 is the answer for
// no match, so valid results run from 1 to 7.
int item_of_box(const uint8_t (&models)[8], int model) {
  for (int i = 1; i < 8; ++i)
    if (models[i] == model) return i;
  return 0;
}

// What an event's target means depends on its kind: a room kind for 5 and 15, a power for 7, a
// workshop item for 8 and 9, and the index of a thing for the other kinds listed here. The thing
// is looked up before the kind is known, so a result found for a room or power number is
// meaningless and those cases must not use it.
const char* event_name(const Event& e) {
  const Thing* t = thing_get(uint32_t(e.target));
  const bool object = t && t->thing_class == kThingObject;
  switch (e.kind) {
    case 5:
    case 15: return language_string(room_kind_row(e.target).name_text);
    case 7: return e.target > 0 && e.target < kPowerKinds ? language_string(power_info[e.target].texts[0]) : "";
    case 8: return e.target > 0 && e.target < 7 ? language_string(workshop_item(e.target).name_text) : "";
    // Doors come after the six traps in the workshop table, so door 1 is item 7 and door 4 is item
    // 10. Case 25 makes the same shift.
    case 9: return e.target > 0 && e.target < 5 ? language_string(workshop_item(e.target + 6).name_text) : "";
    case 6:
    case 10:
    case 16: return t && t->thing_class == kThingCreature ? language_string(creature_stats_of(t->model).name_text) : "";
    case 14: {
      const int power = object ? object_class_entry(object_power_kind, t->model) : 0;
      return power > 0 && power < kPowerKinds ? language_string(power_info[power].texts[0]) : "";
    }
    case 26: {
      const int box = object ? object_class_entry(object_special_kind, t->model) : 0;
      return box > 0 ? language_string(kFirstBoxText + box - 1) : "";
    }
    case 24: {
      const int trap = t ? item_of_box(trap_box_model, t->model) : 0;
      return trap ? language_string(workshop_item(trap).name_text) : "";
    }
    case 25: {
      const int door = t ? item_of_box(door_box_model, t->model) : 0;
      return door > 0 && door < 5 ? language_string(workshop_item(door + 6).name_text) : "";
    }
    default: return "";
  }
}

// Builds on the kind's standard message, which activate_event has already stored: a case either
// replaces that text or appends a name or number to it. The battle case returns early, since
// falling through would open the message bar and close the battle bar again.
void show_kind(int player, Dungeon& d, Event& e) {
  switch (e.kind) {
    case kEventKindBattle:
      if (menu_is_open(16)) close_menu_by_type(16);
      open_menu_by_index(34);
      update_battle_list();
      return;
    case kEventKindObjective: {
      set_message(game.gui_values.objective_text);
      bool listed = false;
      for (int s = 0; s < kDungeonEventSlots; ++s) {
        const Event* other = event_get(d.event_slots[s]);
        listed = listed || (other && other->kind == kEventKindObjective);
      }
      // The pending flag is dropped only when an objective event sits in one of the slots.
      // Otherwise it stays set, and gui_maint_event_button asks for the event to be shown once it
      // gets a button.
      if (listed) ingame.objective_pending = 0;
      break;
    }
    case 12:
      name_message(std::to_string(int(e.target)).c_str());
      break;
    case kInformationEvent:
      // The target is no longer negative here, because activate_event has flipped its sign. That
      // order matters: this test checks the upper bound only and would let a negative number
      // through to language_string.
      if (e.target < kLastTextNumber) {
        set_message(language_string(int(e.target)));
        copy_text(game.gui_values.information_text, sizeof game.gui_values.information_text, message().text);
      }
      break;
    case kQuickInformationEvent:
      set_message(script_quick_text(int(e.target)));
      copy_text(game.gui_values.information_text, sizeof game.gui_values.information_text, message().text);
      break;
    default: name_message(event_name(e)); break;
  }
  (void)player;
  open_menu_by_index(16);
  if (menu_is_open(34)) close_menu_by_type(34);
}

// Battle 0 means no battle, and a battle without members is over, so neither may keep a row.
bool battle_active(int battle) { return battle > 0 && battle < kBattleSlots && game.battles[battle].member_count != 0; }

// Button positions are in units and the drawing calls take pixels, hence the many divisions by
// this value. The floor of 1 keeps them from dividing by zero.
int32_t units() { return std::max(1, gui_units_per_pixel()); }

}  // namespace

// --- opening and closing events --------------------------------------------------------------------------

void activate_event(int player, int event) {
  Dungeon* d = dungeon_get(player);
  Event* e = event_get(event);
  if (!d || !e) return;
  // The dungeon and event records are changed before the is_local return, so that these changes
  // happen for every player on every machine. What follows the return touches the screen only and
  // may differ between machines.
  d->open_event = uint8_t(event);
  // The event record is shared by every machine, so an information text counts as read on
  // all of them, not only where it is shown.
  if ((e->kind == kInformationEvent || e->kind == kQuickInformationEvent) && e->target < 0) e->target = -e->target;
  const EventKind& kind = event_kinds[e->kind % kEventKinds];
  if (is_local(player) && kind.message_text != kNoTooltip) set_message(language_string(kind.message_text));
  // The first row has to be set before show_kind runs, because update_battle_list fills the
  // remaining rows with the battles that follow it.
  if (e->kind == kEventKindBattle) d->battle_panel_state[0] = uint8_t(battle_find_first_for_player(player));
  if (!is_local(player)) return;
  show_kind(player, *d, *e);
  // Comes last, when the text is final, so that the next draw measures the new text and starts it
  // from the top.
  clear_scroll(message());
}

void close_event_message_bars(int player) {
  if (is_local(player)) close_bottom_bars();
}

void gui_maint_event_button(Button& b) {
  const Dungeon* d = local_dungeon();
  const int e = event_in_button(b);
  const Event* ev = event_get(e);
  // While this button's event is the open one, its bar is opened again whenever it is found
  // closed. Closing the menu alone is therefore not enough to be rid of it; open_event has to
  // change as well.
  if (d && e && d->open_event == e) {
    const int wanted = ev && ev->kind == kEventKindBattle ? 34 : 16;
    if (!menu_is_open(wanted)) open_menu_by_index(wanted);
  }
  if (!ev) {
    // With sprite 0 gui_area_list_entry draws nothing, and clearing both press states keeps a held
    // press from carrying over to the next event that lands in this slot.
    set_button_enabled(b, false, kIndexIgnoresPointer);
    b.tooltip = kNoTooltip;
    b.sprite = 0;
    b.left_state = b.right_state = 0;
    return;
  }
  // set_objective_text_string raises the flag, and this request leads through activate_event to
  // show_kind, which clears it. Until then the request is repeated at each call.
  if (ev->kind == kEventKindObjective && ingame.objective_pending) send_local_action(PCKT_SHOW_EVENT, uint16_t(e));
  const EventKind& kind = event_kinds[ev->kind % kEventKinds];
  const bool has_place = ev->x != 0 || ev->y != 0 || ev->target != 0;
  // Information events are created with a negated text number; the sign is the unread mark, and it
  // goes when the event is first opened.
  const bool unread = (ev->kind == 21 || ev->kind == 27) && ev->target < 0;
  const bool blink = (game.game_turn & 1) && ((ev->kind == kEventKindBattle && has_place) || unread);
  // Each kind has four consecutive sprites. With button_sprite 100, gui_area_list_entry draws 100
  // when the button is pressed or its event is open and 101 otherwise; on the odd turns of a blink
  // it draws 102 and 103.
  b.sprite = int16_t(kind.button_sprite + (blink ? 2 : 0));
  b.tooltip = int16_t(kind.tooltip_text);
  set_button_enabled(b, true);
}

void gui_click_event_message(Button& b) {
  const Dungeon* d = local_dungeon();
  const int e = event_in_button(b);
  // A click works as a toggle: on the open event it closes the bars, on another it asks for that
  // event. The bars close here at once, while open_event is left to the packet, as it belongs to
  // the shared state.
  if (d && e && d->open_event == e) {
    send_local_action(PCKT_CLOSE_SHOWN_EVENT);
    close_bottom_bars();
  } else if (e) {
    send_local_action(PCKT_SHOW_EVENT, uint16_t(e));
  }
}

void gui_rclick_event(Button& b) {
  if (const int e = event_in_button(b)) send_local_action(PCKT_CLOSE_EVENT, uint16_t(e));
}

void gui_area_list_entry(Button& b) {
  const Dungeon* d = local_dungeon();
  const bool current = d && event_in_button(b) != 0 && d->open_event == event_in_button(b);
  const bool pressed = b.left_state || b.right_state;
  if (b.sprite) draw_gui_sprite(b.x, b.y, panel_sprite(pressed || current ? b.sprite : b.sprite + 1));
}

// --- objectives, information, the text box ---------------------------------------------------------------

void update_objective_event(int player, int slab_x, int slab_y) {
  // (0, 0) means the objective has no place. x and y then stay 0, which gui_maint_event_present
  // reads as nothing to zoom to.
  const bool placed = slab_x != 0 || slab_y != 0;
  const int32_t x = placed ? slab_x * 256 + 128 : 0, y = placed ? slab_y * 256 + 128 : 0;
  if (find_event(kEventKindObjective, player)) {
    create_event_or_update_last(x, y, kEventKindObjective, player, 0);
  } else if (slab_x == 255 && slab_y == 255) {
    // The pair 255, 255 asks for a creature's position instead of a fixed place. If no such
    // creature is found, no event is made.
    Thing* t = find_first_model6_creature();
    if (t) create_event(t->pos.x, t->pos.y, kEventKindObjective, player, t->index);
  } else {
    create_event_or_update_nearby(x, y, kEventKindObjective, player, 0);
  }
}

void set_objective_text_string(const char* text) {
  copy_text(game.gui_values.objective_text, sizeof game.gui_values.objective_text, text);
  // Only the text changes here. The flag makes the objective's event button open the message bar
  // with the new text.
  ingame.objective_pending = 1;
}

void set_objective_text(int text_number) {
  ingame.objective_text_number = text_number;
  // One number range serves two sources: from kQuickTextBase upwards the script's quick texts,
  // counted from 0 again after the subtraction, and below it the language texts.
  const bool quick = text_number >= kQuickTextBase;
  set_objective_text_string(quick ? script_quick_text(text_number - kQuickTextBase) : language_string(text_number));
}

int create_information_event(int32_t text, int32_t slab_x, int32_t slab_y) {
  if (text < 0 || text >= kLastTextNumber) {
    report(__LINE__, "Information text number out of range");
    return 0;
  }
  // A slab is three map squares of 256 wide, and the added 384 puts the event at its centre. Slab
  // 10 gives 7680 + 384 = 8064, which lies in map square 31, the middle one of squares 30 to 32.
  const bool placed = slab_x != 0 || slab_y != 0;
  const int32_t x = placed ? slab_x * 768 + 384 : 0, y = placed ? slab_y * 768 + 384 : 0;
  // Events are synchronised: every Gaoler gets one, so that all machines hold the same
  // records; each machine shows its own player's.
  int made = 0;
  for (int p = 0; p < kPlayerCount; ++p)
    if ((game.players[p].flags & kPlayerInUse) && p != game.player_numbers.hero_player_number)
      made = create_event(x, y, kInformationEvent, p, -text);
  // The number of the last event made, standing for the whole group; 0 when no player qualified.
  return made;
}

void show_text_box(int text_number) {
  // While a recording is loaded the box is not opened, and the number and text of the last box
  // stay as they were.
  if (game.packet_recording.load_active) return;
  ingame.text_box_number = text_number;
  copy_text(ingame.text_box_text, sizeof ingame.text_box_text, language_string(text_number));
  open_menu_by_index(15);
}

// --- the message bar -------------------------------------------------------------------------------------

int32_t wrap_text_into_box(const char* text) {
  char work[1024];
  copy_text(work, sizeof work, text);
  // Measured as it is drawn, centred, whatever alignment the last caller left.
  uint16_t& flags = draw_state.draw_flags;
  const uint16_t saved = flags;
  flags = uint16_t((saved & ~kTextAlignMask) | kTextCentre);
  const int32_t lines = count_text_lines(work);
  flags = saved;
  // In units, as the window height it is compared with.
  return lines * text_line_height() * units();
}

// A newly created bar starts at the top, with its text still to be measured.
void message_bar_create(ActiveMenu&) { clear_scroll(message()); }

void gui_click_current_event(Button&) {
  if (const Dungeon* d = local_dungeon()) send_local_action(PCKT_ZOOM_TO_EVENT, d->open_event);
}

// Enabled only when the open event has a position or a target, so that a zoom has somewhere to go.
void gui_maint_event_present(Button& b) {
  const Dungeon* d = local_dungeon();
  const Event* e = d ? event_get(d->open_event) : nullptr;
  set_button_enabled(b, e && (e->x != 0 || e->y != 0 || e->target != 0));
}

void gui_click_close_message_bar(Button&) {
  send_local_action(PCKT_CLOSE_SHOWN_EVENT);
  close_bottom_bars();
}

// A click only leaves a request, 1 for up and 2 for down. gui_area_text_scroll carries it out at
// the next draw, where the heights that limit it are known.
void gui_scroll_text_up(Button&) { message().scroll_request = 1; }
void gui_scroll_text_down(Button&) { message().scroll_request = 2; }
// The offset is 0 at the top and falls below zero as the text moves up. Text that fits has an
// offset of 0 or more, so this button stays disabled for it.
void maintain_scroll_text_up(Button& b) { set_button_enabled(b, message().scroll_offset < 0); }
void maintain_scroll_text_down(Button& b) {
  const TextScrollWindow& w = message();
  // The lowest offset is window height less text height, and being within 2 of it counts as the
  // end. With a window of 100 and a text of 250 the end is -150, and the button works while the
  // offset is above -148.
  set_button_enabled(b, (w.window_height - w.text_height) + 2 < w.scroll_offset);
}

void gui_area_text_scroll(Button& b) {
  if (!(b.flags & kButtonEnabled)) return;
  if (!b.content) {
    report(__LINE__, "Button must point to a SCROLL_TEXT_WINDOW data item");
    report(__LINE__, "Cannot have a TEXT_SCROLLING box type without a pointer to a TextScrollWindow");
    return;
  }
  TextScrollWindow& w = *static_cast<TextScrollWindow*>(b.content);
  w.text[sizeof w.text - 1] = '\0';
  const int32_t u = units();
  // The window must be set before the text is measured: wrap_text_into_box is given no width, so
  // the line breaks depend on this shared state.
  set_text_window(b.x / u, b.y / u, b.width / u, b.height / u);
  w.window_height = b.height;
  if (w.text_height == 0) w.text_height = wrap_text_into_box(w.text);
  if (w.text_height <= w.window_height) {
    // Text that fits is centred and ignores requests: a text of 60 in a window of 100 starts at
    // 20.
    w.scroll_offset = (w.window_height - w.text_height) / 2;
  } else if (w.scroll_request != 0) {
    // Indexed by the request: 1 and 2 move by 8, 3 and 4 by a full window, and 5 pages down and
    // round. For a window of 100 and a text of 250, request 4 from -100 reaches -200 and is held
    // at -150, while request 5 goes 0, -100, -200 and then back to 0, since -300 is past the end.
    const int32_t steps[6] = {0, 8, -8, w.window_height, -w.window_height, -w.window_height};
    const int32_t offset = w.scroll_offset + steps[std::min<int>(w.scroll_request, 5)];
    const int32_t text_height = w.text_height, window_height = w.window_height;
    if (w.scroll_request == 5)  // the paging that goes round: past the end it starts again
      w.scroll_offset = offset <= -text_height ? 0 : offset;
    else
      w.scroll_offset = std::clamp<int32_t>(offset, window_height - text_height, 0);
  }
  // Cleared on each draw, so one click moves the text by one step.
  w.scroll_request = 0;
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t((draw_state.draw_flags & ~(kDrawBlendNewOld | kDrawBlendOldNew)) | kTextCentre);
  draw_text_block(0, w.scroll_offset / u, w.text);
  draw_state.draw_flags = saved;
  // The text window is shared by all drawing, so it goes back to the full screen for the next
  // caller.
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

// --- the battle bar --------------------------------------------------------------------------------------

void update_battle_list() {
  Dungeon* d = local_dungeon();
  if (!d) return;
  uint8_t* slots = d->battle_panel_state;
  int last_valid = 0;
  for (int i = 0; i < kBattleRows; ++i) {
    if (!battle_active(slots[i])) slots[i] = 0;
    if (slots[i]) last_valid = slots[i];
  }
  // Moves later battles up while keeping their order: 0, 5, 7 becomes 5, 7, 0.
  for (int i = 0; i < kBattleRows; ++i)
    for (int j = i + 1; j < kBattleRows && !slots[i]; ++j)
      if (slots[j]) slots[i] = slots[j], slots[j] = 0;
  for (int i = 0; i < kBattleRows; ++i) {
    if (slots[i]) continue;
    const int next = battle_next_for_player(local_player_number, last_valid);
    // Stops when no later battle exists or the next one already has a row, so that filling never
    // lists a battle twice.
    if (!next || std::find(slots, slots + kBattleRows, next) != slots + kBattleRows) break;
    slots[i] = uint8_t(next);
    last_valid = next;
  }
  for (int i = 0; i < kBattleRows; ++i) {
    BattleRow& row = ingame.battle_rows[i];
    row = BattleRow{};
    const Battle* battle = slots[i] && slots[i] < kBattleSlots ? &game.battles[slots[i]] : nullptr;
    uint16_t member = battle ? battle->first : 0;
    // Members form a chain through battle_next, ending at 0. The limit of 1000 steps keeps a chain
    // that loops back on itself from hanging the game.
    for (int steps = 0; member && steps < 1000; ++steps) {
      const Thing* t = thing_get(member);
      const Person* p = t ? person_of(*t) : nullptr;
      if (!t || t->thing_class != kThingCreature || !p) {
        // A broken member ends the walk, because its battle_next can't be relied on; the members
        // gathered so far stay listed.
        report(__LINE__, "Dead thing in friend/enemy battle-list");
        break;
      }
      // Whoever is not the local player's counts as an enemy here. Once a side's list is full,
      // further members of that side are passed over, but the walk goes on for the other side.
      if (t->owner == local_player_number) {
        if (row.friend_count < kBattleListSize) row.friends[row.friend_count++] = member;
      } else if (row.enemy_count < kBattleListSize) {
        row.enemies[row.enemy_count++] = member;
      }
      member = p->battle_next;
    }
  }
}

// Moves the rows down by one battle when a later one exists. The new last row is found first and
// the two above are derived from it backwards: 2, 3, 4 becomes 3, 4, 5. The result tells whether
// the first row holds a battle, moved or not.
int update_player_battle(int player) {
  Dungeon* d = dungeon_get(player);
  if (!d) return 0;
  if (d->battle_panel_state[2] && battle_next_for_player(player, d->battle_panel_state[2])) {
    const int next = battle_next_for_player(player, d->battle_panel_state[2]);
    d->battle_panel_state[2] = uint8_t(next);
    d->battle_panel_state[1] = uint8_t(battle_prev_for_player(player, next));
    d->battle_panel_state[0] = uint8_t(battle_prev_for_player(player, d->battle_panel_state[1]));
  }
  return d->battle_panel_state[0] != 0;
}

int player_has_battle(int player) {
  const Dungeon* d = dungeon_get(player);
  return d && d->battle_panel_state[0] != 0;
}

void gui_next_battle(Button&) {
  Dungeon* d = local_dungeon();
  if (!d) return;
  uint8_t* s = d->battle_panel_state;
  const int next = battle_next_for_player(local_player_number, s[2]);
  // At the last battle the rows stay as they are rather than running empty.
  if (!next) return;
  s[2] = uint8_t(next);
  s[1] = uint8_t(battle_prev_for_player(local_player_number, s[2]));
  s[0] = uint8_t(battle_prev_for_player(local_player_number, s[1]));
}

void gui_previous_battle(Button&) {
  Dungeon* d = local_dungeon();
  if (!d) return;
  uint8_t* s = d->battle_panel_state;
  // The mirror of gui_next_battle: the new first row is found first, then the two below it going
  // forwards, so 3, 4, 5 becomes 2, 3, 4.
  const int previous = battle_prev_for_player(local_player_number, s[0]);
  if (!previous) return;
  s[0] = uint8_t(previous);
  s[1] = uint8_t(battle_next_for_player(local_player_number, s[0]));
  s[2] = uint8_t(battle_next_for_player(local_player_number, s[1]));
}

namespace {

// Two buttons share a row, the even index for friends and the odd one for enemies. Index 3 is thus
// the enemy side of row 1.
const BattleRow& row_of(const Button& b) { return ingame.battle_rows[((b.index & 0xFF) / 2) % kBattleRows]; }
bool enemy_side(const Button& b) { return (b.index & 0xFF) % 2 == 1; }

// Enemies are laid out from the left edge and friends from the right, as gui_area_creature_cell
// draws them. With a width of 140 a cell is 20 wide, so a pointer 50 in from the left is on enemy
// 2 or friend 4.
int cell_under_pointer(const Button& b) {
  const int32_t w7 = std::max(1, b.width / 7);
  const int32_t dx = gui_pointer_x() - b.hit_x;
  return enemy_side(b) ? dx / w7 : 6 - dx / w7;
}

// The countdown a hit sets; while it runs the portrait flashes in its owner's colour.
bool recently_hit(const Thing& t) { return int16_t(thing_data_u16(t, 4)) > 0; }

void draw_creature_portrait(const Thing& t, int32_t x, int32_t y) {
  const Person* p = person_of(t);
  if (!p) return;
  const Sprite* s = panel_sprite(creature_possession_row(t.model).panel[0]);
  if (!s) return;
  const int32_t u = units();
  const int owner = std::clamp<int>(t.owner, 0, 5);
  // Both forms of the position are needed: KyDrawSpriteOneColour takes pixels, draw_gui_sprite
  // takes units.
  const int32_t left = (x - s->width * u / 2) / u, top = (y - s->height * u / 2) / u;
  if (!(game.game_turn & 1) || !recently_hit(t))
    draw_gui_sprite(x - s->width * u / 2, y - s->height * u / 2, s);
  else
    KyDrawSpriteOneColour(left, top, s, kOwnerColours[owner]);
  const int32_t half = s->height * u / 2;
  KyDrawBox((x - 8) / u, (y - 8 + half) / u, 16 / u, std::max(1, 6 / u), gui_bar_colour);
  const int32_t m = std::max<int32_t>(1, creature_max_health(t));
  // The bar is 12 units long at full health, inside a 16-unit box with a border of 2. Health 300
  // of 400 gives 9; a result that rounds down to 0 draws no bar.
  const int32_t bar = std::clamp<int32_t>(t.health, 0, m) * 12 / m;
  if (bar > 0)
    KyDrawBox((x - 6) / u, (y - 6 + half) / u, std::max(1, bar / u), std::max(1, 2 / u), kOwnerRoomColours[owner]);
  // One badge per experience level, from sprite 184 on; levels above 9 share sprite 193.
  const Sprite* badge = gui_sprite(184 + std::min<int>(p->experience_level, 9));
  if (badge) draw_gui_sprite(x - badge->width * u / 2, y - badge->height * u / 2, badge);
}

}  // namespace

void gui_area_creature_cell(Button& b) {
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags |= kDrawBlendNewOld;
  const int32_t u = units();
  KyDrawBox(b.x / u, b.y / u, b.width / u, b.height / u, gui_bar_colour);
  draw_state.draw_flags = saved;
  const BattleRow& row = row_of(b);
  const int count = enemy_side(b) ? row.enemy_count : row.friend_count;
  const uint16_t* list = enemy_side(b) ? row.enemies : row.friends;
  const int32_t w7 = b.width / 7;
  for (int i = 0; i < count; ++i) {
    const Thing* t = thing_get(list[i]);
    if (!t) continue;
    const int32_t cx = enemy_side(b) ? b.x + w7 * i + w7 / 2 : b.x + b.width - w7 * i - w7 / 2;
    draw_creature_portrait(*t, cx, b.y + b.height / 2);
    // The outline shows in the last two turns of every four, and its colour changes between them.
    if (t->index == gui.panel_hovered_thing && (game.game_turn & 2)) {
      draw_state.draw_flags = uint16_t((saved | kDrawOutline) & ~(kDrawBlendNewOld | kDrawBlendOldNew));
      KyDrawBox((cx - w7 / 2) / u, b.y / u, std::max(1, w7 / u), std::max(1, b.height / u),
                kBlink[game.game_turn & 3]);
      draw_state.draw_flags = saved;
    }
  }
}

void gui_hover_battle_creature(Button& b) {
  const int cell = cell_under_pointer(b);
  const BattleRow& row = row_of(b);
  const int count = enemy_side(b) ? row.enemy_count : row.friend_count;
  // A creature already hovered is kept, so the first one found stands until
  // gui_click_battle_creature or code elsewhere clears it.
  if (cell < 0 || cell >= 7 || cell >= count || gui.panel_hovered_thing) return;
  const Thing* t = thing_get((enemy_side(b) ? row.enemies : row.friends)[cell]);
  if (!t) return;
  // Positions count 256 to a map square, and the map holds 256 squares to a row: y 4736 and x 1344
  // give square 18 * 256 + 5 = 4613. The creature can be hovered only where the local player has
  // revealed its square.
  const MapElement& m = game.map[(t->pos.y >> 8) * 256 + (t->pos.x >> 8)];
  if (local_player_number < 4 && (map_revealed_bits(m) & (1u << local_player_number))) gui.panel_hovered_thing = t->index;
}

namespace {

// What the bar lets the hand reach for: a creature on the map, not on its way out of a
// hand, in a state it may leave for one; a captive only inside its owner's own room.
bool hand_may_take_from_bar(const Thing& t) {
  if ((t.flags & kThingInLimbo) || (t.move_flags & kMoveCarriedOff)) return false;
  const int state = creature_current_state(t);
  if (t.state == kStateInHand || state == kStateDroppedByHand) return false;
  if (!can_change_creature_state(t, t.state, kStateInHand)) return false;
  if (state >= kStateArriveAtPrison && state <= kStateBeingTortured) {
    const Room* room = room_at_thing_position(t);
    return room && room->owner == t.owner;
  }
  return true;
}

}  // namespace

void gui_click_battle_creature(Button&) {
  Thing* t = thing_get(gui.panel_hovered_thing);
  const Player* p = local_player();
  // Cleared before any test, so each click uses up the hover whether or not it leads to an action.
  gui.panel_hovered_thing = 0;
  if (!t || !p || t->thing_class != kThingCreature) return;
  if (work_state_is_power(p->work_state)) {
    int power = 0;
    // Finds the power behind the current work state, taking the first match among those chosen
    // from the panel. Without a match row 0 is used.
    for (int k = 1; k < kPowerKinds && !power; ++k)
      if (power_info[k].work_state == p->work_state && power_info[k].panel_action == PCKT_SET_WORK_STATE) power = k;
    const PowerInfo& row = power_info[power];
    const bool own = t->owner == local_player_number;
    // The power must act on things at all, and on another player's creature only if it allows
    // that.
    if (!row.targets_thing || (!own && !row.targets_others)) return;
    if (!can_cast_power_at(local_player_number, power, t->pos.x >> 8, t->pos.y >> 8, 0)) return;
    send_local_action(PCKT_USE_POWER_ON_THING, uint16_t(power), t->index);
    return;
  }
  const Dungeon* d = local_dungeon();
  if (t->owner != local_player_number || !d || !hand_may_take_from_bar(*t)) return;
  // The creature at the front of the hand is already held, so it is not asked for a second time.
  if (d->hand_count > 0 && d->hand_things[0] == t->index) {
    report(__LINE__, "EEK! This is what you just picked up a second ago!");
    return;
  }
  send_local_action(PCKT_PICK_UP_THING, t->index);
}

void gui_rclick_battle_creature(Button&) {
  const Thing* t = thing_get(gui.panel_hovered_thing);
  if (t) send_local_action(PCKT_ZOOM_TO_POSITION, t->pos.x, t->pos.y);
}
