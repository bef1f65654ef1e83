/*
 * Links things to the map cells they stand on, and answers questions about floor, ceiling and gold
 * at a place. Cells hold the head of a doubly linked list threaded through the things, so a thing
 * must be unlinked before its position moves to another cell. Height queries walk the cells under
 * a thing's footprint, taking the highest floor and the lowest ceiling, counted in levels of 256
 * units. Gold changes in hoards are carried over to the room's stored total and used capacity and
 * to the owner's gold, which must stay in step.
 */
#include "world/MAPWHO.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/local_player.h"
#include "core/player.h"
#include "core/random.h"
#include "core/report_error.h"
#include "creatures/selection_and_discovery.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/LIGHT.h"
#include "rooms/DUNGEON.h"
#include "rooms/ROOM.h"
#include "world/COLUMN.h"
#include "world/SLAB.h"
#include "world/creature_places.h"
#include "world/revealed_slabs.h"

namespace {

constexpr const char* kModule = "MAPWHO";
constexpr uint8_t kGoldPileModel = 43;

// Index 0 marks the end of a list, and an index past the table is treated the same way, so neither
// is followed.
Thing* thing_or_null(uint32_t index) {
  return index == 0 || index >= kThingSlots ? nullptr : &game.things[index];
}

// One walk step over a cell's list; stops at index 0.
template <typename Pred>
Thing* first_in_cell(uint32_t x, uint32_t y, Pred pred) {
  uint32_t index = map_first_thing(map_element_at(x, y));
  // The guard ends the walk after kThingSlots steps, so a list that loops back on itself cannot
  // hang the search.
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_or_null(index);
    if (!t) break;
    if (pred(*t)) return t;
    index = t->mapwho_next;
  }
  return nullptr;
}

// The footprint pass: every cell of the box, with the flags of those cells OR-ed into
// `flags` when asked. Each cell gives what cell_floor_level and cell_ceiling_level give
// (the 11-bit column index is always a slot, and both ceiling forms are at most 15), read
// once from the cell and its column.
static_assert(kColumnSlots == 0x800, "every 11-bit column index names a slot");
template <bool kWithFlags>
FloorAndCeiling footprint_walk_box(uint32_t box, uint8_t& flags) {
  // The box packs first x, first y, last x and last y from the low byte up: 0x04060305 covers x 5
  // to 6 and y 3 to 4, four cells. Both ends are included.
  const uint32_t x0 = box & 0xFF, y0 = (box >> 8) & 0xFF;
  const uint32_t x1 = (box >> 16) & 0xFF, y1 = box >> 24;
  // The lowest floor and the highest ceiling are the neutral starts for the maximum and minimum
  // taken below.
  uint32_t floor = 0, ceiling = 15;
  uint8_t seen = 0;
  auto visit = [&](const MapElement& cell) {
    const uint32_t data = cell.data;
    const uint32_t bits = game.columns[data & 0x7FF].height_bits;
    const uint32_t code = (bits >> 1) & 7;
    floor = std::max(floor, bits >> 4);
    // A column's own ceiling code takes the place of the cell's ceiling bits: code 3 means level
    // 5, and code 0 means that the cell decides.
    ceiling = std::min(ceiling, code != 0 ? 8 - code : (data >> 24) & 0xF);
    if constexpr (kWithFlags) seen = static_cast<uint8_t>(seen | cell.flags);
  };
  // Each cell the square touches, once: the corners' cells bound them. Most things stand
  // within one cell.
  if (x0 == x1 && y0 == y1) {
    visit(game.map[(y0 << 8) | x0]);
  } else {
    for (uint32_t y = y0; y <= y1; ++y) {
      const MapElement* row = &game.map[y << 8];
      for (uint32_t x = x0; x <= x1; ++x) visit(row[x]);
    }
  }
  flags = static_cast<uint8_t>(flags | seen);
  return FloorAndCeiling{floor, ceiling};
}

template <bool kWithFlags>
FloorAndCeiling footprint_walk(const Coord3d& pos, uint32_t half, uint8_t& flags) {
  return footprint_walk_box<kWithFlags>(footprint_box(pos, half), flags);
}

