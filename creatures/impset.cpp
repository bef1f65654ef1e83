// The dungeon's job stack: at most 64 concrete jobs rebuilt from the task list, the
// slab map and the things lying in the world, at most once every 128 turns. The fill
// from the heart runs in the preallocated scratch buffer; nothing is allocated.
#include "creatures/impset.h"

#include <algorithm>
#include <cstring>

#include "creatures/imp_common.h"
#include "creatures/imp_predicates.h"
#include "creatures/imp_tasks.h"
#include "creatures/imptool.h"
#include "creatures/selection_and_discovery.h"
#include "kernel/SETUP.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "rooms/ROOM.h"
#include "sound/announcer.h"

using namespace imp;

namespace {

constexpr uint32_t kRebuildTurns = 128;
constexpr int kSlabGrid = kSlabsPerSide * kSlabsPerSide;  // 7225
// One byte per slab for the map and two per slab for the queue: 7225 + 14450 = 21675. The queue
// needs no more, because a slab is queued at most once.
constexpr int kFillBytes = kSlabGrid + 2 * kSlabGrid;
constexpr uint8_t kFillSolid = 0x01, kFillVisited = 0x02;

uint8_t fallback_scratch[kFillBytes];

// The fill's slab map followed by its queue of (slab x, slab y) pairs.
uint8_t* fill_buffer() { return scratch_buffer ? scratch_buffer : fallback_scratch; }

// The reinforce candidates of one rebuild (not saved).
struct Candidates {
  uint16_t cell[kJobStackSlots];
  int count;
};

bool stack_full(const Dungeon& d) { return job_stack_count(d) >= kJobStackSlots; }

void announce(int player, int message) {
  if (player == local_player_number) play_announcer_message(message, 1000, 0);
}

bool has_room_kind(const Dungeon& d, int kind) { return d.first_room_of_kind[kind] != 0; }

// A lambda that returns false ends the walk, true goes on to the next thing. The caps leave slots
// for the job kinds pushed later: 15 prisoners, 15 bodies, 5 books and 10 trap crates take 45 of
// the 64 slots and leave 19 for digging.
void push_prisoners(Dungeon& d, int player) {
  if (!has_room_kind(d, kRoomPrison) || !(d.tendencies & 1)) return;
  int pushed = 0;
  for_each_of_class(kListCreatures, [&](Thing& t) {
    if (pushed >= 15 || stack_full(d)) return false;
    if (t.owner == player || t.state != 67 || thing_is_held(t)) return true;
    // Once no prison has free capacity, no later creature can be housed either, so one
    // announcement is made and the walk ends.
    if (!find_room_with_free_capacity(player, kRoomPrison, 1)) {
      announce(player, 26);
      return false;
    }
    if (cell_revealed(thing_cell_x(t), thing_cell_y(t), player)) {
      stack_push(d, cell_number(thing_cell_x(t), thing_cell_y(t)), kJobTakePrisoner);
      ++pushed;
    }
    return true;
  });
}

void push_bodies(Dungeon& d, int player) {
  if (!has_room_kind(d, kRoomGraveyard)) return;
  int pushed = 0;
  for_each_of_class(kListDeadCreatures, [&](Thing& t) {
    if (pushed >= 15 || stack_full(d)) return false;
    if (thing_is_held(t) || t.state != 2 || thing_data_u8(t, 1) != 0 || !dead_creature_not_held(t)) return true;
    if (!find_room_with_free_capacity(player, kRoomGraveyard, 1)) {
      announce(player, 32);
      return false;
    }
    if (cell_revealed(thing_cell_x(t), thing_cell_y(t), player)) {
      stack_push(d, cell_number(thing_cell_x(t), thing_cell_y(t)), kJobBuryBody);
      ++pushed;
    }
    return true;
  });
}

void push_books(Dungeon& d, int player) {
  if (!has_room_kind(d, kRoomResearch)) return;
  int pushed = 0;
  for_each_of_class(kListObjects, [&](Thing& t) {
    if (pushed >= 5 || stack_full(d)) return false;
    if (!(object_is_spellbook(t) || object_is_special_box(t)) || t.owner == player || thing_is_held(t)) return true;
    if (owner_of_cell_slab(thing_cell_x(t), thing_cell_y(t)) != player) return true;
    if (!find_room_with_spare_storage(player, kRoomResearch)) {
      announce(player, 25);
      return false;
    }
    stack_push(d, cell_number(thing_cell_x(t), thing_cell_y(t)), kJobStoreBook);
    ++pushed;
    return true;
  });
}

// Null when no object has the model. Otherwise the first in list order, since the lambda returns
// false as soon as found is set.
Thing* first_crate_of_model(int model) {
  Thing* found = nullptr;
  for_each_of_class(kListObjects, [&](Thing& o) {
    if (o.model == model) found = &o;
    return found == nullptr;
  });
  return found;
}

void push_trap_crates(Dungeon& d, int player) {
  int served = 0;
  for_each_of_class(kListTraps, [&](Thing& trap) {
    if (served >= 10 || stack_full(d)) return false;
    if (trap.owner != player || thing_data_u8(trap, 0) != 0 || trap.model < 1 || trap.model > 6) return true;
    Thing* crate = first_crate_of_model(trap_box_model[trap.model]);
    if (!crate) return true;
    // Counts the trap once a crate exists for it, even if the crate lies on another owner's ground
    // and gives no job. The limit of 10 is on traps, not on pushes.
    ++served;
    if (owner_of_cell_slab(thing_cell_x(*crate), thing_cell_y(*crate)) == player)
      stack_push(d, cell_number(thing_cell_x(*crate), thing_cell_y(*crate)), kJobArmTrap);
    return true;
  });
}

// Takes the tasks in slot order; skipped ones do not count toward the 40. The job keeps the task's
// stored cell unchanged, because find_imp_task_at looks a task up by exact cell.
void push_dig_tasks(Dungeon& d, int player) {
  int pushed = 0;
  for (int i = 0; i < imp_task_used_length(player) && pushed < 40 && !stack_full(d); ++i) {
    const int kind = imp_task_kind(player, i);
    if (kind != kTaskDig && kind != kTaskMine) continue;
    const uint16_t cell = imp_task_cell(player, i);
    const int sx = map_to_slab[cell_x(cell)], sy = map_to_slab[cell_y(cell)];
    if (!slab_on_map(sx, sy) || !cell_revealed(cell_x(cell), cell_y(cell), player)) continue;
    if (!slab_near_owned_claimable(player, sx, sy)) continue;
    stack_push(d, cell, kJobDig);
    ++pushed;
  }
}

// Asks for treasure room space once and sets no limit of its own, so loose gold can use up the
// slots before workshop crates and reinforcing get a turn.
void push_loose_gold(Dungeon& d, int player) {
  if (!find_room_with_free_space(player, kRoomTreasure, 1)) return;
  for_each_of_class(kListObjects, [&](Thing& t) {
    if (stack_full(d)) return false;
    if (t.thing_class != kThingObject || thing_is_held(t) || !object_is_gold(t)) return true;
    const int x = thing_cell_x(t), y = thing_cell_y(t);
    const int owner = owner_of_cell_slab(x, y);
    if (!cell_revealed(x, y, player) || (owner != player && !is_neutral(owner))) return true;
    stack_push(d, cell_number(x, y), kJobCollectGold);
    return true;
  });
}

void push_workshop_crates(Dungeon& d, int player) {
  if (!has_room_kind(d, kRoomWorkshop) || !find_room_with_spare_storage(player, kRoomWorkshop)) return;
  for_each_of_class(kListObjects, [&](Thing& t) {
    if (stack_full(d)) return false;
    if (!object_is_workshop_box(t) || thing_is_held(t)) return true;
    if (t.owner != player && !is_neutral(t.owner)) return true;
    if (owner_of_cell_slab(thing_cell_x(t), thing_cell_y(t)) != player) return true;
    // A crate already inside a workshop needs no carrying; without this test it would get a new
    // job at each rebuild.
    const Room* room = room_at_thing_position(t);
    if (room && room->kind == kRoomWorkshop) return true;
    stack_push(d, cell_number(thing_cell_x(t), thing_cell_y(t)), kJobStoreCrate);
    return true;
  });
}

// ---- the fill from the heart ----

// West, east, north, south, with the side bit each notes when solid.
constexpr int kFillSide[4][3] = {{-1, 0, 8}, {1, 0, 2}, {0, -1, 1}, {0, 1, 4}};
// A diagonal is closed when both sides of its corner are solid.
constexpr int kDiagonal[4][3] = {{1 | 2, 1, -1}, {2 | 4, 1, 1}, {4 | 8, -1, 1}, {8 | 1, -1, -1}};

// Called once for each open slab the fill queues, and pushes at most one job for it. A path is to
// be claimed; a floor or room slab is to be converted unless its owner is the player or a mutual
// ally.
void test_claim_job(Dungeon& d, int player, int sx, int sy) {
  if (!slab_centre_revealed_to(sx, sy, player) || !slab_has_owned_neighbour(player, sx, sy)) return;
  if (slab_kind_at(sx, sy) == kSlabPath) {
    stack_push(d, slab_centre_cell(sx, sy), kJobClaimPath);
    return;
  }
  if (!floor_or_room_slab(sx, sy)) return;
  const int owner = slab_owner_at(sx, sy);
  if (owner == player || gaolers_allied_each_way(owner, player)) return;
  stack_push(d, slab_centre_cell(sx, sy), kJobConvert);
}

// Collects walls instead of pushing them, so that gold and crates go first. The limit is the room
// left at this moment: with 20 jobs stacked, at most 44 candidates are kept.
void note_wall(const Dungeon& d, int player, int sx, int sy, Candidates& c) {
  if (c.count >= kJobStackSlots - job_stack_count(d) || c.count >= kJobStackSlots) return;
  const int kind = slab_kind_at(sx, sy);
  if (kind != 2 && kind != 3) return;
  if (!slab_centre_revealed_to(sx, sy, player) || !slab_has_owned_neighbour(player, sx, sy)) return;
  c.cell[c.count++] = slab_centre_cell(sx, sy);
}

// Breadth-first walk over the open slabs, so claim and convert jobs are stacked by steps from the
// heart and near ones win when slots run short. Without a heart thing there are no such jobs and
// no reinforce candidates.
void fill_from_heart(Dungeon& d, int player, Candidates& c) {
  const Thing* heart = thing_get(d.heart_thing);
  if (!heart) return;
  uint8_t* map = fill_buffer();
  uint8_t* queue = map + kSlabGrid;
  // The whole map is rewritten first, since the buffer may still hold its last use. The index is y
  // * 85 + x, as in the slab map.
  for (int n = 0; n < kSlabGrid; ++n)
    map[n] = (slab_kind_attributes(game.slab_map[n].slab).tall_flags & 0x29) ? kFillSolid : 0;
  const int hx = thing_slab_x(*heart), hy = thing_slab_y(*heart);
  if (!slab_on_map(hx, hy)) return;
  map[hy * kSlabsPerSide + hx] |= kFillVisited;
  int head = 0, tail = 0;
  queue[2 * tail] = uint8_t(hx), queue[2 * tail + 1] = uint8_t(hy), ++tail;
  while (head < tail) {
    const int x = queue[2 * head], y = queue[2 * head + 1];
    ++head;
    int solid_sides = 0;
    for (const auto& s : kFillSide) {
      const int nx = x + s[0], ny = y + s[1];
      if (!slab_on_map(nx, ny)) continue;
      uint8_t& cell = map[ny * kSlabsPerSide + nx];
      if (cell & kFillVisited) continue;
      // Marking before the solid test and before queuing handles each slab once. That keeps tail
      // at 7225 or less, inside the buffer, and stops one wall from becoming two candidates.
      cell |= kFillVisited;
      if (cell & kFillSolid) {
        solid_sides |= s[2];
        note_wall(d, player, nx, ny, c);
        continue;
      }
      queue[2 * tail] = uint8_t(nx), queue[2 * tail + 1] = uint8_t(ny), ++tail;
      test_claim_job(d, player, nx, ny);
      if (stack_full(d)) return;
    }
    for (const auto& g : kDiagonal) {
      // With north and east newly found solid, solid_sides is 1 | 2 = 3 and the slab at x + 1, y -
      // 1 is marked visited. If the fill had not reached it yet, it is no longer queued or noted
      // from another side.
      const int nx = x + g[1], ny = y + g[2];
      if ((solid_sides & g[0]) == g[0] && slab_on_map(nx, ny)) map[ny * kSlabsPerSide + nx] |= kFillVisited;
    }
  }
}

}  // namespace

