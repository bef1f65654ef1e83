// Button and menu drawing: sprites by state, bars, boxes and frames.
#include "gui/button_draw.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gui/NEWGUI.h"
#include "gui/event_bars.h"
#include "gui/mouse_clicks.h"
#include "gui/text_output.h"
#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/colour_tables.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "kernel/game_actions.h"
#include "rooms/DUNGEON.h"
#include "rooms/MAGIC.h"
#include "rooms/ROOM.h"
#include "rooms/research.h"
#include "rooms/traps.h"
#include "rooms/doors.h"
#include "rooms/workshop.h"

// cover() paints the unfilled part of the gauges in this colour.
uint8_t gui_bar_colour = 0;
// When not null it must point to at least 64 * 64 = 4096 bytes, because fill_with_texture reads
// indices 0 to 4095. Null makes box_texture fall back on the slab picture.
const uint8_t* panel_texture = nullptr;

namespace {

void report(int line, const char* message) { report_error("NEWGUI", line, message); }

// Passed to fade_table to choose the remap for greyed sprites; kHighlightRemap does the same for
// highlighted ones.
constexpr int kGreyRemap = 12;
constexpr int kHighlightRemap = 44;
// Trap and door buttons share one item numbering: items below 7 are trap models, and item 7 is
// door model 1.
constexpr int kFirstDoorItem = 7;

// Looks up sprite n in a table bounded by its start and end. A table that is not loaded, a
// negative n or an n past the last whole record gives null, which the draw_gui_sprite functions
// skip, so callers need no range checks.
const Sprite* set_sprite(uint8_t* table, uint8_t* end, int n) {
  if (!table || !end || n < 0) return nullptr;
  const int64_t count = (end - table) / int64_t(sizeof(Sprite));
  return n < count ? reinterpret_cast<const Sprite*>(table) + n : nullptr;
}

// Button and menu positions are in GUI units and are divided by this just before drawing. With 2
// units per pixel, x = 640 lands on pixel 320.
int32_t units() { return gui_units_per_pixel(); }

bool pressed(const Button& b) { return b.left_state || b.right_state; }
bool enabled(const Button& b) { return b.flags & kButtonEnabled; }
// Blinking is tied to the parity of the game turn, not to drawn frames, so a blinking face holds
// still while the turn does not advance.
bool odd_turn() { return game.game_turn & 1; }
// For tool buttons the content field holds the room, power or item number itself, cast to a
// pointer. It must not be dereferenced, unlike the content of cycle and toggle buttons, which
// points to a byte.
int value_of(const Button& b) { return int(reinterpret_cast<intptr_t>(b.content)); }
int local() { return local_player_number; }

using SpriteOf = const Sprite* (*)(int);

void plain(SpriteOf set, const Button& b, int n) { draw_gui_sprite(b.x, b.y, set(n)); }
void greyed(SpriteOf set, const Button& b, int n) { draw_gui_sprite_greyed(b.x, b.y, set(n)); }
void lit(SpriteOf set, const Button& b, int n) { draw_gui_sprite_highlighted(b.x, b.y, set(n)); }

// Returns true after reporting a cycle button, and the caller then draws nothing. Cycle buttons
// pick their sprite from a data byte and belong to cycle_look.
bool refuse_cycle(const Button& b) {
  if (b.kind != kButtonCycle) return false;
  report(__LINE__, "Cycle button cannot have a 'gui_area_normal_button' draw function!");
  return true;
}

// Not pressed: sprite + 1 (raised by `odd` on odd turns); pressed: the sprite.
void simple_look(const Button& b, int raise_on_odd_turn) {
  if (pressed(b))
    plain(panel_sprite, b, b.sprite);
  else
    plain(panel_sprite, b, b.sprite + 1 + (odd_turn() ? raise_on_odd_turn : 0));
}

// Draws the sprite chosen by the byte that content points to: sprite 100 with a value of 2 shows
// sprite 102. Buttons of another kind show their base sprite. The set argument selects the GUI or
// the panel table, so both cycle routines share this code.
void cycle_look(SpriteOf set, const Button& b) {
  int n = b.sprite;
  if (b.kind == kButtonCycle) {
    if (!b.content) {
      report(__LINE__, "Cycle button must have a non-null UBYTE Data pointer!");
      return;
    }
    if (b.max == 0) {
      report(__LINE__, "Cycle button must have a non-zero MaxVal!");
      return;
    }
    n += *static_cast<const uint8_t*>(b.content);
  }
  if (!enabled(b))
    greyed(set, b, n);
  else if (pressed(b))
    lit(set, b, n);
  else
    plain(set, b, n);
}

// The room, power and workshop buttons: background 24, then by availability.
struct ToolLook {
  // The trap and door buttons reuse these fields: owned_or_active means that the player has one of
  // the model, and short_of_money means that the stock is zero.
  bool available, owned_or_active, short_of_money, highlight;
};

// A room or power button shows its disabled face whether or not the kind is at hand (an
// unavailable kind is always disabled); a trap or door button shows nothing but the
// background until its model is known.
void tool_button(const Button& b, const ToolLook& look, int disabled_sprite, bool disabled_face_needs_kind) {
  // The background goes down first because the later sprites are drawn at the same position on top
  // of it.
  plain(panel_sprite, b, 24);
  // For an unavailable kind, an enabled button stops at the background. A disabled one goes on to
  // its disabled face for rooms and powers, but also stops here when disabled_face_needs_kind is
  // true, as for traps and doors.
  if (!look.available && (disabled_face_needs_kind || enabled(b))) return;
  if (!enabled(b)) {
    plain(panel_sprite, b, disabled_sprite);
    return;
  }
  if (look.owned_or_active) plain(panel_sprite, b, 27);
  // The sprite after the button's own is the face for something that cannot be paid for or is out
  // of stock.
  const int n = look.short_of_money ? b.sprite + 1 : b.sprite;
  if (look.highlight)
    lit(panel_sprite, b, n);
  else
    plain(panel_sprite, b, n);
}

// The last middle piece is placed from the right edge, so a width that is no multiple of 32 is
// closed by overlap. With width 200 the middles stand at 32, 64, 96 and 128, then at 136, and the
// right end at 168.
void tile_bar(int32_t x, int32_t y, int32_t width, int left, int middle, int right) {
  draw_gui_sprite(x, y, gui_sprite(left));
  for (int32_t at = x + 32; at < x + width - 64; at += 32) draw_gui_sprite(at, y, gui_sprite(middle));
  draw_gui_sprite(x + width - 64, y, gui_sprite(middle));
  draw_gui_sprite(x + width - 32, y, gui_sprite(right));
}

// The boxes' background: the panel texture when one is set, else the slab picture the
// GUI sets load beside their sprites, when it holds a whole texture.
const uint8_t* box_texture() {
  if (panel_texture) return panel_texture;
  return slab_data && slab_data_end && slab_data_end - slab_data >= 64 * 64 ? slab_data : nullptr;
}

// Writes texture pixels straight into the screen buffer, clipped to the graphics window and then
// to the buffer's height and pitch. Without a texture or a buffer it does nothing, and the callers
// still draw their frame.
void fill_with_texture(int32_t x, int32_t y, int32_t w, int32_t h) {
  uint8_t* buffer = graphics_window.screen_buffer;
  const uint8_t* texture = box_texture();
  if (!texture || !buffer) return;
  const int32_t u = units();
  const int64_t left = std::max<int64_t>(int64_t(x / u) + graphics_window.window_x, graphics_window.window_x);
  const int64_t top = std::max<int64_t>(int64_t(y / u) + graphics_window.window_y, graphics_window.window_y);
  const int64_t right = std::min<int64_t>(int64_t((x + w) / u) + graphics_window.window_x,
                                          int64_t(graphics_window.window_x) + graphics_window.window_width);
  const int64_t bottom = std::min<int64_t>(int64_t((y + h) / u) + graphics_window.window_y,
                                           int64_t(graphics_window.window_y) + graphics_window.window_height);
  // The texture is indexed by buffer position, not by position in the box, so the pattern stays
  // fixed to the screen when a box moves and runs on between adjacent boxes. Column 130, for
  // example, reads texture column 2.
  for (int64_t row = top; row < bottom && row < graphics_window.physical_height; ++row)
    for (int64_t col = left; col < right && col < graphics_window.pitch; ++col)
      buffer[row * graphics_window.pitch + col] = texture[(row % 64) * 64 + col % 64];
}

// A frame of pieces 10 to 19: corners 10-13, top and bottom 14-15, sides 16-17, and
// the inner corner ornaments 18-19 of the ornate box.
void frame_pieces(int32_t x, int32_t y, int32_t w, int32_t h, bool ornaments) {
  for (int32_t at = x + 32; at < x + w - 32; at += 32) {
    draw_gui_sprite(at, y, gui_sprite(14));
    draw_gui_sprite(at, y + h - 32, gui_sprite(15));
  }
  for (int32_t at = y + 32; at < y + h - 32; at += 32) {
    draw_gui_sprite(x, at, gui_sprite(16));
    draw_gui_sprite(x + w - 32, at, gui_sprite(17));
  }
  // The corners come after the edges because an edge piece can run into the corner area. With w =
  // 100 the last top piece starts at 64 while the right corner starts at 68, and the corner is
  // painted over it.
  draw_gui_sprite(x, y, gui_sprite(10));
  draw_gui_sprite(x + w - 32, y, gui_sprite(11));
  draw_gui_sprite(x, y + h - 32, gui_sprite(12));
  draw_gui_sprite(x + w - 32, y + h - 32, gui_sprite(13));
  if (ornaments) {
    draw_gui_sprite(x + w / 2 - 16, y, gui_sprite(18));
    draw_gui_sprite(x + w / 2 - 16, y + h - 32, gui_sprite(19));
  }
}

// A true result also guarantees that definition is not null and fade_time is at least 1. The menu
// drawing routines rely on this when they read the definition and divide by the fade time.
bool smooth_fades(const ActiveMenu& m) {
  return frame_rate.measured >= kSmoothFadeFps && m.definition && m.definition->fade_time >= 1;
}

}  // namespace