FloorAndCeiling footprint_floor_and_ceiling(const Coord3d& pos, uint32_t half) {
  uint8_t unused = 0;
  return footprint_walk<false>(pos, half, unused);
}

// The thing goes to the floor only if it fits strictly below the ceiling. With floor 256 and
// ceiling 1024, a height of 700 gives 256, while a height of 768 just touches the ceiling and
// keeps the z passed in.
uint32_t height_at(const Thing& thing, const Coord3d& pos, uint32_t half) {
  const FloorAndCeiling fc = footprint_floor_and_ceiling(pos, half);
  const uint32_t floor = fc.floor << 8;
  const uint32_t ceiling = fc.ceiling << 8;
  if (floor + thing.solid_height < ceiling) return floor;
  return pos.z;
}

int32_t gold_per_hoard() { return game.level_values.gold_per_hoard; }
// The gold that makes one size step. With 250 gold per hoard it is 9 * 250 / 5 = 450.
int32_t hoard_step() { return 9 * gold_per_hoard() / 5; }

// Gives 0 to 4, the valid indexes of hoard_model_by_size. At a step of 450, 1000 gold gives 2 and
// 2250 gives 5, cut to 4. A step of 0 or less is handled first to avoid the division.
int32_t hoard_size_steps(int32_t gold) {
  const int32_t step = hoard_step();
  if (step <= 0) return gold > 0 ? 4 : 0;
  return std::min<int32_t>(gold / step, 4);
}

// Gold a hoard of this room may hold; rooms without slabs hold none.
int32_t room_hoard_cap(const Room& room) {
  const int32_t slabs = room.slab_count;
  if (slabs <= 0) return 0;
  // The capacity per slab is rounded down before it is multiplied: 40 over 9 slabs gives 4 steps,
  // or 1800 gold at a step of 450.
  return hoard_step() * (room.total_capacity / slabs);
}

// The steps index the model table unchecked, so they must come from hoard_size_steps.
void restart_hoard_animation(Thing& hoard, int32_t steps) {
  hoard.model = hoard_model_by_size[steps];
  restart_object_animation(hoard);
}

// Gold belonging to the neutral player is not added to a dungeon's total.
void add_to_owner_gold(int owner, int32_t amount) {
  if (owner == neutral_player()) return;
  dungeon_add_total_gold(owner, amount);
}

// Grows by one for two gold from a base of 150: 200 gold gives 250, and from 900 gold on the size
// stays at 600.
uint16_t pile_size(int32_t gold) {
  return static_cast<uint16_t>(std::min<int32_t>(gold / 2 + 150, 600));
}

}  // namespace

// Two footprints are kept per thing slot, the newest at index 0.
KeptFootprint kept_footprints[kThingSlots][2];
// Maps a top texture back to a cube kind for columns of floor height 0, which have no cube to read
// there. It is valid once init_cube_lookup has run, and 0 means that no kind was found.
uint16_t cube_by_top_texture[kCubeLookupSize];
const uint8_t hoard_model_by_size[5] = {52, 53, 54, 55, 56};

// Creatures go through a table instead of using their width directly, and the clamp keeps the
// index at 768 or below.
uint32_t thing_footprint_width(const Thing& thing) {
  const uint16_t width = thing.solid_width;
  if (thing.thing_class != kThingCreature) return width;
  return creature_footprint_table[std::min<uint32_t>(width, 768)];
}

uint32_t cell_floor_level(const MapElement& m) {
  return column_floor_level(column_at(map_column_index(m)));
}

uint32_t cell_ceiling_level(const MapElement& m) {
  const uint32_t code = column_own_ceiling_code(column_at(map_column_index(m)));
  const uint32_t ceiling = code != 0 ? 8 - code : map_ceiling_bits(m);
  return std::min<uint32_t>(ceiling, 15);
}

// ---- map-who lists ----

