// Room storage: treasure, spellbooks and crates.
#include "rooms/room_storage.h"

#include <algorithm>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/local_player.h"
#include "core/player.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "rooms/MAGIC.h"
#include "rooms/ROOM.h"
#include "rooms/room_walk.h"
#include "rooms/workshop.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/collide.h"

namespace {

// Recounts what a storing room holds and trims it to the room's capacity. Gold is kept as one
// hoard on the centre cell of a slab: loose gold is merged into it and gold above the slab's limit
// is laid down as a pile. Books and crates share one recount, which differs only in the functions
// that recognise an item and adjust the owner's records. Both paths need total_capacity to be set
// first and leave their results in used_capacity and the room's stored total.
constexpr const char* kModule = "ROOM";
constexpr int kRepositionSlots = 10;

// Multiplies before dividing to keep precision: a gold_per_hoard of 1000 gives a unit of 1800.
int32_t treasure_unit() { return game.level_values.gold_per_hoard * 9 / 5; }

// A capacity of 45 over 9 slabs allows 5 units a slab, or 9000 gold with a unit of 1800. A room
// without slabs gets 0, which also avoids the division by zero.
int32_t treasure_slab_limit(const Room& room) {
  return room.slab_count == 0 ? 0 : (room.total_capacity / room.slab_count) * treasure_unit();
}

// A slab is 3 cells of 256 wide, so slab 2 has its centre at 1920, inside cell 7. That is the cell
// hoard_of_slab searches, and the two must agree or a new hoard would not be found again.
Coord3d slab_centre_on_floor(int sx, int sy) {
  Coord3d pos{static_cast<uint16_t>(sx * 768 + 384), static_cast<uint16_t>(sy * 768 + 384), 0};
  pos.z = static_cast<uint16_t>(get_floor_height(pos));
  return pos;
}

Thing* hoard_of_slab(uint32_t slab) {
  return find_gold_hoard_on_cell(static_cast<uint16_t>(slab_number_x(slab) * 3 + 1),
                                 static_cast<uint16_t>(slab_number_y(slab) * 3 + 1));
}

bool is_loose_gold(const Thing& t) {
  return t.thing_class == kThingObject && (t.model == 43 || t.model == 6 || t.model == 3);
}

bool cell_is_open_floor(int cx, int cy) {
  const Coord3d c{static_cast<uint16_t>(cx * 256 + 128), static_cast<uint16_t>(cy * 256 + 128), 0};
  return get_floor_height(c) == 256;
}

// What one storing kind counts and how its owner's records follow.
struct StoredItems {
  // credit and debit must mirror each other: an item that is dropped and later replaced is debited
  // once and credited once, leaving the owner's records balanced.
  bool (*is_item)(const Thing& thing);
  void (*credit)(const Thing& item, int player);
  void (*debit)(const Thing& item, int player);
};

bool book_counts_for(const Thing& book) { return book.owner != neutral_player(); }
void credit_book(const Thing& book, int player) {
  if (book_counts_for(book)) player_add_spell(object_class_entry(object_power_kind, book.model), player);
}
void debit_book(const Thing& book, int player) {
  if (book_counts_for(book)) player_remove_spell(object_class_entry(object_power_kind, book.model), player);
}
void credit_crate(const Thing& crate, int player) {
  add_crate_to_dungeon(player, object_class_entry(object_box_class, crate.model), object_class_entry(object_workshop_kind, crate.model));
}
void debit_crate(const Thing& crate, int player) {
  remove_crate_from_dungeon(player, object_class_entry(object_box_class, crate.model), object_class_entry(object_workshop_kind, crate.model));
}

constexpr StoredItems kBooks{thing_is_stored_spellbook, credit_book, debit_book};
constexpr StoredItems kCrates{thing_is_stored_crate, credit_crate, debit_crate};

// State of one recount, kept over both passes. Only the models of displaced items are remembered,
// because the things themselves are deleted and created anew.
struct Recount {
  Room& room;
  const StoredItems& items;
  int models[kRepositionSlots];
  int remembered = 0;
  // The second pass only places what is still remembered: the items it finds on the
  // floor were counted by the first, and counting them again would fill the room with
  // items it does not hold and drop real ones as beyond its capacity.
  bool placing_only = false;

