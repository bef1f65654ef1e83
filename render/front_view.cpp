/*
 * Draws the map by filling the display list and then emptying it, one frame at a time.
 * draw_map_view sets the drawing targets, resets the pool and calls setup_front_view, whose result
 * in front_view is read by the projection, picking, lighting and drawing code, so it has to come
 * first. walk_cells then visits each screen column from near to far, turning map columns into
 * block entries and handing over the things standing there. render_front_view finally draws the
 * bins from far to near. Positions inside block entries are in 1/256 display unit, while line
 * entries already hold pixels.
 */
#include "render/front_view.h"

#include <algorithm>

#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "kernel/local_input.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "render/display_list.h"
#include "render/engine_pick.h"
#include "render/lit_block.h"
#include "render/map_cursor.h"
#include "render/status_overlays.h"
#include "render/thing_layer.h"
#include "render/stretched_block.h"
#include "world/MAPWHO.h"

FrontView front_view{};

namespace {

// This is 32 in 16.16, the same as a cell light of 0x2000 after its multiplication by 256. It goes
// to all four corners, so a highlighted block ignores the light of its cell.
constexpr int32_t kHighlightLights = 0x200000;
constexpr uint32_t kHighlight = 578, kHighlight2 = 579;

// Held at 1 or more because callers divide by it.
int32_t units_per_pixel() { return std::max(pointer_screen.units_per_pixel, 1); }

// A map point in the quadrant's frame (across, depth) and back; cells of the frame
// map to cells of the map.
struct Rotated {
  // Across grows to the right on the screen and depth grows downwards, towards the viewer.
  int32_t across, depth;
};
// A quarter turn per quadrant about the map's origin, so results can be negative. Callers rotate
// the camera position the same way and subtract it, which cancels the offset.
Rotated rotate_point(int32_t x, int32_t y) {
  switch (front_view.quadrant) {
    case 1: return {y, -x};
    case 2: return {-x, -y};
    case 3: return {-y, x};
    default: return {x, y};
  }
}
// Undoes rotate_point for whole cells. A negated axis needs the extra -1 because a cell is named
// by its low edge: in quadrant 1, map x 5 covers depths just above -6 up to -5, which is rd -6,
// and -(-6) - 1 gives 5 again.
void cell_of_rotated(int32_t ra, int32_t rd, int32_t& mx, int32_t& my) {
  switch (front_view.quadrant) {
    case 1: mx = -rd - 1; my = ra; break;
    case 2: mx = -ra - 1; my = -rd - 1; break;
    case 3: mx = rd; my = -ra - 1; break;
    default: mx = ra; my = rd; break;
  }
}
// Corners are points, not cells, so unlike cell_of_rotated no 1 is taken off a negated axis.
void corner_of_rotated(int32_t ra, int32_t rd, int32_t& px, int32_t& py) {
  switch (front_view.quadrant) {
    case 1: px = -rd; py = ra; break;
    case 2: px = -ra; py = -rd; break;
    case 3: px = rd; py = -ra; break;
    default: px = ra; py = rd; break;
  }
}

int32_t screen_x_of(int64_t across) { return static_cast<int32_t>(front_view.window_width * 128 + ((across * front_view.scale) >> 8)); }
// The height is made even before halving, and pick_front_view and walk_cells do the same; the
// three must agree or the picked cell drifts from the drawn one.
int64_t t_of(int64_t depth) { return int64_t{front_view.window_height & ~1} * 128 + ((depth * front_view.scale) >> 8); }
// Nearer rows have a larger t and so a smaller bin. With a window 400 high, rows 100 and 300 give
// bins 364 and 164. The 64 leaves room for near edges up to 64 units below the window before the
// clamp makes them share a bin.
int32_t bin_of(int64_t t) { return clamp_bin(static_cast<int32_t>(front_view.window_height - (t >> 8) + 64)); }

// With a revealed_bit of 0 this is false for every cell.
bool revealed(uint32_t x, uint32_t y) { return (map_revealed_bits(map_element_at(x, y)) & front_view.revealed_bit) != 0; }

}  // namespace

