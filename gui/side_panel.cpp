// The side panel: tab switching, the panel's visibility, the remembered tools and the
// callbacks of the tab panels. Clicks only write the local packet or GUI-local bytes.
#include "gui/side_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/ingame_gui.h"
#include "gui/ingame_internal.h"
#include "gui/menu_catalogue.h"
#include "gui/mouse_clicks.h"
#include "kernel/INITS.h"
#include "kernel/player_actions.h"
#include "core/report_error.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "rooms/MAGIC.h"
#include "rooms/ROOM.h"
#include "rooms/room_kinds.h"
#include "rooms/traps.h"
#include "rooms/doors.h"
#include "rooms/workshop.h"
#include "creatures/creature_kinds.h"
#include "creatures/selection_and_discovery.h"
#include "sound/SOUND.h"

// Starts zeroed except for the two text numbers, which start at -1.
InGameGui ingame = [] {
  InGameGui g{};
  g.objective_text_number = g.text_box_number = -1;
  return g;
}();

namespace {

void report(int line, const char* message) { report_error("GUI", line, message); }

// Menu type opened by each tab, by tab number. set_panel_tab and open_main_panel both depend on
// this order.
constexpr uint8_t kTabPanelTypes[kTabCount] = {7, 2, 3, 4, 5};
constexpr uint8_t kPanelsClosedByTab[] = {2, 3, 4, 7, 5, 31, 35, 32, 38};
// Column of the creature panel for each of the 15 state types: type 5 counts in column 2, type 8
// in column 1.
constexpr int32_t kStateTypeToGuiState[15] = {0, 1, 0, 0, 0, 2, 0, 0, 1, 0, 0, 2, 2, 1, 1};
constexpr int kPanelCreatureKinds = 30;
constexpr int kWorkStateBuildRoom = 2, kWorkStateSell = 23, kWorkStateQuery = 12;
constexpr int kWorkStateCallToArms = 6, kWorkStateSight = 8;

PanelLocalValues& local_values() { return game.front_end_values; }

// Makes the main panel's toggle buttons match the bytes their content points to. Changing those
// bytes does not move the buttons, so call this afterwards; while the main panel is closed it does
// nothing.
void set_main_toggles_from_flags() {
  const int main = menu_slot_of_type(1);
  for (Button& b : gui.buttons)
    if (main >= 0 && (b.flags & kButtonInUse) && b.menu_slot == main && b.kind == kButtonToggle && b.content)
      b.left_state = *static_cast<uint8_t*>(b.content) ? 1 : 0;
}

void remember(RememberedTool& tool, int kind, int sprite, int tooltip) {
  tool.kind = kind;
  tool.sprite = sprite;
  tool.tooltip = tooltip;
}

void refit_engine_window() {
  // The left 140 units are kept free just when the view leaves room for the panel and the panel is
  // shown. Call this after changing kSidePanelShown, or the window keeps its old fit.
  const bool leave = (game.header.flags13 & kViewLeavesPanel) && (game.header.flags12 & kSidePanelShown);
  set_engine_window(leave ? 140 : 0, 0, gui_screen_width(), gui_screen_height());
}

// View type 2 has its own pages, so showing and hiding goes to them instead of the ordinary panel.
void apply_panel_shown(bool shown) {
  const Player* p = local_player();
  if (p && p->view_type == 2)
    set_possession_panel_visible(shown);
  else
    set_panel_visible(shown);
  refit_engine_window();
}

bool in_list(int kind) {
  return std::find(ingame.creature_list, ingame.creature_list + ingame.creature_count, kind) !=
         ingame.creature_list + ingame.creature_count;
}

// Closes the gap and keeps the order of the rest, so the other rows don't get shuffled. The last
// slot keeps its old value but lies past creature_count.
void remove_from_list(int kind) {
  for (int i = 0; i < ingame.creature_count; ++i) {
    if (ingame.creature_list[i] != kind) continue;
    std::copy(ingame.creature_list + i + 1, ingame.creature_list + ingame.creature_count, ingame.creature_list + i);
    --ingame.creature_count;
    return;
  }
}

int kind_count(const Dungeon& d, int kind) {
  // Imps have a counter of their own; a kind outside the table counts as 0.
  if (kind == kImpKind) return d.imp_count;
  return kind >= 0 && kind < kDungeonCreatureKinds ? d.creatures_of_kind[kind] : 0;
}

// Cell buttons pack row * 4 + column into the low byte: 13 is row 3, column 1.
int cell_row(const Button& b) { return (b.index & 0xFF) / 4; }
int cell_column(const Button& b) { return (b.index & 0xFF) % 4; }

void pick_up(int kind, int column) { pick_up_next_creature(kind, column, local_player_number); }

int32_t computer_type(int player) {
  // A player number out of range reads as type 0, which maintain_assistant accepts as legal.
  if (player < 0 || player >= kPlayerCount) return 0;
  return game.computers[player].type;
}

bool player_in_use(int k) {
  const Player* p = player_get(k);
  return p && (p->flags & kPlayerInUse);
}

// The power kind a tool box or power button shows.
int power_of(const Button& b) { return int(button_number(b)); }

}  // namespace

