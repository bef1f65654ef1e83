// The catalogue of the in-game menus: every definition of play with its button rows,
// as plain data. Behaviour is in the callbacks the rows name.
#include "gui/menu_catalogue.h"

#include <cstdint>
#include <vector>

#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/creature_panel.h"
#include "gui/event_bars.h"
#include "gui/ingame_gui.h"
#include "core/GameStructure.h"
#include "core/settings.h"
#include "gui/option_dialogs.h"
#include "gui/panel_draw.h"
#include "gui/side_panel.h"
#include "rooms/special_menus.h"

namespace {

// A button row built field by field.
struct Row {
  // Value-initialised, so the callbacks and content that no setter fills do not hold garbage.
  ButtonInit b{};
  Row(uint8_t kind, int32_t id, int16_t x, int16_t y, uint16_t w, uint16_t h) {
    b.kind = kind;
    b.id = id;
    // Both positions start out equal. Only hit() parts them, so a row built without it uses one
    // place for both.
    b.x = b.hit_x = x;
    b.y = b.hit_y = y;
    b.width = w;
    b.height = h;
    b.tooltip = kNoTooltip;
  }
  // Each setter changes the row in place and returns it, which allows the chains below. Setting
  // the same field twice keeps the last value, and options_rows relies on that to replace a look.
  Row& hit(int16_t x, int16_t y) { b.hit_x = x, b.hit_y = y; return *this; }
  Row& look(ButtonCallback draw, int16_t sprite) { b.draw = draw, b.sprite = sprite; return *this; }
  Row& tip(int16_t t) { b.tooltip = t; return *this; }
  Row& left(ButtonCallback c) { b.left_click = c; return *this; }
  Row& right(ButtonCallback c) { b.right_click = c; return *this; }
  Row& both(ButtonCallback c) { b.left_click = b.right_click = c; return *this; }
  Row& hover(ButtonCallback c) { b.hover = c; return *this; }
  Row& keep(ButtonCallback c) { b.maintain = c; return *this; }
  Row& data(void* c) { b.content = c; return *this; }
  // The integer is stored in the content pointer itself, and button_number reads it back. It
  // shares the field with data(), so a row can carry a number or an address but not both, and a
  // number must not be dereferenced.
  Row& number(intptr_t n) { b.content = reinterpret_cast<void*>(n); return *this; }
  Row& index(uint16_t i) { b.index = i; return *this; }
  Row& max(int16_t m) { b.max = m; return *this; }
  Row& closes() { b.closes_menu = 1; return *this; }
  Row& opens(const MenuDefinition* m) { b.menu_to_open = m; return *this; }
  // Lets push_back take a finished chain directly: the row is copied out as a plain ButtonInit and
  // the builder is thrown away.
  operator ButtonInit() const { return b; }
};

// Every row list must finish with this entry. A definition keeps only a pointer to its first row
// and no length, so menu_button_count has nothing else to stop it at the end.
ButtonInit list_end() {
  ButtonInit b{};
  b.kind = kButtonListEnd;
  return b;
}

// The text number travels in the tooltip field and the content stays null.
Row title(int16_t w, int16_t text) { return Row(kButtonNormal, 0, kCentred, 10, w, 32).look(gui_area_text_bar, 2).tip(text); }

// One cell of a tab's 4 × 4 grid: column, row, button id, the number its callbacks receive as
// content, sprite and tooltip. Plain ints keep the tables short, and grid_button narrows them to
// the row's field types.
struct GridCell {
  int c, r, id, item, sprite, tooltip;
};
// Column 3 starts at 98 and ends at 130, inside the panel's width of 140. With grid_y, row 3
// starts at 352 and ends at 388, inside its height of 400, so a fifth column or row would not fit.
int16_t grid_x(int c) { return int16_t(2 + 32 * c); }
int16_t grid_y(int r) { return int16_t(238 + 38 * r); }

// The hit position is 4 pixels right of and below the cell's corner. The room cell {1, 0, 8, 14,
// 79, 625} gets x 34, y 238, hit position 38, 242 and content 14. Callers add the click and
// maintain callbacks.
Row grid_button(const GridCell& g, ButtonCallback draw) {
  return Row(kButtonNormal, g.id, grid_x(g.c), grid_y(g.r), 32, 36)
      .hit(int16_t(grid_x(g.c) + 4), int16_t(grid_y(g.r) + 4))
      .look(draw, int16_t(g.sprite))
      .tip(int16_t(g.tooltip))
      .number(g.item);
}

// The box above the grid on the rooms, powers, defeated and workshop tabs. Its place and sprite
// are fixed here so that they agree between tabs, and each tab supplies just the draw and maintain
// callbacks.
Row tool_box(ButtonCallback draw, ButtonCallback maintain) {
  return Row(kButtonNormal, 0, 8, 210, 46, 44).hit(8, 194).look(draw, 26).keep(maintain);
}

// --- the side panel ------------------------------------------------------------------------------

std::vector<ButtonInit> main_panel_rows(const MenuDefinition* options) {
  // The options definition is stored as a pointer in the row that opens it, so it must already be
  // defined when this runs, though its own rows may still be unbuilt.
  std::vector<ButtonInit> rows;
  rows.push_back(Row(kButtonNormal, 38, 110, 4, 26, 64).hit(114, 4).look(gui_area_simple_button, 237).tip(321).left(gui_zoom_out));
  rows.push_back(Row(kButtonNormal, 39, 110, 70, 26, 64).hit(114, 70).look(gui_area_simple_button, 239).tip(322).left(gui_zoom_in));
  rows.push_back(Row(kButtonNormal, 37, 0, 0, 30, 30).look(gui_area_simple_button, 304).tip(323).left(gui_open_parchment_map));
  rows.push_back(Row(kButtonNormal, 0, 0, 70, 16, 68).look(gui_area_blinking_button, 492).left(gui_toggle_assistant).keep(maintain_assistant));
  rows.push_back(Row(kButtonNormal, 0, 68, 0, 68, 16).look(gui_area_simple_button, 499).tip(722).opens(options));
  // The menu type each tab carries as its index, in the order of tab_flags: information, rooms,
  // powers, workshop, creatures. Tab 1 gets id 2, x 28, sprite 9, tooltip 448 and index 2. Its
  // content is the address of tab_flags[1], so the pressed state lives in ingame and not in the
  // row.
  constexpr uint16_t kTabTypes[kTabCount] = {7, 2, 3, 4, 5};
  for (int i = 0; i < kTabCount; ++i)
    rows.push_back(Row(kButtonToggle, i + 1, int16_t(28 * i), 154, 28, 34)
                       .look(gui_area_toggle_button, int16_t(7 + 2 * i))
                       .tip(int16_t(447 + i))
                       .left(gui_click_tab)
                       .keep(maintain_tab)
                       .index(kTabTypes[i])
                       .data(&ingame.tab_flags[i]));
  // The event buttons stack upwards from the bottom: k = 0 sits at y 360 and k = 12 at y 0. Their
  // ids run from 40 to 52, but the content counts from 1, so a callback that needs a zero-based
  // place must subtract one.
  for (int k = 0; k < 13; ++k)
    rows.push_back(Row(kButtonNormal, 40 + k, 138, int16_t(360 - 30 * k), 24, 30)
                       .look(gui_area_list_entry, 0)
                       .left(gui_click_event_message)
                       .right(gui_rclick_event)
                       .keep(gui_maint_event_button)
                       .number(k + 1));
  // This row has no draw callback, click or content. It is there to give a 94 × 40 area its
  // tooltip.
  rows.push_back(Row(kButtonNormal, 0, 22, 122, 94, 40).tip(441));
  rows.push_back(list_end());
  return rows;
}

// Each cell carries its own column and row, so the order of the entries does not affect the
// layout. These 14 leave columns 2 and 3 of the last row free, which rooms_rows fills with a blank
// cell and the sell tool.
constexpr GridCell kRoomCells[] = {
    {0, 0, 6, 2, 57, 615},   {1, 0, 8, 14, 79, 625},  {2, 0, 7, 13, 59, 624},  {3, 0, 10, 6, 67, 618},
    {0, 1, 9, 3, 61, 616},   {1, 1, 18, 15, 81, 626}, {2, 1, 19, 16, 83, 627}, {3, 1, 13, 8, 75, 621},
    {0, 2, 11, 4, 65, 617},  {1, 2, 17, 5, 63, 619},  {2, 2, 16, 12, 69, 623}, {3, 2, 12, 10, 73, 628},
    {0, 3, 15, 11, 71, 622}, {1, 3, 14, 9, 77, 629},
};

std::vector<ButtonInit> rooms_rows() {
  std::vector<ButtonInit> rows;
  for (const GridCell& g : kRoomCells)
    rows.push_back(grid_button(g, gui_area_room_button).left(gui_choose_room).right(gui_zoom_room).hover(gui_hover_room).keep(maintain_room));
  // The blank cell has item 0 and no clicks, and is kept by maintain_never instead of
  // maintain_room.
  rows.push_back(grid_button({2, 3, 0, 0, 24, kNoTooltip}, gui_area_room_button).keep(maintain_never));
  // The sell tools show their sprite itself: the next one is the sight power's.
  rows.push_back(grid_button({3, 3, 20, 0, 107, 462}, gui_area_plain_icon).left(gui_sell_room));
  rows.push_back(tool_box(gui_area_room_info, maintain_room_info));
  rows.push_back(list_end());
  return rows;
}

// All 16 cells are taken here, so this tab has no blank cell. defeated_rows reuses the positions
// of this table and repeats the id, item, sprite and tooltip of the first entry by hand, so a
// change to that entry has to be made in both places.
constexpr GridCell kPowerCells[] = {
    {0, 0, 36, 18, 114, 647}, {1, 0, 21, 2, 118, 648},  {2, 0, 22, 5, 108, 649},  {3, 0, 27, 11, 122, 654},
    {0, 1, 35, 3, 452, 653},  {1, 1, 23, 6, 116, 650},  {2, 1, 29, 13, 128, 656}, {3, 1, 34, 9, 112, 651},
    {0, 2, 24, 7, 120, 652},  {1, 2, 26, 8, 110, 661},  {2, 2, 25, 10, 124, 657}, {3, 2, 28, 12, 126, 655},
    {0, 3, 30, 15, 314, 658}, {1, 3, 31, 14, 319, 659}, {2, 3, 33, 19, 321, 663}, {3, 3, 32, 16, 317, 660},
};

// The two powers whose button goes to gui_click_select_spell_menu instead of choosing the power
// directly. The test is on the item number, not on the button id or the place in the grid.
bool opens_confirmation(int power) { return power == 9 || power == 19; }

std::vector<ButtonInit> powers_rows() {
  std::vector<ButtonInit> rows;
  for (const GridCell& g : kPowerCells) {
    Row r = grid_button(g, gui_area_spell_button).keep(maintain_power);
    // The confirmed powers get no right click, so zooming to a power is offered just for the
    // others.
    if (opens_confirmation(g.item))
      r.left(gui_click_select_spell_menu);
    else
      r.left(gui_click_choose_spell).right(gui_zoom_power);
    rows.push_back(r);
  }
  rows.push_back(tool_box(gui_area_power_timer, maintain_power_info));
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> defeated_rows() {
  std::vector<ButtonInit> rows;
  // Takes the place of the grid's first cell but is 24 × 24 instead of 32 × 36. Its hit position
  // 8, 250 is the corner 2, 238 plus 6 and 12, the same offsets the blank cells below use.
  rows.push_back(Row(kButtonNormal, 36, 2, 238, 24, 24).hit(8, 250).look(gui_area_spell_button, 114).tip(647).number(18)
                     .left(gui_floating_spirit).keep(maintain_power));
  for (const GridCell& g : kPowerCells) {
    // The floating spirit button already occupies this cell. The other 15 get a plain icon without
    // any callback but the draw one, so the tab keeps its grid while nothing in it can be chosen.
    if (g.c == 0 && g.r == 0) continue;
    rows.push_back(Row(kButtonNormal, 0, grid_x(g.c), grid_y(g.r), 24, 24)
                       .hit(int16_t(grid_x(g.c) + 6), int16_t(grid_y(g.r) + 12))
                       .look(gui_area_plain_icon, 24));
  }
  rows.push_back(tool_box(gui_area_power_timer, maintain_power_info));
  rows.push_back(list_end());
  return rows;
}

constexpr GridCell kWorkshopCells[] = {
    {0, 0, 54, 2, 154, 585}, {1, 0, 55, 3, 156, 586}, {2, 0, 56, 4, 158, 587}, {3, 0, 67, 6, 162, 589},
    {0, 1, 53, 1, 152, 584}, {1, 1, 57, 5, 160, 588}, {0, 2, 58, 7, 166, 594}, {1, 2, 59, 8, 168, 595},
    {2, 2, 60, 9, 170, 596}, {3, 2, 61, 10, 172, 597},
};

std::vector<ButtonInit> workshop_rows() {
  std::vector<ButtonInit> rows;
  for (const GridCell& g : kWorkshopCells)
    rows.push_back(grid_button(g, gui_area_trap_button).left(gui_click_choose_trap).right(gui_zoom_trap).hover(gui_hover_trap).keep(maintain_trap));
  // The ten workshop cells leave six free: columns 2 and 3 of row 1 here, columns 0 to 2 of row 3
  // on the next line, and the last corner for the sell tool. A new workshop cell has to replace
  // one of these blanks or two buttons will overlap.
  for (int c = 2; c <= 3; ++c) rows.push_back(grid_button({c, 1, 0, 0, 24, kNoTooltip}, gui_area_trap_button));
  for (int c = 0; c <= 2; ++c) rows.push_back(grid_button({c, 3, 0, 0, 24, kNoTooltip}, gui_area_plain_icon));
  rows.push_back(grid_button({3, 3, 62, 0, 107, 463}, gui_area_plain_icon).left(gui_sell_trap));
  rows.push_back(tool_box(gui_area_amount, maintain_workshop_info));
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> creatures_rows() {
  std::vector<ButtonInit> rows;
  // Column heads at x 26, 62 and 98, with the column number as content. The sprites do not follow
  // the column order (284, 282, 286), so they are picked one by one while the ids and tooltips
  // count up.
  for (int c = 0; c < 3; ++c)
    rows.push_back(Row(kButtonNormal, 72 + c, int16_t(26 + 36 * c), 192, 38, 24)
                       .look(gui_area_simple_button, int16_t(c == 0 ? 284 : c == 1 ? 282 : 286))
                       .tip(int16_t(302 + c))
                       .left(gui_pick_up_column)
                       .right(gui_zoom_column)
                       .number(c));
  // The scroll buttons are repeat rows and take the same callback on both mouse buttons.
  rows.push_back(Row(kButtonRepeat, 0, 4, 192, 22, 24).look(gui_area_simple_button, 278).both(gui_scroll_creatures_up).keep(maintain_scroll_creatures_up));
  rows.push_back(Row(kButtonRepeat, 0, 4, 364, 22, 24).look(gui_area_simple_button, 280).both(gui_scroll_creatures_down).keep(maintain_scroll_creatures_down));
  for (int r = 0; r < kCreatureRows; ++r) {
    // Drawn where the pointer takes it, beside its row's cells: a kind's portrait drawn
    // a row higher than it is clicked picked up nothing where the player clicked.
    const int16_t hy = r == 5 ? 338 : int16_t(218 + 24 * r);
    // The index is the row on screen, 0 to 5, and not a creature kind.
    rows.push_back(Row(kButtonNormal, 0, 0, hy, 22, 22).look(gui_area_plain_icon, 0).tip(733)
                       .left(gui_pick_up_row).right(gui_zoom_row).keep(maintain_row_kind).index(uint16_t(r)));
    // The index packs row and column with a stride of 4, to match the four columns of
    // creature_cells, of which three get a button. Row 2, column 1 gives 9, which splits back into
    // 9 / 4 = 2 and 9 % 4 = 1. With a stride of 3 the two would no longer agree.
    for (int c = 0; c < 3; ++c)
      rows.push_back(Row(kButtonNormal, 0, int16_t(26 + 36 * c), int16_t(220 + 24 * r), 32, 20)
                         .look(gui_area_value_sprite, 288)
                         .tip(int16_t(734 + c))
                         .left(gui_pick_up_cell)
                         .right(gui_zoom_cell)
                         .keep(maintain_cell)
                         .index(uint16_t(r * 4 + c))
                         .data(&ingame.creature_cells[r][c]));
  }
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> information_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(Row(kButtonNormal, 0, 44, 374, 52, 20).look(gui_area_simple_button, 475).tip(432).left(gui_query_tool));
  // A reference to the global, not a copy: the rows below keep addresses inside it long after this
  // function returns.
  PanelLocalValues& local = game.front_end_values;
  // This row and the next share one click callback, so the index, 1 or 2, is what tells it which
  // tendency was clicked. Each content pointer leads to the matching tendency_mirror entry, 0 or
  // 1.
  rows.push_back(Row(kButtonCycle, 69, 36, 190, 32, 26).look(gui_area_cycle_button_2, 350).tip(307).max(1).index(1)
                     .data(&local.tendency_mirror[0]).left(gui_toggle_tendency).keep(maintain_prison_tendency));
  rows.push_back(Row(kButtonCycle, 70, 74, 190, 32, 26).look(gui_area_cycle_button_2, 346).tip(306).max(1).index(2)
                     .data(&local.tendency_mirror[1]).left(gui_toggle_tendency).keep(maintain_tendency));
  rows.push_back(Row(kButtonNormal, 0, 4, 216, 130, 24).hit(4, 222).look(gui_area_gold_bar, 341).tip(454));
  rows.push_back(Row(kButtonNormal, 0, 2, 246, 60, 24).look(gui_area_research_bar, 61).tip(452));
  rows.push_back(Row(kButtonNormal, 0, 74, 246, 60, 24).look(gui_area_workshop_bar, 75).tip(453));
  // Three buttons for each of four players, all with k as content so that their callbacks find the
  // same player. For k = 1 they sit at y 298 with sprites 325 and 326. The last line ends at y
  // 370, just above the query button at 374.
  for (int k = 0; k < 4; ++k) {
    const int16_t y = int16_t(274 + 24 * k);
    rows.push_back(Row(kButtonNormal, 0, 74, y, 60, 24).look(gui_area_number_sprite, int16_t(323 + 2 * k)).tip(456)
                       .number(k).keep(maintain_player_row));
    rows.push_back(Row(kButtonNormal, 0, 4, y, 60, 24).look(gui_area_number, int16_t(324 + 2 * k)).tip(455)
                       .number(k).keep(maintain_player_row));
    rows.push_back(Row(kButtonNormal, 0, 62, y, 14, 22).look(gui_area_small_sprite, 498).tip(469)
                       .number(k).left(gui_toggle_ally).keep(maintain_ally));
  }
  rows.push_back(list_end());
  return rows;
}

// --- the creature panel pages ---------------------------------------------------------------------

constexpr int16_t kInstanceX[6] = {4, 72, 4, 72, 4, 72};
// With kInstanceX this makes two columns of three, filled row by row: entry 3 is at 72, 318.
constexpr int16_t kInstanceY[6] = {290, 290, 318, 318, 346, 346};

// Has the place and size of the query button in information_rows. It closes the page it sits on,
// and its left click is the step to the next page.
Row page_button() {
  return Row(kButtonNormal, 0, 44, 374, 52, 20).look(gui_area_simple_button, 473).tip(433).left(gui_next_creature_page).closes();
}

std::vector<ButtonInit> creature_page_rows(int first_instance) {
  // Six buttons with consecutive instance numbers. Menu 31 starts at 0 and menu 35 at 4, so the
  // pages show 0 to 5 and 4 to 9, and instances 4 and 5 appear on both.
  std::vector<ButtonInit> rows;
  rows.push_back(Row(kButtonNormal, 0, 80, 200, 56, 24).look(gui_area_creature_anger, 466).tip(291));
  rows.push_back(Row(kButtonNormal, 0, 80, 230, 56, 24).look(gui_area_experience_level, 467).tip(223));
  rows.push_back(Row(kButtonNormal, 0, 4, 262, 126, 14).tip(222));
  for (int i = 0; i < 6; ++i)
    rows.push_back(Row(kButtonNormal, 0, kInstanceX[i], kInstanceY[i], 60, 24).look(gui_area_instance_button, 45)
                       .number(first_instance + i).keep(gui_maint_possession_instances));
  rows.push_back(page_button());
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> creature_values_rows() {
  // A table because the third and fourth tooltips are swapped, so 292 + v would name the wrong
  // values.
  constexpr int16_t kTips[10] = {292, 293, 295, 294, 296, 297, 298, 299, 300, 301};
  std::vector<ButtonInit> rows;
  // Even values go left and odd ones right, two to a line. Value 7 gets x 72, y 226 + 30 * 3 =
  // 316, sprite 338 and tooltip 299.
  for (int v = 0; v < 10; ++v)
    rows.push_back(Row(kButtonNormal, 0, v % 2 ? 72 : 4, int16_t(226 + 30 * (v / 2)), 60, 24)
                       .look(gui_area_text_box, int16_t(331 + v)).tip(kTips[v]).number(v));
  rows.push_back(page_button());
  rows.push_back(list_end());
  return rows;
}

// --- bottom bars ---------------------------------------------------------------------------------

std::vector<ButtonInit> message_bar_rows() {
  std::vector<ButtonInit> rows;
  // The content is the address of the shared message buffer, so a new message needs no change to
  // this row.
  rows.push_back(Row(kButtonNormal, 0, kCentred, 4, 400, 78).look(gui_area_text_scroll, 0).data(&game.gui_values.message_text));
  rows.push_back(Row(kButtonRepeat, 63, 4, 4, 30, 24).look(gui_area_simple_button, 276).tip(466).left(gui_click_current_event).keep(gui_maint_event_present));
  // Either mouse button runs the callback, and the row also closes the bar. The battle bar has the
  // same button, with the same id 64, at its own height.
  rows.push_back(Row(kButtonNormal, 64, 4, 56, 30, 24).look(gui_area_simple_button, 274).tip(465).both(gui_click_close_message_bar).closes());
  rows.push_back(Row(kButtonRepeat, 66, 446, 4, 30, 24).look(gui_area_simple_button, 486).left(gui_scroll_text_up).keep(maintain_scroll_text_up));
  rows.push_back(Row(kButtonRepeat, 65, 446, 56, 30, 24).look(gui_area_simple_button, 272).left(gui_scroll_text_down).keep(maintain_scroll_text_down));
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> battle_bar_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(Row(kButtonRepeat, 0, 446, 72, 30, 24).look(gui_area_simple_button, 272).left(gui_next_battle));
  rows.push_back(Row(kButtonRepeat, 0, 446, 4, 30, 24).look(gui_area_simple_button, 486).left(gui_previous_battle));
  for (int r = 0; r < kBattleRows; ++r)
    for (int side = 0; side < 2; ++side)
      rows.push_back(Row(kButtonNormal, 0, side ? 260 : 42, int16_t(12 + 30 * r), 160, 24)
                         .look(gui_area_creature_cell, 0).index(uint16_t(r * 2 + side))
                         .hover(gui_hover_battle_creature).left(gui_click_battle_creature).right(gui_rclick_battle_creature));
  rows.push_back(Row(kButtonNormal, 0, 214, 34, 24, 24).look(gui_area_panel_sprite, 175));
  rows.push_back(Row(kButtonNormal, 64, 4, 72, 30, 24).look(gui_area_simple_button, 274).tip(465).both(gui_click_close_message_bar).closes());
  rows.push_back(list_end());
  return rows;
}

// --- dialogs -------------------------------------------------------------------------------------

Row dialog_icon(int16_t x, int16_t sprite, int16_t tooltip) {
  // Every icon closes the options menu, and the caller adds the menu that opens in its place.
  return Row(kButtonNormal, 0, x, 36, 46, 64).look(gui_area_normal_button, sprite).tip(tooltip).closes();
}

std::vector<ButtonInit> options_rows(const MenuDefinition* const* menus) {
  // The pointers are copied out of the table here, so the definitions of types 10 to 14 and 37
  // must exist before this runs. An entry still null would leave an icon that closes the options
  // and opens nothing.
  std::vector<ButtonInit> rows;
  rows.push_back(title(155, 716));
  rows.push_back(dialog_icon(12, 23, 725).opens(menus[11]).keep(maintain_network_disabled));
  rows.push_back(dialog_icon(60, 22, 726).opens(menus[12]).keep(maintain_network_disabled));
  rows.push_back(dialog_icon(108, 25, 723).opens(menus[13]));
  rows.push_back(dialog_icon(156, 24, 724).opens(menus[14]));
  // The second look() replaces the draw callback that dialog_icon set, and the sprite number is
  // given again because look() sets both.
  rows.push_back(dialog_icon(204, 501, 728).look(gui_area_simple_button, 501).opens(menus[37]));
  rows.push_back(dialog_icon(252, 26, 727).opens(menus[10]));
  rows.push_back(list_end());
  return rows;
}

// Shared by menus 10, 17 and 30. Cancel has no callback and just closes the dialog, while confirm
// runs the given callback and closes it too. Both buttons have a hit position 2 pixels right of x
// and at y 58, so moving a button takes more than changing its y.
std::vector<ButtonInit> confirmation_rows(int16_t text, int16_t cancel_x, int16_t confirm_x, int16_t w, ButtonCallback confirm, int16_t cancel_tip, int16_t confirm_tip) {
  std::vector<ButtonInit> rows;
  rows.push_back(title(w, text));
  rows.push_back(Row(kButtonNormal, 0, cancel_x, 24, 46, 32).hit(int16_t(cancel_x + 2), 58).look(gui_area_normal_button, 46).tip(cancel_tip).closes());
  rows.push_back(Row(kButtonNormal, 0, confirm_x, 24, 46, 32).hit(int16_t(confirm_x + 2), 58).look(gui_area_normal_button, 48).tip(confirm_tip).left(confirm).closes());
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> load_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(title(155, 719));
  // The content points into ingame.slot_names, which the save dialog uses as well, so both dialogs
  // show the same names. The index is the slot number.
  for (int k = 0; k < kSaveSlots; ++k)
    rows.push_back(Row(kButtonNormal, 0, kCentred, int16_t(58 + 32 * k), 300, 32).look(gui_area_slot_bar, 1).index(uint16_t(k))
                       .data(ingame.slot_names[k]).left(gui_load_slot).keep(maintain_load_slot).closes());
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> save_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(title(155, 720));
  // Here the name can be edited in place. The limit of 15 leaves one byte of the 16 in each slot
  // name for the terminator. All slots share the id kSaveNameFieldId, so the index has to tell
  // them apart.
  for (int k = 0; k < kSaveSlots; ++k)
    rows.push_back(Row(kButtonTextField, kSaveNameFieldId, kCentred, int16_t(58 + 32 * k), 300, 32).look(gui_area_slot_bar, 1)
                       .index(uint16_t(k)).max(15).data(ingame.slot_names[k]).left(gui_save_slot).closes());
  rows.push_back(list_end());
  return rows;
}

// The content is an untyped pointer to the value being cycled, so the compiler will not notice a
// variable of the wrong width.
Row cycle(int16_t x, int16_t hx, int16_t y, int16_t sprite, int16_t tip, int16_t max, void* content, ButtonCallback click) {
  return Row(kButtonCycle, 0, x, y, 46, 64).hit(hx, y).look(gui_area_cycle_button, sprite).tip(tip).max(max).data(content).left(click);
}

std::vector<ButtonInit> graphics_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(title(155, 717));
  rows.push_back(cycle(8, 10, 38, 27, 313, 4, &ingame.edit_shadows, gui_set_shadows));
  rows.push_back(cycle(56, 58, 38, 36, 316, 3, &ingame.edit_view_distance, gui_set_view_distance));
  // This row points straight at the stored setting, whereas the other cycle rows here point at
  // edit copies in ingame.
  rows.push_back(cycle(104, 106, 38, 32, 314, 1, &settings.view_type_option, gui_set_front_view));
  rows.push_back(cycle(32, 32, 90, 42, 315, 1, &ingame.edit_low_walls, gui_set_low_walls).keep(maintain_low_walls));
  // Brightness is a plain button, not a cycle row: it has no content or max, so the row itself
  // holds no value and the stepping is left to the callback.
  rows.push_back(Row(kButtonNormal, 0, 80, 90, 46, 64).look(gui_area_normal_button, 44).tip(317).left(gui_cycle_brightness));
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> sound_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(title(155, 718));
  rows.push_back(Row(kButtonNormal, 0, 8, 28, 46, 64).hit(10, 28).look(gui_area_panel_sprite, 41));
  rows.push_back(Row(kButtonNormal, 0, 8, 80, 46, 64).hit(10, 80).look(gui_area_panel_sprite, 40));
  // The bars point at 32-bit volumes, unlike the single bytes behind the cycle rows in the
  // graphics dialog, and both have a max of 127.
  rows.push_back(Row(kButtonBar, 0, 66, 58, 190, 32).look(gui_area_bar_frame, 0).tip(340).max(127)
                     .data(&ingame.edit_sound_volume).left(gui_set_sound_volume));
  rows.push_back(Row(kButtonBar, 0, 66, 110, 190, 32).look(gui_area_bar_frame, 0).tip(341).max(127)
                     .data(&ingame.edit_music_volume).left(gui_set_music_volume));
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> text_box_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(title(155, 886));
  // The row keeps the address of the text buffer, so whoever shows the box fills text_box_text and
  // leaves the catalogue alone.
  rows.push_back(Row(kButtonNormal, 0, kCentred, 0, 155, 155).look(gui_area_text_bar, 0).data(ingame.text_box_text));
  rows.push_back(Row(kButtonNormal, 0, kCentred, 100, 46, 34).hit(kCentred, 132).look(gui_area_normal_button, 48).closes());
  rows.push_back(list_end());
  return rows;
}

// One layout for two menus: 28 passes true for resurrecting and 29 passes false for transferring.
// The flag only selects callbacks, so a change of position or sprite affects both.
std::vector<ButtonInit> creature_list_rows(int16_t text, bool resurrect) {
  std::vector<ButtonInit> rows;
  rows.push_back(Row(kButtonNormal, 0, kCentred, 10, 200, 32).look(gui_area_text_bar, 2).tip(text));
  // Six entries fit on screen, and the index is the place on screen from 0 to 5, not a position in
  // the scrolled list.
  for (int k = 0; k < 6; ++k)
    rows.push_back(Row(kButtonNormal, 0, kCentred, int16_t(62 + 28 * k), 250, 26)
                       .look(resurrect ? draw_resurrect_entry : draw_transfer_entry, 0).index(uint16_t(k))
                       .left(resurrect ? click_resurrect_entry : click_transfer_entry)
                       .keep(resurrect ? maint_resurrect_entry : maint_transfer_entry));
  // Both scroll buttons share one maintain callback, which needs the index to know the direction:
  // 1 is up, 2 is down.
  rows.push_back(Row(kButtonRepeat, 0, 305, 62, 22, 24).look(gui_area_simple_button, 278).index(1)
                     .left(resurrect ? resurrect_scroll_up : transfer_scroll_up).keep(resurrect ? maint_resurrect_scroll : maint_transfer_scroll));
  rows.push_back(Row(kButtonRepeat, 0, 305, 204, 22, 24).look(gui_area_simple_button, 280).index(2)
                     .left(resurrect ? resurrect_scroll_down : transfer_scroll_down).keep(resurrect ? maint_resurrect_scroll : maint_transfer_scroll));
  rows.push_back(Row(kButtonNormal, 0, kCentred, 258, 100, 32).look(gui_area_text_bar, 1).tip(403).closes());
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> assistant_rows() {
  std::vector<ButtonInit> rows;
  rows.push_back(title(155, 845));
  // Neither index nor number is set, so the flag address in the content is what links a button to
  // its choice. Button 3 has x 156, sprite 509, tooltip 732 and the address of
  // assistant_choice[3].
  for (int i = 0; i < 4; ++i)
    rows.push_back(Row(kButtonToggle, 0, int16_t(12 + 48 * i), 36, 46, 64).look(gui_area_toggle_button, int16_t(503 + 2 * i))
                       .tip(int16_t(729 + i)).data(&game.front_end_values.assistant_choice[i]).left(gui_choose_assistant));
  rows.push_back(list_end());
  return rows;
}

std::vector<ButtonInit> empty_rows() { return {list_end()}; }

// Owns the definitions and their rows, both indexed by menu type. It points into itself: by_type
// into defs, and each definition's buttons into a vector in rows. A copy would therefore still
// point at the original, and adding to a vector after construction could leave buttons dangling.
struct Catalogue {
  MenuDefinition defs[kMenuTypes] = {};
  std::vector<ButtonInit> rows[kMenuTypes];
  const MenuDefinition* by_type[kMenuTypes] = {};

  // Fills everything but the buttons, which the constructor attaches at the end. A non-null
  // by_type entry is what marks a type as defined, and the type must be below kMenuTypes.
  void define(uint8_t type, int16_t x, int16_t y, uint16_t w, uint16_t h, int16_t fade, MenuCallback frame,
              MenuCallback create, uint8_t dialog, uint8_t panel) {
    MenuDefinition& d = defs[type];
    d.type = type;
    d.fade_time = fade;
    d.x = x, d.y = y, d.width = w, d.height = h;
    d.frame_draw = frame;
    d.create = create;
    d.dialog = dialog;
    d.panel = panel;
    by_type[type] = &d;
  }

  // The order matters: first all definitions, then the rows, which store pointers to them, then
  // the link from each definition to its rows. Building rows earlier would store null for menus
  // not yet defined.
  Catalogue() {
    const MenuCallback dialog = menu_draw_dialog, bar = menu_draw_bottom_bar;
    define(1, 0, 0, 140, 400, 1, nullptr, nullptr, 0, 0);
    // Type 38 shares the frame of the ordinary tabs because it holds the defeated version of the
    // powers tab.
    for (uint8_t t : {2, 3, 38, 4}) define(t, 0, 0, 140, 400, 1, nullptr, nullptr, 0, 1);
    define(5, 0, 0, 140, 400, 1, menu_draw_creature_panel, nullptr, 0, 1);
    define(6, 0, 0, 140, 400, 1, nullptr, nullptr, 0, 0);
    define(8, kCentred, kCentred, 308, 120, 1, dialog, nullptr, 1, 0);
    define(9, kCentred, kCentred, 318, 120, 1, dialog, nullptr, 1, 0);
    define(7, 0, 0, 140, 400, 1, nullptr, nullptr, 0, 1);
    define(10, kCentred, kCentred, 264, 116, 1, dialog, nullptr, 1, 0);
    define(11, kCentred, kCentred, 436, 350, 4, dialog, load_menu_create, 1, 0);
    define(12, kCentred, kCentred, 436, 350, 4, dialog, save_menu_create, 1, 0);
    define(13, kCentred, kCentred, 160, 170, 4, dialog, options_create, 1, 0);
    define(14, kCentred, kCentred, 280, 170, 4, dialog, sound_create, 1, 0);
    define(15, kCentred, kCentred, 280, 180, 1, dialog, nullptr, 1, 0);
    define(16, 160, 316, 480, 86, 4, bar, message_bar_create, 0, 0);
    define(17, kCentred, kCentred, 200, 116, 4, dialog, nullptr, 1, 0);
    define(27, 160, 316, 480, 86, 4, bar, nullptr, 0, 0);
    define(28, kCentred, kCentred, 350, 300, 4, dialog, nullptr, 1, 0);
    define(29, kCentred, kCentred, 350, 300, 4, dialog, nullptr, 1, 0);
    define(30, kCentred, kCentred, 200, 116, 4, dialog, nullptr, 1, 0);
    define(31, 0, 0, 140, 400, 1, menu_draw_side_panel, nullptr, 0, 1);
    define(35, 0, 0, 140, 400, 1, menu_draw_side_panel, nullptr, 0, 1);
    define(32, 0, 0, 140, 400, 1, menu_draw_side_panel_2, nullptr, 0, 1);
    define(34, 160, 300, 480, 102, 4, bar, nullptr, 0, 0);
    define(37, kCentred, kCentred, 224, 120, 4, dialog, nullptr, 1, 0);
    // The front end's network screens, whose rows the front end fills.
    for (uint8_t t : {20, 21, 22, 23, 24}) define(t, 0, 0, 640, 480, 1, nullptr, nullptr, 0, 0);

    // Menu 8 is defined by now but has no rows yet. That does no harm, since only the address of
    // its definition is stored and that address stays the same.
    rows[1] = main_panel_rows(by_type[8]);
    rows[2] = rooms_rows();
    rows[3] = powers_rows();
    rows[38] = defeated_rows();
    rows[4] = workshop_rows();
    rows[5] = creatures_rows();
    rows[7] = information_rows();
    rows[8] = options_rows(by_type);
    rows[10] = confirmation_rows(309, 70, 136, 210, gui_quit_level, 311, 310);
    rows[11] = load_rows();
    rows[12] = save_rows();
    rows[13] = graphics_rows();
    rows[14] = sound_rows();
    rows[15] = text_box_rows();
    rows[16] = message_bar_rows();
    rows[17] = confirmation_rows(634, 38, 116, 155, gui_cast_hold_audience, kNoTooltip, kNoTooltip);
    rows[28] = creature_list_rows(428, true);
    rows[29] = creature_list_rows(429, false);
    rows[30] = confirmation_rows(646, 38, 116, 155, gui_cast_armageddon, kNoTooltip, kNoTooltip);
    rows[31] = creature_page_rows(0);
    rows[35] = creature_page_rows(4);
    rows[32] = creature_values_rows();
    rows[34] = battle_bar_rows();
    rows[37] = assistant_rows();
    // Types 6, 9, 20 to 24 and 27 are defined without rows and get a list holding only the end
    // marker, so no definition keeps a null buttons pointer. The pointer is taken last because
    // assigning a vector replaces its storage.
    for (int t = 0; t < kMenuTypes; ++t) {
      if (!by_type[t]) continue;
      if (rows[t].empty()) rows[t] = empty_rows();
      defs[t].buttons = rows[t].data();
    }
  }
};

Catalogue& catalogue() {
  // Built once, on the first call, and kept until the program ends, so the pointers handed out
  // stay valid.
  static Catalogue c;
  return c;
}

}  // namespace

// Fills only empty slots of menu_list, so a menu that was put there earlier wins and a second call
// changes nothing.
void install_ingame_menus() {
  Catalogue& c = catalogue();
  for (int t = 0; t < kMenuTypes; ++t)
    if (c.by_type[t] && !menu_list[t]) menu_list[t] = c.by_type[t];
}

// Returns the catalogue's own definition even if menu_list holds another for that type. The result
// is null for a type out of range or never defined, such as 18.
const MenuDefinition* ingame_menu(int type) {
  return type >= 0 && type < kMenuTypes ? catalogue().by_type[type] : nullptr;
}

// Looks in menu_list, not in the catalogue, so an in-game menu counts as 0 until it is installed.
// The end marker is not counted: the options menu gives 7, its title and six icons. A bad type, an
// empty slot or null buttons also give 0.
int menu_button_count(int type) {
  const MenuDefinition* d = type >= 0 && type < kMenuTypes ? menu_list[type] : nullptr;
  int n = 0;
  for (const ButtonInit* r = d ? d->buttons : nullptr; r && r->kind != kButtonListEnd; ++r) ++n;
  return n;
}
