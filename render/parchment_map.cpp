#include "render/parchment_map.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/records/person.h"
#include "creatures/creature_kinds.h"
#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/mouse_clicks.h"
#include "gui/tooltips.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/colour_tables.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "platform/Kypal.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/data_files.h"
#include "render/palettes.h"
#include "render/status_overlays.h"
#include "render/thing_layer.h"
#include "render/stretched_block.h"
#include "render/triangle_raster.h"
#include "rooms/MAGIC.h"
#include "rooms/doors.h"
#include "core/records/dungeon_record.h"
#include "rooms/room_kinds.h"
#include "rooms/traps.h"
#include "rooms/workshop.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

constexpr const char* kModule = "parchment";
constexpr int kPlayers = 6;
constexpr uint8_t kSlabColour[kPlayers] = {131, 90, 163, 181, 20, 4};
constexpr int kMagnifierCells = 13;
constexpr int32_t kGlass = 104;
constexpr int kMaxCellThings = kThingSlots;

// Plain arrays: zero without a constructor, so a program that never shows the map never
// touches their pages.
uint8_t picture_low[kMapPictureLowBytes];
uint8_t picture_high[kMapPictureHighBytes];

int32_t units() { return gui_units_per_pixel(); }
int32_t screen_w() { return graphics_window.screen_width; }
int32_t screen_h() { return graphics_window.screen_height; }
bool low_resolution() { return draw_state.mode_index == MODE_320_200_8; }

bool revealed_to_local(const MapElement& m) {
  return local_player_number < 4 && ((map_revealed_bits(m) >> local_player_number) & 1);
}
bool cell_revealed_to_local(uint32_t x, uint32_t y) { return revealed_to_local(map_element_at(x, y)); }

// A thing shown on the map: not in a hand, not otherwise taken off it.
bool shown_on_map(const Thing& t) { return !(t.flags & 0x10) && !(t.move_flags & 0x02); }

uint8_t* screen_at(int32_t x, int32_t y) {
  if (graphics_window.screen_buffer == nullptr || x < 0 || y < 0 || x >= screen_w() || y >= screen_h()) return nullptr;
  return graphics_window.screen_buffer + int64_t(y) * graphics_window.pitch + x;
}

void plot(int32_t x_units, int32_t y_units, uint8_t colour) {
  const int32_t s = units();
  if (uint8_t* p = screen_at(x_units / s, y_units / s)) *p = colour;
}

// The unit position of a map cell on the map drawn from (x0, y0).
int32_t cell_x_units(int32_t x0, int32_t cell) { return x0 + (4 * cell) / 3; }

// Walks a class list, bounded so that a corrupt link cannot loop.
template <typename F>
void for_each_in_list(int list, F&& visit) {
  const ThingList* l = thing_list_get(list);
  int32_t index = l ? l->head : 0;
  for (int n = 0; index != 0 && n < kThingSlots; ++n) {
    Thing* t = thing_get(uint32_t(index));
    if (t == nullptr) return;
    visit(*t);
    index = t->class_next;
  }
}

uint8_t room_colour(int owner) {
  return owner == kNeutralPlayer ? kOwnerRoomColours[game.game_turn & 3] : kOwnerRoomColours[owner];
}

MapPaint room_paint(const SlabMap& slab, int owner) {
  const Room* room = room_get(slab.room);
  if ((game.game_turn & 1) && room != nullptr && room->kind < kRoomKinds && room->kind == gui.hovered_room_kind)
    return {MapPaint::kSet, 31};
  if (owner >= kPlayers) return {MapPaint::kLeave, 0};
  return {MapPaint::kSet, room_colour(owner)};
}

bool door_paint(int cell_x, int cell_y, MapPaint* paint) {
  const Thing* door = find_door_on_slab(cell_x, cell_y);
  if (door == nullptr) return false;
  if ((game.game_turn & 1) && door->model == gui.hovered_door_model) *paint = {MapPaint::kSet, 31};
  else *paint = {MapPaint::kSet, uint8_t(door_locked(*door) ? 79 : 60)};
  return true;
}