void setup_front_view(const Camera& camera, int32_t window_width, int32_t window_height) {
  const int32_t zoom = camera.zoom;
  // Held at the camera's least zoom too: a saved camera may hold any small zoom, and near
  // 0 the walk would visit millions of cells a frame (0 or below has no scale at all).
  front_view.zoom = std::clamp(zoom, kFrontZoomMin, kFrontZoomMax);
  // Tested on the clamped zoom, so a camera zoomed in beyond the maximum also counts as full size.
  // The scale then runs from 2048 (cells 8 units wide) to 8192 (32 units), which is the size
  // draw_block's full-size path relies on.
  front_view.full_size = front_view.zoom == kFrontZoomMax;
  front_view.scale = front_view.zoom * 32 / 256;
  // As unsigned: any yaw (a camera may come from outside) gives its quadrant.
  front_view.quadrant = static_cast<int32_t>(((static_cast<uint32_t>(camera.yaw) + 256) >> 9) & 3);
  front_view.camera_x = camera.x;
  front_view.camera_y = camera.y;
  front_view.window_width = window_width;
  front_view.window_height = window_height;
  const Player* local = player_get(local_player_number);
  const uint32_t n = local != nullptr ? local->player_number : 0;
  // Only players 0 to 3 have a bit here; a higher number gets 0 and sees nothing as revealed. A
  // missing local player is treated as player 0.
  front_view.revealed_bit = n < 4 ? 1u << n : 0;
}

// Height lifts y but leaves the bin alone, so a raised point sorts by the ground beneath it. A z
// of 256 lifts by half the scale, one cube: 4096, or 16 units, at full size. The outputs are
// written even when the result is false, and the bin is not clamped.
bool project_front_view_point(const Coord3d& pos, int32_t& x, int32_t& y, int32_t& bin) {
  const Rotated p = rotate_point(pos.x, pos.y), c = rotate_point(front_view.camera_x, front_view.camera_y);
  const int64_t t = t_of(p.depth - c.depth);
  x = front_view.window_width / 2 + static_cast<int32_t>((int64_t{p.across - c.across} * front_view.scale) >> 16);
  y = static_cast<int32_t>((t - int64_t{pos.z} * front_view.scale * 128 / 65536) >> 8);
  bin = static_cast<int32_t>(front_view.window_height - (t >> 8) + 64);
  return x >= 0 && x < front_view.window_width && y >= 0 && y < front_view.window_height;
}

// ---- lights ----

void front_view_cell_lights(int32_t map_x, int32_t map_y, CellLights& out) {
  int32_t ra = 0, rd = 0;
  // The cell's far-left corner in the frame: the rotated cell whose map cell this is.
  const Rotated r = rotate_point(map_x * 256 + 128, map_y * 256 + 128);
  // Division that rounds down, since C++ rounds towards zero: a centre at -1408 must give cell -6,
  // not -5. Starting from the cell's centre keeps the result inside the right cell whichever axes
  // are negated.
  ra = (r.across >= 0 ? r.across : r.across - 255) / 256;
  rd = (r.depth >= 0 ? r.depth : r.depth - 255) / 256;
  const int32_t screen_corner[4][2] = {{ra, rd}, {ra + 1, rd}, {ra + 1, rd + 1}, {ra, rd + 1}};
  for (int c = 0; c < 4; ++c) {
    int32_t px = 0, py = 0;
    corner_of_rotated(screen_corner[c][0], screen_corner[c][1], px, py);
    const uint32_t x = static_cast<uint32_t>(std::clamp(px, 0, 255)), y = static_cast<uint32_t>(std::clamp(py, 0, 255));
    // A corner takes its light only if all four cells around it are revealed; otherwise it stays
    // at 0, so the edge of the revealed area fades to dark.
    bool all = true;
    for (uint32_t dy = 0; dy < 2; ++dy)
      for (uint32_t dx = 0; dx < 2; ++dx) all = all && revealed((x - 1 + dx) & 0xFF, (y - 1 + dy) & 0xFF);
    const int32_t base = all ? game.cell_light_map[(y << 8) | x] : 0;
    // The offsets depend on the corner's map position alone, so cells that share a corner get
    // equal light there and the pattern holds still from frame to frame.
    const uint32_t start = (17 * y + 4 * x) & 0xFF;
    for (int level = 0; level < 9; ++level) {
      int32_t light = base;
      // Adds between -256 and 1760. The lower limit on light keeps the result positive: 0x101 can
      // fall to 1 at the least.
      if (light > 0x100 && light < 0x3E01) light += (random_offsets[start + level] & 0x3F) * 32 - 0x100;
      out.level[level][c] = light * 256;
    }
  }
}

