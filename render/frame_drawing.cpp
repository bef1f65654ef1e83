/*
 * Draws one whole frame for the local player. redraw_display picks a view by the player's view
 * mode, and the dungeon, front and first-person views add the same overlays on top; texts that
 * belong to any view come last. Layout is reckoned in units, several of which may make a pixel,
 * and divided by units() where a drawing call wants pixels. The text window and the draw flags are
 * shared by the drawing code, so helpers that change them for a moment put them back. The map
 * picture is loaded once and kept until another view is drawn.
 */
#include "core/local_player.h"
#include "render/frame_drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/records/person.h"
#include "creatures/swipe_graphics.h"
#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/mouse_clicks.h"
#include "gui/extra_levels.h"
#include "gui/minimap.h"
#include "gui/extra_levels.h"
#include "gui/minimap.h"
#include "gui/text_output.h"
#include "gui/tooltips.h"
#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "kernel/local_input.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/colour_tables.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/front_view.h"
#include "render/eyelens.h"
#include "render/map_fades.h"
#include "render/minimap_overlays.h"
#include "render/parchment_map.h"
#include "render/pointer_sprite.h"
#include "core/records/dungeon_record.h"
#include "rooms/SIGHT.h"
#include "rooms/room_kinds.h"
#include "core/records/room_record.h"
#include "rooms/SPECIALS.h"
#include "script/sprite_grid.h"

FrameState frame_state;

namespace {

constexpr int kPauseText = 119;
constexpr int kBonusLevelText = 229;
constexpr int kArmageddonText = 445;
// The digit 0; the other nine follow it in order, as draw_gold_number adds the digit to this
// number.
constexpr int kGoldDigitSprite = 71;
constexpr int kChatIconSprite = 488;
constexpr int kRoomFlagSprite = 303;
// In game turns, not frames.
constexpr uint32_t kChatLifetime = 400;

// The side panel: 2 columns × 4 rows of panel sprites.
constexpr uint16_t kSidePanelNumbers[4 * kSpriteGridColumns] = {
    1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0,
    5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 21, 22, 0, 0, 0, 0, 0, 0, 0, 0};
// Each row of the number table is kSpriteGridColumns wide, though only its first 2 entries belong
// to the panel.
constexpr SpriteGrid kSidePanel = {2, 4, kSidePanelNumbers};

int32_t units() { return gui_units_per_pixel(); }
// A screen 320 pixels wide at 2 units per pixel is 640 units wide.
int32_t screen_units_w() { return graphics_window.screen_width * units(); }
int32_t screen_units_h() { return graphics_window.screen_height * units(); }

// Gives an empty string for a number out of range or a missing text, so callers need no test of
// their own.
const char* language_text(int n) {
  return n >= 0 && n < kTextStringCount && text_strings[n] ? text_strings[n] : "";
}


void reset_text_window() { set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height); }

// Text in a framed box of width w (units) at (x, y), centred in the box.
void draw_framed_text(const char* text, int32_t x, int32_t y, int32_t w) {
  const int32_t s = units();
  const int32_t lh = text_line_height();
  // One and a half lines high: a line of 10 pixels at 2 units per pixel gives 10 + 20 = 30 units.
  const int32_t h = (lh * s) / 2 + lh * s;
  set_text_window(x / s, y / s, w / s, h / s);
  draw_framed_box(x, y, w, h);
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = kTextCentre;
  draw_text_block(0, 0, text);
  draw_state.draw_flags = saved;
  // Back to the whole screen, as later texts are placed from the screen's corner.
  reset_text_window();
}

// The order decides: the numbered levels come first, then bonus levels, and only then the extra
// levels, which the header flag can also claim for other numbers.
const char* level_name() {
  const uint32_t level = game.level_campaign.current_level;
  if (level >= 1 && level <= 20) return language_text(int(level));
  if (is_bonus_level(level)) return language_text(kBonusLevelText);
  if ((level >= 50 && level <= 79) || (game.header.flags14 & kExtraLevelGame)) return extra_level_name(level);
  return "";
}