MapPaint ground_paint(const SlabMap& slab, int owner) {
  if (slab.slab == kSlabLava) return {MapPaint::kSet, 146};
  if (slab.slab == kSlabWater) return {MapPaint::kSet, 85};
  if (owner >= kPlayers) return {MapPaint::kLeave, 0};
  return {MapPaint::kSet, kSlabColour[owner]};
}

void apply_paint(uint8_t* p, MapPaint paint) {
  if (paint.op == MapPaint::kSet) *p = paint.colour;
  else if (paint.op == MapPaint::kBlend) *p = blend_table()[paint.colour * 256 + *p];
}

// One creature: a dot, and a tunneller's next route cells in the second colour.
void draw_creature_dot(const Thing& c, int32_t x0, int32_t y0) {
  if (!shown_on_map(c) || !cell_revealed_to_local(c.pos.x >> 8, c.pos.y >> 8)) return;
  const int owner = c.owner;
  if (owner < 0 || owner >= kPlayers) return;
  const bool flash = game.game_turn & 4;
  const uint8_t colour = flash ? (owner == local_player_number ? 1 : 31) : kOwnerRoomColours[owner];
  plot(cell_x_units(x0, c.pos.x >> 8), cell_x_units(y0, c.pos.y >> 8), colour);
  const bool digging = c.state == 28 || c.state == 77 || (c.state == 14 && (c.pending_state == 28 || c.pending_state == 77));
  const Person* p = c.model == kTunnellerKind && digging ? person_of(c) : nullptr;
  if (p == nullptr) return;
  const uint8_t second = flash ? 31 : kOwnerRoomColours[owner];
  for (int i = 0; i < 5; ++i) {
    const uint16_t cell = tunneller_history_cell(*p, i);
    if (cell == 0) break;
    plot(cell_x_units(x0, cell & 0xFF), cell_x_units(y0, cell >> 8), second);
  }
}

void draw_call_to_arms(int32_t x0, int32_t y0) {
  const int32_t s = units();
  draw_state.draw_flags = kDrawOutline;
  for (int player = 0; player < 5; ++player) {
    const Dungeon* d = dungeon_get(player);
    if (d == nullptr || d->call_to_arms_start_turn == 0) continue;
    const int level = std::min<int>(d->call_to_arms_level, kPowerMaxLevel);
    const int32_t range = power_strength(kPowerCallToArms, level) / 3;
    const int32_t radius = (range * int32_t((game.game_turn + uint32_t(player)) & 7) * 4) / 8;
    const int32_t cx = x0 + 4 * (d->call_to_arms_x / 3), cy = y0 + 4 * (d->call_to_arms_y / 3);
    KyDrawCircle(cx / s, cy / s, radius / s, kOwnerRoomColours[player]);
  }
  draw_state.draw_flags = 0;
}

void draw_trap_cross(const Thing& trap, int32_t x0, int32_t y0) {
  if (trap.owner != local_player_number || !shown_on_map(trap)) return;
  const int32_t s = units();
  const int32_t x = cell_x_units(x0, trap.pos.x >> 8), y = cell_x_units(y0, trap.pos.y >> 8);
  constexpr int kCross[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& d : kCross)
    if (uint8_t* p = screen_at(x / s + d[0], y / s + d[1])) *p = 60;
}

// ---- the magnifier ----

struct Glass {
  int32_t x0, y0;  // first cell
  int32_t gx, gy;  // units
};

const Sprite* object_sprite(const Thing& t) {
  if (t.model == kModelHeart) return panel_sprite(512);
  if (object_is_gold(t)) return panel_sprite(511);
  if (object_is_special_box(t)) return panel_sprite(164);
  if (object_is_spellbook(t)) {
    const int power = object_class_entry(object_power_kind, t.model);
    return power < kPowerKinds ? panel_sprite(power_info[power].panel_sprites[0]) : nullptr;
  }
  return nullptr;
}

