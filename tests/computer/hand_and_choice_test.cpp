// The computer's hand and its choice of a room for a creature: a drop lands on its own
// floor no higher than three map cells over it, and each need sends a creature to the
// room kind that answers it.
#include <cstdint>
#include <string>
#include <utility>

#include "computer/compevnt.h"
#include "core/records/creature_stats.h"
#include "computer/comptask.h"
#include "computer/comptool.h"
#include "computer/compturn.h"
#include "computer/computer_types.h"
#include "rooms/MAGIC.h"
#include "computer_fixture.h"
#include "core/records/person.h"
#include "core/game_config.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/imp_common.h"
#include "creatures/spells.h"
#include "kernel/thing_create.h"
#include "core/model_tables.h"
#include "kernel/thing_delete.h"
#include "kernel/structure_check.h"
#include "kernel/UPDATE.h"
#include "rooms/ROOM.h"
#include "rooms/hatchery.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ceiling.h"

namespace {

class ComputerHandTest : public ComputerTest {
 protected:
  void SetUp() override {
    ComputerTest::SetUp();
    gaoler(0);
    reset_creature_kind_tables();
    map({"#########", "#ccccccc#", "#ccccccc#", "#ccccccc#", "#########"},
        {"", " 0000000", " 0000000", " 0000000", ""});
    ceiling_setup(12, 4, 1);
    ceiling_compute_all();
    init_navigation_map();
    for (auto& m : game.map) m.data |= 1u << 28;  // all seen by player 0
    setup_computer_player(0, 0);
  }
  void TearDown() override {
    clear_creature_state_registrations();
    ComputerTest::TearDown();
  }
  static Thing& creature(int kind, int x, int y) {
    Thing* t = create_creature(Coord3d{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0}, kind, 0);
    EXPECT_NE(t, nullptr);
    game.creature_stats[kind].health = 100;
    game.creature_stats[kind].hunger_rate = 10;
    t->health = 100;
    return *t;
  }
  static Room& room(int kind, int x, int y) {
    Room* r = alloc_room();
    r->kind = uint16_t(kind);
    r->owner = 0;
    r->centre_x = uint8_t(x);
    r->centre_y = uint8_t(y);
    r->total_capacity = 10;
    link_room_to_owner(*r);
    return *r;
  }
};

// The hand takes nothing it could not put down where it is to go: a creature too tall for
// the drop place stays where it is, and the hand stays empty.
TEST_F(ComputerHandTest, TheHandLeavesACreatureItCouldNotDropThere) {
  Computer& c = game.computers[0];
  Thing& giant = creature(16, 7, 7);
  giant.solid_height = 4000;
  c.actions_left = 1;
  EXPECT_EQ(computer_pick_up_thing(c, giant, CellPos{13, 7}), 0);
  EXPECT_EQ(pv(c.held_thing), 0);
  EXPECT_EQ(c.actions_left, 1);
  EXPECT_TRUE(giant.flags & kThingInMap);
}

TEST_F(ComputerHandTest, ADroppedCreatureLandsOnItsOwnFloorAtMostThreeCellsUp) {
  Computer& c = game.computers[0];
  Thing& troll = creature(16, 7, 7);
  c.actions_left = 1;
  ASSERT_EQ(computer_pick_up_thing(c, troll, CellPos{13, 7}), 1);
  EXPECT_EQ(pv(c.held_thing), troll.index);
  EXPECT_EQ(c.actions_left, 0);
  c.actions_left = 1;
  ASSERT_EQ(computer_drop_thing(c, troll, CellPos{13, 7}), 1);
  EXPECT_EQ(pv(c.held_thing), 0);
  EXPECT_EQ(c.actions_left, 0);
  const int64_t floor = get_thing_height_at(troll, troll.pos);
  EXPECT_GE(int64_t{troll.pos.z}, floor);
  EXPECT_LE(int64_t{troll.pos.z} - floor, 768);
  EXPECT_EQ(troll.pos.x >> 8, 13);
}

TEST_F(ComputerHandTest, EachNeedSendsACreatureToTheRoomThatAnswersIt) {
  Computer& c = game.computers[0];
  room(13, 4, 4);   // hatchery
  room(2, 16, 4);   // treasure room
  room(10, 4, 10);  // temple
  struct Case {
    const char* what;
    void (*need)(Thing&);
    int kind;  // 0: passed over
  } cases[] = {
      {"hungry", [](Thing& t) { person_of(t)->hunger_counter = 1 << 20; }, 13},
      {"owed pay, the room holding no more than it", [](Thing& t) { person_of(t)->owed_pay = 1; }, 2},
      {"annoyed", [](Thing& t) { person_of(t)->anger_flags = 1; }, 10},
      {"content and no work room", [](Thing&) {}, 0},
  };
  Thing& t = creature(16, 10, 7);
  for (const Case& k : cases) {
    Person& p = *person_of(t);
    p.hunger_counter = 0;
    p.owed_pay = 0;
    p.anger_flags = 0;
    k.need(t);
    Room* chosen = nullptr;
    Thing* picked = computer_choose_creature_and_room(c, chosen);
    EXPECT_EQ(picked != nullptr && chosen != nullptr ? chosen->kind : 0, k.kind) << k.what;
  }
}

// A content creature goes to the work room that weighs most, unless its kind refuses
// that room's job: then the next kind it will work in takes it.
TEST_F(ComputerHandTest, AWorkRoomWhoseJobTheKindRefusesIsPassedOver) {
  Computer& c = game.computers[0];
  room(kRoomTraining, 4, 4);
  room(kRoomResearch, 16, 4);
  Dungeon& d = computer_dungeon(c);
  d.current_research = 0;
  d.total_gold = 100000;
  d.wage_bill = 0;
  Thing& t = creature(16, 10, 7);
  for (const auto& [refused, kind] : {std::pair{0, kRoomTraining}, std::pair{room_kind_job_flag(kRoomTraining), kRoomResearch}}) {
    game.creature_stats[t.model].refused_jobs = uint16_t(refused);
    Room* chosen = nullptr;
    Thing* picked = computer_choose_creature_and_room(c, chosen);
    EXPECT_EQ(picked != nullptr && chosen != nullptr ? int{chosen->kind} : 0, kind) << "refused jobs " << refused;
  }
}

// Whether a power may be used: never while it may not be had at all (its allowed byte is
// 0, whatever copies are held), not yet while no copy is held, else by the gold.
TEST_F(ComputerHandTest, APowerIsUsableByItsAllowedByteItsCopiesAndTheGold) {
  Computer& c = game.computers[0];
  Dungeon& d = computer_dungeon(c);
  struct Case {
    uint8_t allowed, copies;
    int32_t gold;
    int answer;
  } cases[] = {{0, 0, 1000000, -1}, {0, 1, 1000000, -1}, {1, 0, 1000000, 4}, {1, 1, 1000000, 1}, {1, 1, 0, 0}};
  for (const Case& k : cases) {
    d.power_allowed[kPowerSight] = k.allowed;
    d.power_count[kPowerSight] = k.copies;
    d.total_gold = k.gold;
    EXPECT_EQ(computer_able_to_use_power(c, kPowerSight, 1, 1), k.answer)
        << int(k.allowed) << " allowed, " << int(k.copies) << " copies, " << k.gold << " gold";
  }
}

// The creatures are counted along the dungeon's list, not taken from its count, which
// leaves some creatures out: a dungeon whose count says none still has its creatures
// sent to rooms, and weighs its strength against a rival's by them.
TEST_F(ComputerHandTest, TheComputersCreaturesAreCountedAlongItsLists) {
  Computer& c = game.computers[0];
  room(13, 4, 4);  // hatchery
  Thing& hungry = creature(16, 10, 7);
  creature(17, 12, 7);
  creature(kImpKind, 9, 7);
  person_of(hungry)->hunger_counter = 1 << 20;
  Dungeon& d = computer_dungeon(c);
  EXPECT_EQ(count_creatures_in_list(d), 2);
  EXPECT_EQ(count_imps_in_list(d), 1);
  d.creature_count = 0;
  Room* chosen = nullptr;
  EXPECT_EQ(computer_choose_creature_and_room(c, chosen), &hungry);

  // A rival with as many creatures as the dungeon counts is hated; one with fewer is not.
  gaoler(1);
  ComputerCheck& hates = c.checks[0];
  hates.param[0] = INT32_MAX;  // no hate by chance
  for (int rival : {2, 1}) {
    game.dungeons[1].creature_count = uint8_t(rival);
    c.opponents[1].hate = 0;
    hates.last_run_turn = int32_t(game.game_turn) - hates.period - 1;
    c.actions_left = 1;
    computer_process_checks(c);
    EXPECT_EQ(pv(c.opponents[1].hate), rival == 2 ? 1 : 0) << rival;
  }
}

// A rival is hated for holding more rooms than the dungeon by over a sixth: it is the
// count of rooms that is weighed, not how many slabs they cover.
TEST_F(ComputerHandTest, ARivalIsHatedForMoreRoomsNotMoreRoomSlabs) {
  Computer& c = game.computers[0];
  creature(16, 10, 7);  // one creature: a rival with none is not hated for its creatures
  gaoler(1);
  Dungeon& own = game.dungeons[0];
  Dungeon& rival = game.dungeons[1];
  own.room_total = 6;
  own.room_area = 30;
  rival.creature_count = 0;
  rival.imp_count = 0;
  ComputerCheck& hates = c.checks[0];
  hates.param[0] = INT32_MAX;  // no hate by chance
  struct Case {
    uint8_t rooms;
    uint16_t slabs;
    int32_t hate;
  };
  for (const Case& k : {Case{8, 30, 1}, Case{7, 100, 0}}) {
    rival.room_total = k.rooms;
    rival.room_area = k.slabs;
    c.opponents[1].hate = 0;
    hates.last_run_turn = int32_t(game.game_turn) - hates.period - 1;
    c.actions_left = 1;
    computer_process_checks(c);
    EXPECT_EQ(pv(c.opponents[1].hate), k.hate) << int(k.rooms) << " rooms, " << k.slabs << " slabs";
  }
}

// The free fighter for a call: on the map, not unconscious, in a state that lets it be
// called away; the first of the list, or the best fighter of them.
TEST_F(ComputerHandTest, TheFreeFighterForACallIsTheFirstOrTheBest) {
  Computer& c = game.computers[0];
  int fixed = 0;
  for (int s = 1; s < 145 && fixed == 0; ++s)
    if (creature_state_is_valid(s) && !creature_state_info(s).is_free) fixed = s;
  ASSERT_NE(fixed, 0);
  Thing& weak = creature(16, 10, 7);
  Thing& strong = creature(17, 12, 7);
  Thing& held = creature(18, 14, 7);
  Thing& knocked_out = creature(18, 15, 7);
  Thing& busy = creature(18, 16, 7);
  game.level_values.creature_scores[16][0] = 10;
  game.level_values.creature_scores[17][0] = 100;
  game.level_values.creature_scores[18][0] = 200;
  for (Thing* t : {&weak, &strong, &held, &knocked_out, &busy}) t->state = 17;  // idle
  held.flags |= kThingInLimbo;
  knocked_out.state = 67;
  busy.state = uint16_t(fixed);
  EXPECT_EQ(find_free_fighter_for_call(c, true), &strong);
  Thing* first = nullptr;
  for_each_in_owner_list(computer_dungeon(c).creature_list, [&](Thing& t) {
    if (&t == &weak || &t == &strong) first = &t;
    return first != nullptr;
  });
  EXPECT_EQ(find_free_fighter_for_call(c, false), first);
  weak.state = 67;
  strong.move_flags |= kMoveCarriedOff;
  EXPECT_EQ(find_free_fighter_for_call(c, true), nullptr);
}

// The creature a fight spell goes to: the best fighter in a fight, creatures before imps,
// the first met on ties; one already under the spell is passed over, and a knocked-out
// creature too, but an imp in a fight counts whatever its state.
TEST_F(ComputerHandTest, TheBestCreatureInAFightIsTheBestFighterNotYetUnderTheSpell) {
  Computer& c = game.computers[0];
  Thing& weak = creature(16, 10, 7);
  Thing& strong = creature(17, 12, 7);
  Thing& out = creature(18, 14, 7);
  Thing& imp = creature(kImpKind, 16, 7);
  game.level_values.creature_scores[16][0] = 10;
  game.level_values.creature_scores[17][0] = 100;
  game.level_values.creature_scores[18][0] = 200;
  game.level_values.creature_scores[kImpKind][0] = 150;
  EXPECT_EQ(computer_best_creature(c, 0), nullptr) << "nobody in a fight";
  for (Thing* t : {&weak, &strong, &out, &imp}) {
    t->state = 17;
    person_of(*t)->combat_flags = 1;
  }
  out.state = 67;
  EXPECT_EQ(computer_best_creature(c, 0), &imp);
  imp.state = 67;
  EXPECT_EQ(computer_best_creature(c, 0), &imp) << "an imp is not passed over for its state";
  person_of(imp)->combat_flags = 0;
  EXPECT_EQ(computer_best_creature(c, 0), &strong);
  game.game_config.values[kRoomConfigRows + 11 * kPowerConfigValues + 11] = 200;  // speed lasts
  apply_spell_effect_to_creature(strong, kPowerSpeed, 1);
  ASSERT_GT(get_spell_duration_left(strong, kPowerSpeed), 0);
  EXPECT_EQ(computer_best_creature(c, kPowerSpeed), &weak);
  EXPECT_EQ(computer_best_creature(c, 0), &strong);
}

// A rival's room to strike at is its first room of the first kind it has, from one of
// treasure, research, prison and heart onward; none when it has no room.
TEST_F(ComputerHandTest, ARivalRoomIsOneTheRivalHas) {
  Computer& c = game.computers[0];
  EXPECT_EQ(computer_pick_rival_room(c, 0), nullptr);
  Room& workshop = room(kRoomWorkshop, 13, 7);
  for (int draw = 0; draw < 8; ++draw) EXPECT_EQ(computer_pick_rival_room(c, 0), &workshop) << draw;
}

// The roomiest work room names the kind only: the creature goes to the nearest room of
// that kind, however full.
TEST_F(ComputerHandTest, AWorkRoomKindLeadsToTheNearestRoomOfThatKind) {
  Computer& c = game.computers[0];
  computer_dungeon(c).current_research = 0;
  Room& near = room(3, 11, 7);
  near.used_capacity = 9;
  room(3, 40, 40);  // empty, the most free space
  Thing& t = creature(16, 10, 7);
  ASSERT_EQ(creature_state_type_of(t), 0);
  Room* chosen = nullptr;
  EXPECT_EQ(computer_choose_creature_and_room(c, chosen), &t);
  EXPECT_EQ(chosen, &near);
}

int state_of_type(int type) {
  for (int s = 1; s < 160; ++s)
    if (creature_state_info(s).state_type == type) return s;
  return 0;
}

// The imp for a job: not carried, not a chicken, not in states 67 or 91; the nearest not
// busy with work of its own (state type 1) before the nearest at all.
TEST_F(ComputerHandTest, TheImpForAJobIsTheNearestFreeOne) {
  Computer& c = game.computers[0];
  const int busy = state_of_type(1);
  ASSERT_NE(busy, 0);
  Thing& working = creature(kImpKind, 9, 7);
  working.state = uint16_t(busy);
  Thing& chicken = creature(kImpKind, 10, 6);
  person_of(chicken)->creature_flags |= 0x02;
  Thing& resting = creature(kImpKind, 16, 7);
  Thing& parked = creature(kImpKind, 11, 7);
  parked.state = 67;
  EXPECT_EQ(computer_find_imp_for_job(c, 10, 7), &resting);
  resting.state = uint16_t(busy);
  EXPECT_EQ(computer_find_imp_for_job(c, 10, 7), &working);
}

// Facing a thing the creature best suited to it is carried; without one, the best
// fighter when near is asked for, else the first creature fit to carry.
TEST_F(ComputerHandTest, TheBestFighterSuitsTheThingItIsCarriedTo) {
  Computer& c = game.computers[0];
  Thing& strong = creature(16, 10, 7);
  Thing& armoured = creature(17, 12, 7);
  Thing& nimble = creature(18, 14, 7);
  game.creature_stats[16].armour = 5;
  game.creature_stats[17].armour = 60;
  game.creature_stats[18].armour = 5;
  game.creature_stats[16].dexterity = 5;
  game.creature_stats[17].dexterity = 5;
  game.creature_stats[18].dexterity = 90;
  game.level_values.creature_scores[16][0] = 200;
  game.level_values.creature_scores[17][0] = 10;
  game.level_values.creature_scores[18][0] = 10;
  Thing shot{}, trap{};
  shot.thing_class = kThingShot;
  trap.thing_class = kThingTrap;
  const CellPos far{4, 2};
  EXPECT_EQ(computer_best_fighter(c, far, &shot, false), &armoured);
  EXPECT_EQ(computer_best_fighter(c, far, &trap, false), &nimble);
  EXPECT_EQ(computer_best_fighter(c, far, nullptr, true), &strong);
  Thing* any = computer_best_fighter(c, far, nullptr, false);
  EXPECT_TRUE(any == &strong || any == &armoured || any == &nimble);
  EXPECT_NE(computer_best_fighter(c, CellPos{10, 7}, nullptr, true), &strong);  // standing at the place
}

// EVENT MAGIC FOE casts disease and chicken only on a foe standing on the computer's
// own land; elsewhere it falls through to lightning.
TEST_F(ComputerHandTest, MagicFoeCastsOwnLandSpellsOnlyOnItsOwnLand) {
  Computer& c = game.computers[0];
  Dungeon& d = game.dungeons[0];
  d.total_gold = d.reserve_gold = 1000000;
  for (int power : {10, 14, 15}) d.power_count[power] = d.power_allowed[power] = 1;
  d.creatures_in_fights = 1;
  Thing& fighter = creature(16, 7, 7);
  person_of(fighter)->combat_flags = 1;
  ComputerEvent* magic_foe = nullptr;
  for (ComputerEvent& e : c.events)
    if (e.name == kEventMagicFoe + 1u) magic_foe = &e;
  ASSERT_NE(magic_foe, nullptr);
  struct Case {
    const char* what;
    int x;  // the foe's map cell; the realm's own floor spans cells 3..23
    int power;
    int carries;  // a lasting spell the foe already has
  } cases[] = {{"on its own land: disease", 13, 14, 0},
               {"on the border rock: lightning", 26, 10, 0},
               {"on its own land, already diseased: lightning", 13, 10, 26}};
  // Disease lasts (power row 14, level 1).
  game.game_config.values[kRoomConfigRows + 14 * kPowerConfigValues + 11] = 200;
  for (const Case& k : cases) {
    clear_computer_tasks();
    c.first_task = 0;
    magic_foe->row = 0;
    magic_foe->last_turn = 0;
    Thing* foe = create_creature(Coord3d{uint16_t(k.x * 256 + 128), uint16_t(7 * 256 + 128), 0}, 2, 1);
    ASSERT_NE(foe, nullptr);
    foe->health = 100;
    if (k.carries != 0) {
      apply_spell_effect_to_creature(*foe, k.carries, 1);
      ASSERT_GT(get_spell_duration_left(*foe, k.carries), 0) << k.what;
    }
    set_fight_target(*person_of(fighter), static_cast<uint16_t>(foe->index));
    c.actions_left = 1;
    computer_process_events(c);
    const ComputerTask* cast = computer_find_task(c, CTT_ATTACK_MAGIC);
    ASSERT_NE(cast, nullptr) << k.what;
    EXPECT_EQ(pv(cast->value_134), k.power) << k.what;
  }
}

// What the computer's hand holds is off the map however long it is held, a thing that
// moves included, and on the list of one cell once dropped: a chicken held only as
// carried went on walking, relinked itself into the map, and its drop linked it into a
// second cell.
TEST_F(ComputerHandTest, AHeldChickenStaysOffTheMapAndIsDroppedIntoOneCell) {
  Computer& c = game.computers[0];
  Thing* chicken = create_object(Coord3d{7 * 256 + 128, 7 * 256 + 128, 0}, kModelFood, 0, -1);
  ASSERT_NE(chicken, nullptr);
  ASSERT_EQ(game_structure_fault(), nullptr);
  c.actions_left = 1;
  ASSERT_EQ(computer_pick_up_thing(c, *chicken, CellPos{13, 7}), 1);
  ASSERT_EQ(pv(c.held_thing), pv(chicken->index));
  // A live chicken (no hatchery timer) walking east.
  chicken->state = 1;
  chicken->class_data[kFoodTimerAt] = chicken->class_data[kFoodTimerAt + 1] = 0xFF;
  set_thing_data_u16(*chicken, kFoodHeadingAt, 512);
  for (int turn = 0; turn < 40; ++turn) {
    set_thing_data_u8(*chicken, kFoodWalkAt, 50);
    update_thing_list(thing_class_list(kThingObject));
    ++game.game_turn;
    ASSERT_FALSE(chicken->flags & kThingInMap) << "turn " << turn;
    ASSERT_EQ(game_structure_fault(), nullptr) << "turn " << turn;
  }
  c.actions_left = 1;
  ASSERT_EQ(computer_drop_thing(c, *chicken, CellPos{13, 7}), 1);
  EXPECT_TRUE(chicken->flags & kThingInMap);
  EXPECT_EQ(chicken->pos.x >> 8, 13);
  EXPECT_EQ(game_structure_fault(), nullptr);
}

// A task to carry a creature somewhere carries that creature or none: once it has died
// and its slot holds a chicken, the task ends with the hand empty.
TEST_F(ComputerHandTest, ACarryTaskWhoseCreatureDiedTakesNothingFromItsSlot) {
  Computer& c = game.computers[0];
  Thing& imp = creature(kImpKind, 9, 7);
  ComputerTask* task = create_task(c, false);
  ASSERT_NE(task, nullptr);
  task->kind = CTT_MOVE_CREATURE_TO_POS;
  set_task_thing(*task, imp);
  task->place = Coord3d{13 << 8, 7 << 8, 0};
  const uint16_t slot = pv(imp.index);
  delete_thing(imp);
  ++game.game_turn;
  Thing* chicken = create_object(Coord3d{9 * 256 + 128, 7 * 256 + 128, 0}, kModelFood, 0, -1);
  ASSERT_NE(chicken, nullptr);
  ASSERT_EQ(pv(chicken->index), slot) << "the fixture needs the imp's slot taken again";
  c.actions_left = 1;
  process_tasks(c);
  EXPECT_EQ(pv(c.held_thing), 0);
  EXPECT_TRUE(chicken->flags & kThingInMap);
  EXPECT_FALSE(task->flags & kTaskInUse);

  // The creature it was made for is carried.
  Thing& troll = creature(16, 10, 7);
  ComputerTask* carry = create_task(c, false);
  carry->kind = CTT_MOVE_CREATURE_TO_POS;
  set_task_thing(*carry, troll);
  carry->place = Coord3d{13 << 8, 7 << 8, 0};
  c.actions_left = 1;
  process_tasks(c);
  EXPECT_EQ(pv(c.held_thing), pv(troll.index));
}

}  // namespace

