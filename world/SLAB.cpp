/*
 * Turns the kind stored for a map slab into its three by three cells: flags, wibble, columns from
 * the slab set, and the objects, effect generators and lights that belong to it.
 * place_slab_type_on_map stores the kind and owner, builds the slab, then re-chooses and rebuilds
 * its neighbours, because a slab's look depends on the eight kinds around it. Animating kinds go
 * through place_animating_slab_type_on_map, which takes one ready-made entry per frame. Both paths
 * delete the things bound to the slab, write the cells, create new things, and then clear out
 * foreign ones. That order matters, since creation reads the new solid flags and clearing reads
 * the new floor levels and bindings.
 */
#include "world/SLAB.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/distance.h"
#include "core/local_player.h"
#include "core/player.h"
#include "core/report_error.h"
#include "creatures/effects.h"
#include "gui/minimap.h"
#include "kernel/INITS.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/LIGHT.h"
#include "rooms/DUNGEON.h"
#include "rooms/ROOM.h"
#include "world/BUILD.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/collide.h"

namespace {

constexpr const char* kModule = "SLAB";
constexpr uint8_t kClassEffectGenerator = 7;

// Eight neighbours clockwise from north; sides N, E, S, W are 0, 2, 4, 6.
constexpr int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Border cell positions clockwise from top-middle; side d holds entries d-1, d, d+1.
constexpr int kBorder[8] = {1, 2, 5, 8, 7, 6, 3, 0};

// Entry offset by side mask; -1 rows take the per-cell row below.
constexpr int kMaskOffset[16] = {-1, 1, 0, 4, 3, -1, 7, -1, 2, 5, -1, -1, 6, -1, -1, 8};
// Filled for the masks that have -1 above, except 0, which build_slab_columns_and_things handles
// separately. Bits are 8 north, 4 east, 2 south, 1 west, so row 5 is a strip with borders to the
// east and west.
constexpr int kMaskCellOffset[16][9] = {
    {}, {}, {}, {}, {},
    {1, 1, 3, 1, 1, 3, 1, 1, 3},  // 5
    {},
    {4, 4, 7, 4, 8, 7, 4, 8, 7},  // 7
    {}, {},
    {2, 2, 2, 2, 2, 2, 0, 0, 0},  // 10
    {5, 5, 5, 8, 8, 5, 4, 4, 4},  // 11
    {},
    {5, 8, 6, 5, 8, 6, 5, 5, 6},  // 13
    {6, 6, 6, 6, 8, 8, 7, 7, 7},  // 14
    {}};
// For a room slab whose four sides all merge while at least one diagonal does not; added to kind
// and style like a mask offset.
constexpr int kRoomCornerOffset[9] = {0, 0, 0, 3, 3, 1, 2, 2, 2};

// The mask wraps entry -1 round to 7: side 0 gives cells 0, 1, 2 and side 2 gives 2, 5, 8.
// Adjacent sides therefore share a corner cell.
constexpr int side_cell(int side, int i) { return kBorder[(side + i - 1) & 7]; }

// Returns -1 beyond the map edge, so test for a negative value before using the result as a table
// index.
int neighbour_kind(int sx, int sy, int dir) {
  const int nx = sx + kDx[dir];
  const int ny = sy + kDy[dir];
  if (!slab_on_map(nx, ny)) return -1;
  return slab_at(nx, ny).slab;
}

// An off-map kind gives 0xFF, which equals no category in the table (0 to 5), so comparisons with
// it simply fail.
uint8_t category_of(int kind) {
  return kind < 0 ? 0xFF : slab_kind_attributes(static_cast<uint32_t>(kind)).category;
}

// Row-major number; create_slab_cell_things undoes it with % and /. It is also the value kept in a
// bound thing's parent.
uint32_t slab_number(int sx, int sy) { return static_cast<uint32_t>(sy * kSlabsPerSide + sx); }

template <typename Fn>
void for_each_thing_in_cell(uint32_t x, uint32_t y, Fn fn) {
  // The guard limits the walk to as many steps as there are thing slots, so a chain that loops
  // back on itself still ends.
  uint32_t index = map_first_thing(map_element_at(x, y));
  for (int guard = 0; index != 0 && index < kThingSlots && guard < kThingSlots; ++guard) {
    Thing& t = game.things[index];
    index = t.mapwho_next;  // fn may free or move the thing
    fn(t);
  }
}

template <typename Fn>
void for_each_thing_on_slab(int sx, int sy, Fn fn) {
  // Goes cell by cell in row order, so a thing that fn moves into a later cell of the same slab is
  // met a second time.
  for (int j = 0; j < 9; ++j) for_each_thing_in_cell(3 * sx + j % 3, 3 * sy + j / 3, fn);
}

// parent is read as a slab number here, so callers check the class as well before acting on a
// match.
bool bound_to(const Thing& t, uint32_t number) { return t.parent == number; }

void report_number(int line, const char* format, int value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  report_error(kModule, line, text);
}

// A slab beyond the map edge counts as solid rock for decorations.
bool slab_blocks_decoration(int sx, int sy) {
  if (!slab_on_map(sx, sy)) return true;
  // Rock (0x30), gold (0x11) and earth (0x18) each share a bit with 0x29. Room floors (0x12),
  // doors (0x50) and open floor (0) do not, so they leave room for a decoration.
  return (slab_kind_attributes(slab_at(sx, sy).slab).tall_flags & 0x29) != 0;
}

bool slab_is_prison(int sx, int sy) { return slab_on_map(sx, sy) && slab_at(sx, sy).slab == 20; }

// Model 27 stands only where its cell does not face walls on too many sides.
bool decoration_fits(int sx, int sy, int position) {
  // The centre cell touches no neighbouring slab. An edge cell asks about the one slab it faces; a
  // corner cell asks about the two slabs beside it, not the diagonal one.
  if (position == 4) return true;
  const int px = position % 3 - 1;
  const int py = position / 3 - 1;
  if (px == 0 || py == 0) return !slab_blocks_decoration(sx + px, sy + py);
  // A prison slab beside the corner counts as much as a wall there.
  int count = 0;
  for (const auto& [x, y] : {std::pair{sx + px, sy}, std::pair{sx, sy + py}})
    count += (slab_blocks_decoration(x, y) ? 1 : 0) + (slab_is_prison(x, y) ? 1 : 0);
  // Position 0 of slab (10, 10) looks at (9, 10) and (10, 9): one wall still fits, while two
  // walls, two prison slabs or one of each reach 2 and do not.
  return count < 2;
}

// Owner-specific object models; 0 creates nothing.
int owner_object_model(int model, int owner) {
  // Indexed by owner: owner 2 turns 111 into 121 and 115 into 117, while owner 5 gets 119 for 115
  // but nothing for 111.
  static constexpr int kModel111[6] = {111, 120, 121, 122, 0, 0};
  static constexpr int kModel115[6] = {115, 116, 117, 118, 0, 119};
  if (model != 111 && model != 115) return model;
  if (owner < 0 || owner > 5) return 0;
  return model == 111 ? kModel111[owner] : kModel115[owner];
}

// For kind 2 this removes the slab's objects whatever their model, bound or not. For other kinds
// it removes just the liquid-sensitive ones and creates an effect at the slab's centre for each,
// 17 for lava and 21 otherwise.
void free_objects_on_slab(int sx, int sy, int asked_kind) {
  const int cx = 3 * sx + 1;
  const int cy = 3 * sy + 1;
  for_each_thing_on_slab(sx, sy, [&](Thing& t) {
    if (t.thing_class != kThingObject) return;
    if (asked_kind != 2) {
      if (!object_model_is_liquid_sensitive(t.model)) return;
      Coord3d at{};
      at.x = static_cast<uint16_t>(cx * 256 + 128);
      at.y = static_cast<uint16_t>(cy * 256 + 128);
      at.z = static_cast<uint16_t>(cell_floor_level(map_element_at(cx, cy)) << 8);
      create_effect(at, asked_kind == kSlabLava ? 17 : 21, t.owner);
    }
    // Deleted last, because the effect above takes its owner from the object.
    delete_thing(t);
  });
}

}  // namespace