void draw_map_views(Player& player) {
  // Loaded on the first map frame only; redraw_display drops the mark whenever another known view
  // or a fade is drawn.
  if (!frame_state.map_background_loaded) {
    load_map_picture();
    frame_state.map_background_loaded = true;
  }
  draw_parchment_background();
  draw_parchment_map();
  draw_gui();
  draw_parchment_magnifier();
  const int32_t s = units();
  const char* name = level_name();
  draw_state.draw_flags = 0;
  reset_text_window();
  // Centred in units, then turned into pixels: 640 units, 2 per pixel and a name of 100 pixels
  // give (640 - 200) / 2 / 2 = 110.
  draw_text_block((screen_units_w() - s * get_text_width(name)) / 2 / s, 32 / s, name);
  draw_tooltip();
}

void draw_chat_input(const Player& player) {
  if (!(player.flags & kPlayerChatTyping)) return;
  char line[80];
  char typed[65];
  // The stored text may fill all 64 bytes without a terminator, so it is copied and ended here.
  // With the prompt, the cursor and the terminator it needs 67 of the 80 bytes in line.
  std::memcpy(typed, player.chat_text, 64);
  typed[64] = '\0';
  std::snprintf(line, sizeof line, ">%s_", typed);
  draw_text_block(148 / units(), 8 / units(), line);
}

// Fifteen copies in one colour along a path that moves with the turn, each a step of
// the turn behind the last, then the text in its own colours over the first.
void greeting_crawl(const char* text) {
  const int32_t s = units();
  // The masks make x repeat every 64 turns and y every 128, so the whole path closes after 128.
  auto at = [](uint32_t t, int32_t& x, int32_t& y) {
    x = 200 + angle_sin(int((t & 63) * 32)) / 512;
    y = 120 + angle_cos(int((t & 127) * 16)) / 512;
  };
  int32_t x = 0, y = 0;
  for (uint32_t i = 0; i <= 28; i += 2) {
    // Early in a game this wraps below 0, which does no harm since the masks look only at the low
    // bits.
    const uint32_t t = game.game_turn - i;
    text_colour() = uint8_t(t & 0xFF);
    draw_state.draw_flags |= kTextOneColour;
    at(t, x, y);
    draw_text_block(x / s, y / s, text);
  }
  // The copies left the one-colour flag on; it must go before the text is drawn in its own
  // colours.
  draw_state.draw_flags &= uint16_t(~kTextOneColour);
  at(game.game_turn, x, y);
  draw_text_block(x / s, y / s, text);
}

void draw_power_cost() {
  if (frame_state.power_cost == 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", frame_state.power_cost);
  draw_state.draw_flags = 0;
  const int32_t s = units();
  // Centres the number on the pointer, which is kept in pixels and so is scaled to units first.
  const int32_t x = draw_state.pointer_x.load() * s - s * get_text_width(text) / 2;
  const int32_t y = draw_state.pointer_y.load() * s - s * get_text_height(text) / 2 - 2;
  draw_text_block(x / s, y / s, text);
  // Good for one frame: the cost must be set again for the next one to show it.
  frame_state.power_cost = 0;
}

void draw_pause_notice(const Player& player) {
  if (!(game.header.flags12 & kGamePaused) || (game.header.flags12 & kGamePausedSilently)) return;
  const char* text = language_text(kPauseText);
  const int32_t s = units();
  const int32_t w = (get_text_width(text) + 2 * text_space_width()) * s;
  int32_t left = 0;
  const uint8_t v = player.view_mode;
  // In these views the notice is centred in the part right of view_x. With 640 units, view_x 140
  // and a box of 100, it starts at 140 + 400 / 2 = 340.
  if (v == kViewTypeFirstPerson || v == kViewTypeDungeon || v == kViewTypeFront) left = player.view_x;
  draw_framed_text(text, left + (screen_units_w() - left - w) / 2, 16, w);
}

void draw_armageddon_timer() {
  if (game.program_values.armageddon_start_turn == 0) return;
  char text[96];
  // Shows half the turns, below zero while the start delay still runs.
  std::snprintf(text, sizeof text, " %s %03d", language_text(kArmageddonText), armageddon_timer_value() / 2);
  const int32_t w = get_text_width(text) * units() + 6 * text_space_width();
  draw_framed_text(text, screen_units_w() - w - 16, 16, w);
}

void draw_side_panel(const Player& player) {
  if (!(game.header.flags12 & kSidePanelShown)) return;
  draw_state.draw_flags = 0;
  text_colour() = colour_cube[kColourCubeBytes - 1];
  // The table's ends are byte addresses, so the difference is divided by the sprite size; with no
  // table loaded the count is 0.
  const int32_t count = gui2_table ? int32_t((gui2_table_end - gui2_table) / sizeof(Sprite)) : 0;
  draw_sprite_grid(0, 0, kSidePanel, reinterpret_cast<const Sprite*>(gui2_table), count);
  const Dungeon* d = dungeon_get(player.player_number);
  draw_gold_number(60, 134, d ? d->total_gold : 0);
  // The divisor is 2 at one unit per pixel and 1 at two. The map and the things on it must get the
  // same size to line up.
  const int32_t size = player.map_zoom / (3 - units());
  panmap_draw(player.minimap_x / units(), player.minimap_y / units(), size);
  draw_minimap_things(size);
}

void draw_chat_messages() {
  const int32_t s = units();
  int32_t y = 28;
  const int n = std::min<int>(game.gui_values.chat_count, kChatMessages);
  // Entry 0 is the newest message, so the newest stands at the top. The count is capped in case it
  // exceeds the array.
  for (int i = 0; i < n; ++i) {
    const ChatMessage& m = game.gui_values.chat_messages[i];
    char text[65];
    std::memcpy(text, m.text, 64);
    text[64] = '\0';
    reset_text_window();
    draw_state.draw_flags &= ~kTextOneColour;
    draw_text_block(180 / s, y / s, text);
    // Only players 0 to 5 get an icon; the text shows either way.
    if (m.player < 6) draw_gui_sprite(148, y, panel_sprite(kChatIconSprite + m.player));
    y += text_line_height() * s;
  }
}

// Steps 3 to 6 that the 3D views share.
void draw_view_overlays(const Player& player) {
  draw_side_panel(player);
  draw_gui();
  // Comes after the buttons, so the compass lies over them.
  if (game.header.flags12 & kSidePanelShown) draw_minimap_compass(player.minimap_x, player.minimap_y);
  draw_chat_messages();
}

uint16_t clamp_coordinate(int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, 65535)); }