// EVENT SAVE IMPS carries to the heart a fighter below half its health, and one held in
// melee by four imps however healthy it is.
TEST_F(ComputerHandTest, SaveImpsRescuesTheBadlyHurtAndThoseBesetByFourImps) {
  Computer& c = game.computers[0];
  Dungeon& d = game.dungeons[0];
  d.creatures_in_fights = 1;
  Thing* heart = create_object(Coord3d{13 * 256 + 128, 7 * 256 + 128, 0}, kModelHeart, 0, -1);
  ASSERT_NE(heart, nullptr);
  d.heart_thing = heart->index;
  ComputerEvent* save = nullptr;
  for (ComputerEvent& e : c.events)
    if (e.name == kEventSaveImps + 1u) save = &e;
  ASSERT_NE(save, nullptr);
  Thing& fighter = creature(16, 7, 7);
  Person& p = *person_of(fighter);
  p.combat_flags = 1;
  p.max_health = 100;
  struct Case {
    const char* what;
    int health;
    int imps;  // melee places held by imps, the rest by a troll
    bool carried;
  } cases[] = {{"healthy, two imps and two trolls", 100, 2, false},
               {"healthy, four imps", 100, 4, true},
               {"below half", 49, 0, true},
               {"at half", 50, 0, false}};
  for (const Case& k : cases) {
    clear_computer_tasks();
    c.first_task = 0;
    fighter.health = k.health;
    for (int i = 0; i < 4; ++i) {
      Thing* foe = create_creature(Coord3d{uint16_t(8 * 256 + 128), uint16_t(7 * 256 + 128), 0}, i < k.imps ? kImpKind : 16, 1);
      ASSERT_NE(foe, nullptr);
      p.melee_attackers[i] = foe->index;
    }
    save->last_turn = 0;
    c.actions_left = 1;
    computer_process_events(c);
    EXPECT_EQ(computer_find_task(c, CTT_MOVE_CREATURE_TO_POS) != nullptr, k.carried) << k.what;
  }
}