#if GH_SANITIZED  // every link of a map cell's list checked
namespace {

// The cell whose list holds the thing, or -1; a walk of every list, so only for a fault.
int32_t cell_listing(const Thing& thing) {
  for (uint32_t cell = 0; cell < 65536; ++cell) {
    // The guard restarts for each cell, so one looping list does not end the search through the
    // others.
    int guard = 0;
    for (uint32_t at = map_first_thing(game.map[cell]); at != 0 && at < kThingSlots && guard++ < kThingSlots;
         at = game.things[at].mapwho_next)
      if (at == thing.index) return int32_t(cell);
  }
  return -1;
}

// Prints the cell the thing was expected at and the one whose list really holds it, or (-1,-1) if
// there is none, then aborts.
[[noreturn]] void stop_on_broken_link(const Thing& thing, const char* what, const Coord3d& at) {
  const int32_t listed = cell_listing(thing);
  std::fprintf(stderr,
               "MAPWHO: thing %u (class %u, model %d) %s cell (%u,%u) while the list of cell (%d,%d) holds it\n",
               unsigned(thing.index), unsigned(thing.thing_class), int(thing.model), what, unsigned(at.x >> 8),
               unsigned(at.y >> 8), listed < 0 ? -1 : int(listed & 0xFF), listed < 0 ? -1 : int(listed >> 8));
  std::abort();
}

}  // namespace
#endif

void place_thing_in_mapwho(Thing& thing) {
  MapElement& cell = map_element_of(thing.pos);
#if GH_SANITIZED
  // A thing linked into a second cell breaks both lists long before a load finds them.
  if (thing.flags & kThingInMap) stop_on_broken_link(thing, "linked into", thing.pos);
#endif
  // The thing becomes the new head, so later searches meet the newest arrival first. A head has
  // mapwho_prev 0, which removal relies on. The thing must not already be in a list, as its old
  // links are overwritten.
  const uint32_t head = map_first_thing(cell);
  thing.mapwho_next = static_cast<uint16_t>(head);
  if (Thing* old = thing_or_null(head)) old->mapwho_prev = thing.index;
  map_set_first_thing(cell, thing.index);
  thing.mapwho_prev = 0;
  thing.flags = static_cast<uint8_t>(thing.flags | kThingInMap);
  file_placed_creature(thing);
}

void remove_thing_from_mapwho(Thing& thing) {
  // Removing a thing that is in no list does nothing, so callers may repeat it.
  if ((thing.flags & kThingInMap) == 0) return;
  const uint16_t next = thing.mapwho_next;
  const uint16_t prev = thing.mapwho_prev;
#if GH_SANITIZED
  // A thing moved without its relink would leave its old cell's list naming it.
  if (prev == 0 && map_first_thing(map_element_of(thing.pos)) != thing.index)
    stop_on_broken_link(thing, "unlinked from", thing.pos);
#endif
  // Without a predecessor the thing is the head, and its cell is found from its present position.
  // If the position had already moved on, the head of the wrong cell would be overwritten.
  if (Thing* p = thing_or_null(prev))
    p->mapwho_next = next;
  else
    map_set_first_thing(map_element_of(thing.pos), next);
  if (Thing* n = thing_or_null(next)) n->mapwho_prev = prev;
  thing.mapwho_next = 0;
  thing.mapwho_prev = 0;
  thing.flags = static_cast<uint8_t>(thing.flags & ~kThingInMap);
  file_removed_creature(thing);
}

// Resets the heads alone. The things keep their links and in-map flag, so they still count as
// listed when looked at one by one.
void clear_all_mapwho_lists() {
  for (MapElement& m : game.map) map_set_first_thing(m, 0);
}

// A model of -1 matches every model of the class. Of several matches, the one nearest the head of
// the list is returned.
Thing* find_thing_on_cell(uint8_t thing_class, int16_t model, uint16_t x, uint16_t y) {
  return first_in_cell(x, y, [&](const Thing& t) {
    return t.thing_class == thing_class && (model == -1 || t.model == model);
  });
}

Thing* find_thing_at_coord(uint8_t thing_class, int16_t model, const Coord3d& pos) {
  return find_thing_on_cell(thing_class, model, pos.x >> 8, pos.y >> 8);
}

// The thing itself is left out, so the result is a second one of the same class and model, or
// null.
Thing* find_like_thing_on_cell(const Thing& thing) {
  return first_in_cell(thing.pos.x >> 8, thing.pos.y >> 8, [&](const Thing& t) {
    return &t != &thing && t.thing_class == thing.thing_class && t.model == thing.model;
  });
}