namespace {
constexpr SlabAttributes row(uint16_t name, uint16_t thr, uint16_t hp, uint32_t tall, uint32_t low,
                             uint8_t style, uint8_t cat, uint8_t group, uint8_t floor,
                             uint8_t animating, uint8_t dig, uint8_t variant) {
  // The literal 1 fills the one field that no row varies.
  return SlabAttributes{name, thr, hp, tall, low, style, cat, group, 1, floor, animating, dig, variant};
}
// Takes even kinds. The group (k - 4) / 2 equals the (k - 5) / 2 of the wall kind that follows: 14
// and 15 both give 5. Groups therefore start above the 0 to 4 used by the plain kinds.
constexpr SlabAttributes room_floor(int k) {
  return row(201, 4, 4, 0x12, 0x02, 0, 4, static_cast<uint8_t>((k - 4) / 2), 1, 0, 0, 0);
}
constexpr SlabAttributes room_wall(int k) {
  return row(201, 4, 2, 0x30, 0, 0, 3, static_cast<uint8_t>((k - 5) / 2), 0, 0, 1, 0);
}
// Doors share group 2 with claimed floor (kind 11), so floor and door of one owner merge without a
// border between them.
constexpr SlabAttributes door(uint16_t name, uint16_t hp) {
  return row(name, 4, hp, 0x50, 0, 0, 5, 2, 1, 1, 0, 0);
}
constexpr SlabAttributes kWallRow = row(329, 4, 2, 0x30, 0, 0, 3, 0, 0, 0, 1, 0);
constexpr SlabAttributes kEarthRow = row(325, 4, 0, 0x18, 0, 0, 1, 0, 0, 0, 1, 0);
constexpr SlabAttributes kSpecialRow = row(201, 4, 2, 0x30, 0, 0, 5, 0, 0, 1, 0, 0);
}  // namespace