namespace {

// Runs the named check of the computer once, all the others switched off.
void run_check_once(Computer& c, const std::string& name) {
  ComputerCheck* found = nullptr;
  for (ComputerCheck& k : c.checks) {
    if (k.flags & kCheckListEnd) break;
    if (std::string(kCheckNameRows[k.name - 1]) == name) found = &k;
    else k.flags |= kCheckOff;
  }
  ASSERT_NE(found, nullptr) << name;
  found->flags &= ~kCheckOff;
  found->last_run_turn = static_cast<int32_t>(game.game_turn) - found->period - 1;
  computer_process_checks(c);
}

}  // namespace

// CHECK FOR ENOUGH IMPS casts at the heart only when the heart's cell is the player's open
// floor; elsewhere the refused cast would still use up the computer's action.
TEST_F(ComputerHandTest, ImpsAreMadeOnlyAtAnOpenOwnHeartCell) {
  Computer& c = game.computers[0];
  Dungeon& d = game.dungeons[0];
  Thing* heart = create_object(Coord3d{13 * 256 + 128, 7 * 256 + 128, 0}, kModelHeart, 0, -1);
  ASSERT_NE(heart, nullptr);
  d.heart_thing = heart->index;
  d.total_gold = 100000;
  d.power_allowed[kPowerImp] = 1;
  d.power_count[kPowerImp] = 1;
  struct Case {
    const char* what;
    bool solid;
    int owner;
    bool cast;
  } cases[] = {{"open and own", false, 0, true}, {"solid", true, 0, false}, {"the rival's", false, 1, false}};
  for (const Case& k : cases) {
    MapElement& cell = map_element_at(13, 7);
    cell.flags = static_cast<uint8_t>(k.solid ? cell.flags | kCellSolid : cell.flags & ~kCellSolid);
    slab_set_owner(slab_at(4, 2), static_cast<uint32_t>(k.owner));
    const int imps = count_imps_in_list(d);
    c.actions_left = 2;
    run_check_once(c, "CHECK FOR ENOUGH IMPS");
    EXPECT_EQ(pv(c.actions_left), k.cast ? 1 : 2) << k.what;
    EXPECT_EQ(count_imps_in_list(d), imps + (k.cast ? 1 : 0)) << k.what;
  }
}

