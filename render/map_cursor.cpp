/*
 * Each tool test reduces a cell to its slab, decides whether the act is possible there and, for
 * the local player alone, writes the outcome into the shared highlight_box. The views read that
 * box later: draw_cursor_box pushes its edges relative to the camera into the 3D view's list, and
 * add_front_view_cursor_box projects them for the front view. The request flag stays set until
 * clear_cursor_box_request drops it. The marching line stands apart: it takes window coordinates,
 * clips them and picks its colours from the game turn.
 */
#include "render/map_cursor.h"

#include <algorithm>

#include "creatures/imp_predicates.h"
#include "gui/NEWGUI.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/display_list.h"
#include "render/front_view.h"
#include "rooms/doors.h"
#include "rooms/traps.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

HighlightBox highlight_box;

// Both rows run through the same shades, the second 96 entries higher in the palette. The phase is
// masked with 15, so a row must keep exactly 16 colours.
const uint8_t kMarchingColours[2][16] = {
    {66, 67, 68, 69, 70, 71, 71, 71, 70, 69, 68, 67, 66, 65, 64, 64},
    {162, 163, 164, 165, 166, 167, 167, 167, 166, 165, 164, 163, 162, 161, 160, 160},
};

namespace {

constexpr uint8_t kClaimedFloor = 11;
constexpr uint8_t kForeignUndiggable = 0x20;

bool bridge_ground(uint8_t kind) { return kind == kSlabLava || kind == kSlabWater; }

struct Place {
  int sx, sy;
  const SlabMap* slab;
  bool revealed;
  bool solid;
};

// Cells are clamped to 254 because 255 / 3 would give slab 85, one past the last slab, 84. Cell
// 100 gives slab 33, whose cells are 99 to 101. The slab pointer refers to the map itself, so it
// shows later changes to the slab.
Place place_of(int player, int x, int y) {
  Place p{};
  x = std::clamp(x, 0, 254);
  y = std::clamp(y, 0, 254);
  p.sx = x / 3;
  p.sy = y / 3;
  p.slab = &slab_at(uint32_t(p.sx), uint32_t(p.sy));
  // A player outside 0..3 gets an empty mask, so nothing counts as revealed and the shift stays in
  // range.
  const uint32_t bit = player >= 0 && player < 4 ? 1u << player : 0;
  // Revealed is asked of the cell under the pointer, solid of the whole slab, so two cells of one
  // slab can give different boxes.
  p.revealed = (map_revealed_bits(map_element_at(uint32_t(x), uint32_t(y))) & bit) != 0;
  p.solid = (slab_kind_attributes(p.slab->slab).tall_flags & kSolidFlags) != 0;
  return p;
}

bool own_free_floor(int player, const Place& p) {
  // The trap lookup takes slab coordinates, the door lookup the slab's centre cell.
  return p.slab->slab == kClaimedFloor && slab_owner(*p.slab) == player && find_trap_on_slab(p.sx, p.sy) == nullptr &&
         find_door_on_slab(3 * p.sx + 1, 3 * p.sy + 1) == nullptr;
}

// The trap and door tests have no box size: their box is the slab.
constexpr int kNoBoxSize = -1;

// Only the local player's test shows, and not while the pointer is busy elsewhere.
void fill_box(int player, const Place& p, int level, bool possible, int n) {
  // Leaving here skips the box alone. The callers compute their result beforehand and return it
  // whatever the pointer does, so it must not come to depend on this test.
  if (player != local_player_number || pointer_over_gui() || game.turn_state.minimap_pointer_state == 2) return;
  HighlightBox& b = highlight_box;
  b.draw_request = 1;
  b.colour_set = possible ? 1 : 0;
  b.x0 = 768 * p.sx;
  b.y0 = 768 * p.sy;
  // The box grows from the slab's low corner by 2n + 1 cells: n = 0 is one cell, n = 1 the three
  // cells of the slab, n = 2 five cells. For slab 10 and n = 1 the edges are 7680 and 8448.
  b.x1 = n != kNoBoxSize ? 256 * (3 * p.sx + 2 * n + 1) : 256 * (3 * p.sx + 3);
  b.y1 = n != kNoBoxSize ? 256 * (3 * p.sy + 2 * n + 1) : 256 * (3 * p.sy + 3);
  b.level = level == 5 && settings.display_option != 0 ? 2 : level;
}

// An unrevealed cell or a solid slab shows a wall-high box; whether the act is possible
// is each test's own rule all the same.
int level_of(const Place& p, int open_level) { return !p.revealed || p.solid ? 5 : open_level; }

int wall_height() { return engine_view.low_walls ? 512 : 1280; }

}  // namespace