// Indexed by kind, so the order of rows is part of the data. From 14 to 41 floor and wall rows
// alternate, which lets build_slab_columns_and_things find a room's wall kind as k + 1.
const SlabAttributes slab_attributes[kSlabKinds] = {
    row(324, 4, 0, 0x30, 0, 0, 0, 0, 0, 0, 0, 0),  // 0 rock
    row(326, 4, 1, 0x11, 0, 0, 0, 0, 0, 0, 1, 0),  // 1 gold
    kEarthRow, kEarthRow,                          // 2, 3 earth
    kWallRow, kWallRow, kWallRow, kWallRow, kWallRow,  // 4-8 walls
    row(330, 4, 2, 0x18, 0, 0, 3, 0, 0, 0, 1, 0),  // 9
    row(331, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, 0),     // 10 dug floor
    row(332, 0, 3, 0, 0, 0, 2, 2, 1, 0, 0, 0),     // 11 claimed floor
    row(327, 0, 2, 0, 0, 1, 0, 3, 0, 0, 0, 1),     // 12
    row(328, 0, 2, 0, 0, 2, 0, 4, 1, 0, 0, 2),     // 13
    room_floor(14), room_wall(15), room_floor(16), room_wall(17), room_floor(18), room_wall(19),
    room_floor(20), room_wall(21), room_floor(22), room_wall(23), room_floor(24), room_wall(25),
    room_floor(26), room_wall(27), room_floor(28), room_wall(29), room_floor(30), room_wall(31),
    room_floor(32), room_wall(33), room_floor(34), room_wall(35), room_floor(36), room_wall(37),
    room_floor(38), room_wall(39), room_floor(40), room_wall(41),
    door(590, 5), door(590, 5), door(591, 6), door(591, 6),  // 42-45
    door(592, 7), door(592, 7), door(593, 8), door(593, 8),  // 46-49
    row(201, 4, 2, 0, 0, 0, 5, 0, 0, 1, 0, 0),        // 50
    row(201, 4, 4, 0x12, 0x02, 0, 5, 1, 1, 1, 0, 3),  // 51 bridge
    row(544, 4, 1, 0x11, 0, 0, 5, 0, 0, 1, 1, 0),     // 52
    row(201, 4, 4, 0x12, 0x02, 0, 5, 1, 1, 1, 0, 0),  // 53 guard post
    kSpecialRow, kSpecialRow, kSpecialRow, kSpecialRow,  // 54-57
};

// Health is held in a byte: an index above 8 gives 0, and a level value of 300 would be cut to 44.
uint8_t slab_health_for_kind(uint32_t kind) {
  const uint16_t index = slab_kind_attributes(kind).health_index;
  if (index > 8) return 0;
  return static_cast<uint8_t>(game.level_values.slab_health_table[index] & 0xFF);
}

bool slab_is_safe_land(uint32_t kind) {
  return (slab_kind_attributes(kind).tall_flags & 0x19) == 0;
}

// Folds look-alike kinds together: earth gives 2, walls give 4, animating kinds give 99, and
// anything else stands for itself. There is no edge check, so the slab must be on the map.
int slab_kind_category(int sx, int sy) {
  const int kind = slab_at(sx, sy).slab;
  switch (slab_kind_attributes(kind).category) {
    case kSlabCategoryEarth: return 2;
    case kSlabCategoryWall: return 4;
    case kSlabCategoryAnimating: return 99;
    default: return kind;
  }
}

// Picks out every fifth column where claimed floor lies north or south, and every fifth row where
// it lies west or east. Slab (10, 7) qualifies with floor to its north; slab (11, 7) cannot
// qualify at all.
bool slab_on_grid_beside_claimed_floor(int sx, int sy) {
  if (sx % 5 == 0 && (neighbour_kind(sx, sy, 0) == 11 || neighbour_kind(sx, sy, 4) == 11))
    return true;
  return sy % 5 == 0 && (neighbour_kind(sx, sy, 6) == 11 || neighbour_kind(sx, sy, 2) == 11);
}

int choose_earth_kind(int /*player*/, int sx, int sy) {
  return slab_on_grid_beside_claimed_floor(sx, sy) ? 3 : 2;
}

// Tries three rules in order: 5 on the five-slab grid, 4 on odd columns or rows facing claimed
// floor, and otherwise 6 to 8 by distance from the heart. The neutral player has no heart looked
// up and measures from slab (42, 42).
int choose_wall_kind(int player, int sx, int sy) {
  if (slab_on_grid_beside_claimed_floor(sx, sy)) return 5;
  const bool ns_claimed = neighbour_kind(sx, sy, 0) == 11 || neighbour_kind(sx, sy, 4) == 11;
  const bool we_claimed = neighbour_kind(sx, sy, 6) == 11 || neighbour_kind(sx, sy, 2) == 11;
  if ((sx % 2 == 1 && ns_claimed) || (sy % 2 == 1 && we_claimed)) return 4;
  int hx = 42;
  int hy = 42;
  if (player != neutral_player()) {
    const Coord3d heart = player_heart_position(player);
    hx = map_to_slab[heart.x >> 8];
    hy = map_to_slab[heart.y >> 8];
  }
  const uint32_t d = approx_distance_ints(hx, hy, sx, sy);
  // Bands four slabs wide repeat in threes: distance 9 gives 9 / 4 = 2 and kind 8, distance 12
  // gives 3 % 3 = 0 and kind 6.
  return 6 + static_cast<int>((d / 4) % 3);
}

// Decides where a border is drawn. The map edge and another merge group differ; within one group a
// neutral neighbour merges with any owner, while a rival's slab does not.
bool slab_neighbour_differs(int owner, int kind, int x, int y) {
  if (!slab_on_map(x, y)) return true;
  const SlabMap& s = slab_at(x, y);
  if (slab_kind_attributes(s.slab).merge_group != slab_kind_attributes(kind).merge_group)
    return true;
  const int o = slab_owner(s);
  return o != owner && o != neutral_player();
}