// --- state and tabs -------------------------------------------------------------------------------

void reset_side_panel_state() {
  install_ingame_menus();
  std::fill(std::begin(ingame.tab_flags), std::end(ingame.tab_flags), 0);
  // Selects tab 1, so open_main_panel will open menu type 2.
  ingame.tab_flags[1] = 1;
  std::fill(std::begin(ingame.creature_list), std::end(ingame.creature_list), 0);
  // Imps hold entry 0 for good: creature_row_kind maps row 0 to them, and compute_tab_list does
  // not remove them.
  ingame.creature_list[0] = kImpKind;
  ingame.creature_count = 1;
  ingame.creature_scroll = 0;
  std::memset(ingame.creature_cells, 0, sizeof ingame.creature_cells);
  std::memset(ingame.battle_rows, 0, sizeof ingame.battle_rows);
  ingame.possession_panel_memory[0] = ingame.possession_panel_memory[1] = 0;
  ingame.instance_page_flag = 1;
}

int remembered_panel_state() { return (game.header.flags12 & kSidePanelRemembered) ? 1 : 0; }

void gui_click_tab(Button& b) {
  // The low byte of the index is the menu type to open. A click on the tab whose panel is already
  // open changes nothing.
  const int type = b.index & 0xFF;
  if (menu_is_open(type)) return;
  set_main_toggles_from_flags();
  // The other panels close before the new one opens, so that two of them don't share the same
  // place.
  for (uint8_t t : kPanelsClosedByTab)
    if (menu_is_open(t)) close_menu_by_type(t);
  open_menu_by_index(type);
}

void maintain_tab(Button& b) { set_button_enabled(b, !local_player_lost()); }

void set_panel_tab(int type) {
  // Clearing first leaves at most one tab lit.
  std::fill(std::begin(ingame.tab_flags), std::end(ingame.tab_flags), 0);
  // Tab 0 stands for four menu types, so it is handled apart and the loop starts at 1. Type 4
  // lights tab 3; type 38 lights none.
  if (type == 7 || type == 31 || type == 35 || type == 32) ingame.tab_flags[0] = 1;
  for (int i = 1; i < kTabCount; ++i)
    if (type == kTabPanelTypes[i]) ingame.tab_flags[i] = 1;
  set_main_toggles_from_flags();
}

void open_main_panel() {
  if (!menu_is_open(1)) open_menu_by_index(1);
  // Opens the first flagged tab and stops there; with no flag set the main panel stays alone.
  for (int i = 0; i < kTabCount; ++i)
    if (ingame.tab_flags[i]) {
      open_menu_by_index(kTabPanelTypes[i]);
      return;
    }
}

