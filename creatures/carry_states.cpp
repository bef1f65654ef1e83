// The imp states that carry things: crates to traps and to the workshop, spellbooks to
// the research room, bodies to the graveyard and unconscious enemies to the prison. A
// pick-up state checks the thing, finds where it goes, starts the walk and links the
// carrier to it; the drop state checks where the carrier stands and books the thing.

#include "creatures/carry_states.h"

#include "creatures/creature_states.h"
#include "creatures/hand.h"
#include "creatures/imp_common.h"
#include "creatures/imp_job_internal.h"
#include "core/distance.h"
#include "creatures/imp_searches.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/thing_delete.h"
#include "rooms/MAGIC.h"
#include "rooms/ROOM.h"
#include "rooms/graveyard.h"
#include "rooms/room_workers.h"
#include "rooms/traps.h"
#include "rooms/workshop.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"

using namespace imp;

namespace {

// Two map cells of 256. The limit is exclusive: a thing 511 away on its longer axis can be
// fetched, one exactly 512 away cannot.
constexpr int32_t kFetchReach = 512;

// In use, not dragged and within two map cells of the carrier.
bool free_to_fetch(const Thing& carrier, const Thing* t) {
  // The null test comes first, so callers may hand over the result of thing_get unchecked, and may
  // use the pointer freely once this has said yes.
  return t && (t->flags & kThingInUse) && !(t->move_flags & kMoveBeingDragged) &&
         chebyshev_distance_2d(carrier.pos, t->pos) < kFetchReach;
}

// Null both when the carrier has no person record and when its drag link leads to no thing; the
// drop states test the result before using it.
Thing* dragged_thing(const Thing& carrier) {
  const Person* p = person_of(carrier);
  return p ? thing_get(p->drag_link) : nullptr;
}

// The room the carrier stands in when it is the kind and belongs to the carrier's owner.
Room* own_room_here(const Thing& carrier, int kind) {
  Room* room = room_at_thing_position(carrier);
  return room && room->kind == kind && room->owner == carrier.owner ? room : nullptr;
}

// The carrier's map cell is a room cell on its owner's slab, and the room is the kind.
Room* own_room_cell_here(const Thing& carrier, int kind) {
  // Stricter than own_room_here: the cell under the carrier must itself be flagged as room, and it
  // is the slab's owner, not the room's, that is compared with the carrier's.
  const int x = thing_cell_x(carrier), y = thing_cell_y(carrier);
  if (!(map_element_at(uint32_t(x), uint32_t(y)).flags & kCellRoom) || owner_of_cell_slab(x, y) != carrier.owner)
    return nullptr;
  Room* room = room_at_thing_position(carrier);
  return room && room->kind == kind ? room : nullptr;
}

int crate_class(const Thing& crate) { return object_class_entry(object_box_class, crate.model); }
int book_spell(const Thing& book) { return object_class_entry(object_power_kind, book.model); }

// The 0 is handed on as the state function's own result, both when a pick-up is given up and when
// a drop other than the prison one is finished.
int back_to_default(Thing& creature) {
  initialise_creature_state(creature);
  return 0;
}

// Finds a point in the room for the thing and starts the walk there (backwards or not).
bool walk_into(Thing& carrier, const Room* room, const Thing& thing, bool backwards, bool as_creature) {
  // A null room is accepted and refused here, so a failed room search can be passed straight in.
  // The point is sought for the carried thing, but the walk is set up for the carrier. The callers
  // link the two only after this succeeds, so a failure leaves them nothing to undo.
  if (!room) return false;
  Coord3d point{};
  const int found = as_creature ? find_random_point_in_room_for_creature(thing, room, &point)
                                : find_random_point_in_room_for_thing(thing, room, &point);
  if (!found) return false;
  return backwards ? setup_person_move_backwards_to_coord(carrier, point, 0) != 0
                   : setup_person_move_to_coord(carrier, point, 0) != 0;
}

// The book leaves the library it lies in: the room's counts and the owner's spell go.
void take_book_from_library(const Thing& imp, const Thing& book) {
  // Reads the book's position, so it has to run while the book still lies where it was found. A
  // book lying elsewhere, or in a library that is not its owner's, is in no count that needs
  // changing.
  Room* room = room_at_thing_position(book);
  if (!room || room->kind != kRoomResearch || room->owner != book.owner) return;
  // Both counts must be above zero before they are lowered: 0 - 1 cut to 16 bits would leave a
  // used capacity of 65535.
  if (room_stored_total(*room) == 0 || room->used_capacity == 0) {
    report_error("CRTRSTAT", __LINE__, "TRYING TO REMOVE SPELL FROM A ROOM WITH NO SPELL");
    return;
  }
  set_room_stored_total(*room, room_stored_total(*room) - 1);
  room->used_capacity = uint16_t(room->used_capacity - 1);
  player_remove_spell(book_spell(book), room->owner);
  // At most one message plays. The local player hears 50 when the book leaves a library of their
  // own, even if their own imp takes it, and 47 when their imp takes it from another player's.
  if (room->owner == local_player_number) play_announcer_message(50, 0, 0);
  else if (imp.owner == local_player_number) play_announcer_message(47, 0, 0);
}

}  // namespace