// The bounds are the first and last entries of hoard_model_by_size and must change together with
// that table.
bool thing_is_gold_hoard(const Thing& thing) {
  return thing.thing_class == kThingObject && thing.model >= 52 && thing.model <= 56;
}

Thing* find_gold_hoard_on_cell(uint16_t x, uint16_t y) {
  return first_in_cell(x, y, [](const Thing& t) { return thing_is_gold_hoard(t); });
}

// ---- heights ----

uint32_t get_floor_height(const Coord3d& pos) {
  return cell_floor_level(map_element_of(pos)) << 8;
}

uint32_t get_ceiling_height(const Coord3d& pos) {
  return cell_ceiling_level(map_element_of(pos)) << 8;
}

// Reads the cell's ceiling bits alone, so a column's own ceiling does not show here as it does in
// get_ceiling_height.
uint32_t get_map_ceiling_height(const Coord3d& pos) {
  return map_ceiling_bits(map_element_of(pos)) << 8;
}

void get_floor_and_ceiling_at(const Coord3d& pos, FloorAndCeiling& out) {
  out = {0, 15};
  merge_cell_floor_and_ceiling(pos.x >> 8, pos.y >> 8, out);
}

// Can only raise the floor and lower the ceiling, so the pair must start at 0 and 15, as
// get_floor_and_ceiling_at sets it, or hold the result of earlier cells.
void merge_cell_floor_and_ceiling(uint32_t x, uint32_t y, FloorAndCeiling& pair) {
  const MapElement& m = map_element_at(x, y);
  pair.floor = std::max(pair.floor, cell_floor_level(m));
  pair.ceiling = std::min(pair.ceiling, cell_ceiling_level(m));
}

uint32_t get_floor_height_under_thing_at(const Thing& thing, const Coord3d& pos) {
  return footprint_floor_and_ceiling(pos, thing_footprint_width(thing) >> 1).floor << 8;
}

uint32_t get_ceiling_height_above_thing_at(const Thing& thing, const Coord3d& pos) {
  return footprint_floor_and_ceiling(pos, thing_footprint_width(thing) >> 1).ceiling << 8;
}

uint32_t get_thing_height_at(const Thing& thing, const Coord3d& pos) {
  return height_at(thing, pos, thing_footprint_width(thing) >> 1);
}

// Converts levels to height units. The highest level, 15, gives 3840, which fits the signed 16-bit
// fields.
FootprintCells footprint_cells_in_box(uint32_t box) {
  uint8_t flags = 0;
  const FloorAndCeiling fc = footprint_walk_box<true>(box, flags);
  return FootprintCells{static_cast<int16_t>(fc.floor << 8), static_cast<int16_t>(fc.ceiling << 8), flags};
}

namespace {

// The run of points along one axis whose square has this first and last cell.
BoxRun run_of_cells(uint32_t first, uint32_t last, uint32_t half) {
  // The points with the same first cell, then those with the same last cell.
  const uint32_t from_first = first == 0 ? 0 : 256 * first + half;
  // For half 100 and first cell 2, the square's low edge is in that cell for points 612 to 867.
  const uint32_t to_first = 256 * first + 255 + half;
  // With last cell 2 as well, the high edge is in that cell for points 412 to 667. At cell 255 the
  // run goes on to 65535, taking in points whose square would pass the map's edge.
  const uint32_t last_start = last == 255 ? 65280 : 256 * last;
  const uint32_t from_last = last_start > half ? last_start - half : 0;
  const uint32_t to_last = last == 255 ? 65535 : 256 * last + 255 - half;
  // Both conditions must hold, so the two runs are intersected: 612 to 667 in this example, kept
  // as start 612 and distance 55. The cells must come from a real point with this half size, or
  // the end could fall below the start.
  const uint32_t from = std::max(from_first, from_last);
  const uint32_t to = std::min(to_first, to_last);
  return BoxRun{uint16_t(from), uint16_t(to - from)};
}

}  // namespace

BoxRun footprint_box_run(uint32_t p, uint32_t half) {
  // Only the x bytes of the box are read, so one axis can be worked out with y and z left at 0.
  const uint32_t box = footprint_box(Coord3d{uint16_t(p), 0, 0}, half);
  return run_of_cells(box & 0xFF, (box >> 16) & 0xFF, half);
}

