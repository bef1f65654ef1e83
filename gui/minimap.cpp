// The mini-map. Classes are decided by the first rule that applies; colours come from
// one 256-entry row per distinct panel colour under the disc, so that drawing is one
// look-up per pixel and the panel shows through where nothing is known.
#include "gui/minimap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/model_tables.h"
#include "gui/NEWGUI.h"
#include "gui/mouse_clicks.h"
#include "core/GameStructure.h"
#include "core/angles.h"
#include "core/colour_tables.h"
#include "core/program_state.h"
#include "core/STRUCTS.h"
#include "core/report_error.h"
#include "platform/Sddsdk.h"
#include "render/status_overlays.h"
#include "rooms/ROOM.h"
#include "rooms/doors.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

// Each class is a column number in the rows of disc.rows: 0 to 7 are fixed classes, rooms start at
// 8, doors at 110 and owned ground at 170, with six owner columns per group. panmap_cell_class and
// fill_row must agree on this layout.
uint8_t minimap_classes[kMinimapSide * kMinimapSide];

namespace {

constexpr int kMaxDisc = kMinimapDiscUnits;  // pixels at the largest (one unit per pixel)
constexpr uint8_t kOwnerBlink[4] = {132, 92, 164, 183};
constexpr uint8_t kGroundOwnerColours[6] = {131, 90, 163, 181, 20, 4};
constexpr uint8_t kDoorUnlocked = 60, kDoorLocked = 79, kHighlight = 31;
constexpr uint8_t kNone = 255;

// Slabs whose cells' classes wait for the next drawing.
std::array<uint8_t, kSlabsPerSide * kSlabsPerSide> stale_slabs{};
bool any_stale = false;

// Row i of rows belongs to colours[i], and background holds such indexes rather than colours.
// background is laid out with a stride of kMaxDisc whatever the diameter is.
struct Disc {
  int32_t origin_x = 0, origin_y = 0;  // pixels
  int32_t scale = -1;                  // 256 / units per pixel
  int32_t diameter = 0;
  int16_t span_left[kMaxDisc] = {}, span_right[kMaxDisc] = {};
  uint8_t background[kMaxDisc * kMaxDisc] = {};
  std::vector<uint8_t> colours;            // distinct background colours
  std::vector<std::array<uint8_t, 256>> rows;
  uint8_t lit_room = kNone, lit_door = kNone;
};
Disc disc;

uint8_t shade(int table, uint8_t c) { return tint_table(table)[c]; }

// Owner numbers above 6 fold down by three, so 7 becomes 4 and 8 becomes 5 and they fit the six
// owner columns.
int owner_of(const SlabMap& s) {
  const int owner = slab_owner(s);
  return owner > 6 ? owner - 3 : owner;
}

// A locked door of model 2 with owner 1 gives 110 + 1 + 6 * (1 + 4) = 141. Both error paths return
// 0, so the cell draws like unknown ground.
uint8_t door_class(int x, int y, int owner) {
  const Thing* door = find_door_on_slab(x, y);
  if (!door) {
    report_error("PANMAP", __LINE__, "No door for flagged position");
    return 0;
  }
  const int locked = door_locked(*door) == 1 ? 1 : 0;
  int kind = door->model;
  if (kind < 1 || kind > 4) {
    report_error("PANMAP", __LINE__, "Door model out of range on the mini-map");
    return 0;
  }
  return uint8_t(110 + owner + 6 * (locked + 2 * kind));
}

// The revealed bits are tested one per player. A local number of 4 or more counts as having
// revealed nothing.
bool revealed_to_local(const MapElement& m) {
  return local_player_number < 4 && (map_revealed_bits(m) & (1u << local_player_number));
}

uint8_t blink_entry(uint8_t c, int table) { return (game.game_turn & 3) == 0 ? c : shade(table, c); }

// Classes 3 and 4 and the sixth owner column of each room depend on the game turn, so panmap_draw
// writes them again at each drawing.
void fill_blinking(std::array<uint8_t, 256>& row, uint8_t c) {
  row[3] = blink_entry(c, 2);
  row[4] = blink_entry(c, 3);
  for (int k = 0; k < kRoomKinds; ++k) row[8 + 6 * k + 5] = kOwnerBlink[game.game_turn & 3];
}

// The fill with the background colour comes first, so that a class without an entry of its own
// shows the panel. The blinking entries come last because they replace the sixth room column
// written by the loop.
void fill_row(std::array<uint8_t, 256>& row, uint8_t c) {
  row.fill(c);
  row[0] = c;
  row[1] = shade(1, c);
  row[2] = 0;
  row[5] = shade(3, c);
  row[6] = 146;
  row[7] = 85;
  for (int k = 0; k < kRoomKinds; ++k)
    for (int o = 0; o < 6; ++o) row[8 + 6 * k + o] = k == disc.lit_room ? kHighlight : kOwnerRoomColours[o];
  for (int b = 0; b < 10; ++b)
    for (int o = 0; o < 6; ++o) {
      // b is 2 * model + locked: b = 5 is model 2, locked.
      const bool lit = disc.lit_door != kNone && (b / 2) == disc.lit_door;
      row[110 + 6 * b + o] = lit ? kHighlight : (b % 2 ? kDoorLocked : kDoorUnlocked);
    }
  for (int o = 0; o < 6; ++o) row[170 + o] = kGroundOwnerColours[o];
  fill_blinking(row, c);
}

void set_room_entries(uint8_t kind, bool lit) {
  if (kind == kNone || kind >= kRoomKinds) return;
  for (auto& row : disc.rows)
    for (int o = 0; o < 6; ++o) row[8 + 6 * kind + o] = lit ? kHighlight : kOwnerRoomColours[o];
}

void set_door_entries(uint8_t kind, bool lit) {
  if (kind == kNone || kind >= kDoorKinds) return;
  if (!lit && kind == 5) return;
  for (auto& row : disc.rows)
    for (int locked = 0; locked < 2; ++locked)
      for (int o = 0; o < 6; ++o)
        row[110 + 6 * (locked + 2 * kind) + o] = lit ? kHighlight : (locked ? kDoorLocked : kDoorUnlocked);
}

// Odd turns have no highlight, which makes the hovered kind flash. Tables are touched only on a
// change, and the old kind gets its colours back before the new one is lit.
void apply_highlight() {
  const bool odd = game.game_turn & 1;
  const uint8_t room = odd ? kNone : gui.hovered_room_kind;
  const uint8_t door = odd ? kNone : gui.hovered_door_model;
  if (room != disc.lit_room) {
    set_room_entries(disc.lit_room, false);
    set_room_entries(room, true);
    disc.lit_room = room;
  }
  if (door != disc.lit_door) {
    set_door_entries(disc.lit_door, false);
    set_door_entries(door, true);
    disc.lit_door = door;
  }
}

// Rounds down by counting up, so 10 gives 3. Meant for small values such as a squared disc radius.
int32_t isqrt(int32_t v) {
  int32_t r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Gives null outside the screen or without a buffer, so callers test the result before using it.
uint8_t* screen_pixel(int32_t x, int32_t y) {
  const GraphicsWindow& w = graphics_window;
  if (!w.screen_buffer || x < 0 || y < 0 || x >= w.screen_width || y >= w.screen_height) return nullptr;
  return w.screen_buffer + int64_t(y) * w.pitch + x;
}

// Records the panel art under the disc and paints over it with 255. The art must therefore be
// drawn again before another read, or the 255s would be taken as the background.
void read_background() {
  const int32_t d = disc.diameter, r = d / 2;
  disc.colours.clear();
  for (int32_t k = 0; k < d; ++k) {
    // With a diameter of 116, row 0 gives isqrt(3364 - 3249) = 10 and a span from 48 up to 68. Row
    // 57 spans the full width, and the last row is empty.
    const int32_t t = isqrt(std::max(0, r * r - (r - k - 1) * (r - k - 1)));
    disc.span_left[k] = int16_t(r - t);
    disc.span_right[k] = int16_t(r + t);
    for (int32_t px = r - t; px < r + t; ++px) {
      uint8_t* p = screen_pixel(disc.origin_x + px, disc.origin_y + k);
      const uint8_t c = p ? *p : 0;
      auto at = std::find(disc.colours.begin(), disc.colours.end(), c);
      if (at == disc.colours.end()) at = disc.colours.insert(disc.colours.end(), c);
      // A pixel has at most 256 different colours, so the index fits a byte.
      disc.background[k * kMaxDisc + px] = uint8_t(at - disc.colours.begin());
      if (p) *p = 255;
    }
  }
  panmap_build_colour_tables();
}

// Walks the screen pixels and turns each back into a map position, so the disc has no holes at any
// angle or zoom.
void sample(int32_t zoom) {
  const Player* p = player_get(local_player_number);
  if (!p) return;
  const Camera& cam = p->cameras[p->current_camera & 3];
  const int64_t cx = int64_t(cam.x) << 8, cy = int64_t(cam.y) << 8;  // 16.16 cells
  // The map step for one pixel to the right. At zoom 256 and a cosine of 65536, ux is 65536, which
  // is one cell in 16.16.
  const int64_t ux = int64_t(zoom) * angle_cos(cam.yaw) / 256, uy = int64_t(zoom) * angle_sin(cam.yaw) / 256;
  const int32_t r = disc.diameter / 2;
  constexpr int64_t kLimit = int64_t(256) << 16;
  for (int32_t k = 0; k < disc.diameter; ++k) {
    for (int32_t px = disc.span_left[k]; px < disc.span_right[k]; ++px) {
      const int64_t dx = px - r, dy = k - r;
      // The step for one pixel down is the right step turned by a quarter, (-uy, ux), so a single
      // pair of factors serves both axes.
      const int64_t mx = cx + dx * ux - dy * uy, my = cy + dx * uy + dy * ux;
      // Pixels beyond the map edge are skipped and keep what the screen already holds.
      if (mx < 0 || my < 0 || mx >= kLimit || my >= kLimit) continue;
      uint8_t* out = screen_pixel(disc.origin_x + px, disc.origin_y + k);
      if (!out) continue;
      const uint8_t cls = minimap_classes[(my >> 16) * kMinimapSide + (mx >> 16)];
      *out = disc.rows[disc.background[k * kMaxDisc + px]][cls];
    }
  }
}

}  // namespace

// The order of the tests is the priority. The first three flags come before the reveal test, so
// they show on undiscovered cells too.
uint8_t panmap_cell_class(int x, int y) {
  const MapElement& m = game.map[y * kMinimapSide + x];
  if (m.flags & 0x04) return 3;
  if (m.flags & 0x80) return 4;
  if (m.flags & 0x01) return 5;
  if (!revealed_to_local(m)) return 0;
  const SlabMap& s = slab_at_cell(uint32_t(x), uint32_t(y));
  const int owner = owner_of(s);
  if (m.flags & 0x02) {
    const Room* room = room_at_cell(x, y);
    // A missing room or a kind out of range counts as kind 0, which keeps the class inside the
    // room columns. Kind 3 with owner 2 gives 8 + 18 + 2 = 28.
    const int kind = room && room->kind < kRoomKinds ? room->kind : 0;
    return uint8_t(8 + 6 * kind + owner);
  }
  if (s.slab == 0) return 2;
  if (m.flags & kCellHard) return 1;
  if (m.flags & kCellDoor) return door_class(x, y, owner);
  if (m.flags & kCellSolid) return 0;
  if (s.slab == kSlabLava) return 6;
  if (s.slab == kSlabWater) return 7;
  return uint8_t(170 + owner);
}

void panmap_update_area(int x, int y, int width, int height) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(x + width, 255), y1 = std::min(y + height, 255);  // row and column 255: slab 85
  for (int cy = y0; cy < y1; ++cy)
    for (int cx = x0; cx < x1; ++cx) minimap_classes[cy * kMinimapSide + cx] = panmap_cell_class(cx, cy);
}

