/*
 * Turns dig orders and finished digging into changes of the slab map, where a slab is a block of 3
 * by 3 map cells. Tagging files an imp task under the slab's centre cell and, for the local
 * player, marks its cells; untagging undoes both. Digging out or clearing drops the tasks of
 * players who see the slab, places the new floor and then updates the rooms around it. Reinforcing
 * a wall spreads to earth in nearby corners, while walls left without support turn back into
 * neutral slabs. Neighbours off the map are passed over before their slab data is read.
 */
#include "world/BUILD.h"

#include <initializer_list>

#include "core/player.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/records/person.h"
#include "core/report_error.h"
#include "creatures/effects.h"
#include "creatures/imp_predicates.h"
#include "creatures/imptool.h"
#include "gui/minimap.h"
#include "render/LIGHT.h"
#include "render/engine_faces.h"
#include "render/status_overlays.h"
#include "creatures/selection_and_discovery.h"
#include "sound/SOUND.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "world/ceiling.h"

namespace {

constexpr const char* kModule = "BUILD";
constexpr int kDigSample = 118;
// The clockwise order matters: reinforce_corner_earth takes index n - 1 and n + 1, modulo 4, as
// the two sides at right angles to side n.
constexpr int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // N, E, S, W

// Packs y into the high byte and x into the low one, the key under which tasks are filed: slab (2,
// 1) has its centre at cell (7, 4), giving 4 * 256 + 7 = 1031.
uint16_t centre_cell(int sx, int sy) { return uint16_t((3 * sy + 1) * 256 + 3 * sx + 1); }

// Index j runs row by row, so 0 is the first corner, 4 the centre and 8 the opposite corner.
MapElement& slab_cell(int sx, int sy, int j) {
  return map_element_at(uint32_t(3 * sx + j % 3), uint32_t(3 * sy + j / 3));
}

// Player numbers outside 0 to 3 have no revealed bit here and count as not seeing the cell.
bool revealed_to(const MapElement& m, int player) {
  return player >= 0 && player < 4 && ((map_revealed_bits(m) >> player) & 1);
}

bool slab_in_range(int sx, int sy) {
  if (slab_on_map(sx, sy)) return true;
  report_error(kModule, __LINE__, "Attempt to tag area outside of map");
  return false;
}

// The room and hard-cell refusals of tagging, for one cell's flags.
bool cell_refused(uint8_t flags, bool revealed, bool own_slab) {
  // An own room refuses whether revealed or not; a hard cell on another's slab refuses only once
  // the player has revealed it.
  if ((flags & kCellRoom) && own_slab) return true;
  return (flags & kCellHard) && !own_slab && revealed;
}

// The -1 for an off-map slab lets callers test the category first and so skip owner_of, which has
// no range check of its own.
int category_of(int sx, int sy) {
  if (!slab_on_map(sx, sy)) return -1;
  return slab_kind_attributes(slab_at(uint32_t(sx), uint32_t(sy)).slab).category;
}

int owner_of(int sx, int sy) { return slab_owner(slab_at(uint32_t(sx), uint32_t(sy))); }

// The last argument passed on is the reverse of refresh: true becomes 0 and false becomes 1.
void place_for(int kind, int sx, int sy, int owner, bool refresh) {
  place_slab_type_on_map(kind, 3 * sx + 1, 3 * sy + 1, owner, refresh ? 0 : 1);
}

int dug_floor_kind(int sx, int sy) {
  switch (slab_floor_variant(slab_at(uint32_t(sx), uint32_t(sy)))) {
    case 1: return 12;
    case 2: return 13;
    default: return 10;
  }
}

int column_floor_of_cell(int x, int y) {
  const uint32_t column = map_column_index(map_element_at(uint32_t(x), uint32_t(y)));
  return column == 0 ? 0 : int(column_floor_level(column_at(column)));
}

// The slab's first cell decides who sees it. Players to whom that cell is hidden keep their task
// although the slab is about to change.
void untag_for_revealing_players(int sx, int sy) {
  for (int p = 0; p < 4; ++p) {
    if (!(game.players[p].flags & kPlayerInUse)) continue;
    if (revealed_to(slab_cell(sx, sy, 0), p)) untag_slab(3 * sx, 3 * sy, p);
  }
}

// Removes every other player's task at the cell, clearing the local highlights.
void remove_other_players_tasks(int owner, uint16_t cell) {
  for (int p = 0; p < kPlayerCount; ++p) {
    if (p == owner) continue;
    const int index = find_imp_task_at(p, cell);
    if (index < 0) continue;
    remove_imp_task(p, index);
    if (p == local_player_number) clear_slab_display_flags(cell & 255, cell >> 8);
  }
}

}  // namespace

void map_area_changed(int x0, int y0, int x1, int y1) {
  update_navigation_map_area(x0, y0, x1, y1);
  ceiling_update_area(x0, y0, x1, y1);
  if (light_maps_kept) mark_dynamic_lights_in_area(x0, y0, x1, y1);
}