// ---- columns ----

namespace {

// Indexes the corners of a CellLights level, and must keep the order of screen_corner in
// front_view_cell_lights.
enum { TL, TR, BR, BL };

// Lives for one call of emit_front_view_column. The horizon is a reference to the caller's
// variable, so what this column covers still counts for the cells behind it.
struct ColumnDraw {
  const MapElement& element;
  const Column& column;
  const CellLights& lights;
  int32_t x, s, h;
  int32_t bin;  // the whole column's, from its near edge: nearer columns draw later
  int32_t& horizon;
};

void add_block(ColumnDraw& d, int32_t top, int32_t height, uint8_t orientation, int32_t texture, const int32_t (&light)[4],
               int32_t selector, bool moves_horizon) {
  // Nearer cells come first, so a block whose top is not above the horizon is wholly hidden. One
  // that is partly hidden is added whole, and the nearer blocks are drawn over it later.
  if (top >= d.horizon) return;
  // Moved before the entry is requested, so the horizon rises even when display_add returns null.
  if (moves_horizon) d.horizon = top;
  auto* e = display_add<BlockEntry>(d.bin, kEntryBlock);
  if (e == nullptr) return;
  e->orientation = orientation;
  e->texture = texture;
  e->x = d.x;
  e->y = top;
  e->width = d.s;
  e->height = height;
  for (int i = 0; i < 4; ++i) e->light[i] = light[i];
  e->selector = selector;
}

const CubeKind& cube_at(const Column& c, int level) {
  const uint32_t i = c.cubes[level & 7];
  // A cube number outside the table falls back to kind 0.
  return game.cube_kinds[i < static_cast<uint32_t>(kCubeKinds) ? i : 0];
}

// One run of cubes from `level` up; the top edge starts at `edge`. Returns the level
// after the run.
int add_run(ColumnDraw& d, int level, int32_t& edge, bool first_run) {
  const uint32_t mask = d.column.solid_mask & 0xFF;
  const int start = level;
  while (level < 8 && ((mask >> level) & 1)) {
    edge -= d.h;
    const int32_t(&up)[4] = d.lights.level[level + 1];
    const int32_t(&own)[4] = d.lights.level[level];
    // The face stands on the cell's near edge, so it uses only the near corners: its upper two
    // from the level above, its lower two from its own. For cube 7 that reads level 8, which is
    // why nine levels are kept.
    const int32_t light[4] = {up[BL], up[BR], own[BR], own[BL]};
    add_block(d, edge, d.h, 0, cube_at(d.column, level).textures[(front_view.quadrant + 2) & 3], light, 3, first_run);
    ++level;
  }
  if (level == start) return level;
  // The top block lies one whole cell height above the last edge. At full size, with the floor
  // edge at row 100, two cubes put their faces at rows 84 and 68, and the top block spans rows 36
  // to 68.
  const int32_t top = edge - d.s;
  const uint8_t q = static_cast<uint8_t>(front_view.quadrant);
  const int32_t texture = cube_at(d.column, level - 1).textures[4];
  // Only the run standing on the floor is highlighted; bit 0x80 takes precedence over 0x04 in
  // choosing the texture.
  if (first_run && (d.element.flags & 0x84)) {
    const int32_t lit[4] = {kHighlightLights, kHighlightLights, kHighlightLights, kHighlightLights};
    add_block(d, top, d.s, q, texture, lit, (d.element.flags & 0x80) ? 1 : 0, true);
  } else {
    add_block(d, top, d.s, q, texture, d.lights.level[level], 3, first_run);
  }
  return level;
}

}  // namespace