// This and panel_sprite have the SpriteOf signature, so the look helpers can take either as the
// set to draw from. The table bounds are read on each call, so a reloaded table is picked up at
// once.
const Sprite* gui_sprite(int n) { return set_sprite(gui_table, gui_table_end, n); }
const Sprite* panel_sprite(int n) { return set_sprite(gui2_table, gui2_table_end, n); }

void draw_gui_sprite(int32_t x, int32_t y, const Sprite* s) {
  if (s) KyDrawSprite(x / units(), y / units(), s);
}
void draw_gui_sprite_greyed(int32_t x, int32_t y, const Sprite* s) {
  if (s) KyDrawSpriteRemapped(x / units(), y / units(), s, fade_table(kGreyRemap));
}
void draw_gui_sprite_highlighted(int32_t x, int32_t y, const Sprite* s) {
  if (s) KyDrawSpriteRemapped(x / units(), y / units(), s, fade_table(kHighlightRemap));
}

// --- sprite buttons ---------------------------------------------------------------------------

void gui_area_panel_sprite(Button& b) { plain(gui_sprite, b, b.sprite); }

// Pressed shows sprite + 1 here, the reverse of simple_look, where the pressed face is the sprite
// itself. The artwork order therefore depends on which draw routine a button uses.
void gui_area_normal_button(Button& b) {
  if (refuse_cycle(b)) return;
  if (!enabled(b))
    greyed(gui_sprite, b, b.sprite);
  else
    plain(gui_sprite, b, pressed(b) ? b.sprite + 1 : b.sprite);
}