bool trap_known_to_local(const Thing& trap) { return trap.owner == local_player_number || trap_triggered(trap); }

void draw_centred(const Sprite* sp, int32_t x, int32_t y, const Glass& g, int one_colour) {
  if (sp == nullptr) return;
  const int32_t s = units();
  const int32_t left = x - (sp->width * s) / 2 - (g.gx + 2), top = y - (sp->height * s) / 2 - (g.gy + 2);
  if (one_colour >= 0) KyDrawSpriteOneColour(left / s, top / s, sp, uint8_t(one_colour));
  else KyDrawSprite(left / s, top / s, sp);
}

void draw_glass_thing(const Thing& t, int32_t x, int32_t y, const Glass& g) {
  if (t.thing_class == kThingObject) {
    draw_centred(object_sprite(t), x, y, g, -1);
  } else if (t.thing_class == kThingCreature) {
    const int owner = t.owner;
    const int colour = (game.game_turn & 4) && owner >= 0 && owner < kPlayers ? kSlabColour[owner] : -1;
    const int icon = creature_kind_icon(t.model);
    if (icon != 0) draw_centred(panel_sprite(icon), x, y, g, colour);
    // The status takes pixels inside the glass's window, as the 3D views give it.
    const int32_t s = units();
    draw_creature_status(t.index, (x - 10 - (g.gx + 2)) / s, (y - 20 - (g.gy + 2)) / s, 0);
  } else if (t.thing_class == kThingTrap && trap_known_to_local(t) && t.model >= 1 && t.model <= 6) {
    draw_centred(panel_sprite(workshop_item(t.model).map_icon), x, y, g, -1);
  }
}

void draw_glass_cells(const Glass& g) {
  const int32_t s = units();
  for (int row = 0; row < kMagnifierCells; ++row) {
    for (int column = 0; column < kMagnifierCells; ++column) {
      const int32_t cx = g.x0 + column, cy = g.y0 + row;
      if (cx < 0 || cy < 0 || cx > 254 || cy > 254) continue;
      const MapElement& m = map_element_at(uint32_t(cx), uint32_t(cy));
      const int32_t x = g.gx + 8 * column, y = g.gy + 8 * row;
      if (revealed_to_local(m))
        draw_sprite_stretched_screen(x, y, 8, 8, get_top_texture_at(m, local_player_number, 0), 0, -1);
      else
        KyDrawBox(x / s, y / s, 8 / s, 8 / s, 1);
    }
  }
}

void draw_glass_things(const Glass& g) {
  for (int row = 0; row < kMagnifierCells; ++row) {
    for (int column = 0; column < kMagnifierCells; ++column) {
      const int32_t cx = g.x0 + column, cy = g.y0 + row;
      if (cx < 0 || cy < 0 || cx > 254 || cy > 254) continue;
      const MapElement& m = map_element_at(uint32_t(cx), uint32_t(cy));
      if (!revealed_to_local(m)) continue;
      uint32_t index = map_first_thing(m);
      for (int n = 0; index != 0 && n < kMaxCellThings; ++n) {
        const Thing* t = thing_get(index);
        if (t == nullptr) break;
        if (shown_on_map(*t)) {
          const int32_t x = g.gx + 8 * column + (((t->pos.x & 0xFF) * 8) >> 8);
          const int32_t y = g.gy + 8 * row + (((t->pos.y & 0xFF) * 8) >> 8);
          draw_glass_thing(*t, x, y, g);
        }
        index = t->mapwho_next;
      }
    }
  }
}

void draw_glass_frame(const Glass& g) {
  draw_gui_sprite(g.gx - 24, g.gy - 20, gui_sprite(194));
  draw_gui_sprite(g.gx + 54, g.gy - 20, gui_sprite(195));
  draw_gui_sprite(g.gx - 24, g.gy + 50, gui_sprite(196));
  draw_gui_sprite(g.gx + 54, g.gy + 50, gui_sprite(197));
}

