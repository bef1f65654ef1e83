/*
 * Picks up, holds, drops, possesses and releases things for player 0 and checks both the thing and
 * the player's dungeon after each step. Things enter the hand at once through
 * pick_up_thing_by_hand or over several turns through put_thing_in_player_hand, and both fill the
 * same array, whose front entry is the newest and the next to be dropped. A held thing stays in
 * the thing table but is flagged as in limbo until it leaves the hand. Tests that drop things need
 * the small claimed map with known ceilings, while the others work on the plain fixture.
 */
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/player.h"
#include "creature_fixture.h"
#include "creatures/creature_states.h"
#include "creatures/hand.h"
#include "creatures/imp_common.h"
#include "creatures/possession_and_hand.h"
#include "rooms/HAND.h"
#include "creatures/player_instances.h"
#include "core/settings.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/LIGHT.h"
#include "support/error_capture.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/ceiling.h"

// Gives the two kinds used here a known health; the rooms it hands out have an owner and nothing
// else set.
class Hand : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    game.creature_stats[2].health = 100;
    game.creature_stats[3].health = 100;
  }
  // Enough for the ownership checks, which reach the room through the creature's work_room; it
  // covers no cells of the map.
  Room& room_of(int owner) {
    Room* r = alloc_room();
    r->owner = int8_t(owner);
    return *r;
  }
};

TEST_F(Hand, NinthThingIsRefusedAndTheFirstComesOutLast) {
  // Each pick goes to the front and pushes the others back, so after eight the newest is at index
  // 0 and the first at index 7.
  Dungeon& d = game.dungeons[0];
  std::vector<uint16_t> picked;
  for (int i = 0; i < 8; ++i) {
    Thing& t = make(2, 0, 10 + i, 10);
    ASSERT_EQ(pick_up_thing_by_hand(t.index, 0), 1);
    picked.push_back(uint16_t{t.index});
    EXPECT_NE(t.flags & kThingInLimbo, 0);
    EXPECT_EQ(+t.state, kStateInHand);
  }
  Thing& ninth = make(2, 0, 30, 10);
  // Both ways into the hand refuse a ninth thing, and the slower one must do so before it starts
  // the grab, or the player would be left in a grab that cannot end.
  EXPECT_EQ(pick_up_thing_by_hand(ninth.index, 0), 0);
  EXPECT_EQ(put_thing_in_player_hand(ninth.index, 0), 0);
  EXPECT_EQ(+game.players[0].player_instance, 0);  // no grab started
  EXPECT_EQ(+d.hand_count, 8);
  EXPECT_EQ(+d.hand_things[0], picked.back());
  EXPECT_EQ(+d.hand_things[7], picked.front());
  // Capturing starts only now, so the message belongs to picking a thing that is already held and
  // not to the full hand.
  ErrorCapture errors;
  EXPECT_EQ(pick_up_thing_by_hand(picked[0], 0), 0);
  EXPECT_TRUE(errors.saw("INVALID THING FOR HAND"));
}