void emit_front_view_column(const MapElement& element, const CellLights& lights, int32_t x, int32_t y, int32_t& horizon) {
  const uint32_t index = map_column_index(element);
  const Column& column = game.columns[index < static_cast<uint32_t>(kColumnSlots) ? index : 0];
  ColumnDraw d{element, column, lights, x, front_view.scale, front_view.scale / 2, bin_of(y), horizon};
  const uint32_t mask = column.solid_mask & 0xFF;
  // The floor shows only where no cube stands on it; otherwise add_run draws the top of the run
  // instead.
  if (column.floor_texture != 0 && !(mask & 1)) {
    if (element.flags & 0x04) {
      const int32_t lit[4] = {kHighlightLights, kHighlightLights, kHighlightLights, kHighlightLights};
      add_block(d, y - d.s, d.s, 0, column.floor_texture, lit, 0, true);
    } else {
      add_block(d, y - d.s, d.s, 0, column.floor_texture, lights.level[0], 3, true);
    }
  }
  int32_t edge = y;
  int level = add_run(d, 0, edge, true);
  // Anything above the first gap is drawn only when the column has its own ceiling bit and a cube
  // is left up there.
  if (!(column.height_bits & kColumnOwnCeiling) || (mask >> level) == 0) return;
  while (level < 8) {
    while (level < 8 && !((mask >> level) & 1)) {
      edge -= d.h;
      ++level;
    }
    if (level >= 8) break;
    // Runs above a gap never move the horizon, because cells farther back can still show through
    // the opening beneath them.
    level = add_run(d, level, edge, false);
  }
}

void push_front_view_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bin, uint8_t colour) {
  auto* e = display_add<LineEntry>(clamp_bin(bin), kEntryLine);
  if (e == nullptr) return;
  // Converted to pixels here, unlike blocks, which draw_block converts. The whole entry is
  // assigned at once, so its head is passed back in to survive.
  const int32_t upp = units_per_pixel();
  *e = LineEntry{e->head, x1 / upp, y1 / upp, x2 / upp, y2 / upp, colour};
}

// ---- the walk ----

namespace {

// Inverts the projection once for each cube level. Levels rise, so a later hit overwrites an
// earlier one: on one screen row a higher surface lies nearer to the viewer. A level whose point
// is off the map leaves the pick as it was.
void pick_front_view(int32_t px, int32_t py) {
  PickResult& pick = engine_pointer.pick;
  const Rotated c = rotate_point(front_view.camera_x, front_view.camera_y);
  const int64_t s = std::max(front_view.scale, 1);
  for (int level = 0; level < 8; ++level) {
    const int64_t across = (int64_t{px} * 256 - front_view.window_width * 128) * 256 / s + c.across;
    // Each level lifts the row by a cube's drawn height, s / 2 in 1/256 display units.
    const int64_t t = int64_t{py} * 256 + int64_t{level} * (s / 2);
    const int64_t depth = (t - int64_t{front_view.window_height & ~1} * 128) * 256 / s + c.depth;
    int32_t mx = 0, my = 0;
    const int32_t ra = static_cast<int32_t>(across >= 0 ? across / 256 : (across - 255) / 256);
    const int32_t rd = static_cast<int32_t>(depth >= 0 ? depth / 256 : (depth - 255) / 256);
    cell_of_rotated(ra, rd, mx, my);
    if (mx < 0 || my < 0 || mx > 254 || my > 254) continue;
    int32_t fx = static_cast<int32_t>(across - int64_t{ra} * 256), fy = static_cast<int32_t>(depth - int64_t{rd} * 256);
    int32_t ox = 0, oy = 0;
    // Masking with 255 wraps a negated fraction into the cell: in quadrant 1 a depth fraction of
    // 64 becomes map x fraction 192.
    corner_of_rotated(fx, fy, ox, oy);  // the fraction turned back into map axes
    const int32_t at_x = mx * 256 + (ox & 255), at_y = my * 256 + (oy & 255);
    if (level == 5) {
      pick.top_x = at_x;
      pick.top_y = at_y;
    }
    const MapElement& m = map_element_at(static_cast<uint32_t>(mx), static_cast<uint32_t>(my));
    const uint32_t mask = game.columns[map_column_index(m)].solid_mask;
    // A level counts as a surface if the cube just below it is solid; level 0 is the floor and
    // always counts.
    if (level == 0 || ((mask >> (level - 1)) & 1)) {
      pick.floor_x = at_x;
      pick.floor_y = at_y;
      pick.floor_element = (my << 8) | mx;
    }
  }
}

void walk_cells() {
  const Rotated c = rotate_point(front_view.camera_x, front_view.camera_y);
  const int64_t s = std::max(front_view.scale, 1);
  // Half the window in map units. A window 640 units wide at full size gives 2560, ten cells to
  // each side, and one spare cell is added at both ends.
  const int64_t half_across = int64_t{front_view.window_width} * 128 * 256 / s;
  const int32_t first_ra = static_cast<int32_t>((c.across - half_across) >> 8) - 1;
  const int32_t last_ra = static_cast<int32_t>((c.across + half_across) >> 8) + 1;
  const int64_t top_depth = -int64_t{front_view.window_height & ~1} * 128 * 256 / s + c.depth;
  const int64_t bottom_depth = int64_t{front_view.window_height} * 128 * 256 / s + c.depth;
  const int32_t far_rd = static_cast<int32_t>(top_depth >> 8) - 1;
  // Eight cubes of half a cell each rise four cells.
  const int32_t near_rd = static_cast<int32_t>(bottom_depth >> 8) + 5;  // tall columns below the window show
  for (int32_t ra = first_ra; ra <= last_ra; ++ra) {
    // Starts at the window's bottom edge, so blocks lying entirely below the window are dropped by
    // the same test as hidden ones.
    int32_t horizon = front_view.window_height * 256;
    const int32_t x = screen_x_of(int64_t{ra} * 256 - c.across);
    // Near to far is required, since the horizon may only hide what lies behind the cells already
    // visited.
    for (int32_t rd = near_rd; rd >= far_rd; --rd) {
      int32_t mx = 0, my = 0;
      cell_of_rotated(ra, rd, mx, my);
      if (mx < 1 || my < 1 || mx > 254 || my > 254) continue;
      const MapElement& m = map_element_at(static_cast<uint32_t>(mx), static_cast<uint32_t>(my));
      const int64_t near_t = t_of(int64_t{rd} * 256 + 256 - c.depth);
      if (map_column_index(m) != 0) {
        CellLights lights;
        front_view_cell_lights(mx, my, lights);
        emit_front_view_column(m, lights, x, static_cast<int32_t>(near_t), horizon);
      }
      // Columns are emitted for unrevealed cells too, with dark corners, but things there are left
      // out. They share the bin of their cell's column.
      if (map_first_thing(m) != 0 && revealed(static_cast<uint32_t>(mx), static_cast<uint32_t>(my)))
        add_front_view_things(static_cast<uint16_t>(map_first_thing(m)), bin_of(near_t));
    }
  }
}

}  // namespace