void cursor_test_dig(int player, int x, int y, int n) {
  const Place p = place_of(player, x, y);
  // An unrevealed cell is reported as possible before the slab is looked at, so the colour of the
  // box gives away nothing about what lies there.
  if (!p.revealed) return fill_box(player, p, 5, true, n);
  if (!p.solid) return fill_box(player, p, 1, false, n);
  const SlabAttributes& a = slab_kind_attributes(p.slab->slab);
  // The flag bars a slab to everyone but its owner; the owner still needs the kind to be diggable.
  const bool foreign = slab_owner(*p.slab) != player && (a.tall_flags & kForeignUndiggable);
  fill_box(player, p, 5, a.diggable != 0 && !foreign, n);
}

bool cursor_test_build_room(int player, int x, int y, int n) {
  const Place p = place_of(player, x, y);
  const Player* pl = player_get(player);
  const int room = pl != nullptr ? pl->room_kind : 0;
  const bool bridge = bridge_ground(p.slab->slab);
  // Lava and water take the bridge alone, in work state 2 and beside a slab the player owns. Other
  // ground takes every room but the bridge, on the player's own claimed floor without trap or
  // door. A missing player record rules out the bridge.
  const bool possible = bridge ? pl != nullptr && pl->work_state == 2 && room == kRoomBridge &&
                                     slab_has_owned_neighbour(player, p.sx, p.sy)
                               : own_free_floor(player, p) && room != kRoomBridge;
  fill_box(player, p, level_of(p, bridge ? 0 : 1), possible, n);
  return possible;
}

namespace {

bool test_placement(int player, int x, int y, bool door) {
  const Place p = place_of(player, x, y);
  const bool bridge = bridge_ground(p.slab->slab);
  // The orientation is asked for last, once the floor has passed; 255 means the door fits neither
  // way.
  const bool possible = !bridge && own_free_floor(player, p) &&
                        (!door || get_door_orientation(3 * p.sx + 1, 3 * p.sy + 1, player) != 255);
  fill_box(player, p, level_of(p, bridge ? 0 : 1), possible, kNoBoxSize);
  return possible;
}

}  // namespace

bool cursor_test_place_trap(int player, int x, int y) { return test_placement(player, x, y, false); }
bool cursor_test_place_door(int player, int x, int y) { return test_placement(player, x, y, true); }

void cursor_test_sell(int player, int x, int y, int n) {
  const Place p = place_of(player, x, y);
  const bool bridge = bridge_ground(p.slab->slab);
  // Something to sell is a room, a door or a trap on the slab; ownership is tested on the slab,
  // not on the thing.
  const bool has_thing = p.slab->room != 0 || find_door_on_slab(3 * p.sx + 1, 3 * p.sy + 1) != nullptr ||
                         find_trap_on_slab(p.sx, p.sy) != nullptr;
  const bool possible =
      !bridge && slab_owner(*p.slab) == player && has_thing && p.slab->slab != 14 && p.slab->slab != 26;
  fill_box(player, p, level_of(p, bridge ? 0 : 1), possible, n);
}

void cursor_test_drop_thing(int player, int x, int y, bool allow_neutral_path, int n) {
  const Place p = place_of(player, x, y);
  // The answer holds for the exact cell, while the box is still laid out from the corner of its
  // slab.
  fill_box(player, p, level_of(p, 1), can_drop_thing_at_cell(x, y, player, allow_neutral_path), n);
}

bool cursor_box_requested() { return highlight_box.draw_request != 0; }
void clear_cursor_box_request() { highlight_box.draw_request = 0; }

// ---- the box in the 3D view ----

void transform_point_into(ViewVertex& v, int32_t x, int32_t y, int32_t z) {
  // The vertex is reset first so that flags from an earlier use cannot survive. Height becomes
  // view y, and map y is negated into view z.
  v = ViewVertex{};
  v.view_x = x;
  v.view_y = z;
  v.view_z = -y;
  if (engine_view.perspective) transform_vertex_lens(v);
  else transform_vertex_ortho(v);
}