void gui_area_simple_button(Button& b) {
  if (refuse_cycle(b)) return;
  simple_look(b, 0);
}

// With bit 0 of the local player's dungeon flags set, the raised face alternates between sprite +
// 1 on even turns and sprite + 3 on odd ones. Sprite 50 would swap between 51 and 53. A pressed
// button does not blink.
void gui_area_blinking_button(Button& b) {
  if (refuse_cycle(b)) return;
  if (!enabled(b)) {
    greyed(panel_sprite, b, b.sprite);
    return;
  }
  const Dungeon& d = game.dungeons[local() % kPlayerCount];
  simple_look(b, (d.dungeon_flags & 0x01) ? 2 : 0);
}

void gui_area_toggle_button(Button& b) {
  if (!enabled(b)) {
    greyed(panel_sprite, b, b.sprite);
    return;
  }
  // A null content counts as switched off, so the button then keeps its steady raised face.
  const bool set = b.content && *static_cast<const uint8_t*>(b.content);
  // While the option is set, the raised face alternates by turn between sprite + 1 and sprite + 3;
  // pressing overrides the blink.
  if (pressed(b))
    plain(panel_sprite, b, b.sprite);
  else
    plain(panel_sprite, b, odd_turn() && set ? b.sprite + 3 : b.sprite + 1);
}