// CHECK AVAILIABLE TRAP spends only crates of kinds the workshop may make, and keeps a
// defence place on floor that may still become the player's.
TEST_F(ComputerHandTest, TrapsComeFromKindsThatCanBeMadeAndPlacesOnFloorAreKept) {
  Computer& c = game.computers[0];
  Dungeon& d = game.dungeons[0];
  auto slab = [](int sx, uint8_t kind, int owner) {
    slab_at(sx, 1).slab = kind;
    slab_set_owner(slab_at(sx, 1), static_cast<uint32_t>(owner));
  };
  slab(1, kSlabClaimed, 1);  // the rival's floor
  slab(2, kSlabEarth, 5);    // earth nobody digs
  slab(3, kSlabPath, 5);     // unclaimed floor
  struct Case {
    const char* what;
    int crates1, crates2;  // kind 1 may be made, kind 2 may not
    bool placed;
  } cases[] = {{"two crates of a kind it makes", 2, 0, true},
               {"one of a kind it makes, three of a kind it does not", 1, 3, false}};
  for (const Case& k : cases) {
    d.trap_buildable[1] = 1;
    d.trap_buildable[2] = 0;
    d.trap_crates[1] = static_cast<uint8_t>(k.crates1);
    d.trap_crates[2] = static_cast<uint8_t>(k.crates2);
    for (int i = 0; i < 4; ++i)
      c.defence_places[i] = Coord3d{uint16_t(((i + 1) * 3 + 1) << 8), uint16_t(4 << 8), 0};
    c.actions_left = 2;
    run_check_once(c, "CHECK AVAILIABLE TRAP");
    EXPECT_EQ(d.trap_crates[1] + d.trap_crates[2], k.crates1 + k.crates2 - (k.placed ? 1 : 0)) << k.what;
    EXPECT_EQ(pv(c.defence_places[3].x) == 0, k.placed) << k.what;  // on own floor: used
    if (!k.placed) continue;
    EXPECT_NE(pv(c.defence_places[0].x), 0) << k.what;
    EXPECT_EQ(pv(c.defence_places[1].x), 0) << k.what;
    EXPECT_NE(pv(c.defence_places[2].x), 0) << k.what;
  }
}