// Re-chooses plain earth (2) alone, and just when a claimed floor, room or kind above 41 touches
// it, diagonals included. Kind 3 passes through unchanged, so this does not turn it back into 2.
int choose_earth_kind_near_floor(int kind, int x, int y, int owner) {
  if (kind != 2) return kind;
  for (int d = 0; d < 8; ++d) {
    const int k = neighbour_kind(x, y, d);
    if (k < 0) continue;
    if (k == 11 || category_of(k) == kSlabCategoryRoom || k > 41)
      return choose_earth_kind(owner, x, y);
  }
  return 2;
}

// Lava and water get wibble 2 except where a cell meets dry land on its left or top side; there
// the kind's own value stays. The four cells off the left column and top row need no neighbour.
// Because the result depends on adjacent slabs, changing one slab means refreshing the cells of
// those around it.
void set_cell_wibble(int kind, int cell_x, int cell_y) {
  uint32_t wibble = slab_kind_attributes(kind).wibble;
  if (kind == kSlabLava || kind == kSlabWater) {
    const int sx = map_to_slab[cell_x & 0xFF];
    const int sy = map_to_slab[cell_y & 0xFF];
    auto liquid = [&](int dx, int dy) {
      // Beyond the map counts as not liquid, so liquid cells along the left and top map edges keep
      // the kind's own wibble.
      if (!slab_on_map(sx + dx, sy + dy)) return false;
      const int k = slab_at(sx + dx, sy + dy).slab;
      return k == kSlabLava || k == kSlabWater;
    };
    const bool left = cell_x % 3 == 0;
    const bool top = cell_y % 3 == 0;
    bool inside = true;
    // A corner cell touches three other slabs, and one that is not liquid is enough to keep the
    // kind's value.
    if (left && top)
      inside = liquid(-1, 0) && liquid(0, -1) && liquid(-1, -1);
    else if (left)
      inside = liquid(-1, 0);
    else if (top)
      inside = liquid(0, -1);
    if (inside) wibble = 2;
  }
  map_set_wibble(map_element_at(cell_x, cell_y), wibble);
}

// Takes one column reference per cell, stored as the negated column index: -57 means column 57.
// The cell arguments must be the slab's top-left cell, since the loop adds 0 to 2 to them.
void set_slab_cells(int kind, int cell_x, int cell_y, const int16_t refs[9]) {
  const SlabAttributes& attr = slab_kind_attributes(kind);
  SlabMap& slab = slab_at_cell(cell_x, cell_y);
  // Code 3 leaves the stored variant alone. The bridge row has it, so a bridge keeps the code of
  // the slab it was laid over.
  if (attr.floor_variant_code != 3) slab_set_floor_variant(slab, attr.floor_variant_code);
  for (int j = 0; j < 9; ++j) {
    const int x = cell_x + j % 3;
    const int y = cell_y + j / 3;
    const int16_t ref = refs[j];
    recolour_column_for_owner(ref, x, y);
    if (ref > 0) report_error(kModule, __LINE__, "BBlocks");
    // A bad reference keeps the cell as it was.
    if (ref >= 0 || -static_cast<int>(ref) >= kColumnSlots) continue;
    const Column& referenced = column_at(static_cast<uint32_t>(-ref));
    // With the usual threshold of 4, a column whose first empty level is 5 takes the tall flags,
    // and one at 4 takes the low flags.
    const bool tall = column_first_empty_level(referenced) > attr.tall_threshold;
    MapElement& cell = map_element_at(x, y);
    const uint32_t flags = tall ? attr.tall_flags : attr.low_flags;
    const uint8_t was = cell.flags;
    // Dig marks survive a rebuild; the remaining flags are replaced by those of the kind.
    cell.flags = static_cast<uint8_t>((cell.flags & (kCellDigMark | kCellGoldDigMark)) | (flags & 0xFF));
    if ((was ^ cell.flags) & kCellSolid) ++map_shape_writes;  // the only flag a kept walk keeps
    set_cell_wibble(kind, x, y);
  }
}