void restore_menus_after_load() {
  PanelLocalValues& v = local_values();
  constexpr uint8_t kValidPanels[] = {2, 3, 4, 5, 7, 31, 32, 35, 38};
  // The loaded values are checked before use. Type 0 is legal and means that no panel was open; an
  // unknown type is reported and treated the same way.
  if (v.current_panel_type && std::find(std::begin(kValidPanels), std::end(kValidPanels), v.current_panel_type) == std::end(kValidPanels)) {
    report(__LINE__, "Saved panel type out of range");
    v.current_panel_type = 0;
  }
  for (RememberedTool* t : {&v.room_tool, &v.power_tool, &v.workshop_tool})
    if (t->kind < 0 || t->kind > 20) {
      report(__LINE__, "Saved tool out of range");
      *t = RememberedTool{};
    }
  const Player* p = local_player();
  const int view = p ? p->view_type : 1;
  // These two views get menu 31 in place of the main panel and its tabs.
  if (view == 2 || view == 3) {
    open_menu_by_index(31);
  } else {
    // Must come first: set_main_toggles_from_flags finds the toggle buttons through the main
    // panel's slot.
    open_menu_by_index(1);
    if (v.current_panel_type) {
      set_panel_tab(v.current_panel_type);
      open_menu_by_index(v.current_panel_type);
      // Repeated after opening, so that the toggles end up agreeing with the tab flags.
      set_main_toggles_from_flags();
    } else {
      open_menu_by_index(2);
    }
  }
  // Views 4, 5 and 6 run without the side panel; 4 and 5 are those gui_open_parchment_map asks
  // for.
  const bool shown = view != 4 && view != 5 && view != 6;
  if (shown) {
    game.header.flags12 |= kSidePanelShown;
    if (view == 2)
      set_possession_panel_visible(1);
    else
      set_panel_visible(1);
  } else {
    game.header.flags12 &= uint8_t(~kSidePanelShown);
    set_panel_visible(0);
  }
  // Comes last because it reads the kSidePanelShown bit set or cleared above.
  refit_engine_window();
}

void show_side_panel(int shown) {
  if (shown)
    game.header.flags12 |= kSidePanelShown;
  else
    game.header.flags12 &= uint8_t(~kSidePanelShown);
  // The flag is already updated here, as the refit at the end of apply_panel_shown reads it.
  apply_panel_shown(shown);
}

void toggle_side_panel() { show_side_panel(!(game.header.flags12 & kSidePanelShown)); }
// Flips the bit alone: menus and engine window stay as they are, unlike with toggle_side_panel.
void toggle_side_panel_flag() { game.header.flags12 ^= kSidePanelShown; }

void set_possession_panel_visible(int shown) {
  constexpr int kPages[2] = {31, 35};
  if (!shown) {
    for (int i = 0; i < 2; ++i) {
      const int slot = menu_slot_of_type(kPages[i]);
      // Notes which page was visible so that the next show can bring it back; a page that isn't
      // open counts as hidden. Each hide stores what it finds, so a second hide in a row stores
      // zeros.
      ingame.possession_panel_memory[i] = slot >= 0 ? gui.menus[slot].visible : 0;
      if (slot >= 0) gui.menus[slot].visible = 0;
    }
    return;
  }
  // Page 31 goes before 35, and one page at most returns. If neither was visible at the last hide,
  // nothing appears.
  if (ingame.possession_panel_memory[0])
    show_menu_of_type(31);
  else if (ingame.possession_panel_memory[1])
    show_menu_of_type(35);
}

// --- main panel ------------------------------------------------------------------------------------

void gui_zoom_out(Button&) {
  // Halves the zoom down to 128: 256 gives 128, where further clicks send nothing.
  if (const Player* p = local_player(); p && p->map_zoom > 128) send_local_action(PCKT_SET_MAP_ZOOM, uint16_t(p->map_zoom / 2));
}

