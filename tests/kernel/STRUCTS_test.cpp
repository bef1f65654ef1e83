/*
 * Exercises the fixed-size pools of the global game structure: things, creature control records,
 * rooms and action points, together with the linked lists that tie things and rooms together.
 * Allocating takes an index from a stack, making a thing links it at the head of its class list,
 * and deleting undoes both. The tests read the stack, the list heads and the flags directly, so
 * they pin down the stored layout as well as the results of calls. Later tests cover the per-thing
 * checksum, the accessors that give null for a bad index, the validity pass over a whole game
 * structure and the pointer tables.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "support/packed_value.h"

#include "core/STRUCTS.h"
#include "kernel/structure_check.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel_fixture.h"
#include "support/error_capture.h"

namespace {

using ThingPool = KernelTest;

// ASSERT_NE returns only from this helper, so a failed allocation marks the test as failed but the
// caller still runs on. The loop compares with the pool's own counter, so slots taken earlier
// count towards in_use.
void fill_pool_to(int in_use) {
  while (game.free_things.used < in_use) ASSERT_NE(alloc_thing(), nullptr);
}

// Freeing b and then a leaves a's index on top, so the next two allocations give 1 and then 2. The
// indices are copied out first because a and b point at pool records that those allocations write
// again.
TEST_F(ThingPool, FreeingAndAllocatingIsLastInFirstOut) {
  Thing* a = alloc_thing();
  Thing* b = alloc_thing();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(pv(a->index), 1);
  EXPECT_EQ(pv(b->index), 2);
  const uint16_t first = a->index;
  const uint16_t second = b->index;
  free_thing(*b);
  free_thing(*a);
  EXPECT_EQ(pv(alloc_thing()->index), first);
  EXPECT_EQ(pv(alloc_thing()->index), second);
}

TEST_F(ThingPool, AllocatedThingStartsCleared) {
  Thing* t = alloc_thing();
  t->health = 55;
  const uint16_t index = t->index;
  game.free_things.used = 0;  // hand the same slot out again without freeing it
  // The in-use mark is taken off by hand because free_thing is bypassed. Health stays at 55, so
  // the 0 read below can only come from the allocation clearing the record.
  t->flags = 0;
  Thing* again = alloc_thing();
  ASSERT_EQ(pv(again->index), index);
  EXPECT_EQ(pv(again->health), 0);
  EXPECT_EQ(pv(again->flags), kThingInUse);
}

TEST_F(ThingPool, FreeAllStructuresResetsTheStack) {
  fill_pool_to(300);
  Person* p = alloc_creature_control();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(alloc_action_point(3), nullptr);
  free_all_structures();
  EXPECT_EQ(pv(game.free_things.used), 0);
  // Entry k holds k + 1, so the first allocation after a reset gets index 1 and index 0 is never
  // handed out, which leaves it free to mean no thing.
  for (int k = 0; k < kMaxThingsInUse; ++k) ASSERT_EQ(pv(game.free_things.entries[k]), k + 1);
  EXPECT_EQ(pv(game.things[7].flags), 0);
  EXPECT_EQ(pv(p->person_state_flags), 0);
  EXPECT_EQ(pv(game.action_points[3].flags), 0);

  // Index 9 sits in entries[8] while the used count is 0. A reset that visited only the allocated
  // part of the stack would leave this record in use.
  game.things[9].flags = kThingInUse;  // in use, yet its index is on the stack
  free_all_structures();
  EXPECT_EQ(pv(game.things[9].flags), 0);
}

// Both elements are linked at the head of their list, so the newer one is the head and is the one
// given up. The list then shrinks from two to one and the older element becomes its head.
TEST_F(ThingPool, FullPoolRecyclesTheNewestEffectElement) {
  ErrorCapture errors;
  Thing& older = raw_thing(kThingEffectElement);
  Thing& newer = raw_thing(kThingEffectElement);
  const uint16_t newer_index = newer.index;
  fill_pool_to(kMaxThingsInUse);
  // The argument decides whether an effect element that could be given up counts as room. Plain
  // alloc_thing never gives one up, which is why it still fails just below.
  EXPECT_EQ(thing_slot_available(0), 0);
  EXPECT_EQ(thing_slot_available(1), 1);
  EXPECT_EQ(alloc_thing(), nullptr);
  EXPECT_TRUE(errors.saw("Cannot allocate a structure! "));
  Thing* t = alloc_thing_recycling();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(pv(t->index), newer_index);
  EXPECT_EQ(pv(game.thing_lists[kListEffectElements].count), 1);
  EXPECT_EQ(pv(game.thing_lists[kListEffectElements].head), pv(older.index));
}

TEST_F(ThingPool, FullPoolWithoutEffectElementsRefuses) {
  ErrorCapture errors;
  fill_pool_to(kMaxThingsInUse);
  EXPECT_EQ(thing_slot_available(1), 0);
  EXPECT_TRUE(errors.saw("Cannot allocate thing structure."));
  // Slots taken by alloc_thing alone are in no class list, so the report counts zero of each class
  // although the pool is full.
  EXPECT_TRUE(errors.saw("Creats 0, Objs0, Bods0, Trps0, Drs0, Shts0, Effs0, EffEls0"));
  EXPECT_EQ(alloc_thing_recycling(), nullptr);
  EXPECT_TRUE(errors.saw("Cannot even free up effect thing!"));
}

TEST_F(ThingPool, FullPoolObjectCreationSacrificesAnElementAndElementCreationFails) {
  ErrorCapture errors;
  Thing& element = raw_thing(kThingEffectElement);
  const uint16_t element_index = element.index;
  fill_pool_to(kMaxThingsInUse);
  // Comes before the object because a failed element creation has to leave the existing element
  // alone; the object then takes exactly that slot. The second object finds no element left to
  // give up.
  EXPECT_EQ(create_effect_element(kMiddle, 5, 0), nullptr);
  Thing* object = create_object(kMiddle, 10, 0, kNoParent);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(pv(object->index), element_index);
  EXPECT_EQ(pv(object->thing_class), kThingObject);
  EXPECT_EQ(create_object(kMiddle, 10, 0, kNoParent), nullptr);
  EXPECT_TRUE(errors.saw(
      "'Told You So' error! Cannot create object because there are too many fucking things allocated."));
}

// A second push of the same index would later give one slot to two things. The repeated delete
// must therefore leave the used count as it was and report exactly one error.
TEST_F(ThingPool, DoubleFreeLeavesTheStackAlone) {
  ErrorCapture errors;
  Thing* t = alloc_thing();
  delete_thing(*t);
  const uint16_t used = game.free_things.used;
  delete_thing(*t);
  EXPECT_EQ(pv(game.free_things.used), used);
  EXPECT_EQ(pv(errors.all().size()), 1u);
}

TEST_F(ThingPool, DeleteUnlinksTheThingBeforeItsSlotIsFreed) {
  Thing& a = raw_thing(kThingObject);
  Thing& b = raw_thing(kThingObject);
  const uint16_t a_index = a.index, b_index = b.index;
  delete_thing(b);  // the head of the objects' list
  const ThingList& list = game.thing_lists[kListObjects];
  EXPECT_EQ(pv(list.count), 1);
  EXPECT_EQ(pv(list.head), a_index);
  EXPECT_EQ(pv(a.class_prev), 0);
  // The last slot freed is the next one handed out, so getting b's index back shows that deletion
  // returned the slot as well as unlinking it.
  Thing* again = alloc_thing();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(pv(again->index), b_index);
}

// Linking at the head gives the order c, b, a. The removals then take the middle, the head and the
// last remaining entry, which are the cases that update different neighbours.
TEST_F(ThingPool, ClassListsLinkAtTheHeadAndUnlinkCleanly) {
  ErrorCapture errors;
  Thing& a = raw_thing(kThingObject);
  Thing& b = raw_thing(kThingObject);
  Thing& c = raw_thing(kThingObject);
  ThingList& list = game.thing_lists[kListObjects];
  EXPECT_EQ(pv(list.count), 3);
  EXPECT_EQ(pv(list.head), pv(c.index));
  remove_thing_from_class_list(b, kListObjects);  // middle
  EXPECT_EQ(pv(c.class_next), pv(a.index));
  EXPECT_EQ(pv(a.class_prev), pv(c.index));
  remove_thing_from_class_list(c, kListObjects);  // head
  EXPECT_EQ(pv(list.head), pv(a.index));
  EXPECT_EQ(pv(a.class_prev), 0);
  remove_thing_from_class_list(a, kListObjects);  // only one
  EXPECT_EQ(pv(list.count), 0);
  EXPECT_EQ(pv(list.head), 0);
  remove_thing_from_class_list(a, kListObjects);  // not in a list: nothing
  EXPECT_EQ(pv(list.count), 0);

  add_thing_to_class_list(a, kListObjects);
  add_thing_to_class_list(a, kListObjects);
  EXPECT_TRUE(errors.saw("Thing is already in list"));
  EXPECT_EQ(pv(list.count), 1);
  // The count is falsified while a is still linked, so the removal has something to unlink and
  // takes the count from 0 to -1. The error is reported but does not stop the unlinking.
  list.count = 0;
  remove_thing_from_class_list(a, kListObjects);
  EXPECT_TRUE(errors.saw("List has < 0 structures"));
  EXPECT_EQ(pv(list.count), -1);
}

// Records are numbered from 1 to 255 in order of allocation. Index 0 is the answer for a full
// pool, so it can't be a usable record.
TEST_F(ThingPool, CreatureControlRecordsRunOutAfter255) {
  for (int i = 1; i <= 255; ++i) {
    Person* p = alloc_creature_control();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(pv(p->index), i);
  }
  EXPECT_EQ(free_creature_control_index(), 0u);
  EXPECT_EQ(alloc_creature_control(), nullptr);
}

TEST_F(ThingPool, RoomsUnlinkFromTheirOwnersList) {
  Room* a = alloc_room();
  Room* b = alloc_room();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(pv(a->index), 1);
  for (Room* r : {a, b}) {
    r->owner = 1;
    r->kind = 6;
  }
  Dungeon& d = game.dungeons[1];
  // The list is built by hand as b, then a, with its head in the owner's table by room kind.
  // Freeing the head must use the room's owner and kind to find that table entry and move it on to
  // a.
  d.first_room_of_kind[6] = b->index;
  b->next_of_kind = a->index;
  a->prev_of_kind = b->index;
  free_room(b);
  EXPECT_EQ(pv(d.first_room_of_kind[6]), 1);
  EXPECT_EQ(pv(a->prev_of_kind), 0);
  EXPECT_EQ(pv(b->flags), 0);
  EXPECT_EQ(free_room_index(), 2u);
  // Room 1 is still taken, so 148 more allocations fill 2 to 149 and the next one has to fail.
  for (int i = 0; i < 148; ++i) ASSERT_NE(alloc_room(), nullptr);
  EXPECT_EQ(alloc_room(), nullptr);
}

TEST_F(ThingPool, ActionPointsRefuseReuseAndRange) {
  ErrorCapture errors;
  ActionPoint* p = alloc_action_point(31);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pv(p->number), 31);
  EXPECT_EQ(alloc_action_point(31), nullptr);
  EXPECT_TRUE(errors.saw("Attempt to allocate action point over old one"));
  EXPECT_EQ(alloc_action_point(32), nullptr);
  EXPECT_EQ(alloc_action_point(0), nullptr);
}

// The expected sum adds owner, model, health, position and class, then multiplies by the index.
// Here that is (685 + kThingObject) times the index, with z stored as 65520 but counted as -16.
TEST_F(ThingPool, ChecksumSignsOwnerHealthAndZ) {
  Thing& t = raw_thing(kThingObject);
  t.owner = -1;
  t.model = 7;
  t.health = -5;
  t.pos = {300, 400, static_cast<uint16_t>(-16)};
  const int32_t sum = -1 + 7 - 5 + 300 + 400 - 16 + kThingObject;
  EXPECT_EQ(get_thing_checksum(t), pv(sum * t.index));

  Thing& c = raw_thing(kThingCreature);
  Person* p = alloc_creature_control();
  // A creature also adds its frame fields and, through its control record, the current instance
  // and its turn. The turn is stored unsigned but counts as -2.
  c.person = p->index;
  c.current_frame = 3;
  c.frame_count = 8;
  p->current_instance = 4;
  p->instance_turn = static_cast<uint16_t>(-2);
  EXPECT_EQ(get_thing_checksum(c), pv((kThingCreature + 3 + 8 + 4 - 2) * c.index));

  t.pos.x = 65535;
  t.pos.y = 65535;
  t.index = 2047;  // wraps in 32 bits without trapping
  // Replacing 300 + 400 with 65535 + 65535 changes the sum by 131070 - 700, so x and y count as
  // unsigned, unlike z.
  EXPECT_EQ(get_thing_checksum(t), static_cast<int32_t>(static_cast<uint32_t>(sum - 700 + 131070) * 2047u));
}

TEST_F(ThingPool, HoldingPlayerOnlyForDirectControl) {
  Thing& t = raw_thing(kThingCreature);
  t.owner = 2;
  EXPECT_EQ(get_holding_player(t), nullptr);
  t.flags |= kThingControlled;
  EXPECT_EQ(get_holding_player(t), pv(&game.players[2]));
  // Owner 7 is past the last player, so even a controlled thing has no holding player.
  t.owner = 7;
  EXPECT_EQ(get_holding_player(t), nullptr);
}

TEST_F(ThingPool, AccessorsTreatOutOfRangeAsNone) {
  EXPECT_EQ(thing_get(0), nullptr);
  EXPECT_EQ(thing_get(2048), nullptr);
  EXPECT_EQ(thing_get(65535), nullptr);
  EXPECT_EQ(person_get(256), nullptr);
  EXPECT_EQ(room_get(150), nullptr);
  EXPECT_EQ(player_get(5), nullptr);
  // Four cameras per player make 3 the last valid number. An index taken from the player's own
  // fields is checked just like one passed in directly.
  game.players[0].current_camera = 4;
  EXPECT_EQ(pv(player_camera(game.players[0])), nullptr);
  game.players[0].packet_slot = 5;
  EXPECT_EQ(pv(player_packet(game.players[0])), nullptr);
}

// Each bad value is put right before the next is written, so every refusal can be blamed on a
// single field.
TEST_F(ThingPool, SanityPassRefusesOutOfRangeIndices) {
  Thing& t = raw_thing(kThingObject);
  EXPECT_EQ(game_structure_indices_valid(), 1);
  t.class_next = 4000;
  EXPECT_EQ(game_structure_indices_valid(), 0);
  t.class_next = 0;
  game.free_things.used = 3000;
  EXPECT_EQ(game_structure_indices_valid(), 0);
  game.free_things.used = 1;
  game.thing_lists[kListShots].head = -4;
  EXPECT_EQ(game_structure_indices_valid(), 0);
  game.thing_lists[kListShots].head = 0;
  game.players[3].current_camera = 9;
  EXPECT_EQ(game_structure_indices_valid(), 0);
}

// Every camera field the drawing or the camera's motion computes with, one past each
// end of what the game writes, refuses the structure; the ends themselves pass.
TEST_F(ThingPool, SanityPassRefusesCameraFieldsOutOfRange) {
  // The setters take a Camera and a value as plain function pointers, which lambdas without
  // captures convert to, so one loop can drive every field.
  struct Case {
    const char* what;
    void (*set)(Camera&, int32_t);
    int32_t least, most;
  };
  const Case cases[] = {
      {"yaw", [](Camera& c, int32_t v) { c.yaw = v; }, 0, 65535},
      {"pitch", [](Camera& c, int32_t v) { c.pitch = v; }, -2048, 2047},
      {"roll", [](Camera& c, int32_t v) { c.roll = v; }, -2048, 2047},
      {"lens", [](Camera& c, int32_t v) { c.lens = v; }, 0, 4096},
      {"zoom", [](Camera& c, int32_t v) { c.zoom = v; }, -32768, 65536},
      {"rotation", [](Camera& c, int32_t v) { c.rotation_velocity = v; }, -38400000, 38400000},
      {"sideways", [](Camera& c, int32_t v) { c.sideways_velocity = v; }, -38400000, 38400000},
      {"forward", [](Camera& c, int32_t v) { c.forward_velocity = v; }, -38400000, 38400000},
  };
  for (const Case& c : cases) {
    for (int32_t v : {c.least, c.most}) {
      c.set(game.players[2].cameras[3], v);
      EXPECT_EQ(game_structure_indices_valid(), 1) << c.what << " " << v;
    }
    // The extreme values catch a range check done by subtraction or absolute value, since
    // INT32_MIN has no positive counterpart in 32 bits.
    for (int32_t v : {c.least - 1, c.most + 1, INT32_MIN, INT32_MAX}) {
      c.set(game.players[2].cameras[3], v);
      EXPECT_EQ(game_structure_indices_valid(), 0) << c.what << " " << v;
    }
    // Without this reset the bad value would stay in the camera and make the next field's valid
    // ends fail.
    game.players[2].cameras[3] = Camera{};
  }
  // The saved zoom has the same limits as a camera's zoom, so -32769 and 65537 are the first
  // values outside.
  for (int32_t zoom : {-32769, 65537, INT32_MIN, INT32_MAX}) {
    game.players[1].saved_zoom = zoom;
    EXPECT_EQ(game_structure_indices_valid(), 0) << zoom;
  }
}

TEST(PointerTables, PointAtEveryRecordAndTheEnd) {
  init_thing_tables();
  EXPECT_EQ(thing_pointers[5], pv(&game.things[5]));
  // The table has one entry more than there are records, and it points just past the last one. The
  // byte distance fixes the record size: 2048 things of 107 bytes are 219136 bytes, and 256
  // persons of 776 bytes are 198656.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(thing_pointers[2048]), pv(reinterpret_cast<uint8_t*>(&game.things[0]) + 2048 * 107));
  EXPECT_EQ(reinterpret_cast<uint8_t*>(person_pointers[256]), pv(reinterpret_cast<uint8_t*>(&game.persons[0]) + 256 * 776));
  EXPECT_EQ(column_pointers[2047], pv(&game.columns[2047]));
}

}  // namespace