TEST_F(Hand, PickingFollowsOwnershipCaptivityAndArmageddon) {
  struct Case {
    const char* name;
    int owner;
    int state;
    int room_owner;  // -1 none
    int pickable, simple, own, handled;
  };
  // The simple check and the handled check go by owner and state, while the other two also ask
  // whose room holds a captive. A creature of ours tortured in an enemy room therefore gives 0, 1,
  // 0, 1, and an enemy tortured in our room can be taken through the general check alone.
  // Sacrifice and unconsciousness rule out all four.
  const Case cases[] = {
      {"own idle", 0, kStateCreatureIdle, -1, 1, 1, 1, 1},
      {"own, tortured in own room", 0, kStateBeingTortured, 0, 1, 1, 1, 1},
      {"own, tortured in enemy room", 0, kStateBeingTortured, 1, 0, 1, 0, 1},
      {"enemy tortured in our room", 1, kStateBeingTortured, 0, 1, 0, 0, 0},
      {"enemy idle", 1, kStateCreatureIdle, -1, 0, 0, 0, 0},
      {"own in the temple", 0, kStateBeingSacrificed, -1, 0, 0, 0, 0},
      {"own unconscious", 0, kStateUnconscious, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Thing& t = make(2, c.owner);
    t.state = uint8_t(c.state);
    if (c.room_owner >= 0) person(t).work_room = room_of(c.room_owner).index;
    EXPECT_EQ(thing_is_pickable_by_player(t, 0), +c.pickable);
    EXPECT_EQ(thing_is_pickable_simple(t, 0), +c.simple);
    EXPECT_EQ(own_thing_is_pickable_by_player(t, 0), +c.own);
    EXPECT_EQ(own_creature_can_be_handled(t, 0), +c.handled);
  }
  Thing& t = make(2, 0);
  Thing* gold = create_object(at_cell(3, 3), 6, 0, -1);
  ASSERT_NE(gold, nullptr);
  // The start turn itself already counts as armageddon: at turn 10 of 10 creatures can no longer
  // be picked, but gold still can.
  game.program_values.armageddon_start_turn = 10;
  game.game_turn = 10;
  EXPECT_EQ(thing_is_pickable_by_player(t, 0), 0);
  EXPECT_EQ(thing_is_pickable_by_player(*gold, 0), 1);
}

TEST_F(Hand, GrabEndsWithTheCreatureInTheHand) {
  Thing& t = make(2, 0);
  Player& p = game.players[0];
  // This only begins the grab; the creature reaches the hand when the player's instance has been
  // processed to its end, for which three turns are enough here.
  ASSERT_EQ(put_thing_in_player_hand(t.index, 0), 1);
  EXPECT_EQ(+p.player_instance, kPlayerInstanceGrab);
  for (int i = 0; i < 3; ++i) process_player_instance(p);
  EXPECT_EQ(+p.player_instance, 0);
  EXPECT_EQ(+game.dungeons[0].hand_things[0], +t.index);
  EXPECT_NE(t.flags & kThingInLimbo, 0);
}

TEST_F(Hand, DragLinksReportAndKeepTheirState) {
  Thing& a = make(2, 0);
  Thing& b = make(2, 0);
  Thing& c = make(2, 0);
  ErrorCapture errors;
  // The first argument is the dragged creature and the second the one that drags. The link is
  // stored on both sides, but the flag only on the dragged one.
  set_drag_link(a, b);
  EXPECT_EQ(+person(a).drag_link, +b.index);
  EXPECT_NE(a.move_flags & kMoveBeingDragged, 0);
  // Four calls that must be refused, each for another reason: b already drags, a is already
  // dragged, c drags nothing, and c is not dragged although b does drag. The link between a and b
  // has to survive them all.
  set_drag_link(c, b);
  EXPECT_TRUE(errors.saw("Thing is already dragging something"));
  set_drag_link(a, c);
  EXPECT_TRUE(errors.saw("Thing is already dragged by something"));
  clear_drag_link(a, c);
  EXPECT_TRUE(errors.saw("Thing is not dragging something"));
  clear_drag_link(c, b);
  EXPECT_TRUE(errors.saw("Thing is not dragged by something"));
  EXPECT_EQ(+person(b).drag_link, +a.index);
  clear_drag_link(a, b);
  EXPECT_EQ(a.move_flags & kMoveBeingDragged, 0);
  // Clearing a link that is already gone leaves both ends at zero.
  clear_drag_link(a, b);
  EXPECT_EQ(+person(b).drag_link, 0);
  set_drag_link(c, b);
  person(c).person_state_flags |= kPersonCaptive | kPersonUnconscious;
  // Starting from the dragged creature, this finds the dragger through the link, cuts it on both
  // sides and also ends the captivity and the unconsciousness.
  clear_drag_links_of_dragged(c);
  EXPECT_EQ(person(c).person_state_flags & (kPersonCaptive | kPersonUnconscious), 0);
  EXPECT_EQ(+person(b).drag_link, 0);
}

TEST_F(Hand, ViewRangeGrowsOnlyForTheControlledThing) {
  Thing& t = make(2, 0);
  Thing& other = make(2, 0);
  ASSERT_EQ(control_creature_directly(0, t), 1);
  // Indexed by the view distance setting: 0 and 1 keep the ordinary range of 7, and only 2 and 3
  // widen it.
  const int expected[4] = {7, 7, 8, 10};
  for (int v = 0; v < 4; ++v) {
    settings.view_distance = uint8_t(v);
    EXPECT_EQ(view_range_for_thing(t), expected[v]);
    EXPECT_EQ(view_range_for_thing(other), 7);
  }
  game.header.network_flags = kNetworkGame;
  settings.view_distance = 3;
  EXPECT_EQ(view_range_for_thing(t), 7) << "other machines must reveal the same";
}

TEST_F(Hand, ReleasingFreesAMadeCreatureAndDisbandsAnOrdinaryOne) {
  Thing* made = create_possession_creature(0, 3, at_cell(5, 5));
  ASSERT_NE(made, nullptr);
  // Copied because the release frees the creature, after which its slot may be empty or hold
  // something else.
  const uint16_t made_index = made->index;
  EXPECT_EQ(+game.players[0].controlled_thing, made_index);
  release_possession(0, *made);
  EXPECT_TRUE(thing_get(made_index) == nullptr || thing_get(made_index)->thing_class != kThingCreature);
  Thing& t = make(2, 0);
  ASSERT_EQ(control_creature_directly(0, t), 1);
  release_possession(0, t);
  EXPECT_EQ(+t.thing_class, kThingCreature);
  EXPECT_EQ(t.flags & kThingControlled, 0);
  EXPECT_EQ(+game.players[0].controlled_thing, 0);
  ErrorCapture errors;
  // Riding along is allowed only in a creature of one's own, so the attempt is refused with an
  // error.
  Thing& enemy = make(2, 1);
  control_thing_as_passenger(0, enemy);
  EXPECT_TRUE(errors.saw("Cannot control creature as passenger (owned by a different player)"));
}

// A creature that came with a dynamic light of its own is possessed and released as
// often as a player likes: each time its light record and cache row are given back.
TEST_F(Hand, PossessionLeavesNoLightOrCacheRowBehind) {
  // Counting starts at 1 because a light index of 0 on a thing means that it has no light.
  auto lights_in_use = [] {
    int n = 0;
    for (int i = 1; i < kLightSlots; ++i) n += light_is_allocated(uint32_t(i)) ? 1 : 0;
    return n;
  };
  auto cache_rows_in_use = [] {
    int n = 0;
    for (int r = 1; r < kLightCacheRows; ++r) n += game.light_cache[r].bytes[0] != 0 ? 1 : 0;
    return n;
  };
  // Taken before the first round, so lights and rows that the fixture itself uses do not count as
  // left behind.
  const int lights = lights_in_use(), rows = cache_rows_in_use();
  Thing& t = make(2, 0);
  // As many rounds as there are cache rows: if a round kept just one row, they would run out
  // before the end, and the counts would already differ after the first round.
  for (int time = 0; time < kLightCacheRows; ++time) {
    LightDescription own{};
    own.radius = 2560;
    own.intensity = 36;
    own.dynamic = 1;
    t.light = light_create(own);  // as a newcomer's light is made
    ASSERT_NE(+t.light, 0) << time;
    ASSERT_EQ(control_creature_directly(0, t), 1);
    release_possession(0, t);
    EXPECT_EQ(+t.light, 0);
    EXPECT_EQ(lights_in_use(), lights) << time;
    EXPECT_EQ(cache_rows_in_use(), rows) << time;
  }
}

// Gold given to a creature pays it when it is on its way to its pay or taking it, and is
// a gift otherwise (the count stops at 255); either way eight coins rain from the
// ceiling, the first holding nothing of the gift.
TEST_F(Hand, GoldPaysACreatureOnItsWayToPayElseIsAGift) {
  struct Case {
    const char* name;
    int state;
    int owed, gifts;
    int owed_after, gifts_after;
  };
  // Pay lowers owed_pay and leaves the gift count alone, but never goes below zero: with nothing
  // owed it stays 0 instead of wrapping to 255. An idle creature keeps its 2 owed turns of pay and
  // goes from 7 gifts to 8.
  const Case cases[] = {
      {"going for its pay", kStateGoToTreasuryForPay, 2, 0, 1, 0},
      {"taking its pay, nothing owed", kStateTakePay, 0, 0, 0, 0},
      {"idle", kStateCreatureIdle, 2, 7, 2, 8},
      {"idle, gifts at the top", kStateCreatureIdle, 0, 255, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with empty tables, so the eight coins counted at its end are its own.
    free_all_structures();
    init_thing_tables();
    Thing& t = make(2, 0);
    t.state = uint8_t(c.state);
    person(t).owed_pay = uint8_t(c.owed);
    person(t).pay_scratch = uint8_t(c.gifts);
    Thing* gold = create_object(at_cell(3, 3), 6, 0, -1);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(give_gold_to_creature(0, *gold, t), 1);
    EXPECT_EQ(+person(t).owed_pay, c.owed_after);
    EXPECT_EQ(+person(t).pay_scratch, c.gifts_after);
    int coins = 0;
    for (const Thing& o : game.things)
      if ((o.flags & kThingInUse) && o.thing_class == kThingObject && o.model == 128) ++coins;
    EXPECT_EQ(coins, 8);
  }
}

// Drops on player 0's claimed floor, slabs (1, 1) to (4, 1): a thing is put down as
// high as the ceiling lets it, at most three cubes up (ceilings are whole cubes, so
// two cubes stand for a low one); only the last thing out starts the release; gold
// over a creature is given to it, over an imp it falls as coins.
class HandDrop : public Hand {
 protected:
  void SetUp() override {
    Hand::SetUp();
    datakit::install_shared_map_data(game);
    ASSERT_EQ(datakit::build_ascii_map(game, {"######", "#cccc#", "######"}, {"", " 0000", ""}), "");
    ceiling_setup(12, 4, 1);
    ceiling_compute_all();
    // Set by OR, which leaves the ceiling height in the four bits just below untouched.
    for (auto& m : game.map) m.data |= 1u << 28;  // revealed to player 0
  }
  // A slab is three cells wide and this is its middle cell: slab 1 gives cell 4, slab 4 gives cell
  // 13.
  static int cell(int slab) { return slab * 3 + 1; }
  static int32_t floor_at(int x, int y) { return int32_t(get_floor_height(at_cell(x, y))); }
  // The ceiling is stored as a cube level in bits 24 to 27, counted from the ground and not from
  // the floor, so the floor's own height of 256 per cube is added first. The level is held at 15,
  // since 16 would spill into bit 28, which marks the cell as revealed to player 0; asking for 15
  // cubes thus means full height over any floor.
  static void set_ceiling_cubes_above_floor(int x, int y, int cubes) {
    MapElement& m = map_element_at(uint32_t(x), uint32_t(y));
    const uint32_t level = std::min<uint32_t>(uint32_t(floor_at(x, y) >> 8) + uint32_t(cubes), 15);
    m.data = (m.data & ~(0xFu << 24)) | (level << 24);
  }
  static int coins() {
    int n = 0;
    for (const Thing& o : game.things)
      if ((o.flags & kThingInUse) && o.thing_class == kThingObject && o.model == 128) ++n;
    return n;
  }
};

TEST_F(HandDrop, CeilingsSetTheHeightAndTheLastThingOutStartsTheRelease) {
  Player& p = game.players[0];
  set_ceiling_cubes_above_floor(cell(1), cell(1), 2);
  set_ceiling_cubes_above_floor(cell(2), cell(1), 15);
  Thing& first = make(2, 0, cell(3), cell(1));
  Thing& second = make(2, 0, cell(3), cell(1));
  ASSERT_EQ(pick_up_thing_by_hand(first.index, 0), 1);
  ASSERT_EQ(pick_up_thing_by_hand(second.index, 0), 1);

  // The second creature was picked last and so falls first. Two cubes of room put it 2 × 256 = 512
  // above the floor, while the full height over the next slab is cut to three cubes, 768.
  ASSERT_EQ(drop_thing_from_hand(0, cell(1), cell(1), 0), 1);
  EXPECT_EQ(int32_t{second.pos.z} - floor_at(cell(1), cell(1)), 512);
  EXPECT_EQ(+second.state, kStateDroppedByHand);
  EXPECT_NE(+p.player_instance, kPlayerInstanceRelease);  // one still held

  ASSERT_EQ(drop_thing_from_hand(0, cell(2), cell(1), 0), 1);
  EXPECT_EQ(int32_t{first.pos.z} - floor_at(cell(2), cell(1)), 768);
  EXPECT_EQ(first.flags & kThingInLimbo, 0);
  EXPECT_EQ(+p.player_instance, kPlayerInstanceRelease);
  EXPECT_EQ(+game.dungeons[0].hand_count, 0);
  EXPECT_EQ(drop_thing_from_hand(0, cell(2), cell(1), 0), 0);  // an empty hand drops nothing

  // Off the player's ground nothing is dropped and the thing stays held.
  Thing& third = make(2, 0, cell(3), cell(1));
  ASSERT_EQ(pick_up_thing_by_hand(third.index, 0), 1);
  // Cell (1, 1) lies in the rock of slab (0, 0).
  EXPECT_EQ(drop_thing_from_hand(0, 1, 1, 0), 0);
  EXPECT_EQ(+game.dungeons[0].hand_things[0], +third.index);
}

// The height a thing is put down at, by how many cubes up the ceiling is (a ceiling
// 500 above the floor is held as two whole cubes); a thing that would meet the ceiling
// there is not dropped and stays held.
TEST_F(HandDrop, TheCeilingSetsTheDropHeightUpToThreeCubes) {
  struct Case {
    const char* name;
    int ceiling_cubes;
    bool creature;
    int dropped;
    int32_t height;
  };
  // One cube of room is enough for food but not for a creature, which is why that row is refused;
  // its height of -1 is never compared.
  const Case cases[] = {
      {"food, ceiling one cube up", 1, false, 1, 256},
      {"food, ceiling two cubes up", 2, false, 1, 512},
      {"food, ceiling three cubes up", 3, false, 1, 768},
      {"food, ceiling four cubes up", 4, false, 1, 768},
      {"creature, ceiling one cube up", 1, true, 0, -1},
      {"creature, ceiling two cubes up", 2, true, 1, 512},
      {"creature, ceiling three cubes up", 3, true, 1, 768},
      {"creature, full height", 15, true, 1, 768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_ceiling_cubes_above_floor(cell(2), cell(1), c.ceiling_cubes);
    Thing* thing = c.creature ? &make(2, 0, cell(3), cell(1)) : create_object(at_cell(cell(3), cell(1)), 10, 0, -1);
    ASSERT_NE(thing, nullptr);
    ASSERT_EQ(pick_up_thing_by_hand(thing->index, 0), 1);
    ASSERT_EQ(drop_thing_from_hand(0, cell(2), cell(1), 0), c.dropped);
    if (c.dropped) {
      EXPECT_EQ(int32_t{thing->pos.z} - floor_at(cell(2), cell(1)), c.height);
      EXPECT_EQ(+game.dungeons[0].hand_count, 0);
    } else {
      EXPECT_EQ(+game.dungeons[0].hand_things[0], +thing->index);
      // A refused creature is still held, so the hand is emptied directly before the creature is
      // deleted; otherwise the next case would begin with a stale index in it.
      game.dungeons[0].hand_count = 0;
      game.dungeons[0].hand_things[0] = 0;
    }
    delete_thing(*thing);
  }
}

TEST_F(HandDrop, GoldOverACreatureIsGivenAndOverAnImpFallsAsCoins) {
  struct Case {
    const char* name;
    int kind;
    int coins_holding_the_gold;
    int owed_after;
  };
  // The creature's pay takes the whole 300, so no coin carries it and the debt drops from 2 to 1.
  // Over the imp one of the eight coins carries all 300 and the debt stays at 2.
  const Case cases[] = {{"a creature going for its pay", 2, 0, 1}, {"an imp", kImpKind, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Thing& under = make(c.kind, 0, cell(4), cell(1));
    under.state = kStateGoToTreasuryForPay;
    person(under).owed_pay = 2;
    // The drop learns from the player's pointer which creature is underneath, not from the cell
    // alone.
    game.players[0].pointer_thing = under.index;
    Thing* gold = create_object(at_cell(cell(3), cell(1)), 6, 0, -1);
    ASSERT_NE(gold, nullptr);
    set_thing_gold(*gold, 300);
    const uint16_t gold_index = gold->index;
    ASSERT_EQ(pick_up_thing_by_hand(gold_index, 0), 1);
    ASSERT_EQ(drop_thing_from_hand(0, cell(4), cell(1), 0), 1);
    const Thing* g = thing_get(gold_index);
    // The pot's freed slot may already hold one of the new coins, which is why a model of 128 also
    // passes.
    EXPECT_TRUE(g == nullptr || !(g->flags & kThingInUse) || g->model == 128);  // freed
    EXPECT_EQ(coins(), 8);
    int holding = 0;
    for (const Thing& o : game.things)
      if ((o.flags & kThingInUse) && o.thing_class == kThingObject && o.model == 128 && thing_gold(o) == 300) ++holding;
    EXPECT_EQ(holding, c.coins_holding_the_gold);
    EXPECT_EQ(+person(under).owed_pay, c.owed_after);
    // Coins left lying would be counted again in the next case.
    for (Thing& o : game.things)
      if ((o.flags & kThingInUse) && o.thing_class == kThingObject && o.model == 128) delete_thing(o);
  }
}

// Once armageddon has begun, a held creature whose arrival turn has come leaves the hand
// (the others close up behind it) and stands at the caster's heart; one still to arrive
// stays held.
TEST_F(Hand, ArmageddonTakesAnArrivedCreatureOutOfTheHandToTheCastersHeart) {
  game.players[0].kind = kPlayerKindGaoler;
  Thing* heart = create_object(at_cell(40, 41), 5, 1, -1);
  ASSERT_NE(heart, nullptr);
  game.dungeons[1].heart_thing = heart->index;
  Thing& first = make(2, 0, 10, 10);
  Thing& arrived = make(2, 0, 11, 10);
  Thing& later = make(2, 0, 12, 10);
  for (Thing* t : {&first, &arrived, &later}) ASSERT_EQ(pick_up_thing_by_hand(t->index, 0), 1);
  Dungeon& d = game.dungeons[0];
  // Picked in the order first, arrived, later, they are held the other way round, with the one to
  // leave in the middle.
  ASSERT_EQ(+d.hand_things[1], +arrived.index);
  game.game_turn = 500;
  game.program_values.armageddon_start_turn = 400;
  game.program_values.armageddon_caster = 1;
  // Arrival on the current turn, 500, counts as come and 501 does not. The first creature has no
  // arrival turn set and stays held as well.
  person(arrived).armageddon_arrival_turn = 500;
  person(later).armageddon_arrival_turn = 501;
  update_held_creatures();
  EXPECT_EQ(+d.hand_count, 2);
  EXPECT_EQ(+d.hand_things[0], +later.index);
  EXPECT_EQ(+d.hand_things[1], +first.index);
  EXPECT_EQ(arrived.flags & kThingInLimbo, 0);
  EXPECT_EQ(arrived.pos.x, heart->pos.x);
  EXPECT_EQ(arrived.pos.y, heart->pos.y);
  // The arrival turn is cleared, so the creature is not moved to the heart again on a later turn.
  EXPECT_EQ(+person(arrived).armageddon_arrival_turn, 0);
  EXPECT_NE(later.flags & kThingInLimbo, 0);
  // The last creature out leaves an empty hand with the resting sprite pair.
  person(first).armageddon_arrival_turn = 500;
  person(later).armageddon_arrival_turn = 500;
  // Other values are put in first, so that the pair 60 and 40 can only come from the emptying of
  // the hand. Both creatures leave in one call, although the list closes up after the first.
  d.hand_sprite = 11;
  d.hand_sprite_offset = 56;
  update_held_creatures();
  EXPECT_EQ(+d.hand_count, 0);
  EXPECT_EQ(+d.hand_sprite, 60);
  EXPECT_EQ(+d.hand_sprite_offset, 40);
}