void gui_zoom_in(Button&) {
  // Doubles the zoom up to 2048, the counterpart of the limit in gui_zoom_out.
  if (const Player* p = local_player(); p && p->map_zoom < 2048) send_local_action(PCKT_SET_MAP_ZOOM, uint16_t(p->map_zoom * 2));
}

void gui_open_parchment_map(Button&) {
  close_all_dialogs();
  const bool shown = game.header.flags12 & kSidePanelShown;
  // Stores whether the panel is shown, for remembered_panel_state to report later.
  game.header.flags12 = uint8_t((game.header.flags12 & ~kSidePanelRemembered) | (shown ? kSidePanelRemembered : 0));
  // A network game takes the second branch in every screen mode.
  const bool network = game.header.network_flags & kNetworkGame;
  // The GUI is 640 units wide in every mode: the small screen is told by its mode.
  if (!network && draw_state.mode_index == MODE_320_200_8) {
    send_local_action(PCKT_SET_VIEW_TYPE, 5);
  } else {
    // Hides the panel itself, and what it returns replaces the remembered state stored above.
    const int previous = set_panel_visible(0);
    game.header.flags12 = uint8_t((game.header.flags12 & ~kSidePanelRemembered) | (previous ? kSidePanelRemembered : 0));
    send_local_action(PCKT_SET_VIEW_TYPE_SAVE_MODE, 4);
  }
  close_option_dialogs();
}

void gui_toggle_assistant(Button&) {
  if (!local_player_lost()) send_local_action(PCKT_TOGGLE_ASSIST);
}

void maintain_assistant(Button& b) {
  const int32_t type = computer_type(local_player_number);
  // Legal types are 0 to 9. Outside them the button keeps the tooltip it had.
  if (type < 0 || type > 9) {
    report(__LINE__, "Illegal computer player");
    return;
  }
  // Types 6 to 9 have texts 729 to 732: type 8 gives 729 + 8 - 6 = 731.
  b.tooltip = type >= 6 ? int16_t(729 + type - 6) : kNoTooltip;
}

// --- rooms -------------------------------------------------------------------------------------------

void gui_choose_room(Button& b) {
  const int kind = int(button_number(b));
  send_local_action(PCKT_SET_WORK_STATE, kWorkStateBuildRoom, uint16_t(kind));
  // The tool is remembered on this side without waiting for the packet, so maintain_room_info can
  // fill the info box from it.
  remember(local_values().room_tool, kind, room_kind_sprites(kind).panel_sprite, b.tooltip);
}

void gui_zoom_room(Button& b) {
  const int kind = int(button_number(b));
  zoom_to_next_room_of_kind(kind);
  // Zooming to a room also makes it the remembered tool, without changing the work state.
  remember(local_values().room_tool, kind, room_kind_sprites(kind).panel_sprite, b.tooltip);
}

void gui_hover_room(Button& b) { gui.hovered_room_kind = uint8_t(button_number(b)); }

void maintain_room(Button& b) {
  const Dungeon* d = local_dungeon();
  const int kind = int(button_number(b));
  // The range test guards the table, and kind 0, no room, stays disabled.
  set_button_enabled(b, d && kind > 0 && kind < kDungeonRoomKinds && d->room_available[kind]);
}

void maintain_never(Button& b) { set_button_enabled(b, false); }

void gui_sell_room(Button&) {
  // Empties the info box, since selling belongs to no room kind.
  local_values().room_tool = RememberedTool{};
  send_local_action(PCKT_SET_WORK_STATE, kWorkStateSell);
}

void maintain_room_info(Button& b) {
  const RememberedTool& t = local_values().room_tool;
  // The kind itself is stored in the pointer field, and tool_of in the panel drawing reads it back
  // as a number. It must not be dereferenced.
  b.content = reinterpret_cast<void*>(intptr_t(t.kind));
  b.sprite = int16_t(t.sprite);
  // A stored tooltip of 0 stands for none.
  b.tooltip = int16_t(t.tooltip ? t.tooltip : kNoTooltip);
  const Dungeon* d = local_dungeon();
  // Availability is asked again on each call, so a remembered room that is no longer available
  // disables the box.
  set_button_enabled(b, d && t.kind > 0 && t.kind < kDungeonRoomKinds && d->room_available[t.kind]);
}