// Creates the things that the slab set lists for one cell of an entry. Run it after
// set_slab_cells, because records that land on a solid cell are skipped and the flags must already
// be the new ones.
void create_slab_cell_things(uint32_t number, int cell_x, int cell_y, int entry, int position,
                             int owner) {
  if (entry < 0 || entry >= kSlabSetEntries) {
    report_number(__LINE__, "Illegal animating slab number: %d", entry);
    return;
  }
  const SlabObjectSet& set = slab_object_set();
  const int count = std::min<int>(set.count, kSlabObjectRecords);
  const int sx = static_cast<int>(number % kSlabsPerSide);
  const int sy = static_cast<int>(number / kSlabsPerSide);
  // first_of_entry gives the start of the entry's run of records, and the loop ends at the first
  // record of another entry or at the count, which is capped to the array's size.
  for (int i = set.first_of_entry[entry]; i < count; ++i) {
    const SlabObjectRecord rec = set.records[i];
    if (rec.entry != entry) break;  // records are sorted by entry
    if (rec.position != position) continue;
    const int px = cell_x * 256 + rec.x;
    const int py = cell_y * 256 + rec.y;
    if (px < 0 || py < 0 || px > 65535 || py > 65535) continue;
    // The cell is taken from the final position, because an offset can leave the starting cell:
    // cell 30 with offset -20 gives 7660, which lies in cell 29.
    if (map_element_at(px >> 8, py >> 8).flags & kCellSolid) continue;
    Coord3d at{};
    at.x = static_cast<uint16_t>(px);
    at.y = static_cast<uint16_t>(py);
    at.z = static_cast<uint16_t>(rec.z);
    if (rec.is_light == 1) {
      if (light_create_for_slab(at, rec.model, static_cast<uint16_t>(rec.range * 256), number) == 0)
        report_error(kModule, __LINE__, "Cannot create light");
      continue;
    }
    if (rec.thing_class == kThingObject) {
      const int model = owner_object_model(rec.model, owner);
      if (model == 0) continue;
      if (model == 27 && !decoration_fits(sx, sy, position)) continue;
      Thing* object = create_object(at, static_cast<uint8_t>(model), owner, -1);
      if (!object) {
        report_number(__LINE__, "Cannot create object type %d", model);
        continue;
      }
      // This binding lets delete_slab_bound_things find the object on the next rebuild and makes
      // clear_foreign_things_on_slab spare it.
      object->parent = static_cast<uint16_t>(number);
    } else if (rec.thing_class == kClassEffectGenerator) {
      Thing* generator = create_effect_generator(at, rec.model, static_cast<uint16_t>(rec.range * 256),
                                                 owner, static_cast<int32_t>(number));
      if (!generator) {
        report_number(__LINE__, "Cannot effect generator type %d", rec.model);
        continue;
      }
      generator->parent = static_cast<uint16_t>(number);
    } else {
      report_number(__LINE__, "Stupid thing class %d", rec.thing_class);
    }
  }
}

// Searches one cell beyond the slab on each side, five by five in all, since record offsets may
// have put a bound thing just outside it.
void delete_slab_bound_things(int sx, int sy) {
  const uint32_t number = slab_number(sx, sy);
  for (int y = 3 * sy - 1; y <= 3 * sy + 3; ++y)
    for (int x = 3 * sx - 1; x <= 3 * sx + 3; ++x) {
      if (x < 0 || y < 0 || x > 255 || y > 255) continue;
      for_each_thing_in_cell(x, y, [&](Thing& t) {
        if ((t.thing_class == kThingObject || t.thing_class == kClassEffectGenerator) &&
            bound_to(t, number))
          delete_thing(t);
      });
    }
}

// Tries 120 spiral cells around the object for one that is not solid, holds no object and has room
// for its footprint. On failure it reports, leaves the object where it was and returns false, and
// clear_foreign_things_on_slab then deletes it.
bool relocate_object_near(Thing& object) {
  // 128 is half a cell, so a footprint of three cells gives 384. Widths above 768 are capped to
  // stay within the table.
  const uint32_t half = footprint_cells_table[std::min<uint32_t>(object.solid_width, 768)] * 128u;
  const int cx = object.pos.x >> 8;
  const int cy = object.pos.y >> 8;
  for (int i = 0; i < 120; ++i) {
    const int x = cx + spiral_offsets[i].dx;
    const int y = cy + spiral_offsets[i].dy;
    if (x < 0 || y < 0 || x > 254 || y > 254) continue;
    if (map_element_at(x, y).flags & kCellSolid) continue;
    if (find_thing_on_cell(kThingObject, -1, static_cast<uint16_t>(x), static_cast<uint16_t>(y)))
      continue;
    Coord3d at{};
    at.x = static_cast<uint16_t>(x * 256 + 128);
    at.y = static_cast<uint16_t>(y * 256 + 128);
    at.z = object.pos.z;
    // The height has to be found before the collision test, which judges the position at that
    // height.
    at.z = static_cast<uint16_t>(get_thing_height_at_radius(object, at, half));
    if (thing_collides_with_map_at_radius(object, at, half)) continue;
    at.z = static_cast<uint16_t>(get_thing_height_at(object, at));
    move_thing_in_map(object, at);
    return true;
  }
  char text[96];
  std::snprintf(text, sizeof text, "Could not find a nearby space for thing C%d M%d",
                object.thing_class, object.model);
  report_error(kModule, __LINE__, text);
  return false;
}

// Runs after the slab is built: things just bound to it are kept, and rule 1 reads the new floor
// level. Unbound effect generators go, rule 2 objects go, and rule 1 objects move away only where
// the floor is now at level 5 or higher.
void clear_foreign_things_on_slab(int sx, int sy) {
  const uint32_t number = slab_number(sx, sy);
  for_each_thing_on_slab(sx, sy, [&](Thing& t) {
    if (bound_to(t, number)) return;
    if (t.thing_class == kClassEffectGenerator) {
      delete_thing(t);
      return;
    }
    if (t.thing_class != kThingObject) return;
    const int rule = object_model_slab_change_rule(t.model);
    if (rule == 2) {
      delete_thing(t);
    } else if (rule == 1 && cell_floor_level(map_element_of(t.pos)) >= 5) {
      if (!relocate_object_near(t)) delete_thing(t);
    }
  });
}