// The shake and the push move a copy of the camera only.
Camera shaken_camera(const Camera& camera, const Dungeon* d) {
  Camera c = camera;
  if (d == nullptr) return c;
  if (d->shake_turns != 0) {
    // Each axis moves by -40 to 39, picked anew every time a frame is drawn.
    const int32_t dx = int32_t(display_random(0) % 80) - 40;
    const int32_t dy = int32_t(display_random(0) % 80) - 40;
    c.x = uint16_t(c.x + dx);
    c.y = uint16_t(c.y + dy);
  }
  if (d->push_distance != 0) {
    const int64_t p = d->push_distance;
    // Moves by the sine of the yaw on x and by minus the cosine on y, each product cut by 65536
    // over all. A distance of 256 with a sine of 32768 moves 128. The product is 64 bits wide so
    // it cannot overflow.
    c.x = clamp_coordinate(c.x + ((int64_t(angle_sin(c.yaw)) * p) >> 16));
    c.y = clamp_coordinate(c.y + ((-((int64_t(angle_cos(c.yaw)) * p) >> 8)) >> 8));
  }
  return c;
}

// These fields are in units, and they come from graphics_window, so call this after that has been
// changed.
void set_view_window_whole(Player& player) {
  player.view_x = 0;
  player.view_y = 0;
  player.view_width = uint16_t(screen_units_w());
  player.view_height = uint16_t(screen_units_h());
}

// No creature counts as no swing.
bool in_swing(const Person* p) {
  return p != nullptr && (p->current_instance == 1 || p->current_instance == 2 || p->current_instance == 39);
}

}  // namespace

void draw_dungeon_view() {
  Player* player = local_player();
  if (player == nullptr) return;
  const Camera camera = shaken_camera(player->cameras[kCameraIsometric], dungeon_get(player->player_number));
  // The reveal and the restore are a pair around the rendering alone; a return between them would
  // leave the sight area altered.
  reveal_sight_area_for_drawing(player->player_number);
  render_3d_view(camera);
  restore_sight_area_after_drawing(player->player_number);
  draw_view_overlays(*player);
  draw_hand();
  draw_tooltip();
}

void draw_frontview() {
  Player* player = local_player();
  if (player == nullptr) return;
  reveal_sight_area_for_drawing(player->player_number);
  // Uses the front camera as it is, without the shake and push of the isometric view.
  draw_map_view(player->cameras[kCameraFront]);
  restore_sight_area_after_drawing(player->player_number);
  draw_view_overlays(*player);
  draw_hand();
  draw_tooltip();
}