int imp_pick_up_crate_for_trap_state(Thing& imp) {
  Person* p = person_of(imp);
  if (!p) return 0;
  Thing* crate = thing_get(p->carry_target);
  Thing* trap = thing_get(p->work_target);
  // The order of the tests matters: setting up the walk changes the imp, so it comes last and is
  // reached only when the crate can be fetched and the trap is of the kind the crate holds.
  const bool ok = free_to_fetch(imp, crate) && trap && trap->thing_class == kThingTrap &&
                  trap->model == crate_trap_kind(*crate) &&
                  setup_person_move_backwards_to_cell(imp, thing_cell_x(*trap), thing_cell_y(*trap), 0);
  if (!ok) {
    // This pick-up has a second link to forget besides the crate: the trap that imp_arm_trap_state
    // would compare by index.
    p->work_target = 0;
    return back_to_default(imp);
  }
  Room* room = room_at_thing_position(*crate);
  // A crate lying in its owner's workshop is counted there, so it comes off the room's stock and
  // the owner's crate counts before it is carried off. Owners outside 0 to 4 have just the room's
  // stock changed.
  if (room && room->kind == kRoomWorkshop && room->owner == crate->owner) {
    remove_workshop_item(*room);
    if (crate->owner >= 0 && crate->owner <= 4) remove_crate_from_dungeon(crate->owner, crate_class(*crate), crate_trap_kind(*crate));
  }
  creature_drag_thing(imp, *crate);
  // Names the state that is to follow the walk, so it is written after the walk has been set up.
  imp.pending_state = kStateImpArmsTrap;
  return 1;
}

int imp_arm_trap_state(Thing& imp) {
  Person* p = person_of(imp);
  Thing* crate = dragged_thing(imp);
  if (p && crate) {
    Thing* trap = find_thing_at_coord(kThingTrap, int16_t(crate_trap_kind(*crate)), imp.pos);
    // The trap found at this spot must be the one chosen at pick-up and still be out of shots. If
    // it was armed in the meantime, the crate is not used up.
    if (trap && trap->index == p->work_target && trap_shots(*trap) == 0) {
      arm_trap(*trap);
      // Added as unsigned, so that a full counter wraps round instead of overflowing a signed
      // value.
      if (Dungeon* d = dungeon_get(imp.owner)) d->traps_armed = int32_t(uint32_t(d->traps_armed) + 1u);
      // The link between imp and crate is undone before the crate is deleted, so the imp is not
      // left dragging a thing that no longer exists.
      creature_drop_dragged_thing(imp, *crate);
      delete_thing(*crate);
    }
  }
  return back_to_default(imp);
}

// A thing let go on the way belongs to the neutral player from then on. With nothing in tow this
// does nothing and still returns 1. The spellbook pick-up also calls it directly to undo its link.
int drop_carried_thing_cleanup(Thing& carrier) {
  if (Thing* t = dragged_thing(carrier)) {
    creature_drop_dragged_thing(carrier, *t);
    t->owner = int8_t(game.player_numbers.neutral_player_number);
  }
  return 1;
}

int imp_pick_up_crate_for_workshop_state(Thing& imp) {
  Person* p = person_of(imp);
  Thing* crate = p ? thing_get(p->carry_target) : nullptr;
  // With no person record the crate pointer is null, and free_to_fetch refuses it.
  if (!free_to_fetch(imp, crate)) return back_to_default(imp);
  Room* room = find_nearest_room_with_spare_storage(imp, imp.owner, kRoomWorkshop, 0);
  if (!walk_into(imp, room, *crate, true, false)) return back_to_default(imp);
  creature_drag_thing(imp, *crate);
  imp.pending_state = kStateImpDropsCrateInWorkshop;
  return 1;
}

int imp_drop_crate_in_workshop_state(Thing& imp) {
  Thing* crate = dragged_thing(imp);
  Room* room = own_room_here(imp, kRoomWorkshop);
  // Capacity is asked again because other imps may have filled the workshop during the walk.
  // Without room the crate is not booked.
  if (crate && room && room->used_capacity < room->total_capacity) {
    creature_drop_dragged_thing(imp, *crate);
    crate->owner = imp.owner;
    add_workshop_item(*room);
    add_crate_to_dungeon(imp.owner, crate_class(*crate), crate_trap_kind(*crate));
  }
  return back_to_default(imp);
}