FootprintCells walk_and_keep_footprint(const Thing& thing, const Coord3d& pos, uint32_t half) {
  const uint32_t box = footprint_box(pos, half);
  uint8_t flags = 0;
  const FloorAndCeiling fc = footprint_walk_box<true>(box, flags);
  // Of the OR-ed cell flags only the solid bit is kept, both in the result and in the record.
  const FootprintCells cells{int16_t(fc.floor << 8), int16_t(fc.ceiling << 8), uint8_t(flags & kCellSolid)};
  // A thing whose index lies outside the table still gets its answer, but nothing is stored for
  // it.
  if (thing.index >= kThingSlots) return cells;
  KeptFootprint* k = kept_footprints[thing.index];
  k[1] = k[0];
  // The runs say for which positions the record covers the same cells, and map_shape_writes dates
  // it, so a later rise of that counter shows that the map has changed since. Floor and ceiling
  // share a byte, each being at most 15: floor 2 and ceiling 8 give 0x82.
  k[0] = KeptFootprint{run_of_cells(box & 0xFF, (box >> 16) & 0xFF, half),
                       run_of_cells((box >> 8) & 0xFF, box >> 24, half), map_shape_writes, uint16_t(half),
                       uint8_t(fc.floor | fc.ceiling << 4), cells.flags};
  return cells;
}

FootprintCells thing_footprint_cells_at(const Thing& thing, const Coord3d& pos) {
  return footprint_cells_in_box(footprint_box(pos, thing_footprint_width(thing) >> 1));
}

MapFit thing_map_fit_at(const Thing& thing, const Coord3d& pos) {
  // A cell collides when solid, above the thing's base or below its top: over the
  // footprint, when any is solid, the highest floor is above the base or the lowest
  // ceiling below the top.
  const FootprintCells cells = thing_footprint_cells_at(thing, pos);
  // One walk over the footprint serves both the collision test and the height, so the two answers
  // rest on the same cells.
  return MapFit{footprint_collides(thing, cells, pos.z), footprint_height(thing, cells, pos.z)};
}

// Takes the half size from the caller, so the footprint width of the thing's class plays no part.
uint32_t get_thing_height_at_radius(const Thing& thing, const Coord3d& pos, uint32_t half_size) {
  return height_at(thing, pos, half_size);
}

uint32_t get_thing_height_under_ceiling(const Thing& thing, const Coord3d& pos) {
  const FloorAndCeiling fc = footprint_floor_and_ceiling(pos, thing_footprint_width(thing) >> 1);
  const int32_t floor = static_cast<int32_t>(fc.floor << 8);
  // Signed, because a thing taller than the ceiling gives a negative value, which then fails the
  // test against the floor.
  const int32_t top = static_cast<int32_t>(fc.ceiling << 8) - thing.solid_height;
  // Gives the highest z whose top stays below the ceiling. With floor 256, ceiling 1024, height
  // 500 and z 300, top is 524 and the result 523. A z below the floor, or a gap too small, leaves
  // z as it was.
  if (pos.z >= floor && floor < top) return static_cast<uint32_t>(top - 1);
  return pos.z;
}

uint16_t get_top_cube_at_index(uint32_t cell_number) {
  const MapElement& m = game.map[cell_number & 0xFFFF];
  const Column& c = column_at(map_column_index(m));
  const uint32_t floor = column_floor_level(c);
  // The floor height counts the cubes from the bottom without a gap, so the top one sits at height
  // - 1. At height 0 there is none, and the floor texture is looked up instead.
  if (floor >= 1) return c.cubes[std::min<uint32_t>(floor, 8) - 1];
  const uint16_t texture = c.floor_texture;
  return texture < kCubeLookupSize ? cube_by_top_texture[texture] : 0;
}

uint16_t get_top_cube_at(uint32_t x, uint32_t y) {
  return get_top_cube_at_index(((y & 0xFF) << 8) | (x & 0xFF));
}