void draw_first_person_view() {
  Player* player = local_player();
  if (player == nullptr) return;
  reveal_sight_area_for_drawing(player->player_number);
  draw_lens_view();
  restore_sight_area_after_drawing(player->player_number);
  // Drawn before the overlays, so the panel and the buttons cover the swipe.
  draw_first_person_swipe();
  draw_view_overlays(*player);
  draw_tooltip();
}

// The view is rendered into the lens scratch and copied to the screen through the lens;
// without a lens (or with a palette lens) it is rendered straight to the screen.
void draw_lens_view() {
  Player* player = local_player();
  if (player == nullptr) return;
  if (!lens_view_available()) {
    render_3d_view(player->cameras[kCameraFirstPerson]);
    return;
  }
  int32_t w = 0, h = 0;
  uint8_t* scratch = lens_scratch(&w, &h);
  // Without a scratch for the current mode, this frame's 3D view is not drawn at all.
  if (scratch == nullptr) {
    report_lens_fault(__LINE__, "Unhandled screen mode");
    return;
  }
  // Pixels the renderer does not reach would otherwise show the frame before.
  std::memset(scratch, 0, size_t(w) * size_t(h));
  // Everything that reads graphics_window now draws into the scratch, until the saved copy is put
  // back.
  const GraphicsWindow saved = graphics_window;
  graphics_window.screen_buffer = scratch;
  graphics_window.pitch = graphics_window.screen_width = w;
  graphics_window.physical_height = graphics_window.screen_height = h;
  KySetGraphicsWindow(0, 0, w, h);
  // Must follow the new window size, which it reads; the renderer then fills the whole scratch.
  set_view_window_whole(*player);
  render_3d_view(player->cameras[kCameraFirstPerson]);
  graphics_window = saved;
  // Sets the player's view again from the real screen, whose size may differ from the scratch.
  set_view_window_whole(*player);
  // The pass writes the full w × h pixels, so it is left out when the screen cannot hold them.
  if (graphics_window.screen_buffer != nullptr && graphics_window.screen_width >= w && graphics_window.screen_height >= h)
    apply_lens_pass(graphics_window.screen_buffer, graphics_window.pitch);
}

void draw_first_person_swipe() {
  Player* player = local_player();
  if (player == nullptr) return;
  const Thing* t = thing_get(player->controlled_thing);
  const Person* p = (t && t->thing_class == kThingCreature) ? person_of(*t) : nullptr;
  if (!in_swing(p)) {
    // The side is rolled again on each frame without a swing and then stays put, so one swing
    // keeps one side throughout.
    player->flags1 = uint8_t((player->flags1 & ~kSwipeFromLeft) | ((display_random(0) & 1) ? kSwipeFromLeft : 0));
    return;
  }
  // Guards the division below.
  if (p->instance_end_turn == 0) return;
  // Spreads the swing over five pictures: at turn 4 of 10, 128 × 4 / 256 = 2. The last turn would
  // give 5, hence the clamp.
  const int32_t f = std::clamp((int32_t(1280 / p->instance_end_turn) * p->instance_turn) / 256, 0, 4);
  const Sprite* sheet[7] = {};
  // All six parts are fetched before anything is drawn, so a missing one means no swipe, not a
  // torn one. Entry 0 stays unused.
  for (int n = 1; n <= 6; ++n) {
    sheet[n] = swipe_sprite(f, n);
    if (sheet[n] == nullptr) return;
  }
  const int32_t s = units();
  const int32_t total = (sheet[1]->width + sheet[2]->width + sheet[3]->width) * s;
  // At two units per pixel the swipe starts at the top edge, otherwise it is centred in height.
  const int32_t top = s == 2 ? 0 : (screen_units_h() - sheet[1]->height - sheet[4]->height) / 2;
  const bool left = player->flags1 & kSwipeFromLeft;
  draw_state.draw_flags = left ? uint16_t(kDrawBlendNewOld) : uint16_t(kDrawBlendNewOld | kDrawMirror);
  int32_t y = top;
  for (int row = 0; row < 2; ++row) {
    int32_t x = (screen_units_w() - total) / 2;
    for (int k = 0; k < 3; ++k) {
      // Mirroring flips each sprite by itself, so the order within a row is turned round too: the
      // lower row goes 4, 5, 6 from the left and 6, 5, 4 mirrored.
      const Sprite* sp = sheet[row * 3 + (left ? k + 1 : 3 - k)];
      KyDrawSprite(x / s, y / s, sp);
      x += sp->width * s;
    }
    y += sheet[row * 3 + 1]->height * s;
  }
  draw_state.draw_flags = 0;
}