// Removes unbound objects whose model has rule 3, the rule that clear_foreign_things_on_slab
// leaves alone. An out-of-range slab number does nothing.
void delete_slab_objects_of_kind(uint32_t number) {
  if (number >= kSlabCount) return;
  const int sx = static_cast<int>(number % kSlabsPerSide);
  const int sy = static_cast<int>(number / kSlabsPerSide);
  for_each_thing_on_slab(sx, sy, [&](Thing& t) {
    if (t.thing_class == kThingObject && !bound_to(t, number) &&
        object_model_slab_change_rule(t.model) == 3)
      delete_thing(t);
  });
}

// Chooses a slab set entry for each of the nine cells, then writes columns and creates things from
// those entries. It reads kinds and owners from the map but stores only health, so the slab and
// its neighbours must already hold their final kinds and owners.
void build_slab_columns_and_things(int kind, int sx, int sy, int owner) {
  if (!slab_on_map(sx, sy)) return;
  const SlabAttributes& attr = slab_kind_attributes(kind);
  int nb[8];
  for (int d = 0; d < 8; ++d) nb[d] = neighbour_kind(sx, sy, d);
  // Per cell: K is the kind to draw, T the style taken from a neighbour, G an extra 0 or 9, and B
  // the resulting entry number.
  int K[9], T[9], G[9], B[9];
  for (int j = 0; j < 9; ++j) K[j] = kind, T[j] = 0, G[j] = 0;

  // Walls show the room's own wall kind on the sides that face a room.
  if (attr.category == kSlabCategoryWall) {
    for (int side = 0; side < 8; side += 2) {
      const int k = nb[side];
      if (category_of(k) != kSlabCategoryRoom || k == 51 || k == 53) continue;
      // The extra 9 applies when the same room kind also fills both diagonals of this side, so the
      // room runs past the wall at both ends.
      const int grade = nb[(side + 7) & 7] == k && nb[(side + 1) & 7] == k ? 9 : 0;
      // A corner cell facing rooms on two sides keeps the later side's kind: cell 0 lies on north
      // and west, and west is handled last.
      for (int i = 0; i < 3; ++i) K[side_cell(side, i)] = k + 1, G[side_cell(side, i)] = grade;
    }
  }

  // Old things and lights must go before new ones are made, or each rebuild would add another set.
  delete_slab_bound_things(sx, sy);
  const uint32_t number = slab_number(sx, sy);
  light_delete_bound_to_slab(number, std::max(3 * sx - 1, 0), std::max(3 * sy - 1, 0),
                             std::min(3 * sx + 4, 255), std::min(3 * sy + 4, 255));

  for (int side = 0; side < 8; side += 2) {
    const int style = nb[side] < 0 ? 0 : slab_kind_attributes(nb[side]).neighbour_style;
    // Corner cells take the larger style of their two sides: style 1 to the north and 2 to the
    // east give cell 2 style 2.
    for (int i = 0; i < 3; ++i) T[side_cell(side, i)] = std::max(T[side_cell(side, i)], style);
  }

  if (kind == 3 || kind == 5) {
    // Patterned slabs draw three of their edge-middle cells as another kind, 2 for earth and 9 for
    // walls. The third cell alternates like a chessboard: slab (10, 7) sums to 17, which is odd,
    // so its top middle cell is used.
    const int D = kind == 3 ? 2 : 9;
    const bool odd = (sx + sy) % 2 == 1;
    if (sx % 5 == 0 && (nb[0] == 11 || nb[4] == 11)) {
      K[3] = K[5] = D;
      K[odd ? 1 : 7] = D;
    } else if (sy % 5 == 0 && (nb[6] == 11 || nb[2] == 11)) {
      K[1] = K[7] = D;
      K[odd ? 3 : 5] = D;
    }
  }

  auto differs = [&](int dir) {
    return slab_neighbour_differs(owner, kind, sx + kDx[dir], sy + kDy[dir]) ? 1 : 0;
  };
  // Borders to the north and east give 8 + 4 = 12, which kMaskOffset turns into offset 6.
  const int mask = 8 * differs(0) + 4 * differs(2) + 2 * differs(4) + differs(6);
  for (int j = 0; j < 9; ++j) {
    if (mask != 0) {
      const int v = kMaskOffset[mask] >= 0 ? kMaskOffset[mask] : kMaskCellOffset[mask][j];
      // Kinds own 28 entries each, made of blocks of nine per style. Claimed floor (11) with a
      // border to the north alone has mask 8 and offset 2, so entry 11 * 28 + 2 = 310; a liquid
      // style of 1 would make it 319.
      B[j] = K[j] * 28 + T[j] * 9 + G[j] + v;
    } else {
      // Offset 27 follows the three style blocks of nine and serves a slab whose four sides all
      // merge.
      B[j] = K[j] * 28 + 27;
    }
  }
  if (mask == 0 && attr.category == kSlabCategoryRoom &&
      (differs(1) || differs(3) || differs(5) || differs(7))) {
    for (int j = 0; j < 9; ++j) B[j] = K[j] * 28 + T[j] * 9 + kRoomCornerOffset[j];
  }

  // Walls again: a corner that looks diagonally onto open ground between two walls.
  if (attr.category == kSlabCategoryWall) {
    // Pairs each diagonal with the cell in that corner, starting at north-west and cell 0. The
    // directions just before and after the diagonal are the two sides that must both be walls.
    static constexpr int kCornerDir[4] = {7, 1, 3, 5};
    static constexpr int kCornerCell[4] = {0, 2, 8, 6};
    for (int c = 0; c < 4; ++c) {
      const int d = kCornerDir[c];
      const int diag = nb[d];
      if (diag < 0) continue;
      const uint8_t cat = category_of(diag);
      const bool open = cat == kSlabCategoryClaimed || cat == kSlabCategoryRoom ||
                        cat == kSlabCategoryAnimating || diag == kSlabLava || diag == kSlabWater;
      if (!open || category_of(nb[(d + 7) & 7]) != kSlabCategoryWall ||
          category_of(nb[(d + 1) & 7]) != kSlabCategoryWall)
        continue;
      const int j = kCornerCell[c];
      K[j] = 6;
      // 176 is 6 * 28 + 8: wall kind 6 with the offset used when all four sides have borders.
      B[j] = T[j] * 9 + G[j] + 176;
    }
  }

  SlabMap& slab = slab_at(sx, sy);
  slab.health = slab_health_for_kind(kind);
  const SlabSetEntry* set = slab_set_entries();
  int16_t refs[9];
  for (int j = 0; j < 9; ++j) {
    B[j] = std::clamp(B[j], 0, kSlabSetEntries - 1);
    // Cell j takes reference j of its own entry, so one slab can be put together from several
    // entries.
    refs[j] = set[B[j]].refs[j];
  }
  set_slab_cells(kind, 3 * sx, 3 * sy, refs);
  const int slab_owner_now = slab_owner(slab);
  for (int j = 0; j < 9; ++j)
    create_slab_cell_things(number, 3 * sx + j % 3, 3 * sy + j / 3, B[j], j, slab_owner_now);
}