// Disabled: the raised face greyed; else raised until pressed.
void gui_area_icon_button(Button& b) {
  if (!enabled(b))
    greyed(panel_sprite, b, b.sprite + 1);
  else
    plain(panel_sprite, b, pressed(b) ? b.sprite : b.sprite + 1);
}

void gui_area_plain_icon(Button& b) { plain(panel_sprite, b, b.sprite); }
void gui_area_icon_variant(Button& b) { plain(panel_sprite, b, b.sprite); }
void gui_area_cycle_button(Button& b) { cycle_look(gui_sprite, b); }
void gui_area_cycle_button_2(Button& b) { cycle_look(panel_sprite, b); }

// --- text bars -------------------------------------------------------------------------------

void gui_area_text_bar(Button& b) {
  if (!enabled(b)) return;
  // Here the sprite field is a style, not a picture number: 1 draws a bar that reacts to pressing,
  // 2 a bar that does not, and other values draw the text alone.
  if (b.sprite == 1 || b.sprite == 2) {
    // The new height is stored in the button and must be set before draw_button_text, which uses
    // it to centre the label vertically.
    if (b.sprite == 1) b.height = 32;
    draw_bar_horizontal(b.x, b.y, b.width);
    if (b.sprite == 1 && pressed(b)) draw_bar_small(b.x - 6, b.y - 6, b.width + 6);
  }
  // A tooltip number within the string table supplies the label; otherwise content is taken as a
  // pointer to the text. If that is null too, draw_button_text draws nothing.
  const char* label = b.tooltip != kNoTooltip && b.tooltip >= 0 && b.tooltip < kTextStringCount
                          ? text_strings[b.tooltip]
                          : static_cast<const char*>(b.content);
  draw_button_text(b, label);
}

// Unlike gui_area_text_bar, this ignores the enabled flag, the sprite style and the tooltip: the
// label comes from content alone.
void gui_area_slot_bar(Button& b) {
  b.height = 32;
  draw_bar_horizontal(b.x, b.y, b.width);
  if (pressed(b)) draw_bar_small(b.x - 6, b.y - 6, b.width + 6);
  draw_button_text(b, static_cast<const char*>(b.content));
}

// --- tool buttons ----------------------------------------------------------------------------

void gui_area_room_button(Button& b) {
  const int kind = value_of(b);
  const ToolLook look{room_kind_available(local(), kind),
                      game.dungeons[local() % kPlayerCount].room_count_of_kind[kind % 17] > 0,
                      dungeon_gold(local()) < room_slab_cost(kind), pressed(b)};
  tool_button(b, look, 25, false);
}

void gui_area_spell_button(Button& b) {
  const int power = value_of(b);
  const bool active = power_in_effect(local(), power) != 0;
  // The box marks call to arms, sight and obey in effect; a running hold audience has
  // its own face.
  ToolLook look{player_has_power(local(), power) != 0, active && power != kPowerHoldAudience,
                dungeon_gold(local()) < power_first_price(local(), power), pressed(b)};
  // Call to arms and sight flash while they are in effect.
  if ((power == kPowerSight || power == kPowerCallToArms) && active && odd_turn()) look.highlight = true;
  // Hold audience shows sprite + 1 while it runs, even when disabled.
  const bool audience_running = power == kPowerHoldAudience && active;
  // tool_button would show the common disabled sprite 25 for a disabled button, so the running
  // audience is drawn here and returns first.
  if (!enabled(b) && look.available && audience_running) {
    plain(panel_sprite, b, 24);
    plain(panel_sprite, b, b.sprite + 1);
    return;
  }
  tool_button(b, look, 25, false);
}