void draw_gold_number(int32_t x, int32_t y, int32_t value) {
  const uint16_t saved = draw_state.draw_flags;
  const Sprite* zero = gui_sprite(kGoldDigitSprite);
  if (zero == nullptr) return;
  const int32_t dw = zero->width * units();
  char digits[12];
  const int n = std::snprintf(digits, sizeof digits, "%d", std::max(value, 0));
  // Starts at the last digit and walks left, so the number is centred on x: three digits 8 units
  // wide go at x + 8, x and x - 8. A negative value is shown as 0.
  int32_t at = x + (n - 1) * dw / 2;
  for (int i = n - 1; i >= 0; --i, at -= dw) draw_gui_sprite(at, y, gui_sprite(kGoldDigitSprite + digits[i] - '0'));
  draw_state.draw_flags = saved;
}

void format_bonus_countdown(char* out, int size) {
  // Signed 64-bit arithmetic keeps a passed end turn negative, so it clamps to 0 and does not
  // wrap. The halving comes after the clamp: 301 turns left print as 00150.
  const int64_t r = std::clamp<int64_t>(int64_t(game.gui_values.bonus_level_end_turn) - int64_t(game.game_turn), 0, 99999);
  std::snprintf(out, size_t(size), "%05d", int(r / 2));
}

void draw_bonus_countdown() {
  char text[16];
  format_bonus_countdown(text, sizeof text);
  // Sized for ten digits whatever the time, so the box does not change as it counts.
  const int32_t w = 10 * get_text_width("0") * units();
  draw_framed_text(text, screen_units_w() - w - 16, 16, w);
}

// Runs in three phases: negative until the delay has passed, 0 while waiting, then the turns left.
// With start 1000, delay 200, end 5000 and duration 500, turn 1100 gives -100, turn 2000 gives 0
// and turn 4600 gives 400.
int32_t armageddon_timer_value() {
  const int64_t turn = game.game_turn;
  const int64_t t0 = game.program_values.armageddon_start_turn;
  const int64_t a = game.armageddon.delay;
  const int64_t e = game.program_values.armageddon_end_turn;
  const int64_t d = game.armageddon.duration;
  if (turn < t0 + a) return int32_t(turn - t0 - a);
  if (turn < e - d) return 0;
  return int32_t(e - turn);
}

// The missing part in tenths: 3 of 4 gives 10 - 7 = 3. A value above the whole gives 0, and so
// does a whole of 0, which must not be divided by.
int32_t room_bar_missing(int32_t value, int32_t whole) {
  if (whole == 0) return 0;
  return std::clamp<int32_t>(10 - (10 * value) / whole, 0, 10);
}

void draw_room_status_flag(int32_t x, int32_t y, uint16_t index) {
  const Room* room = room_get(index);
  if (room == nullptr) return;
  const uint16_t saved = draw_state.draw_flags;
  const int32_t s = units();
  draw_gui_sprite(x, y, panel_sprite(kRoomFlagSprite));
  draw_gui_sprite(x - 2, y - 4, panel_sprite(room_kind_sprites(room->kind).flag_icon));
  const int32_t missing[3] = {room_bar_missing(room->health, room->slab_count),
                              room_bar_missing(room->used_capacity, room->total_capacity),
                              room_bar_missing(room->efficiency, 256)};
  for (int bar = 0; bar < 3; ++bar) {
    const int32_t m = missing[bar];
    // Only the missing part is painted, over the right end of the bar: it always ends at x + 52,
    // so 3 tenths cover x + 46 to x + 52. A part narrower than a pixel is skipped.
    if ((2 * m) / s >= 1) KyDrawBox((x + 2 * (26 - m)) / s, (y + 8 * (bar + 1)) / s, (2 * m) / s, 4 / s, colour_cube[0]);
  }
  draw_state.draw_flags = saved;
}

