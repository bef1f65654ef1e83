// The load's check of the lists the game structure links: a small world with every
// kind of list passes; each way of breaking one list is refused, and a save so broken
// leaves the running game as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "core/STRUCTS.h"
#include "core/records/creature_stats.h"
#include "core/records/light_records.h"
#include "creatures/battle.h"
#include "creatures/group.h"
#include "kernel/saved_games.h"
#include "kernel/structure_check.h"
#include "kernel/thing_create.h"
#include "kernel_fixture.h"
#include "render/LIGHT.h"
#include "rooms/ROOM.h"
#include "rooms/room_kinds.h"
#include "rooms/room_workers.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"

namespace {


// Gives the centre of a map cell at height 0: cell 100 becomes 100 * 256 + 128 = 25728, so the
// high byte of a coordinate is its cell.
Coord3d at(int cx, int cy) { return Coord3d{uint16_t(cx * 256 + 128), uint16_t(cy * 256 + 128), 0}; }

// Builds a small valid world once in SetUp and keeps a byte copy of it, so that a test can damage
// the live game and put it back between cases.
class StructureLists : public KernelTest {
 public:
  void SetUp() override {
    KernelTest::SetUp();
    // The order of creation matters to the damage below: a new creature goes to the front of its
    // lists. Player 0's imp list therefore runs imp_c, imp_b, imp_a, and cutting it after imp_c
    // leaves one imp where the count says three.
    imp_a = make(at(100, 100), kImpKind, 0);
    imp_b = make(at(100, 100), kImpKind, 0);  // the same cell as imp_a
    imp_c = make(at(101, 100), kImpKind, 0);
    fighter = make(at(102, 100), 3, 0);
    follower = make(at(103, 100), 3, 0);
    rival = make(at(110, 100), 3, 1);
    rival_b = make(at(111, 100), 3, 1);
    // Made last, so it heads the creature class list while imp_a ends it; linking imp_a on to
    // neutral closes that list into a loop.
    neutral = make(at(120, 100), 3, 5);
    ASSERT_EQ(add_creature_to_group(*follower, *fighter), 1);
    person(fighter).combat_flags = person(rival).combat_flags = 1;  // a fight holds its battle
    add_creature_to_battle(*fighter, rival);
    ASSERT_NE(person(rival).battle_index, 0);
    lair = create_room(0, kRoomLair, 3 * 30 + 1, 3 * 30 + 1);
    ASSERT_NE(lair, nullptr);
    // The second slab gives the lair a slab list of two entries, so that its first and last slabs
    // differ.
    ASSERT_NE(create_room(0, kRoomLair, 3 * 31 + 1, 3 * 30 + 1), nullptr);  // joins the lair
    // The entrances belong to two different players, so the list of entrances has to cross owners,
    // unlike the lists of a player's rooms by kind.
    ASSERT_NE(create_room(1, kRoomEntrance, 3 * 50 + 1, 3 * 50 + 1), nullptr);
    ASSERT_NE(create_room(0, kRoomEntrance, 3 * 60 + 1, 3 * 60 + 1), nullptr);
    // Written directly, so that the fighter's joining does not hang on the capacity create_room
    // worked out.
    lair->total_capacity = 4;
    ASSERT_EQ(add_creature_to_room(*fighter, *lair), 1);
    LightDescription d{};
    d.radius = 512;
    d.intensity = 20;
    d.dynamic = 1;
    // Two lights are needed for a loop of more than one entry: light_b is made later and stands
    // before light_a, so pointing light_a at light_b closes the list.
    light_a = light_create(d);
    light_b = light_create(d);
    ASSERT_NE(light_b, 0);
    // Taken last, when every list is filled. Anything added to the world after this copy would be
    // lost at the first restore.
    good = std::make_unique<GameStructure>();
    std::memcpy(good.get(), &game, sizeof game);
  }
  static Thing* make(const Coord3d& pos, int kind, int owner) {
    Thing* t = create_creature(pos, kind, owner);
    EXPECT_NE(t, nullptr);
    // A failed creation is reported but null is still returned, because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    return t;
  }
  static Person& person(Thing* t) { return *person_of(*t); }