  bool has_room() const { return room.used_capacity < room.total_capacity; }

  // Holds up to kRepositionSlots models. One more is reported and not stored, yet the caller still
  // drops the item.
  void remember(Thing& item) {
    if (remembered < kRepositionSlots)
      models[remembered++] = item.model;
    else
      report_error(kModule, __LINE__, "BLOODY HELL >10 SPELLS TO REPOSITION!!!");
  }

  void drop(Thing& item) {
    // The debit reads the item's model and owner, so it must come before the deletion.
    items.debit(item, room.owner);
    delete_thing(item);
  }

  // Counts the items on an open floor cell; gives whether one was counted.
  bool count_floor_cell(int cx, int cy) {
    bool counted = false;
    for_each_thing_on_cell(cx, cy, [&](Thing& t) {
      if (!items.is_item(t)) return true;
      // An item stuck in a wall does not mark the cell as counted, so a remembered item may be
      // placed here at once.
      if (thing_collides_with_map_at(t, t.pos)) {
        remember(t);
        drop(t);
      } else if (placing_only) {
        // Marks the cell as taken without raising used_capacity, which keeps the second pass from
        // putting another item on it.
        counted = true;
      } else if (has_room()) {
        room.used_capacity = static_cast<uint16_t>(room.used_capacity + 1);
        counted = true;
      } else {
        // Beyond capacity the item is not remembered, so it is gone for good.
        drop(t);
      }
      return true;
    });
    return counted;
  }

  void clear_wall_cell(int cx, int cy) {
    for_each_thing_on_cell(cx, cy, [&](Thing& t) {
      if (items.is_item(t)) {
        remember(t);
        drop(t);
      }
      return true;
    });
  }

  void replace_one(int cx, int cy) {
    const Coord3d pos{static_cast<uint16_t>(cx * 256 + 128), static_cast<uint16_t>(cy * 256 + 128), 0};
    Thing* item = create_object(pos, static_cast<uint16_t>(models[0]), static_cast<uint16_t>(room.owner), -1);
    // Leaves before the queue is shifted, so the same model is tried again on the next free cell.
    if (!item) return;
    item->pos.z = static_cast<uint16_t>(get_thing_height_at(*item, item->pos));
    items.credit(*item, room.owner);
    room.used_capacity = static_cast<uint16_t>(room.used_capacity + 1);
    std::copy(models + 1, models + remembered, models);
    --remembered;
  }

  void pass() {
    for_each_room_slab(room, [&](uint32_t slab) {
      for (int c = 0; c < 9; ++c) {
        const int cx = slab_number_x(slab) * 3 + c % 3;
        const int cy = slab_number_y(slab) * 3 + c / 3;
        // On open floor count_floor_cell must stay the first operand: it does the counting, and
        // testing remembered or has_room before it would skip cells that hold items.
        if (!cell_is_open_floor(cx, cy)) {
          clear_wall_cell(cx, cy);
        } else if (!count_floor_cell(cx, cy) && remembered > 0 && has_room()) {
          replace_one(cx, cy);
        }
      }
      return true;
    });
  }
};

void count_stored_items(Room& room, const StoredItems& items) {
  room.used_capacity = 0;
  set_room_stored_total(room, 0);
  Recount recount{room, items, {}, 0};
  recount.pass();
  recount.placing_only = true;
  // An item displaced late in the first pass has missed the free cells before it, so a second pass
  // offers them again. Models still left after that are not recreated.
  if (recount.remembered > 0 && recount.has_room()) recount.pass();
  set_room_stored_total(room, room.used_capacity);
}

}  // namespace

bool thing_is_stored_spellbook(const Thing& t) { return object_is_spellbook(t) && !(t.flags & kThingDragged); }

// A crate's dragged mark is in move_flags, while a spellbook's is in flags; an item being dragged
// does not count as stored.
bool thing_is_stored_crate(const Thing& t) {
  return object_is_workshop_box(t) && !(t.move_flags & kMoveBeingDragged);
}