// CHECK FOR ENEMY ENTRANCES remembers the neutral player's entrances too, in the ring that
// CHECK FOR NEUTRAL PLACES digs toward: the neutral player is nobody's ally.
TEST_F(ComputerHandTest, NeutralEntrancesAreRememberedAndDugTo) {
  Computer& c = game.computers[0];
  room(kRoomTreasure, 13, 7);
  Room* entrance = alloc_room();
  ASSERT_NE(entrance, nullptr);
  entrance->kind = kRoomEntrance;
  entrance->owner = kNeutralPlayer;
  entrance->centre_x = 31;
  entrance->centre_y = 7;
  c.actions_left = 2;
  run_check_once(c, "CHECK FOR ENEMY ENTRANCES");
  EXPECT_EQ(pv(c.neutral.places[0].x), 31 << 8);
  EXPECT_EQ(pv(c.neutral.places[0].y), 7 << 8);
  c.actions_left = 2;
  run_check_once(c, "CHECK FOR NEUTRAL PLACES");
  const ComputerTask* dig = computer_find_task(c, CTT_DIG_TO_NEUTRAL);
  ASSERT_NE(dig, nullptr);
  EXPECT_EQ(pv(dig->route.target_x), 30);
  EXPECT_EQ(pv(dig->route.target_y), 6);
}