// --- powers -----------------------------------------------------------------------------------------

namespace {
void remember_power(const Button& b) {
  const int power = power_of(b);
  // A power out of range gets sprite 0 instead of a read past the table.
  const int sprite = power > 0 && power < kPowerKinds ? power_info[power].panel_sprites[1] : 0;
  remember(local_values().power_tool, power, sprite, b.tooltip);
}
}  // namespace

void gui_click_choose_spell(Button& b) {
  const int power = power_of(b);
  remember_power(b);
  if (power <= 0 || power >= kPowerKinds || power_info[power].panel_action == 0) {
    report(__LINE__, "Stupid spell chosen");
    return;
  }
  // The row supplies both the packet action and its argument. Call to Arms and Sight act as
  // switches: choosing one while the player is already in its work state sends the packet that
  // ends it.
  const PowerInfo& row = power_info[power];
  const Player* p = local_player();
  const int work_state = p ? p->work_state : 0;
  if (row.work_state == kWorkStateCallToArms && row.panel_action == PCKT_SET_WORK_STATE && work_state == kWorkStateCallToArms) {
    send_local_action(PCKT_CALL_TO_ARMS_OFF);
  } else if (row.work_state == kWorkStateSight && row.panel_action == PCKT_SET_WORK_STATE && work_state == kWorkStateSight) {
    send_local_action(PCKT_CLOSE_SIGHT);
  } else {
    send_local_action(uint8_t(row.panel_action), uint16_t(row.work_state));
  }
}

void gui_click_select_spell_menu(Button& b) {
  remember_power(b);
  const int power = power_of(b);
  const Dungeon* d = local_dungeon();
  // The gold must exceed the first level's price; an equal amount opens nothing. Hold Audience
  // leads to menu 17, the other powers to menu 30. The power has been remembered in either case.
  if (d && d->total_gold > power_level_cost(power, 0)) open_menu_by_index(power == kPowerHoldAudience ? 17 : 30);
}

void gui_zoom_power(Button& b) {
  send_local_action(PCKT_ZOOM_TO_POWER, uint16_t(power_of(b)));
  remember_power(b);
}

void maintain_power(Button& b) {
  const int power = power_of(b);
  const Dungeon* d = local_dungeon();
  bool on = d && power > 0 && power < kDungeonPowerKinds && d->power_count[power] != 0;
  // The start turn is kept for the whole game, so Armageddon is disabled for the local player
  // whoever began it. Hold Audience looks at the local dungeon alone.
  if (power == kPowerArmageddon && game.program_values.armageddon_start_turn != 0) on = false;
  if (power == kPowerHoldAudience && d && d->hold_audience_start_turn != 0) on = false;
  set_button_enabled(b, on);
}

void maintain_power_info(Button& b) {
  const RememberedTool& t = local_values().power_tool;
  b.content = reinterpret_cast<void*>(intptr_t(t.kind));
  b.sprite = int16_t(t.sprite);
  b.tooltip = int16_t(t.tooltip ? t.tooltip : kNoTooltip);
  const Dungeon* d = local_dungeon();
  // Asks just for ownership of the power; the running-spell tests of maintain_power are not
  // applied to the info box.
  set_button_enabled(b, d && t.kind > 0 && t.kind < kDungeonPowerKinds && d->power_count[t.kind] != 0);
}

void gui_floating_spirit(Button&) { send_local_action(PCKT_FLOATING_SPIRIT); }

// --- workshop ---------------------------------------------------------------------------------------