  // These point into the live game structure. Restoring it copies bytes into the same storage, so
  // they stay usable from case to case.
  Thing *imp_a, *imp_b, *imp_c, *fighter, *follower, *rival, *rival_b, *neutral;
  Room* lair = nullptr;
  uint16_t light_a = 0, light_b = 0;
  std::unique_ptr<GameStructure> good;
};

TEST_F(StructureLists, AWholeWorldPassesAndEachBrokenListIsRefused) {
  // The undamaged world has to pass first; otherwise a refusal further down would prove nothing
  // about the damage.
  ASSERT_EQ(game_structure_indices_valid(), 1);
  ASSERT_EQ(game_structure_fault(), nullptr);
  struct Case {
    const char* what;
    const char* named;  // the first family of lists the check finds broken
    // Gets the fixture as an argument because the lambdas capture nothing; it changes the live
    // game in place.
    std::function<void(StructureLists&)> damage;
  };
  // The expected name follows the order of the checks, not the aim of the damage. Giving the
  // follower to player 1 splits a group, but it also leaves a foreign creature in player 0's owner
  // list, and that is found first.
  const Case cases[] = {
      // The imp list of the report: it ends after one imp, its count says three.
      {"an owner list ends early", "the owner lists", [](StructureLists& s) { person(s.imp_c).owner_list_next = 0; }},
      {"an owner list loops", "the owner lists", [](StructureLists& s) { person(s.imp_a).owner_list_next = s.imp_c->index; }},
      {"an owner list runs into another player's", "the owner lists",
       [](StructureLists& s) { person(s.rival_b).owner_list_next = s.fighter->index; }},
      {"an owner list holds another player's creature", "the owner lists", [](StructureLists& s) { s.imp_b->owner = 1; }},
      {"an owner list's back link", "the owner lists", [](StructureLists& s) { person(s.imp_b).owner_list_prev = 0; }},
      {"an owner count", "the owner lists", [](StructureLists& s) { game.dungeons[0].imp_count += 1; }},
      {"a creature count", "the owner lists", [](StructureLists& s) { game.dungeons[1].creature_count -= 1; }},
      {"a class list loops", "the class lists", [](StructureLists& s) { s.imp_a->class_next = s.neutral->index; }},
      {"a class count", "the class lists", [](StructureLists& s) { game.thing_lists[kListCreatures].count += 1; }},
      {"a class list holds a thing of another class", "the class lists", [](StructureLists& s) { s.imp_b->thing_class = kThingObject; }},
      {"a listed thing out of its class list", "the class lists", [](StructureLists& s) {
         // Rival is unlinked cleanly and the count lowered, so the list agrees with itself; what
         // remains wrong is a live creature that no class list holds. Rival has neighbours on both
         // sides, so both links can be followed.
         Thing& t = *s.rival;
         thing_get(t.class_prev)->class_next = t.class_next;
         thing_get(t.class_next)->class_prev = t.class_prev;
         game.thing_lists[kListCreatures].count -= 1;
       }},
      {"a cell list holds a thing of another cell", "the map cell lists", [](StructureLists& s) { s.imp_a->pos = at(140, 140); }},
      {"a cell list loops", "the map cell lists", [](StructureLists& s) {
         // The cell holds just the two imps, so whichever has no next is the last; this works for
         // either order of insertion. Its link then goes back to the cell's first thing.
         Thing* last = s.imp_a->mapwho_next ? s.imp_b : s.imp_a;
         last->mapwho_next = map_first_thing(map_element_of(s.imp_a->pos));
       }},
      {"a thing two cells name", "the map cell lists", [](StructureLists& s) { map_set_first_thing(map_element_at(5, 5), s.neutral->index); }},
      {"a group member names another leader", "the group lists", [](StructureLists& s) {
         // The low 12 bits name the leader and the top four are a count that must survive. With
         // 0x2004 stored and a rival of index 6, the field becomes 0x2006.
         person(s.follower).group_leader = uint16_t((person(s.follower).group_leader & 0xF000) | s.rival->index);
       }},
      {"a group of two players", "the owner lists", [](StructureLists& s) { s.follower->owner = 1; }},
      {"a group loops", "the group lists", [](StructureLists& s) { person(s.follower).group_next = s.fighter->index; }},
      {"a battle's count", "the battle lists", [](StructureLists& s) { game.battles[person(s.fighter).battle_index].member_count += 1; }},
      {"a battle member of another row", "the battle lists", [](StructureLists& s) { person(s.rival).battle_index += 1; }},
      {"a worker of another room", "the room worker lists", [](StructureLists& s) { person(s.fighter).work_room = 0; }},
      {"a room list holds another player's room", "the room kind and entrance lists", [](StructureLists& s) { s.lair->owner = 1; }},
      {"a room list loops", "the room kind and entrance lists", [](StructureLists& s) { s.lair->next_of_kind = s.lair->index; }},
      {"a room count", "the room kind and entrance lists", [](StructureLists& s) { game.dungeons[0].room_count_of_kind[kRoomLair] += 1; }},
      {"the entrance count", "the room kind and entrance lists", [](StructureLists& s) { game.level_values.entrance_count += 1; }},
      {"a room's slab list loops", "the room slab lists", [](StructureLists& s) {
         // Works because the lair has two slabs: the last one leads back to the first, and a walk
         // would not end.
         game.slab_map[s.lair->last_slab].next_slab = s.lair->first_slab;
       }},
      {"a room's slab count", "the room slab lists", [](StructureLists& s) { s.lair->slab_count += 1; }},
      {"a light list loops", "the light lists", [](StructureLists& s) { game.lights[s.light_a].next = s.light_b; }},
      {"a light count", "the light lists", [](StructureLists& s) { game.thing_lists[kListDynamicLights].count += 1; }},
  };
  for (const Case& c : cases) {
    c.damage(*this);
    EXPECT_EQ(game_structure_indices_valid(), 0) << c.what;
    const char* named = game_structure_fault();
    // A missing fault becomes "none", which matches no case and reads clearly in the failure
    // message.
    EXPECT_STREQ(named ? named : "none", c.named) << c.what;
    // Loaded as a save, it is refused and the running game goes on untouched.
    auto broken = std::make_unique<GameStructure>();
    // The damaged bytes must be saved before the next line restores the good world; that restore
    // also gives the following case a clean start.
    std::memcpy(broken.get(), &game, sizeof game);
    std::memcpy(&game, good.get(), sizeof game);
    ErrorCapture errors;
    EXPECT_EQ(load_saved_structure(reinterpret_cast<const uint8_t*>(broken.get())), 0) << c.what;
    // Compares the whole structure byte for byte, padding included, which is sound because both
    // sides were filled by memcpy. A load that copied first and checked afterwards would fail
    // here.
    EXPECT_EQ(std::memcmp(&game, good.get(), sizeof game), 0) << c.what;
    EXPECT_EQ(game_structure_indices_valid(), 1) << c.what;
  }
}

}  // namespace