void add_chat_message(int player) {
  const Player* p = player_get(player);
  if (p == nullptr) return;
  GuiLevelValues& g = game.gui_values;
  // Oldest first: copying the other way round would put the newest message in both slots. What was
  // in slot 2 is lost.
  g.chat_messages[2] = g.chat_messages[1];
  g.chat_messages[1] = g.chat_messages[0];
  ChatMessage& m = g.chat_messages[0];
  std::memcpy(m.text, p->chat_text, sizeof m.text);
  // The typed text may fill the field, so the last byte is given up for the terminator.
  m.text[sizeof m.text - 1] = '\0';
  m.player = uint8_t(player);
  m.turn = game.game_turn;
  g.chat_count = uint8_t(std::min<int>(g.chat_count + 1, kChatMessages));
}

// Only live entries are walked, so a count never falls below 0.
void expire_chat_messages() {
  GuiLevelValues& g = game.gui_values;
  if (g.chat_count > kChatMessages) g.chat_count = kChatMessages;
  // Messages are stored newest first, so walking from the end removes the oldest and leaves the
  // live ones at the front. One sent on turn 100 goes on turn 501, as 100 + 400 must be below the
  // turn.
  for (int i = g.chat_count - 1; i >= 0; --i) {
    if (uint64_t(g.chat_messages[i].turn) + kChatLifetime < game.game_turn) {
      --g.chat_count;
      g.chat_messages[g.chat_count].text[0] = '\0';
    }
  }
}

void draw_greeting(int counter, const char* text) {
  if (counter <= 6 || text == nullptr) return;
  greeting_crawl(text);
}

// The screen the hidden greeting state turns on: the texts are this build's own.
void draw_hidden_greeting() {
  if (game.header.greeting_state == 0) return;
  static const char* const kLines[] = {"Gloomhold", "Greetings from the deep"};
  const int32_t s = units();
  const uint16_t saved = draw_state.draw_flags;
  reset_text_window();
  draw_state.draw_flags = kTextCentre;
  // The lines are two line heights apart, from 160 units down.
  int32_t y = 160;
  for (const char* line : kLines) {
    draw_text_block(0, y / s, line);
    y += 2 * text_line_height() * s;
  }
  draw_state.draw_flags = saved;
}

// The view is drawn first and the texts after it, so they lie over it. Without a local player only
// the frame is counted.
void redraw_display() {
  ++frame_state.frames_drawn;
  Player* player = local_player();
  if (player == nullptr) return;
  // Dropped before the pointer and the view are handled, so the flag does not carry over from the
  // last frame.
  player->leave_flags &= uint8_t(~kPointerOverTarget);
  if (game.turn_state.minimap_pointer_state == 2) hide_pointer_sprite();
  else update_pointer_sprite();
  switch (player->view_mode) {
    case kViewTypeFirstPerson: draw_first_person_view(); frame_state.map_background_loaded = false; break;
    case kViewTypeDungeon: draw_dungeon_view(); frame_state.map_background_loaded = false; break;
    case kViewTypeParchment: draw_map_views(*player); break;
    case kViewTypeFront: draw_frontview(); frame_state.map_background_loaded = false; break;
    case kViewTypeFadeIn:
      frame_state.map_background_loaded = false;
      // The fade returns its new progress, which must be stored for the next frame to go on from
      // there.
      player->map_fade_progress = map_fade_in(player->map_fade_progress);
      break;
    case kViewTypeFadeOut:
      frame_state.map_background_loaded = false;
      player->map_fade_progress = map_fade_out(player->map_fade_progress);
      break;
    default: break;
  }
  // A view may leave a narrower text window behind, and the texts below count from the screen's
  // corner.
  reset_text_window();
  draw_greeting(hidden_sequence_counter(), hidden_greeting_text());
  draw_chat_input(*player);
  draw_power_cost();
  if (is_bonus_level(game.level_campaign.current_level)) draw_bonus_countdown();
  draw_pause_notice(*player);
  draw_armageddon_timer();
  draw_hidden_greeting();
}

// Makes the next map frame load its picture again.
void clear_renderer_load_state() { frame_state.map_background_loaded = false; }

int engine_window_is_narrow() {
  const Player* player = local_player();
  // Compares pixels, not units: a view of 640 units at 2 per pixel is 320 and counts as narrow. No
  // local player gives 0.
  return player != nullptr && player->view_width / units() <= 320 ? 1 : 0;
}