uint16_t get_top_texture_at(const MapElement& cell, int local_player, uint32_t unrevealed_column) {
  const bool revealed =
      local_player >= 0 && local_player < 4 && ((map_revealed_bits(cell) >> local_player) & 1);
  // A revealed cell without a column has no texture. For a hidden cell the column passed in by the
  // caller is shown in its place, so the result does not give away what is there.
  if (revealed && map_column_index(cell) == 0) return 0;
  const Column& c = column_at(revealed ? map_column_index(cell) : unrevealed_column);
  const uint32_t floor = column_floor_level(c);
  if (floor == 0) return c.floor_texture;
  const uint16_t cube = c.cubes[std::min<uint32_t>(floor, 8) - 1];
  // Entry 4 is the top face, the same one init_cube_lookup indexes by.
  return cube < kCubeKinds ? game.cube_kinds[cube].textures[4] : 0;
}

// The result is the bare flag bit, 16 or 0; position_has_hazard_floor turns it into 1 or 0.
int cell_has_hazard_floor(uint32_t x, uint32_t y) {
  return game.navigation_map.cells[((y & 0xFF) << 8) | (x & 0xFF)] & 0x10;
}

int position_has_hazard_floor(const Coord3d& pos) {
  return cell_has_hazard_floor(pos.x >> 8, pos.y >> 8) ? 1 : 0;
}

// ---- level set-up ----

void init_cube_lookup() {
  cube_by_top_texture[0] = 0;
  for (int t = 1; t < kCubeLookupSize; ++t) {
    cube_by_top_texture[t] = 0;
    // Kinds are tried in rising order and the first match ends the loop, so the lowest kind wins
    // when several share a top texture. The cube kinds must be loaded before this runs.
    for (int k = 1; k < kCubeKinds; ++k)
      if (game.cube_kinds[k].textures[4] == t) {
        cube_by_top_texture[t] = static_cast<uint16_t>(k);
        break;
      }
  }
}

// The reverse lookup in cube_by_top_texture is not touched and keeps its old entries until
// init_cube_lookup runs again.
void clear_cube_table() {
  for (CubeKind& cube : game.cube_kinds)
    for (int i = 0; i < 6; ++i) cube.textures[i] = 0;
}

void clear_map() {
  ++map_shape_writes;
  for (int i = 0; i < kMapCellsPerSide * kMapCellsPerSide; ++i) {
    game.cell_light_map[i] = 8192;
    MapElement& m = game.map[i];
    m.flags = 0;
    // The mask keeps bits 24 to 27. The column index in the low bits becomes 0, so the cells refer
    // to the default column.
    m.data &= 0x0F000000u;  // the ceiling heights stay
  }
  revealed_map_cleared();
  // Slab kinds and owners are not reset here, just the room and health.
  for (SlabMap& s : game.slab_map) {
    s.room = 0;
    s.health = 0;
  }
  clear_columns();
  light_reset_all();
  free_all_structures();
}

// ---- gold ----

Thing* create_gold_hoard(Room& room, const Coord3d& pos, int32_t amount) {
  if (amount < 1) {
    char text[80];
    std::snprintf(text, sizeof text, "Trying to create a gold hoarde with %d gold", amount);
    report_error(kModule, __LINE__, text);
    return nullptr;
  }
  amount = std::min(amount, room_hoard_cap(room));
  const int32_t steps = hoard_size_steps(amount);
  Thing* hoard = create_object(pos, hoard_model_by_size[steps], room.owner, -1);
  if (!hoard) return nullptr;
  // Two limits apply: the room's share per slab, taken above, and nine times the gold per hoard,
  // 2250 when that is 250. Gold beyond them is not stored, so the caller learns from the hoard how
  // much went in.
  const int32_t gold = std::min(9 * gold_per_hoard(), amount);
  set_thing_gold(*hoard, gold);
  room_add_stored_total(room, gold);
  add_to_owner_gold(room.owner, gold);
  // Used capacity is counted in size steps, not in gold. Adding and removing later take the same
  // steps off again, so all three must use hoard_size_steps.
  room.used_capacity += hoard_size_steps(gold);
  return hoard;
}