void push_line_entry(const ViewVertex& a, const ViewVertex& b, uint8_t colour_set) {
  // One end behind the viewer drops the whole line, which is why long edges arrive here in short
  // pieces.
  if ((a.flags | b.flags) & kVertexBehind) return;
  // The bin comes from the mean depth of both ends, less two so the line sorts apart from what
  // lies at its own depth. Depths 320 and 352 average 336, which is bin 21, and the line goes into
  // bin 19.
  auto* e = display_add<LineEntry>(clamp_bin((a.view_z + b.view_z) / 2 / 16 - 2), kEntryLine);
  if (e == nullptr) return;
  e->x1 = a.screen_x;
  e->y1 = a.screen_y;
  e->x2 = b.screen_x;
  e->y2 = b.screen_y;
  e->colour = colour_set;
}

namespace {

// A line between two relative points in segments of 256 units along one axis.
void push_segments(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z, uint8_t colour_set) {
  // The larger difference is the full length because each side runs along one axis. A side of 768
  // gives three pieces, one of zero length still gives one.
  const int32_t length = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  const int32_t steps = std::max((length + 255) / 256, 1);
  ViewVertex a, b;
  transform_point_into(a, x0, y0, z);
  for (int32_t i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last point land exactly on the end, even when the
    // length is no multiple of 256.
    transform_point_into(b, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, z);
    push_line_entry(a, b, colour_set);
    a = b;
  }
}

}  // namespace

void push_cursor_box_verticals(int32_t x, int32_t y, int32_t z_from, int32_t z_to, uint8_t colour_set) {
  ViewVertex a, b;
  transform_point_into(a, x, y, z_from);
  for (int32_t z = z_from; z < z_to;) {
    // The last piece is cut at z_to. From 256 to 1280 there are four pieces; with z_from at or
    // above z_to there are none.
    z = std::min(z + 256, z_to);
    transform_point_into(b, x, y, z);
    push_line_entry(a, b, colour_set);
    a = b;
  }
}

void draw_cursor_box(int32_t camera_x, int32_t camera_y, int32_t camera_z) {
  const HighlightBox& box = highlight_box;
  const uint8_t set = box.colour_set ? 1 : 0;
  const int32_t wall = wall_height();
  // The bottom is capped at the wall so it cannot rise above the top. At level 5 both coincide:
  // the box becomes a flat outline on the wall tops and the uprights vanish. With low walls, level
  // 2 and above do the same at 512.
  const int32_t bottom = std::min(box.level * 256, wall) - camera_z, top = wall - camera_z;
  const int32_t x0 = std::min(box.x0, box.x1) - camera_x, x1 = std::max(box.x0, box.x1) - camera_x;
  const int32_t y0 = std::min(box.y0, box.y1) - camera_y, y1 = std::max(box.y0, box.y1) - camera_y;
  for (const int32_t z : {bottom, top}) {
    push_segments(x0, y0, x1, y0, z, set);
    push_segments(x1, y0, x1, y1, z, set);
    push_segments(x1, y1, x0, y1, z, set);
    push_segments(x0, y1, x0, y0, z, set);
  }
  push_cursor_box_verticals(x0, y0, bottom, top, set);
  push_cursor_box_verticals(x1, y0, bottom, top, set);
  push_cursor_box_verticals(x1, y1, bottom, top, set);
  push_cursor_box_verticals(x0, y1, bottom, top, set);
}

// ---- the box in the front view ----

namespace {

struct FrontPoint {
  int32_t x, y, bin;
};
FrontPoint front_point(int32_t x, int32_t y, int32_t z) {
  FrontPoint p{};
  // Coord3d holds 16 bits, and a five-cell box at slab 84 ends at 65792, which would wrap to 256
  // on the far side of the map.
  const Coord3d at{uint16_t(std::clamp(x, 0, 65535)), uint16_t(std::clamp(y, 0, 65535)), uint16_t(std::clamp(z, 0, 65535))};
  project_front_view_point(at, p.x, p.y, p.bin);
  return p;
}

void push_front(const FrontPoint& a, const FrontPoint& b, uint8_t set) {
  // The larger of the two bins is used here, not the mean as in the 3D view.
  push_front_view_line(a.x, a.y, b.x, b.y, std::max(a.bin, b.bin) - 2, set);
}

void push_front_edge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z, uint8_t set) {
  FrontPoint a = front_point(x0, y0, z);
  for (int i = 1; i <= 3; ++i) {
    // Three pieces whatever the length: a slab's side is split at its cells, so each piece gets
    // its own bin.
    const FrontPoint b = front_point(x0 + (x1 - x0) * i / 3, y0 + (y1 - y0) * i / 3, z);
    push_front(a, b, set);
    a = b;
  }
}

}  // namespace