// A count out of range acts as an empty stack, so the next stack_push writes slot 0 instead of
// running past the array.
int job_stack_count(const Dungeon& d) {
  return d.job_stack_count < 0 || d.job_stack_count > kJobStackSlots ? 0 : d.job_stack_count;
}

// An entry is four bytes, cell then kind, low byte first: entry 3 starts at byte 12 and has its
// kind in bytes 14 and 15. The index is checked against the 64 slots, not against the count.
int job_stack_kind(const Dungeon& d, int index) {
  if (index < 0 || index >= kJobStackSlots) return 0;
  return d.job_stack[4 * index + 2] | (d.job_stack[4 * index + 3] << 8);
}

uint16_t job_stack_cell(const Dungeon& d, int index) {
  if (index < 0 || index >= kJobStackSlots) return 0;
  return uint16_t(d.job_stack[4 * index] | (d.job_stack[4 * index + 1] << 8));
}

// Clears the kind but leaves the cell and the count, so the other entries keep their indexes.
void drop_job_stack_entry(Dungeon& d, int index) {
  if (index < 0 || index >= kJobStackSlots) return;
  d.job_stack[4 * index + 2] = 0;
  d.job_stack[4 * index + 3] = 0;
}

// Returns 0 in two cases: the stack was full and nothing was stored, or this push took the last
// slot. Going from 63 to 64 stores the job and still returns 0.
int stack_push(Dungeon& d, uint16_t cell, int job_kind) {
  const int count = job_stack_count(d);
  if (count >= kJobStackSlots) return 0;
  uint8_t* e = d.job_stack + 4 * count;
  e[0] = uint8_t(cell), e[1] = uint8_t(cell >> 8), e[2] = uint8_t(job_kind), e[3] = uint8_t(job_kind >> 8);
  d.job_stack_count = count + 1;
  return d.job_stack_count != kJobStackSlots;
}