// Returns the gold really taken, so the caller keeps the rest. With a cap of 1800, a hoard of 1500
// offered 500 takes 300.
int32_t add_gold_to_hoard(Thing& hoard, Room& room, int32_t amount) {
  if (amount <= 0) return 0;  // never takes gold
  const int32_t old_gold = thing_gold(hoard);
  const int32_t cap = room_hoard_cap(room);
  if (old_gold + amount > cap) amount = cap - old_gold;
  // A hoard already at or above its cap makes the amount zero or negative, and nothing may change
  // then.
  if (amount <= 0) return 0;
  // The old steps come off before the new ones go on. At a step of 450, going from 1500 to 1800
  // gold takes off 3 and adds 4, so the room's used capacity rises by 1.
  room.used_capacity -= hoard_size_steps(old_gold);
  const int32_t gold = old_gold + amount;
  set_thing_gold(hoard, gold);
  room_add_stored_total(room, amount);
  add_to_owner_gold(hoard.owner, amount);
  const int32_t steps = hoard_size_steps(gold);
  room.used_capacity += steps;
  restart_hoard_animation(hoard, steps);
  return amount;
}

// Takes at most what the hoard holds and returns that amount.
int32_t remove_gold_from_hoard(Thing& hoard, Room& room, int32_t amount) {
  if (amount <= 0) return 0;
  const int32_t old_gold = thing_gold(hoard);
  amount = std::min(amount, old_gold);
  room.used_capacity -= hoard_size_steps(old_gold);
  const int32_t gold = old_gold - amount;
  set_thing_gold(hoard, gold);
  room_add_stored_total(room, -amount);
  add_to_owner_gold(hoard.owner, -amount);
  if (gold <= 0) {
    // An emptied hoard is deleted, so the caller must not use the reference after taking the last
    // gold. No steps are added back, as zero gold counts as 0 steps.
    delete_thing(hoard);
    return amount;
  }
  const int32_t steps = hoard_size_steps(gold);
  room.used_capacity += steps;
  restart_hoard_animation(hoard, steps);
  return amount;
}

Thing* find_random_reachable_hoard_in_room(Thing& creature, const Room& room) {
  const int32_t count = room.slab_count;
  if (count <= 0) return nullptr;
  uint32_t n = game_random(static_cast<uint32_t>(count));
  Thing* found = nullptr;
  uint32_t slab = room.first_slab;
  // The walk follows the room's slab chain and is bounded by both the slab count and the slab
  // range, so a broken chain ends it.
  for (int32_t i = 0; i < count && slab < kSlabCount; ++i) {
    const uint32_t sx = slab % kSlabsPerSide;
    const uint32_t sy = slab / kSlabsPerSide;
    // The search looks for hoards on the centre cell of a slab alone.
    Thing* hoard = find_gold_hoard_on_cell(static_cast<uint16_t>(3 * sx + 1),
                                           static_cast<uint16_t>(3 * sy + 1));
    if (hoard && init_creature_route_to(creature, hoard->pos, 0)) {
      // Reachable hoards count the draw down, so a draw of 3 returns the third one. If fewer are
      // reachable, or the draw is 0, the last one found is returned after the loop.
      if (n == 1) return hoard;
      found = hoard;
      --n;
    }
    slab = game.slab_map[slab].next_slab;
  }
  return found;
}

void add_gold_to_pile(Thing& pile, int32_t amount) {
  const int32_t gold = thing_gold(pile) + amount;
  set_thing_gold(pile, gold);
  pile.sprite_size = amount + gold < game.level_values.gold_pile_maximum ? pile_size(gold) : 600;
}

Thing* add_gold_to_pile_at(int32_t amount, const Coord3d& pos) {
  // Gold dropped on a cell that already has a pile joins it, whatever the exact position within
  // the cell. A new neutral pile is made otherwise, and null comes back if that fails.
  if (Thing* pile = find_thing_at_coord(kThingObject, kGoldPileModel, pos)) {
    add_gold_to_pile(*pile, amount);
    return pile;
  }
  Thing* pile = create_object(pos, kGoldPileModel, neutral_player(), -1);
  if (!pile) return nullptr;
  set_thing_gold(*pile, amount);
  pile->sprite_size = pile_size(amount);
  return pile;
}

bool cell_has_full_gold_pile(uint16_t x, uint16_t y) {
  const Thing* pile = find_thing_on_cell(kThingObject, kGoldPileModel, x, y);
  // A cell without a pile is not full, and a pile holding exactly the maximum is.
  return pile && thing_gold(*pile) >= game.level_values.gold_pile_maximum;
}