void add_front_view_cursor_box() {
  const HighlightBox& box = highlight_box;
  const uint8_t set = box.colour_set ? 1 : 0;
  // The wall height is fixed here and low walls are ignored. Coordinates stay absolute, as the
  // projection takes map positions.
  const int32_t bottom = std::min(box.level, 5) * 256, top = 1280;
  const int32_t x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;
  for (const int32_t z : {bottom, top}) {
    push_front_edge(x0, y0, x1, y0, z, set);
    push_front_edge(x1, y0, x1, y1, z, set);
    push_front_edge(x1, y1, x0, y1, z, set);
    push_front_edge(x0, y1, x0, y0, z, set);
  }
  const int32_t corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const auto& c : corners) push_front(front_point(c[0], c[1], bottom), front_point(c[0], c[1], top), set);
}

// ---- the marching line ----

namespace {

int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  // Division in C++ rounds towards zero, so -7 / 2 gives -3; the correction makes it -4. Clipping
  // needs this for starts left of or above the window.
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// Steps i (0..length) along the major axis whose minor coordinate lies in 0..limit-1.
bool clip_minor(int64_t start, int64_t slope, int64_t limit, int64_t& first, int64_t& last) {
  const int64_t lo = 0, hi = limit * 256 - 1;
  if (slope == 0) return start >= lo && start <= hi;
  // Solves 0 <= start + i * slope <= hi for i, in 8.8. A negative slope swaps which limit is met
  // first. With start -1152 and slope 128 the first step inside is 9.
  int64_t a = slope > 0 ? ceil_div(lo - start, slope) : ceil_div(hi - start, slope);
  int64_t b = slope > 0 ? floor_div(hi - start, slope) : floor_div(lo - start, slope);
  first = std::max(first, a);
  last = std::min(last, b);
  return first <= last;
}

void march(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour_set) {
  const int32_t w = graphics_window.window_width, h = graphics_window.window_height;
  // The zero-length test also keeps the slope's divisor from being zero.
  if ((x1 == x2 && y1 == y2) || w <= 0 || h <= 0) return;
  int phase = static_cast<int>(game.game_turn & 15);
  const bool x_major = std::abs(int64_t{x2} - x1) >= std::abs(int64_t{y2} - y1);
  const bool reversed = x_major ? x1 > x2 : y1 > y2;
  if (reversed) {
    std::swap(x1, x2);
    std::swap(y1, y2);
    // Swapping the ends would turn the motion round; mirroring the phase keeps the colours moving
    // towards the first point the caller gave.
    phase = 15 - phase;
  }
  const int64_t major0 = x_major ? x1 : y1, major1 = x_major ? x2 : y2;
  const int64_t minor0 = x_major ? y1 : x1, minor1 = x_major ? y2 : x2;
  const int64_t major_limit = x_major ? w : h, minor_limit = x_major ? h : w;
  // Minor movement per major step in 8.8, at most 256 either way. From (0,0) to (4,2) it is 128,
  // and with the half-pixel start of 128 the rows are 0, 1, 1, 2, 2.
  const int64_t slope = (minor1 - minor0) * 256 / (major1 - major0);
  int64_t first = std::max<int64_t>(0, -major0), last = std::min<int64_t>(major1 - major0, major_limit - 1 - major0);
  if (first > last || !clip_minor(minor0 * 256 + 128, slope, minor_limit, first, last)) return;
  const uint8_t* colours = kMarchingColours[colour_set ? 1 : 0];
  const int32_t ox = graphics_window.window_x, oy = graphics_window.window_y;
  for (int64_t i = first; i <= last; ++i) {
    // The phase counts from the first visible pixel, not from the line's end.
    phase = (phase + 1) & 15;
    const int32_t major = static_cast<int32_t>(major0 + i);
    const int32_t minor = static_cast<int32_t>((minor0 * 256 + 128 + i * slope) >> 8);
    if (x_major) KyDrawPixel(ox + major, oy + minor, colours[phase]);
    else KyDrawPixel(ox + minor, oy + major, colours[phase]);
  }
}

}  // namespace

void draw_marching_ants_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour_set) {
  march(x1, y1, x2, y2, colour_set);
}

void draw_clipped_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour_set) {
  // A shortcut: march would clip such a line to nothing as well.
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0)) return;
  march(x1, y1, x2, y2, colour_set);
}