int tag_slab_for_digging(int cell_x, int cell_y, int player) {
  // Division rounds towards zero, so cell -2 would fall on slab 0 but cell -3 on slab -1; the
  // clamp sends both to slab 0.
  const int tagged = tag_slab(cell_x < 0 ? 0 : cell_x, cell_y < 0 ? 0 : cell_y, player);
  if (tagged && player == local_player_number) play_non_3d_sample(kDigSample);
  return tagged;
}

// Returns 1 when a task was added, and 0 when the slab is off the map, already tagged by this
// player or refused. The centre cell stands for the whole slab in these tests.
int tag_slab(int cell_x, int cell_y, int player) {
  const int sx = cell_x / 3, sy = cell_y / 3;
  if (!slab_in_range(sx, sy)) return 0;
  const uint16_t centre = centre_cell(sx, sy);
  if (find_imp_task_at(player, centre) >= 0) return 0;
  const SlabMap& slab = slab_at(uint32_t(sx), uint32_t(sy));
  const MapElement& c = slab_cell(sx, sy, 4);
  const bool revealed = revealed_to(c, player);
  const bool own = slab_owner(slab) == player;
  // An unrevealed slab skips this test, so it can be tagged even when its kind is not diggable.
  if (revealed && !slab_kind_attributes(slab.slab).diggable) return 0;
  if (cell_refused(c.flags, revealed, own)) return 0;
  // Gold wins over the other flags. A hard cell on the player's own slab is filed like earth, and
  // what is left, such as an unrevealed cell with none of these flags, gets kind 3.
  const int kind = (c.flags & kCellGold) ? 2 : ((c.flags & kCellEarth) || ((c.flags & kCellHard) && own)) ? 1 : 3;
  add_imp_task(player, kind, centre);
  if (player == local_player_number) {
    for (int j = 0; j < 9; ++j) {
      MapElement& m = slab_cell(sx, sy, j);
      // The marks are judged cell by cell, with each cell's own flags and revealed bit, so a slab
      // may end up marked in part.
      if (m.flags & (kCellDigMark | kCellGoldDigMark)) continue;
      const bool cell_revealed = revealed_to(m, player);
      if (cell_refused(m.flags, cell_revealed, own)) continue;
      if (m.flags & kCellGold)
        m.flags = uint8_t(m.flags | kCellGoldDigMark);
      else if ((m.flags & (kCellEarth | kCellHard)) || !cell_revealed)
        m.flags = uint8_t(m.flags | kCellDigMark);
    }
  }
  panmap_update_area(3 * sx, 3 * sy, 3, 3);
  return 1;
}

void untag_slab_with_sound(int cell_x, int cell_y, int player) {
  if (untag_slab(cell_x < 0 ? 0 : cell_x, cell_y < 0 ? 0 : cell_y, player) != 0 &&
      player == local_player_number)
    play_non_3d_sample(kDigSample);
}

// The result counts marked cells, not tasks: for a player other than the local one it is 0 even
// when a task was removed.
int untag_slab(int cell_x, int cell_y, int player) {
  const int sx = cell_x / 3, sy = cell_y / 3;
  if (!slab_in_range(sx, sy)) return 0;
  const int index = find_imp_task_at(player, centre_cell(sx, sy));
  if (index >= 0) remove_imp_task(player, index);
  int cleared = 0;
  if (player == local_player_number) {
    for (int j = 0; j < 9; ++j) {
      MapElement& m = slab_cell(sx, sy, j);
      if (m.flags & (kCellDigMark | kCellGoldDigMark)) ++cleared;
      m.flags = uint8_t(m.flags & ~(kCellDigMark | kCellGoldDigMark));
    }
  }
  panmap_update_area(3 * sx, 3 * sy, 3, 3);
  return cleared;
}

void dig_out_slab(int cell_x, int cell_y, int player) {
  const int sx = (cell_x & 255) / 3, sy = (cell_y & 255) / 3;
  if (!slab_on_map(sx, sy)) return;
  // The height must be read before place_for replaces the slab, since it decides whether rubble
  // appears and how high. A cell without a column gives 0 and no rubble.
  const int h = column_floor_of_cell(cell_x & 255, cell_y & 255);
  if (h > 0)
    for (int j = 0; j < 9; ++j) create_rubble_effect_column(3 * sx + j % 3, 3 * sy + j / 3, h, player);
  untag_for_revealing_players(sx, sy);
  place_for(dug_floor_kind(sx, sy), sx, sy, kNeutralPlayer, true);
  update_rooms_around_slab(sx, sy);
  dungeon_add_slab_dug(player);
}

void set_slab_to_dug_floor(int cell_x, int cell_y) {
  const int sx = (cell_x & 255) / 3, sy = (cell_y & 255) / 3;
  if (!slab_on_map(sx, sy)) return;
  const int kind = dug_floor_kind(sx, sy);
  // Unlike dig_out_slab, this asks for a refresh for lava and water alone, and leaves tasks and
  // the dug count untouched.
  place_for(kind, sx, sy, kNeutralPlayer, kind == kSlabLava || kind == kSlabWater);
  update_rooms_around_slab(sx, sy);
}