void gui_area_trap_button(Button& b) {
  const int item = value_of(b);
  const bool door = item >= kFirstDoorItem;
  // Converts the shared item number to a model counted from 1 for doors: item 6 stays trap model
  // 6, item 7 becomes door model 1 and item 9 door model 3.
  const int model = door ? item - kFirstDoorItem + 1 : item;
  const ToolLook look{trap_model_available(local(), model, door), (door ? player_has_door_of_model(model, local()) : player_has_trap_of_model(model, local())),
                      trap_model_stock(local(), model, door) == 0, pressed(b)};
  // The final true keeps an unknown model down to the bare background even when the button is
  // disabled.
  tool_button(b, look, 25, true);
}

void gui_area_bar_frame(Button& b) {
  b.height = 32;
  draw_bar_with_frame(b.x, b.y, b.width);
  // Maps bar_position, in 256ths, onto a travel of width - 64. With width 320 and position 128 the
  // knob sits at b.x + 24 + 128. Multiplying before dividing keeps the fraction that integer
  // division would otherwise lose.
  const int32_t knob = b.x + 24 + b.bar_position * (b.width - 64) / 256;
  draw_gui_sprite(knob, b.y + 6, gui_sprite(pressed(b) ? 21 : 20));
}

// --- gauges: a rectangle in the bar colour covers the unfilled part -------------------

namespace {

void cover(int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t u = units();
  // A full gauge gives a width of zero, and nothing is covered.
  if (w > 0) KyDrawBox(x / u, y / u, w / u, h / u, gui_bar_colour);
}

// A progress gauge of panel sprite 461 with the button's sprite as its icon; a zero
// cost draws it empty.
void progress_gauge(const Button& b, bool under_way, int32_t progress, int32_t cost) {
  draw_gui_sprite(b.x, b.y, panel_sprite(461));
  draw_gui_sprite(b.x - 8, b.y - 10, panel_sprite(b.sprite));
  // Both amounts are reduced by 256 before comparison, so a cost below 256 becomes zero. The test
  // below then shows an empty gauge and avoids a division by zero.
  const int32_t whole = cost / 256;
  if (!under_way || whole <= 0) {
    cover(b.x + 22, b.y + 8, 32, 8);
    return;
  }
  // Fills in 16 steps of 2 units. Progress 12800 of cost 25600 becomes 50 of 100, so p = 8 and w =
  // 16. Progress beyond the cost is capped at a full gauge.
  const int32_t p = std::min(progress / 256, whole) * 16 / whole;
  const int32_t w = std::clamp((16 - p) * 2, 0, 32);
  // The right edge stays at b.x + 54 and the cover shrinks towards it, so the gauge appears to
  // fill from the left.
  cover(b.x + 54 - w, b.y + 8, w, 8);
}

}  // namespace

void gui_area_gold_bar(Button& b) {
  plain(panel_sprite, b, b.sprite);
  const int32_t interval = payday_interval();
  // A negative count is treated as zero, which leaves the gauge empty.
  const int32_t since = std::max(0, turns_since_payday());
  // Width of the cover over the 96-unit gauge. With an interval of 1000 and 250 turns gone, -48 *
  // 250 / 1000 is -12, doubled and added to 96 gives 72 still covered. At a full interval it
  // reaches 0, and without a positive interval the whole gauge is covered.
  const int32_t w = interval > 0 ? std::clamp(2 * (-48 * std::min(since, interval) / interval) + 96, 0, 96) : 96;
  cover(b.x + 124 - w, b.y + 12, w, 8);
  char text[16];
  std::snprintf(text, sizeof text, "%d", payday_total(local()));
  draw_button_text(b, text);
}

void gui_area_research_bar(Button& b) {
  // Starting from zero means that a call which leaves these unset yields an empty gauge.
  int32_t progress = 0, cost = 0;
  const bool under_way = research_under_way(local(), &progress, &cost);
  progress_gauge(b, under_way, progress, cost);
}