// Merges the loose gold of the slab's nine cells into its hoard, creating one if there is none,
// and returns the hoard or null. Gold that does not fit goes back as a pile on the centre: with
// 500 gathered and 300 taken, 200 is laid down. If no hoard can be created, taken stays 0 and the
// whole sum goes to the pile.
Thing* gather_gold_into_hoard(Room& room, int sx, int sy, Thing* hoard) {
  if (room.owner == neutral_player()) return hoard;
  int32_t gathered = 0;
  for (int c = 0; c < 9; ++c) {
    for_each_thing_on_cell(sx * 3 + c % 3, sy * 3 + c / 3, [&](Thing& t) {
      if (!is_loose_gold(t)) return true;
      gathered += thing_gold(t);
      delete_thing(t);
      return true;
    });
  }
  if (gathered <= 0) return hoard;
  const Coord3d pos = slab_centre_on_floor(sx, sy);
  int32_t taken = 0;
  if (hoard) {
    taken = add_gold_to_hoard(*hoard, room, gathered);
  } else if ((hoard = create_gold_hoard(room, pos, gathered)) != nullptr) {
    taken = thing_gold(*hoard);
  }
  if (gathered > taken) add_gold_to_pile_at(gathered - taken, pos);
  return hoard;
}

void count_treasure_gold(Room& room) {
  const int32_t unit = treasure_unit();
  const int32_t limit = treasure_slab_limit(room);
  int32_t sum = 0;
  int fullness = 0;
  for_each_room_slab(room, [&](uint32_t slab) {
    Thing* hoard = hoard_of_slab(slab);
    if (hoard && thing_gold(*hoard) > limit) {
      const int32_t excess = thing_gold(*hoard) - limit;
      // Copied before the removal, because a hoard emptied by it is deleted and its position could
      // no longer be read.
      const Coord3d pos = hoard->pos;
      remove_gold_from_hoard(*hoard, room, excess);
      add_gold_to_pile_at(excess, pos);
      if (limit == 0) hoard = nullptr;  // emptied and deleted
    } else {
      hoard = gather_gold_into_hoard(room, slab_number_x(slab), slab_number_y(slab), hoard);
    }
    if (!hoard) return true;
    sum += thing_gold(*hoard);
    // Fullness is in whole units, at most 4 a slab: with a unit of 1800, 4000 gold counts 2 and
    // 9000 counts 4. A unit of 0 counts as full and avoids the division.
    fullness += unit > 0 ? std::min(4, thing_gold(*hoard) / unit) : 4;
    return true;
  });
  set_room_stored_total(room, sum);
  room.used_capacity = static_cast<uint16_t>(fullness);
}

void count_research_books(Room& room) { count_stored_items(room, kBooks); }
void count_workshop_crates(Room& room) { count_stored_items(room, kCrates); }

// Starts at a random position so that creatures spread over the slabs. With 5 slabs, a draw of 3
// and space only at positions 0 and 2, the walk runs to the end and keeps position 2. Gives 1 only
// if the move was set up.
int find_treasure_slab_with_space(Thing& creature, const Room& room) {
  if (room.slab_count == 0) return 0;
  const int32_t limit = treasure_slab_limit(room);
  const int r = static_cast<int>(game_random(room.slab_count));
  uint32_t chosen = 0;
  int position = 0;
  // A slab with space before the drawn position is kept only for when none follows it.
  for_each_room_slab(room, [&](uint32_t slab) {
    const Thing* hoard = hoard_of_slab(slab);
    const bool has_space = !hoard || thing_gold(*hoard) < limit;
    if (has_space) chosen = slab;
    const bool at_or_after_r = position++ >= r;
    return !(has_space && at_or_after_r);
  });
  // The slab walk ends at number 0, so 0 can stand for no slab with space.
  if (chosen == 0) return 0;
  return setup_person_move_to_cell(creature, slab_number_x(chosen) * 3 + 1, slab_number_y(chosen) * 3 + 1, 0) != 0;
}