namespace {
void remember_item(const Button& b) {
  const int item = int(button_number(b));
  // Item 0 or one past the table is remembered with sprite 0.
  remember(local_values().workshop_tool, item, item > 0 && item < kWorkshopItems ? workshop_item(item).panel_sprite : 0, b.tooltip);
}
// The same split as in gui_area_amount: 1 to 6 are traps, 7 and up doors.
bool item_is_door(int item) { return item >= 7; }
}  // namespace

void gui_click_choose_trap(Button& b) {
  const int item = int(button_number(b));
  if (item <= 0 || item >= kWorkshopItems) return;
  const WorkshopItem& w = workshop_item(item);
  // The packet carries the model from the item table, not the item number: doors count their
  // models afresh.
  send_local_action(PCKT_SET_WORK_STATE, uint16_t(w.work_state), uint16_t(w.model));
  remember_item(b);
}

void gui_zoom_trap(Button& b) {
  const int item = int(button_number(b));
  if (item <= 0 || item >= kWorkshopItems) return;
  const WorkshopItem& w = workshop_item(item);
  // Doors and traps number their models separately, so the item decides which search receives the
  // model.
  if (item_is_door(item))
    zoom_to_next_door_of_model(w.model, local_player_number);
  else
    zoom_to_next_trap_of_model(w.model, local_player_number);
  remember_item(b);
}

// Writes the door or the trap field according to the item and leaves the other one alone.
void gui_hover_trap(Button& b) {
  const int item = int(button_number(b));
  if (item <= 0 || item >= kWorkshopItems) return;
  (item_is_door(item) ? gui.hovered_door_model : gui.hovered_trap_model) = uint8_t(workshop_item(item).model);
}

void maintain_trap(Button& b) {
  const int item = int(button_number(b));
  const Dungeon* d = local_dungeon();
  bool on = false;
  if (d && item > 0 && item < kWorkshopItems) {
    const int model = workshop_item(item).model;
    // Door models run from 1 to 4 and trap models from 1 to 6; the bounds are tested before the
    // tables are read.
    on = item_is_door(item) ? (model > 0 && model < 5 && d->door_known[model]) : (model > 0 && model < 7 && d->trap_known[model]);
  }
  set_button_enabled(b, on);
}

void gui_sell_trap(Button&) {
  local_values().workshop_tool = RememberedTool{};
  send_local_action(PCKT_SET_WORK_STATE, kWorkStateSell);
}

void maintain_workshop_info(Button& b) {
  const RememberedTool& t = local_values().workshop_tool;
  b.content = reinterpret_cast<void*>(intptr_t(t.kind));
  b.sprite = int16_t(t.sprite);
  b.tooltip = int16_t(t.tooltip ? t.tooltip : kNoTooltip);
  const Dungeon* d = local_dungeon();
  bool on = false;
  if (d && t.kind > 0 && t.kind < kWorkshopItems) {
    const int model = workshop_item(t.kind).model;
    // The info box needs a crate of the model in stock, where maintain_trap needs the model to be
    // known.
    on = item_is_door(t.kind) ? (model > 0 && model < 5 && d->door_crates[model]) : (model > 0 && model < 7 && d->trap_crates[model]);
  }
  set_button_enabled(b, on);
}

// --- creatures ----------------------------------------------------------------------------------------

void compute_tab_list() {
  const Dungeon* d = local_dungeon();
  if (!d) return;
  // New kinds go to the end, so rows already listed keep their place. A full list takes no more.
  for (int kind = 1; kind <= kPanelCreatureKinds; ++kind)
    if (d->creatures_of_kind[kind] != 0 && !in_list(kind) && ingame.creature_count < kCreatureListSize)
      ingame.creature_list[ingame.creature_count++] = uint16_t(kind);
  // Kinds with no creature left are dropped, except imps, whose entry stays even at zero. This
  // runs after the additions, so a place freed here can be filled on the next call.
  for (int kind = 1; kind <= kPanelCreatureKinds; ++kind)
    if (kind != kImpKind && d->creatures_of_kind[kind] == 0 && in_list(kind)) remove_from_list(kind);
}