void panmap_mark_changed(int x, int y, int width, int height) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(x + width, 255), y1 = std::min(y + height, 255);
  // An empty area must stop here: with x1 = 0, (x1 - 1) / 3 rounds to 0 and slab 0 would be
  // marked.
  if (x0 >= x1 || y0 >= y1) return;
  // Cells 4 to 6 touch slabs 1 and 2; dividing the last cell, not the end, avoids marking a slab
  // too many.
  for (int sy = y0 / 3; sy <= (y1 - 1) / 3; ++sy)
    for (int sx = x0 / 3; sx <= (x1 - 1) / 3; ++sx) stale_slabs[size_t(sy * kSlabsPerSide + sx)] = 1;
  any_stale = true;
}

void panmap_refresh_stale() {
  if (!any_stale) return;
  any_stale = false;
  for (int sy = 0; sy < kSlabsPerSide; ++sy)
    for (int sx = 0; sx < kSlabsPerSide; ++sx) {
      uint8_t& stale = stale_slabs[size_t(sy * kSlabsPerSide + sx)];
      if (!stale) continue;
      stale = 0;
      for (int cy = 3 * sy; cy < 3 * sy + 3; ++cy)
        for (int cx = 3 * sx; cx < 3 * sx + 3; ++cx) minimap_classes[cy * kMinimapSide + cx] = panmap_cell_class(cx, cy);
    }
}