// The palette's nearest to a light tan, for a map without its picture.
uint8_t parchment_colour() {
  const uint8_t* palette = palette_of(kPaletteMain);
  return palette ? uint8_t(KyPaletteFindNearest(palette, 50, 42, 28)) : 0;
}

}  // namespace

bool load_map_picture() {
  const bool low = low_resolution();
  uint8_t* picture = low ? picture_low : picture_high;
  const uint32_t bytes = low ? kMapPictureLowBytes : kMapPictureHighBytes;
  const char* name = low ? "DATA\\gmap.raw" : "DATA\\gmaphi.raw";
  if (load_exact_file(name, picture, bytes)) return true;
  std::fill(picture, picture + bytes, parchment_colour());
  report_error(kModule, __LINE__, "Cannot load the map picture, plain parchment shown");
  return false;
}

const uint8_t* map_picture() { return low_resolution() ? picture_low : picture_high; }

void draw_parchment_background() {
  const int32_t w = std::min(screen_w(), low_resolution() ? 320 : 640);
  const uint8_t* picture = map_picture();
  if (graphics_window.screen_buffer != nullptr) {
    if (low_resolution()) {
      for (int32_t y = 0; y < std::min(screen_h(), 200); ++y)
        std::memcpy(screen_at(0, y), picture + 320 * y, size_t(w));
    } else {
      for (int32_t pair = 0; pair < std::min(screen_h(), 480) / 2; ++pair) {
        std::memcpy(screen_at(0, 2 * pair), picture + 640 * 2 * pair, size_t(w));
        std::memcpy(screen_at(0, 2 * pair + 1), picture + 640 * 2 * pair, size_t(w));
      }
    }
  }
  draw_gui_sprite(36, 0, gui_sprite(198 + int(game.game_turn & 3)));
  draw_gui_sprite(574, 0, gui_sprite(202 + int(game.game_turn & 3)));
}

MapPaint parchment_slab_paint(int sx, int sy) {
  const int cell_x = 3 * sx + 1, cell_y = 3 * sy + 1;
  const MapElement& m = map_element_at(uint32_t(cell_x), uint32_t(cell_y));
  const uint8_t f = m.flags;
  const SlabMap& slab = slab_at(uint32_t(sx), uint32_t(sy));
  const int owner = slab_owner(slab);
  if ((f & (kCellDigMark | kCellGoldDigMark)) && (game.game_turn & 4)) return {MapPaint::kBlend, 26};
  if (f & kCellGold) return {MapPaint::kBlend, 140};
  if (!revealed_to_local(m)) return {MapPaint::kLeave, 0};
  if (f & kCellRoom) return room_paint(slab, owner);
  if (slab.slab == 0) return {MapPaint::kSet, 0};
  if (f & kCellHard) return {MapPaint::kBlend, 16};
  MapPaint door{};
  if ((f & kCellDoor) && door_paint(cell_x, cell_y, &door)) return door;
  if (f & kCellSolid) return {MapPaint::kLeave, 0};
  return ground_paint(slab, owner);
}

void draw_parchment_map() {
  const int32_t s = units();
  const int32_t step = 4 / s;
  MapPaint row[kSlabsPerSide];
  for (int sy = 0; sy < kSlabsPerSide; ++sy) {
    for (int sx = 0; sx < kSlabsPerSide; ++sx) row[sx] = parchment_slab_paint(sx, sy);
    for (int32_t r = 0; r < step; ++r) {
      const int32_t y = (kParchmentMapY + 4 * sy) / s + r;
      for (int sx = 0; sx < kSlabsPerSide; ++sx) {
        if (row[sx].op == MapPaint::kLeave) continue;
        const int32_t x = (kParchmentMapX + 4 * sx) / s;
        for (int32_t c = 0; c < step; ++c)
          if (uint8_t* p = screen_at(x + c, y)) apply_paint(p, row[sx]);
      }
    }
  }
  draw_state.draw_flags = 0;
  draw_parchment_things(kParchmentMapX, kParchmentMapY);
  draw_parchment_room_icons(kParchmentMapX, kParchmentMapY);
}