int imp_stack_update(Thing& imp) {
  Dungeon* d = dungeon_get(imp.owner);
  // After a rebuild on turn 1000, turn 1127 gives 127 and returns 0, while turn 1128 rebuilds. The
  // difference is unsigned, so a stored turn just ahead of the current one comes out huge and also
  // rebuilds.
  if (!d || game.game_turn - uint32_t(d->job_stack_turn) < kRebuildTurns) return 0;
  const int player = imp.owner;
  // The kinds are wiped in all 64 slots because job_stack_kind does not look at the count and
  // would still show old jobs.
  for (int i = 0; i < kJobStackSlots; ++i) drop_job_stack_entry(*d, i);
  d->job_stack_turn = int32_t(game.game_turn);
  d->job_stack_count = 0;
  Candidates candidates{};
  // The order of these calls is the priority, as each step gets only the slots the earlier ones
  // left. Reinforcing comes last and takes what remains.
  push_prisoners(*d, player);
  push_bodies(*d, player);
  push_books(*d, player);
  push_trap_crates(*d, player);
  push_dig_tasks(*d, player);
  if (!stack_full(*d)) fill_from_heart(*d, player, candidates);
  push_loose_gold(*d, player);
  push_workshop_crates(*d, player);
  for (int i = 0; i < candidates.count && !stack_full(*d); ++i)
    stack_push(*d, candidates.cell[i], kJobReinforce);
  return 1;
}