void gui_area_workshop_bar(Button& b) {
  int32_t progress = 0, cost = 0;
  const bool under_way = manufacture_under_way(local(), &progress, &cost);
  progress_gauge(b, under_way, progress, cost);
}

// --- text routines ---------------------------------------------------------------------------

void draw_button_text(Button& b, const char* text) {
  if (!text) return;
  // The text is copied because the cursor may be appended, and the caller's string, often the
  // button's own content, must not change. Text too long for the copy is cut.
  char shown[kBackupFieldSize + 300];
  std::snprintf(shown, sizeof shown, "%s", text);
  if (gui.text_field == button_index(b)) {
    // The counter advances once for each draw of the active field. Bit 1 gives two draws with a
    // blank and then two with an underscore.
    const char* cursor = (gui.cursor_frames++ & 2) ? "_" : " ";
    std::strncat(shown, cursor, sizeof shown - std::strlen(shown) - 1);
  }
  const int32_t u = units();
  const uint16_t saved = draw_state.draw_flags;
  set_text_window(b.x / u, b.y / u, b.width / u, b.height / u);
  // Centres the text block vertically, then lifts it by 4 GUI units. At one unit per pixel, a
  // height of 32 and a wrapped text height of 16 give 8 - 4 = 4.
  const int32_t top = ((b.height / u - wrap_text_into_box(shown) / u) / 2) - 4 / u;
  // Replaces just the alignment bits, keeping the other flags; the saved value is put back after
  // drawing so that later text is not centred by accident.
  draw_state.draw_flags = uint16_t((saved & ~kTextAlignMask) | kTextCentre);
  draw_text_block(4 / u, top, shown);
  draw_state.draw_flags = saved;
  // The text window is reset to the whole screen rather than to its previous area, so a caller
  // with its own window has to set it again.
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

// Takes the horizontal centre, not the left edge: centre 320 with width 200 opens a window from
// 220, starting 6 units above y and 16 high. The text colour is set to 0 and is not restored.
void draw_text_in_window(const char* text, int32_t centre_x, int32_t y, int32_t width) {
  const int32_t u = units();
  text_colour() = 0;
  set_text_window((centre_x - width / 2) / u, (y - 6) / u, width / u, 16 / u);
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t((saved & ~kTextAlignMask) | kTextCentre);
  draw_text_block(0, 0, text);
  draw_state.draw_flags = saved;
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

// --- pieces ----------------------------------------------------------------------------------

void draw_bar_horizontal(int32_t x, int32_t y, int32_t width) {
  if (width <= 71) {
    report(__LINE__, "Bar is too small");
    return;
  }
  tile_bar(x, y, width, 1, 2, 3);
}

void draw_bar_small(int32_t x, int32_t y, int32_t width) {
  if (width <= 31) {
    report(__LINE__, "Bar is too small");
    return;
  }
  tile_bar(x, y, width, 7, 8, 9);
}

void draw_bar_with_frame(int32_t x, int32_t y, int32_t width) {
  draw_bar_horizontal(x, y, width);
  // The inner track is inset by 32 on both sides and needs 72 units itself, so the full bar must
  // be at least 136 wide. Below that the outer bar may already be drawn, but the track is left
  // out.
  if (width - 64 < 72) {
    report(__LINE__, "Bar is too small");
    return;
  }
  draw_gui_sprite(x + 32, y + 10, gui_sprite(4));
  for (int32_t at = x + 64; at < x + width - 96; at += 32) draw_gui_sprite(at, y + 10, gui_sprite(5));
  draw_gui_sprite(x + width - 64, y + 10, gui_sprite(6));
}

// The frame lies across the box's edge, reaching 6 units outside the textured area, so callers
// need that margin around the box. The corners are drawn last, over the ends of the edge strips.
void draw_framed_box(int32_t x, int32_t y, int32_t w, int32_t h) {
  fill_with_texture(x, y, w, h);
  for (int32_t at = x + 10; at < x + w - 10; at += 16) {
    draw_gui_sprite(at, y - 6, gui_sprite(210));
    draw_gui_sprite(at, y + h, gui_sprite(211));
  }
  for (int32_t at = y + 10; at < y + h - 10; at += 16) {
    draw_gui_sprite(x - 6, at, gui_sprite(212));
    draw_gui_sprite(x + w, at, gui_sprite(213));
  }
  draw_gui_sprite(x - 6, y - 6, gui_sprite(206));
  draw_gui_sprite(x + w - 10, y - 6, gui_sprite(207));
  draw_gui_sprite(x - 6, y + h - 10, gui_sprite(208));
  draw_gui_sprite(x + w - 10, y + h - 10, gui_sprite(209));
}

// Draws no texture, so whatever is behind shows through the middle. The dialog fades use this
// light frame in place of the filled box.
void draw_dialog_frame(int32_t x, int32_t y, int32_t w, int32_t h) { frame_pieces(x, y, w, h, false); }

void draw_ornate_box(int32_t x, int32_t y, int32_t w, int32_t h) {
  fill_with_texture(x, y, w, h);
  frame_pieces(x, y, w, h, true);
}

void draw_bottom_bar_frame(int32_t x, int32_t y, int32_t w, int32_t h) {
  fill_with_texture(x, y, w, h);
  frame_pieces(x, y, w, h, false);
}

// --- menu frames -----------------------------------------------------------------------------

void menu_draw_dialog(ActiveMenu& m) {
  if (!smooth_fades(m)) {
    // Without smooth fades, drawing itself moves an opening menu to the on state. This must come
    // before the next test so that the full box appears in the same frame.
    if (m.state == kMenuOpening) {
      m.state = kMenuOn;
      m.fade_counter = 1;
    }
    if (m.state == kMenuOn) draw_ornate_box(m.x, m.y, m.width, m.height);
    if (m.state == kMenuClosing) draw_dialog_frame(m.x, m.y, m.width, m.height);
    return;
  }
  const int32_t fade = m.definition->fade_time;
  if (m.state == kMenuOpening) {
    // The frame grows from 86 by 64 to the menu's size. For a 486 by 264 menu with fade time 4 the
    // steps are 100 and 50, so a counter of 3 gives 186 by 114 and a counter of 0 the full size. A
    // smaller menu gets a step of zero instead of a shrinking frame.
    const int32_t dw = std::max(0, (m.width - 86) / fade), dh = std::max(0, (m.height - 64) / fade);
    const int32_t w = 86 + dw * (fade - m.fade_counter), h = 64 + dh * (fade - m.fade_counter);
    // Half of the remaining space goes on each side, so the frame grows from the menu's centre.
    draw_dialog_frame(m.x + (m.width - w) / 2, m.y + (m.height - h) / 2, w, h);
  } else if (m.state == kMenuClosing) {
    draw_dialog_frame(m.x, m.y, m.width, m.height);
  } else if (m.state == kMenuOn) {
    draw_ornate_box(m.x, m.y, m.width, m.height);
  }
}

void menu_draw_bottom_bar(ActiveMenu& m) {
  if (!smooth_fades(m)) {
    // As with dialogs, the state changes during drawing when fades are not smooth. The bar is then
    // drawn at its resting place, even while closing.
    if (m.state == kMenuOpening) {
      m.state = kMenuOn;
      m.fade_counter = 1;
    }
    draw_bottom_bar_frame(m.x, m.y, m.width, m.height);
    return;
  }
  const int32_t fade = m.definition->fade_time;
  // The slide covers the distance from the bar's resting place to the bottom of the screen. With
  // height 400, y = 320 and fade time 4 a step is 20; a bar placed below the bottom edge gets no
  // movement.
  const int32_t step = std::max(0, (gui_screen_height() - m.y) / fade);
  int32_t y = m.y;
  // While opening, a counter of 3 puts that bar at 380 and a counter of 0 at 320. Closing runs the
  // other way, from 340 at 3 to 400 at 0, just off the screen.
  if (m.state == kMenuOpening) y = gui_screen_height() - (fade - m.fade_counter) * step;
  if (m.state == kMenuClosing) y = m.y + (fade - m.fade_counter) * step;
  draw_bottom_bar_frame(m.x, y, m.width, m.height);
}