int imp_pick_up_spellbook_state(Thing& imp) {
  Person* p = person_of(imp);
  Thing* book = p ? thing_get(p->carry_target) : nullptr;
  if (!free_to_fetch(imp, book)) return back_to_default(imp);
  Room* room = find_nearest_room_with_free_space(imp, imp.owner, kRoomResearch, 0, 0);
  Coord3d point{};
  // Room and point are found before the book is touched, so giving up here leaves the library's
  // counts and the owner's spell as they were.
  if (!room || !find_random_point_in_room_for_thing(*book, room, &point)) return back_to_default(imp);
  take_book_from_library(imp, *book);
  creature_drag_thing(imp, *book);
  // Here the walk is set up after the link is made, unlike in the other pick-ups, so a failure has
  // to let the book go, which also makes it neutral.
  if (!setup_person_move_to_coord(imp, point, 0)) {
    drop_carried_thing_cleanup(imp);
    return back_to_default(imp);
  }
  imp.pending_state = kStateImpDropsSpellbookInResearch;
  return 1;
}

int imp_drop_spellbook_state(Thing& imp) {
  Thing* book = dragged_thing(imp);
  Room* room = own_room_cell_here(imp, kRoomResearch);
  if (book && room) {
    // Counting the book and putting it down are separate: in a full library it is still laid down
    // under the imp's owner, but neither the counts nor the spell are added.
    if (object_is_spellbook(*book) && room_stored_total(*room) < room->total_capacity) {
      set_room_stored_total(*room, room_stored_total(*room) + 1);
      room->used_capacity = uint16_t(room->used_capacity + 1);
      player_add_spell(book_spell(*book), imp.owner);
    }
    creature_drop_dragged_thing(imp, *book);
    book->owner = imp.owner;
  }
  return back_to_default(imp);
}

int imp_pick_up_body_state(Thing& imp) {
  Person* p = person_of(imp);
  Thing* body = p ? thing_get(p->carry_target) : nullptr;
  // Bodies have their own test, which looks at the dragged bit in flags rather than in move_flags.
  // The >= refuses the same distances as the < in free_to_fetch.
  if (!body || (body->flags & kThingDragged) || chebyshev_distance_2d(imp.pos, body->pos) >= kFetchReach)
    return back_to_default(imp);
  Room* room = find_nearest_room_with_free_space(imp, imp.owner, kRoomGraveyard, 0, 1);
  if (!walk_into(imp, room, *body, true, true)) return back_to_default(imp);
  creature_drag_thing(imp, *body);
  imp.pending_state = kStateImpDropsBodyInGraveyard;
  return 1;
}

int imp_drop_body_state(Thing& imp) {
  Thing* body = dragged_thing(imp);
  Room* room = own_room_here(imp, kRoomGraveyard);
  if (body && room && room->used_capacity < room->total_capacity) {
    creature_drop_dragged_thing(imp, *body);
    body->owner = imp.owner;
    add_body_to_graveyard(*body, *room);
  }
  return back_to_default(imp);
}

int imp_pick_up_unconscious_state(Thing& imp) {
  Person* p = person_of(imp);
  const Dungeon* d = dungeon_get(imp.owner);
  Thing* captive = p ? thing_get(p->captive_target) : nullptr;
  // The owner needs a prison and the lowest tendency bit set. The class is checked before the
  // state, since the state is compared with a creature state.
  const bool ok = d && d->first_room_of_kind[kRoomPrison] && (d->tendencies & 1) && free_to_fetch(imp, captive) &&
                  captive->thing_class == kThingCreature && captive->state == kStateUnconscious;
  if (!ok) return back_to_default(imp);
  Room* room = find_nearest_room_with_free_space(imp, imp.owner, kRoomPrison, 0, 1);
  if (!walk_into(imp, room, *captive, true, true)) return back_to_default(imp);
  // Links with set_drag_link, not creature_drag_thing; the drop state and the cleanup below undo
  // it with the matching clear calls.
  set_drag_link(*captive, imp);
  imp.pending_state = kStateImpDropsUnconsciousInPrison;
  return 1;
}

int imp_drop_unconscious_in_prison_state(Thing& imp) {
  Thing* captive = dragged_thing(imp);
  if (!captive || captive->thing_class != kThingCreature || captive->state != kStateUnconscious ||
      !own_room_cell_here(imp, kRoomPrison))
    return back_to_default(imp);
  // The captive is unlinked before it changes state, and marked captive after the change, so that
  // nothing done while leaving the unconscious state can take the mark away again.
  clear_drag_links(*captive);
  cleanup_and_set_creature_state(*captive, kStateArriveAtPrison);
  if (Person* cp = person_of(*captive)) cp->person_state_flags |= kPersonCaptive;
  initialise_creature_state(imp);
  return 1;
}

// Unlinks and nothing more: unlike drop_carried_thing_cleanup it leaves the owner alone, so a
// captive let go on the way still belongs to its own player.
int imp_drop_unconscious_cleanup(Thing& imp) {
  Thing* captive = dragged_thing(imp);
  if (captive) clear_drag_link(*captive, imp);
  return 1;
}