// Kinds from kFirstAnimatingSlab up are refused. The kind stored can differ from the one asked
// for, since earth placed near floor may become 3.
void place_slab_type_on_map(int kind, int cell_x, int cell_y, int owner, int no_refresh) {
  if (kind < 0 || kind >= kFirstAnimatingSlab) {
    report_error(kModule, __LINE__, "Attempt to place animating slab as standard slab");
    return;
  }
  const int sx = map_to_slab[cell_x & 0xFF];
  const int sy = map_to_slab[cell_y & 0xFF];
  if (cell_x < 0 || cell_y < 0 || cell_x > 255 || cell_y > 255 || !slab_on_map(sx, sy)) return;
  // Taken before the change, this serves twice: -1 marks neighbours off the map, and a kind that
  // differs later shows which neighbours were re-chosen.
  int before[8];
  for (int d = 0; d < 8; ++d) before[d] = neighbour_kind(sx, sy, d);

  SlabMap& slab = slab_at(sx, sy);
  slab.slab = static_cast<uint8_t>(choose_earth_kind_near_floor(kind, sx, sy, owner));
  slab_set_owner(slab, static_cast<uint32_t>(owner));
  const int stored = slab.slab;
  build_slab_columns_and_things(stored, sx, sy, owner);
  clear_foreign_things_on_slab(sx, sy);

  const uint8_t cat = category_of(stored);
  for (int d = 0; d < 8; ++d) {
    if (before[d] < 0) continue;
    const int nx = sx + kDx[d];
    const int ny = sy + kDy[d];
    SlabMap& n = slab_at(nx, ny);
    if (cat == kSlabCategoryRoom || cat == kSlabCategoryClaimed) {
      // Neighbouring kinds are settled in this pass and drawn in the next, so no slab is built
      // against a kind that is about to change.
      if (n.slab == 2) n.slab = static_cast<uint8_t>(choose_earth_kind(slab_owner(n), nx, ny));
    } else if (n.slab < kFirstAnimatingSlab) {
      n.slab = static_cast<uint8_t>(choose_earth_kind_near_floor(n.slab, nx, ny, slab_owner(n)));
    }
  }
  panmap_update_area(3 * sx, 3 * sy, 3, 3);

  for (int d = 0; d < 8; ++d) {
    if (before[d] < 0) continue;
    const int nx = sx + kDx[d];
    const int ny = sy + kDy[d];
    const SlabMap& n = slab_at(nx, ny);
    const int k = n.slab;
    if (category_of(k) == kSlabCategoryAnimating) continue;
    // Rock and gold are rebuilt only if their kind changed. Other standard neighbours are rebuilt
    // regardless, as their borders and styles depend on the slab just placed.
    if (k != before[d] || (k != 0 && k != 1))
      build_slab_columns_and_things(k, nx, ny, slab_owner(n));
  }

  if (!no_refresh)
    map_area_changed(std::max(3 * sx - 3, 0), std::max(3 * sy - 3, 0), std::min(3 * sx + 5, 256),
                     std::min(3 * sy + 5, 256));
  // Tests the kind asked for, not the stored one, so earth that turned into 3 still clears its
  // objects.
  if (kind == kSlabEarth || kind == kSlabLava || kind == kSlabWater) free_objects_on_slab(sx, sy, kind);
}