// The first creature met that has a need decides: when no room of its kind will take it
// (a treasure room holding less than its pay), nobody is carried this time, whatever
// another creature needs.
TEST_F(ComputerHandTest, TheFirstCreatureWithANeedDecidesTheCarry) {
  Computer& c = game.computers[0];
  room(13, 4, 4);  // hatchery
  room(2, 16, 4);  // treasure room, empty
  game.creature_stats[17].pay = 100;
  Thing& unpaid = creature(17, 12, 7);
  Thing& hungry = creature(16, 10, 7);
  person_of(unpaid)->owed_pay = 100;
  person_of(hungry)->hunger_counter = 1 << 20;
  int nobody = 0, fed = 0;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    game.game_seed = seed;
    Room* chosen = nullptr;
    const Thing* picked = computer_choose_creature_and_room(c, chosen);
    EXPECT_NE(picked, &unpaid) << seed;
    nobody += picked == nullptr;
    fed += picked == &hungry && chosen != nullptr && chosen->kind == 13;
  }
  EXPECT_GT(nobody, 0);  // the walk began at the unpaid one
  EXPECT_GT(fed, 0);     // it began at the hungry one
  EXPECT_EQ(nobody + fed, 16);
}

// The gold kept back for wages is each creature's plain pay, whatever its level.
TEST_F(ComputerHandTest, MoneyAfterWagesKeepsBackThePlainPay) {
  Computer& c = game.computers[0];
  game.creature_stats[16].pay = 100;
  game.creature_stats[17].pay = 40;
  person_of(creature(16, 10, 7))->experience_level = 3;
  creature(17, 12, 7);
  computer_dungeon(c).total_gold = 1000;
  EXPECT_EQ(computer_money_after_wages(c), 1000 - 100 - 40);
}