void draw_map_view(const Camera& camera) {
  const Player* local = player_get(local_player_number);
  if (local == nullptr || graphics_window.screen_buffer == nullptr) return;
  // KySetGraphicsWindow changes the global window, so the old one is kept and put back at the end,
  // even when nothing was drawn.
  const GraphicsWindow saved = graphics_window;
  const int32_t upp = units_per_pixel();
  KySetGraphicsWindow(local->view_x / upp, local->view_y / upp, local->view_width / upp, local->view_height / upp);
  uint8_t* first = graphics_window_origin();
  if (first != nullptr && graphics_window.window_width > 0 && graphics_window.window_height > 0) {
    set_block_target(first, graphics_window.window_width, graphics_window.window_height, graphics_window.pitch);
    set_polygon_target(first, nullptr, graphics_window.pitch, graphics_window.window_width, graphics_window.window_height);
    set_engine_window(local->view_x, local->view_y, local->view_width, local->view_height);
    // Has to come before the cursor box and the walk, which fill the list that render_front_view
    // draws.
    display_pool_reset();
    setup_front_view(camera, local->view_width, local->view_height);
    setup_sprite_view(camera.x, camera.y, camera.z, 0, 1000000, 4094, camera.yaw, kViewFront);
    engine_pointer.x = (draw_state.pointer_x.load() * upp - local->view_x) / upp;
    engine_pointer.y = (get_pointer_y() - local->view_y) / upp;
    pick_front_view(engine_pointer.x * upp, engine_pointer.y * upp);
    if (cursor_box_requested()) add_front_view_cursor_box();
    walk_cells();
    render_front_view(camera);
    clear_cursor_box_request();
  }
  KySetGraphicsWindow(saved.window_x, saved.window_y, saved.window_width, saved.window_height);
}

// ---- drawing ----