// Draws all nine cells from a single entry, without looking at neighbours, and stores the kind
// near the end. Deleting the old bound things is left to the caller.
void place_animating_slab_frame(int kind, int entry, int cell_x, int cell_y, int owner) {
  if (entry < 0 || entry >= kSlabSetEntries) {
    report_number(__LINE__, "Illegal animating slab number: %d", entry);
    return;
  }
  const int sx = map_to_slab[cell_x & 0xFF];
  const int sy = map_to_slab[cell_y & 0xFF];
  if (!slab_on_map(sx, sy) || kind < 0 || kind >= kSlabKinds) return;
  SlabMap& slab = slab_at(sx, sy);
  slab.health = slab_health_for_kind(kind);
  int16_t refs[9];
  for (int j = 0; j < 9; ++j) refs[j] = slab_set_entries()[entry].refs[j];
  set_slab_cells(kind, 3 * sx, 3 * sy, refs);
  slab_set_owner(slab, static_cast<uint32_t>(owner));
  for (int j = 0; j < 9; ++j) {
    const int x = 3 * sx + j % 3;
    const int y = 3 * sy + j / 3;
    const uint32_t floor = cell_floor_level(map_element_at(x, y));
    for_each_thing_in_cell(x, y, [&](Thing& t) {
      // Things are set onto the new floor before the frame's own things are created, so those keep
      // the heights in their records. Creatures stay put where the floor is at level 5 or higher,
      // and model 2 of any class is skipped.
      if ((t.thing_class == kThingCreature && floor >= 5) || t.model == 2) return;
      t.pos.z = static_cast<uint16_t>(floor << 8);
    });
  }
  for (int j = 0; j < 9; ++j)
    create_slab_cell_things(slab_number(sx, sy), 3 * sx + j % 3, 3 * sy + j / 3, entry, j, owner);
  slab.slab = static_cast<uint8_t>(kind);
  panmap_update_area(3 * sx, 3 * sy, 3, 3);
  if (kind == 51 || kind == 53)
    map_area_changed(3 * sx, 3 * sy, std::min(3 * sx + 2, 256), std::min(3 * sy + 2, 256));
}

// An invalid kind is reported and drawn as lava from entry 0 for the neutral player.
void place_animating_slab_type_on_map(int kind, int frame, int cell_x, int cell_y, int owner) {
  if (kind < kFirstAnimatingSlab || kind >= kSlabKinds) {
    report_number(__LINE__, "Attempt to dump an invalid animating slab: %d", kind);
    place_animating_slab_frame(kSlabLava, 0, cell_x, cell_y, neutral_player());
    return;
  }
  const int sx = map_to_slab[cell_x & 0xFF];
  const int sy = map_to_slab[cell_y & 0xFF];
  if (!slab_on_map(sx, sy)) return;
  delete_slab_bound_things(sx, sy);
  // Entries continue after the standard kinds, whose last is 41 * 28 + 27 = 1175: kind 42 frame 0
  // gives 840 + 336 = 1176. A frame outside 0 to 7 yields an entry that place_animating_slab_frame
  // reports and refuses, after the bound things are already gone.
  const int entry = frame >= 0 && frame < 8 ? 840 + 8 * kind + frame : kSlabSetEntries;
  place_animating_slab_frame(kind, entry, cell_x, cell_y, owner);
  clear_foreign_things_on_slab(sx, sy);
  for (int d = 0; d < 8; ++d) {
    const int nx = sx + kDx[d];
    const int ny = sy + kDy[d];
    if (!slab_on_map(nx, ny)) continue;
    const int k = slab_at(nx, ny).slab;
    // Neighbours are not rebuilt here, so their wibble is refreshed directly; liquid beside the
    // new slab may have gained or lost a shore.
    for (int j = 0; j < 9; ++j) set_cell_wibble(k, 3 * nx + j % 3, 3 * ny + j / 3);
  }
}

// Derives flags from the columns already in the map and overwrites them whole, dig marks included,
// unlike set_slab_cells. The shape counter goes up once for the entire map.
void init_cell_flags_from_slabs() {
  ++map_shape_writes;
  for (int y = 0; y < 255; ++y)
    for (int x = 0; x < 255; ++x) {
      const SlabAttributes& attr = slab_kind_attributes(slab_at_cell(x, y).slab);
      MapElement& cell = map_element_at(x, y);
      const bool tall =
          column_first_empty_level(column_at(map_column_index(cell))) > attr.tall_threshold;
      cell.flags = static_cast<uint8_t>((tall ? attr.tall_flags : attr.low_flags) & 0xFF);
    }
}

void init_slab_health() {
  for (SlabMap& s : game.slab_map) s.health = slab_health_for_kind(s.slab);
}

// Refreshes rooms on the four sides, not the diagonals. Room number 0 means none, and a room
// touching two sides is updated twice.
void update_rooms_around_slab(int sx, int sy) {
  for (int side = 0; side < 8; side += 2) {
    const int nx = sx + kDx[side];
    const int ny = sy + kDy[side];
    if (!slab_on_map(nx, ny)) continue;
    const SlabMap& n = slab_at(nx, ny);
    if (category_of(n.slab) != kSlabCategoryRoom) continue;
    if (n.room == 0 || n.room >= kRoomSlots) continue;
    Room& room = game.rooms[n.room];
    update_room_efficiency(room);
    update_room_capacity(room, 1);
  }
}