int creature_row_kind(int row) {
  if (row == 0) return kImpKind;
  // Row 0 ignores the scroll. The others are shifted by it: row 2 at scroll 3 shows entry 5. A row
  // past the end gives 0, no kind.
  const int at = row + ingame.creature_scroll;
  return at >= 0 && at < ingame.creature_count ? ingame.creature_list[at] : 0;
}

void menu_draw_creature_panel(ActiveMenu& menu) {
  // Six entries or fewer fit without scrolling, so a position left over from a longer list is
  // dropped.
  if (ingame.creature_count < 7) ingame.creature_scroll = 0;
  const int rows = std::clamp<int>(ingame.creature_count, 1, kCreatureRows);
  const Dungeon* d = local_dungeon();
  for (int r = 0; r < rows; ++r) {
    const int kind = creature_row_kind(r);
    int32_t* cells = ingame.creature_cells[r];
    // The totals are rebuilt on each draw; without the reset they would keep growing.
    cells[0] = cells[1] = cells[2] = 0;
    // The dungeon and kind tests sit in the loop condition, so a row without either keeps its
    // three zeros.
    for (int t = 0; d && kind > 0 && kind < 32 && t < 15; ++t) {
      const int32_t column = kStateTypeToGuiState[t];
      if (column < 0 || column > 2) {
        report(__LINE__, "Unknown state_type_to_gui_state[]");
        continue;
      }
      // Column 1 gathers state types 1, 8, 13 and 14, column 2 gathers 5, 11 and 12, and column 0
      // the rest.
      cells[column] += d->creatures_by_state_type[kind][t];
    }
  }
  // The draw flags are shared, so blending is switched on for this one box and the old flags are
  // put back.
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags |= kDrawBlendNewOld;
  const int32_t u = std::max(1, gui_units_per_pixel());
  KyDrawBox((menu.x + 2) / u, (menu.y + 218) / u, 134 / u, 24 / u, gui_bar_colour);
  draw_state.draw_flags = saved;
}

void gui_scroll_creatures_up(Button&) {
  if (ingame.creature_scroll > 0) --ingame.creature_scroll;
}
void gui_scroll_creatures_down(Button&) {
  // Stops when the sixth row shows the last entry: 8 kinds allow a scroll of 2, and row 5 then
  // shows entry 7.
  if (ingame.creature_scroll + 6 < ingame.creature_count) ++ingame.creature_scroll;
}
void maintain_scroll_creatures_up(Button& b) {
  // The arrows are hidden while six rows suffice; otherwise they show, and are disabled at the
  // ends of the list.
  b.flags = uint8_t(ingame.creature_count > 6 ? b.flags | kButtonShown : b.flags & ~kButtonShown);
  set_button_enabled(b, ingame.creature_scroll > 0);
}
void maintain_scroll_creatures_down(Button& b) {
  b.flags = uint8_t(ingame.creature_count > 6 ? b.flags | kButtonShown : b.flags & ~kButtonShown);
  // The same limit as in gui_scroll_creatures_down, so the two must change together.
  set_button_enabled(b, ingame.creature_scroll < ingame.creature_count - 6);
}

// A kind of -1 leaves the kind open. The row callbacks leave the column open in the same way, and
// the cell callbacks fix both.
void gui_pick_up_column(Button& b) { pick_up(-1, int(button_number(b))); }
void gui_zoom_column(Button& b) { zoom_to_next_creature(-1, int(button_number(b))); }
// For row buttons the low byte is the row itself, without the factor of 4 used for cells.
void gui_pick_up_row(Button& b) { pick_up(creature_row_kind(b.index & 0xFF), -1); }
void gui_zoom_row(Button& b) { zoom_to_next_creature(creature_row_kind(b.index & 0xFF), -1); }
void gui_pick_up_cell(Button& b) { pick_up(creature_row_kind(cell_row(b)), cell_column(b)); }
void gui_zoom_cell(Button& b) { zoom_to_next_creature(creature_row_kind(cell_row(b)), cell_column(b)); }