void panmap_build_colour_tables() {
  disc.rows.resize(disc.colours.size());
  // fill_row reads both lit values, so they are cleared first. The next apply_highlight then
  // lights the hovered kinds again.
  disc.lit_room = disc.lit_door = kNone;
  for (size_t i = 0; i < disc.colours.size(); ++i) fill_row(disc.rows[i], disc.colours[i]);
}

void panmap_draw(int32_t x, int32_t y, int32_t zoom) {
  const int32_t units = std::max(1, gui_units_per_pixel());
  disc.origin_x = x / units;
  disc.origin_y = y / units;
  const int32_t scale = 256 / units;
  // The panel is read only when the scale differs from the cached one; a new corner alone does not
  // cause a read.
  if (scale != disc.scale) {
    disc.scale = scale;
    disc.diameter = std::min(kMaxDisc, kMinimapDiscUnits / units);
    read_background();
  }
  if (disc.colours.empty()) return;
  panmap_refresh_stale();
  // Blinking comes before the highlight, so that a room lit this turn keeps its sixth column lit.
  for (size_t i = 0; i < disc.rows.size(); ++i) fill_blinking(disc.rows[i], disc.colours[i]);
  apply_highlight();
  sample(zoom);
}

// The row is checked before it indexes the spans. Until the first panmap_draw the diameter is 0
// and nothing is plotted.
void panmap_plot(int32_t x, int32_t row, uint8_t colour) {
  if (row < 0 || row >= disc.diameter || x < disc.span_left[row] || x >= disc.span_right[row]) return;
  if (uint8_t* p = screen_pixel(disc.origin_x + x, disc.origin_y + row)) *p = colour;
}

void panmap_origin(int32_t* x, int32_t* y) {
  *x = disc.origin_x;
  *y = disc.origin_y;
}

// 256 / units is never negative, so -1 cannot match in panmap_draw.
void panmap_forget_background() { disc.scale = -1; }

uint8_t panmap_colour(int row, uint8_t cell_class) {
  return row >= 0 && size_t(row) < disc.rows.size() ? disc.rows[size_t(row)][cell_class] : 0;
}
int panmap_background_count() { return int(disc.colours.size()); }

// The edge is outside: with the corner at (0, 0), pointer (58, 0) fails as 3364 < 3364, while (58,
// 1) passes.
bool pointer_in_circle_at(int32_t pointer_x, int32_t pointer_y, int32_t corner_x, int32_t corner_y) {
  constexpr int64_t r = kMinimapDiscUnits / 2;
  const int64_t dx = int64_t(pointer_x) - (corner_x + r), dy = int64_t(pointer_y) - (corner_y + r);
  return dx * dx + dy * dy < r * r;
}