namespace {

struct BlockOrientation {
  bool reverse_across, reverse_down, swap;
  int32_t texel[4][2];  // top-left, top-right, bottom-right, bottom-left
};
// Indexed by quadrant for top blocks, so the texture stays fixed to the map as the view turns: in
// quadrant 1 the far-left corner is the cell's high-x, low-y one, texel (31, 0). The flags serve
// the lit block drawer and the texels the triangles, so both must describe the same turn.
constexpr BlockOrientation kOrientations[4] = {
    {false, false, false, {{0, 0}, {31, 0}, {31, 31}, {0, 31}}},
    {false, true, true, {{31, 0}, {31, 31}, {0, 31}, {0, 0}}},
    {true, true, false, {{31, 31}, {0, 31}, {0, 0}, {31, 0}}},
    {true, false, true, {{0, 31}, {0, 0}, {31, 0}, {31, 31}}},
};

const uint8_t* block_texture(const BlockEntry& e) {
  const int32_t t = e.selector == 0 ? static_cast<int32_t>(kHighlight) : (e.selector == 1 ? static_cast<int32_t>(kHighlight2) : e.texture);
  return face_texture(static_cast<uint32_t>(t));
}

void draw_block(const BlockEntry& e) {
  const int32_t upp = units_per_pixel();
  const BlockOrientation& o = kOrientations[e.orientation & 3];
  if (front_view.full_size) {
    // Entry lights run clockwise, whereas LitBlock takes the bottom-left one before the
    // bottom-right, hence 3 before 2. A 32-unit top block gets width code 1 and height code 2 at
    // one unit per pixel, 0 and 1 at two.
    const LitBlock b{block_texture(e), (e.x >> 8) / upp, (e.y >> 8) / upp,
                     e.light[0] >> 16, e.light[1] >> 16, e.light[3] >> 16, e.light[2] >> 16,
                     o.reverse_across, o.reverse_down, o.swap,
                     ((e.width >> 8) / upp) >> 5, ((e.height >> 8) / upp) >> 4};
    if (b.width_code <= 1 && b.height_code <= 2) draw_lit_block(b);
    return;
  }
  const int32_t x0 = (e.x >> 8) / upp, y0 = (e.y >> 8) / upp;
  // The far edges are rounded from the sum, not from a rounded width, so neighbouring blocks meet
  // on the same pixel with no gap.
  const int32_t x1 = ((e.x + e.width) >> 8) / upp, y1 = ((e.y + e.height) >> 8) / upp;
  const int32_t xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  TriangleVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {xy[i][0], xy[i][1], o.texel[i][0] * 65536, o.texel[i][1] * 65536, e.light[i]};
  draw_mode = kTriangleModeTextured;
  set_polygon_target(nullptr, block_texture(e), 0, 0, 0);
  display_rasteriser.triangle(v[0], v[1], v[2]);
  display_rasteriser.triangle(v[0], v[2], v[3]);
}

void draw_front_entry(const EntryHeader& entry, const Camera& camera) {
  // Only a cast so far; it is read just in the cases whose entries are things.
  const auto& thing = reinterpret_cast<const ThingEntry&>(entry);
  switch (entry.kind) {
    case kEntryBlock: draw_block(reinterpret_cast<const BlockEntry&>(entry)); break;
    case kEntryThing: draw_thing_sprite(thing.thing, thing.x, thing.y, camera); break;
    case kEntryIsometricThing: draw_creature_sprite(thing.thing, thing.x, thing.y, camera); break;
    case kEntryLine: {
      const auto& l = reinterpret_cast<const LineEntry&>(entry);
      draw_clipped_line(l.x1, l.y1, l.x2, l.y2, l.colour);
      break;
    }
    case kEntryStatus: draw_creature_status(thing.thing, thing.x, thing.y, units_per_pixel() == 1 ? 0x3000 : 0x1000); break;
    default: display_rasteriser.layer(entry, kViewFront, front_view.zoom); break;
  }
}

}  // namespace

void render_front_view(const Camera& camera) {
  // Highest bin first, so nearer entries paint over farther ones.
  for (int bin = kDisplayBins - 1; bin >= 0; --bin)
    for (const EntryHeader* e = display_bin_first(bin); e != nullptr; e = display_next(*e)) draw_front_entry(*e, camera);
}