void draw_parchment_things(int32_t x0, int32_t y0) {
  for_each_in_list(kListCreatures, [&](const Thing& c) { draw_creature_dot(c, x0, y0); });
  draw_call_to_arms(x0, y0);
  if ((game.game_turn & 3) == 1) {
    for_each_in_list(kListObjects, [&](const Thing& o) {
      if ((object_is_special_box(o) || object_is_spellbook(o)) && cell_revealed_to_local(o.pos.x >> 8, o.pos.y >> 8))
        plot(cell_x_units(x0, o.pos.x >> 8), cell_x_units(y0, o.pos.y >> 8), 0);
    });
  }
  for_each_in_list(kListTraps, [&](const Thing& t) { draw_trap_cross(t, x0, y0); });
}

void draw_parchment_room_icons(int32_t x0, int32_t y0) {
  const int32_t s = units();
  const int q = int((game.game_turn / 2) % 17);
  for (int i = 1; i < kRoomSlots; ++i) {
    const Room& room = game.rooms[i];
    if (!(room.flags & 1) || room.kind >= kRoomKinds) continue;
    const int distance = std::abs(q - int(room.kind));
    if (distance >= 4 || !cell_revealed_to_local(room.centre_x, room.centre_y)) continue;
    const uint16_t icon = room_kind_row(room.kind).map_icon;
    const Sprite* sp = icon != 0 ? panel_sprite(icon) : nullptr;
    if (sp == nullptr) continue;
    draw_state.draw_flags = distance >= 2 ? kDrawBlendNewOld : 0;
    draw_gui_sprite(cell_x_units(x0, room.centre_x) - (sp->width * s) / 2,
                    cell_x_units(y0, room.centre_y) - (sp->height * s) / 2, sp);
  }
  draw_state.draw_flags = 0;
}

bool magnifier_first_cell(int32_t pointer_x, int32_t pointer_y, int32_t* x0, int32_t* y0) {
  const int32_t s = units();
  *x0 = ((pointer_x * s * 3 - 450) / 4) - 6;
  *y0 = ((pointer_y * 3 - 168) / 4) - 6;
  return *x0 >= -9 && *x0 <= 248 && *y0 >= -9 && *y0 <= 248;
}

void draw_parchment_magnifier() {
  const int32_t s = units();
  // The glass is placed in screen units: the pointer's row is turned into units here.
  const int32_t px = draw_state.pointer_x.load(), py = draw_state.pointer_y.load() * s;
  Glass g{};
  if (!magnifier_first_cell(px, py, &g.x0, &g.y0)) return;
  g.gx = px * s + 28;
  g.gy = std::clamp(py + 20, 0, screen_h() * s - kGlass);
  KySetGraphicsWindow(0, 0, screen_w(), screen_h());
  set_polygon_target(graphics_window.screen_buffer, nullptr, graphics_window.pitch, screen_w(), screen_h());
  draw_glass_cells(g);
  draw_state.draw_flags = kDrawOutline;
  KyDrawBox(g.gx / s, g.gy / s, kGlass / s, kGlass / s, 0);
  draw_state.draw_flags = 0;
  KySetGraphicsWindow((g.gx + 2) / s, (g.gy + 2) / s, 100 / s, 100 / s);
  // The statuses under the glass are the parchment camera's, not the last 3D frame's.
  sprite_view.view_mode = kViewParchment;
  draw_glass_things(g);
  KySetGraphicsWindow(0, 0, screen_w(), screen_h());
  draw_glass_frame(g);
}

void redraw_parchment_view_parts() {
  draw_parchment_background();
  draw_parchment_map();
  draw_gui();
  draw_tooltip();
}