void clear_slab_to_floor(int cell_x, int cell_y, int player) {
  const int sx = (cell_x & 255) / 3, sy = (cell_y & 255) / 3;
  if (!slab_on_map(sx, sy)) return;
  const int h = column_floor_of_cell(cell_x & 255, cell_y & 255);
  if (h > 0)
    for (int j = 0; j < 9; ++j)
      create_double_rubble_effect_column(3 * sx + j % 3, 3 * sy + j / 3, h, kNeutralPlayer);
  untag_for_revealing_players(sx, sy);
  place_for(10, sx, sy, kNeutralPlayer, true);
  update_rooms_around_slab(sx, sy);
  // The mask is replaced with one player's bit, for example 1 << 2 = 4 for player 2; a number
  // outside 0 to 3 leaves a mask of 0.
  set_slab_revealed_mask(player >= 0 && player < 4 ? 1 << player : 0, sx, sy);
}

void creature_reinforce_wall(Thing& creature, int sx, int sy) {
  if (!slab_on_map(sx, sy)) return;
  const int owner = creature.owner;
  // The wall has to stand first, because reinforce_corner_earth returns at once unless this slab
  // is already a wall of the owner.
  place_for(choose_wall_kind(owner, sx, sy), sx, sy, owner, true);
  update_rooms_around_slab(sx, sy);
  if (const Person* person = person_of(creature))
    remove_other_players_tasks(owner, creature_task_cell(*person));
  reinforce_corner_earth(owner, sx, sy);
}

void release_orphaned_walls(int player, int sx, int sy) {
  for (const auto& s : kSides) {
    const int nx = sx + s[0], ny = sy + s[1];
    if (category_of(nx, ny) != kSlabCategoryWall || owner_of(nx, ny) == player) continue;
    // A wall stays as long as its own owner still holds a neighbouring slab. Otherwise it becomes
    // neutral, which may weaken further walls, so those around it are checked next.
    if (slab_has_owned_neighbour(owner_of(nx, ny), nx, ny)) continue;
    place_for(choose_earth_kind(player, nx, ny), nx, ny, kNeutralPlayer, true);
    revert_isolated_walls(player, nx, ny);
    update_rooms_around_slab(nx, ny);
  }
}

void revert_isolated_walls(int player, int sx, int sy) {
  for (const auto& s : kSides) {
    const int nx = sx + s[0], ny = sy + s[1];
    if (category_of(nx, ny) != kSlabCategoryWall || owner_of(nx, ny) == player) continue;
    const int wall_owner = owner_of(nx, ny);
    int count = 0;
    for (const auto& t : kSides) {
      const int mx = nx + t[0], my = ny + t[1];
      if (!slab_on_map(mx, my) || owner_of(mx, my) != wall_owner) continue;
      const int cat = category_of(mx, my);
      // One claimed floor or room of the wall's owner is support enough, so the count jumps past
      // the limit. Otherwise two neighbours of that owner are needed: with one, the count is 1 and
      // the wall reverts.
      if (cat == kSlabCategoryClaimed || cat == kSlabCategoryRoom) {
        count = 4;
        break;
      }
      ++count;
    }
    if (count >= 2) continue;
    place_for(slab_on_grid_beside_claimed_floor(nx, ny) ? 3 : 2, nx, ny, kNeutralPlayer, true);
    update_rooms_around_slab(nx, ny);
  }
}

void reinforce_corner_earth(int player, int sx, int sy) {
  if (category_of(sx, sy) != kSlabCategoryWall || owner_of(sx, sy) != player) return;
  for (int n = 0; n < 4; ++n) {
    const int px = sx + kSides[n][0], py = sy + kSides[n][1];
    const int pcat = category_of(px, py);
    if ((pcat != kSlabCategoryClaimed && pcat != kSlabCategoryRoom) || owner_of(px, py) != player) continue;
    // The four slabs form a square. With own floor to the north of the wall and m pointing west,
    // an own wall at north-west means that the earth directly west touches both walls, and it is
    // reinforced.
    for (int m : {(n + 3) & 3, (n + 1) & 3}) {
      const int dx = px + kSides[m][0], dy = py + kSides[m][1];
      if (category_of(dx, dy) != kSlabCategoryWall || owner_of(dx, dy) != player) continue;
      const int ex = sx + kSides[m][0], ey = sy + kSides[m][1];
      if (!slab_on_map(ex, ey)) continue;
      const int ekind = slab_at(uint32_t(ex), uint32_t(ey)).slab;
      if (ekind != 2 && ekind != 3) continue;
      place_for(choose_wall_kind(player, ex, ey), ex, ey, player, false);
      update_rooms_around_slab(ex, ey);
      reveal_slab_for_player(player, ex, ey);
      // The player's own task on the slab is left alone; those of the others go because the earth
      // they were filed for is now a wall.
      remove_other_players_tasks(player, centre_cell(ex, ey));
    }
  }
}