namespace {
void maintain_row(Button& b, int row) {
  const int kind = creature_row_kind(row);
  const Dungeon* d = local_dungeon();
  // Enabled and shown are separate: a listed kind with nobody left stays on screen but is
  // disabled, and a row past the list is hidden.
  set_button_enabled(b, d && kind > 0 && kind_count(*d, kind) > 0);
  b.flags = uint8_t(row < ingame.creature_count ? b.flags | kButtonShown : b.flags & ~kButtonShown);
}
}  // namespace

void maintain_row_kind(Button& b) {
  const int row = b.index & 0xFF;
  const int kind = creature_row_kind(row);
  // Rows without a kind get sprite 0 and skip the lookup.
  b.sprite = int16_t(kind > 0 ? creature_possession_row(kind).panel[0] : 0);
  maintain_row(b, row);
}
void maintain_cell(Button& b) { maintain_row(b, cell_row(b)); }

uint8_t gui_hovered_creature_kind() {
  if (gui.hovered_button < 0) return 255;
  const Button& b = gui.buttons[gui.hovered_button];
  // The button is recognised by its maintain callback, so giving creature rows or cells another
  // callback would make them read as 255, no creature button. A row past the list gives kind 0.
  if (b.maintain == maintain_row_kind) return uint8_t(creature_row_kind(b.index & 0xFF));
  if (b.maintain == maintain_cell) return uint8_t(creature_row_kind(cell_row(b)));
  return 255;
}

// --- information ----------------------------------------------------------------------------------

void gui_query_tool(Button&) { send_local_action(PCKT_SET_WORK_STATE, kWorkStateQuery); }

void gui_toggle_tendency(Button& b) { send_local_action(PCKT_TOGGLE_TENDENCY, uint16_t(b.index & 0xFF)); }

void maintain_tendency(Button& b) {
  const Dungeon* d = local_dungeon();
  // Tendencies are numbered from 1 in the index, while the bits start at 0: index 2 reads bit 1.
  // The index must be at least 1 for the shift to be valid. gui_toggle_tendency sends the number
  // as it stands.
  const int bit = (b.index & 0xFF) - 1;
  if (d && b.content) *static_cast<uint8_t*>(b.content) = (d->tendencies >> bit) & 1;
}

void maintain_prison_tendency(Button& b) {
  maintain_tendency(b);
  const Dungeon* d = local_dungeon();
  const bool prison = d && d->first_room_of_kind[kRoomPrison] != 0;
  b.sprite = prison ? 350 : 354;
  // The low byte holds the tendency number that maintain_tendency and gui_toggle_tendency read, so
  // it is saved before set_button_enabled and put back after it. Of what that call leaves in the
  // index, the top four bits are kept.
  const uint16_t keep = uint16_t(b.index & 0xFF);
  set_button_enabled(b, prison);
  b.index = uint16_t((b.index & 0xF000) | keep);
}

void maintain_player_row(Button& b) {
  const int k = int(button_number(b));
  if (player_in_use(k)) {
    set_button_enabled(b, true);
    // Written after set_button_enabled, so 0 is the final value; it also undoes the
    // kIndexIgnoresPointer set while the player was absent.
    b.index = 0;
  } else {
    b.index = kIndexIgnoresPointer;
    b.tooltip = kNoTooltip;
  }
}

void gui_toggle_ally(Button& b) {
  // Tests the flag itself, so a click on a row disabled by maintain_ally sends nothing.
  if (b.flags & kButtonEnabled) send_local_action(PCKT_TOGGLE_ALLY, uint16_t(button_number(b)));
}

void maintain_ally(Button& b) {
  const int k = int(button_number(b));
  // The local player's own row stays disabled, as do those of absent players.
  set_button_enabled(b, k != local_player_number && player_in_use(k));
}
