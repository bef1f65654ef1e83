// Objects: model class tables, gold taken from a cell, dragging, dropped gold, the
// dungeon heart's pulse and fall, the decay of a fallen dungeon, sight and the banner.
#include <gtest/gtest.h>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/game_config.h"
#include "core/local_player.h"
#include "core/player.h"
#include "kernel/dungeon_heart.h"
#include "kernel/kernel_fixture.h"
#include "core/model_tables.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_update_table.h"
#include "kernel/thing_updates.h"
#include "rooms/ROOM.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// Gives the middle of a map cell, since a cell is 256 units wide: cell 20 becomes 20 * 256 + 128 =
// 5248. Cell 255 gives 65408, which still fits the 16-bit coordinate.
Coord3d at_cell(int x, int y) { return Coord3d{uint16_t(x * 256 + 128), uint16_t(y * 256 + 128), 0}; }

// Adds to the kernel fixture what the object updates read here: an owner number in each dungeon
// and a game turn other than 0. The heart and sight fixtures below build on it and call its SetUp
// first.
class ObjectsTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    for (int d = 0; d < kPlayerCount; ++d) game.dungeons[d].owner = static_cast<int8_t>(d);
    // Elapsed time is measured from this turn. A test that depends on whether the turn is odd or
    // even sets its own, as the decay test does.
    game.game_turn = 1000;
  }
  // Creates the object and then overwrites its amount, so the test's figure holds whatever amount
  // creation gave it. Two calls with the default cell put both objects in the same cell's list.
  static Thing& gold(int model, int32_t amount, int x = 20, int y = 20) {
    Thing* t = create_object(at_cell(x, y), uint16_t(model), 5, -1);
    EXPECT_NE(t, nullptr);
    set_thing_gold(*t, amount);
    return *t;
  }
};

// Checks by round trip: the forward tables give a model for each kind, and looking that model up
// in the reverse table must give the kind back. A row added to one side alone shows up here.
TEST_F(ObjectsTest, ClassTablesAndTheirReversesAgree) {
  for (int kind = 1; kind < 20; ++kind) {
    const int model = power_book_model[kind];
    // A 0 marks a kind without a book model, so there is nothing to look up in reverse.
    if (model == 0) continue;
    EXPECT_EQ(object_class_entry(object_power_kind, model), kind) << model;
  }
  for (int kind = 1; kind <= 6; ++kind) {
    EXPECT_EQ(object_class_entry(object_workshop_kind, trap_box_model[kind]), kind);
    // A box model answers two lookups: which trap it holds, and that the thing inside is a trap
    // and not a door.
    EXPECT_EQ(object_class_entry(object_box_class, trap_box_model[kind]), kThingTrap);
  }
  for (int kind = 1; kind <= 4; ++kind) EXPECT_EQ(object_class_entry(object_box_class, door_box_model[kind]), kThingDoor);
  // The two ends of the special range: models 86 to 93 stand for kinds 1 to 8.
  EXPECT_EQ(object_class_entry(object_special_kind, 86), 1);
  EXPECT_EQ(object_class_entry(object_special_kind, 93), 8);
  // Models that are no power book must read 0. 255 is the highest model a byte can hold, so the
  // lookup has to cover it as well.
  for (int model : {136, 137, 139, 255}) EXPECT_EQ(object_class_entry(object_power_kind, model), 0) << model;
  EXPECT_TRUE(object_is_lair(57) && object_is_lair(85) && object_is_lair(126));
  EXPECT_FALSE(object_is_lair(125));  // the torture device
}

// The gold and food tests read the model (and owner) only, never the class.
TEST_F(ObjectsTest, GoldHoardAndFoodTestsByModel) {
  // The last three columns are the expected answers. Model 10 appears with owners 1 and 2 to show
  // that food depends on the owner, and the last row is a creature whose model 6 still counts as
  // gold.
  struct Case {
    uint8_t thing_class, model;
    int8_t owner;
    int gold, gold_or_hoard, food_of_player_1;
  } cases[] = {
      {kThingObject, 3, 1, 1, 1, 0},   {kThingObject, 43, 1, 1, 1, 0},  {kThingObject, 128, 1, 1, 0, 0},
      {kThingObject, 52, 1, 0, 1, 0},  {kThingObject, 56, 1, 0, 1, 0},  {kThingObject, 57, 1, 0, 0, 0},
      {kThingObject, 10, 1, 0, 0, 1},  {kThingObject, 10, 2, 0, 0, 0},  {kThingCreature, 6, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    // A zeroed thing on the stack is enough, because these tests look at its fields and need
    // neither a slot nor a place on the map.
    Thing t{};
    t.thing_class = c.thing_class;
    t.model = c.model;
    t.owner = c.owner;
    EXPECT_EQ(object_is_gold(t), c.gold) << int(c.model);
    EXPECT_EQ(object_is_gold_or_hoard(t), c.gold_or_hoard) << int(c.model);
    EXPECT_EQ(object_is_food_of_player(t, 1), c.food_of_player_1) << int(c.model) << " " << int(c.owner);
  }
}

// Takes part of the gold first and then the rest, watching which piles survive. The amounts start
// at 300 and 200, so taking 100 must leave 400 in the cell.
TEST_F(ObjectsTest, TakeGoldFromCellAllOrPart) {
  Thing& a = gold(kModelGoldPile, 300);
  Thing& b = gold(kModelGoldPot, 200);
  const uint16_t ia = a.index, ib = b.index;
  // Looks the thing up by index each time, because the second take frees both piles and their
  // slots then have to be judged by the in-use flag.
  auto in_use = [](uint16_t i) { return thing_get(i) != nullptr && (thing_get(i)->flags & kThingInUse); };
  // Less than the first pile of the cell's list: only that pile shrinks.
  const uint16_t first = uint16_t(map_first_thing(map_element_at(20, 20)));
  // Either pile may head the cell's list, so the test asks the map which one it is instead of
  // assuming an order.
  ASSERT_TRUE(first == ia || first == ib);
  // Read before the take, as the pile itself is about to shrink. Both piles hold more than 100, so
  // whichever comes first can pay alone.
  const int32_t first_gold = thing_gold(*thing_get(first));
  EXPECT_EQ(take_gold_from_cell(20, 20, 100), 100);
  ASSERT_TRUE(in_use(ia) && in_use(ib));
  EXPECT_EQ(thing_gold(*thing_get(first)), first_gold - 100);
  EXPECT_EQ(thing_gold(a) + thing_gold(b), 400);
  // All of it: well beyond 16 bits in total.
  set_thing_gold(a, 70000);
  // The second pile holds 200 or 100, depending on which one paid above. 70000 does not fit in 16
  // bits and would wrap to 4464, so a narrow total would show at once.
  const int32_t all = 70000 + thing_gold(b);
  // An amount of -1 asks for everything in the cell; the emptied piles are deleted, and asking
  // again then yields 0.
  EXPECT_EQ(take_gold_from_cell(20, 20, -1), all);
  EXPECT_FALSE(in_use(ia));
  EXPECT_FALSE(in_use(ib));
  EXPECT_EQ(take_gold_from_cell(20, 20, -1), 0);
}

// Goes through three drops: with nothing dragged, of a thing other than the dragged one, and of
// the right one. The first must leave the box where it was, at 12 * 256 + 128 = 3200.
TEST_F(ObjectsTest, DropWithoutDraggingReportsBothAndChangesNothing) {
  Thing& creature = *create_creature(at_cell(10, 10), 1, 0);
  Thing& box = *create_object(at_cell(12, 12), 86, 0, -1);
  ErrorCapture errors;
  creature_drop_dragged_thing(creature, box);
  EXPECT_TRUE(errors.saw("NOT DRAGGING ANYTHING"));
  EXPECT_TRUE(errors.saw("Attempt to drop thing that was not dragged"));
  EXPECT_EQ(pv(box.pos.x), 12 * 256 + 128);

  creature_drag_thing(creature, box);
  EXPECT_TRUE(box.flags & kThingDragged);
  // Dragging takes the box from its owner, player 0, and makes it neutral.
  EXPECT_EQ(box.owner, neutral_player());
  // The creature is dragging something now, but not this thing. The refused drop must leave the
  // real load attached, or the drop of the box after it could not succeed.
  Thing& other = *create_object(at_cell(13, 13), 87, 0, -1);
  creature_drop_dragged_thing(creature, other);
  EXPECT_TRUE(errors.saw("Attempt to drop thing that was not dragged"));
  creature_drop_dragged_thing(creature, box);
  EXPECT_FALSE(box.flags & kThingDragged);
  EXPECT_FALSE(box.move_flags & kMoveBeingDragged);
  // The box is put down where the creature stands, not back in the cell it was picked up from.
  EXPECT_EQ(pv(box.pos.x), pv(creature.pos.x));
}

// Checks the bounce speed for chosen lives. The update counts life down before it reads the table,
// so life 8 is looked up as 7 and gives 0, life 1 as 0 and gives -160, and life 16 as 15 and gives
// 160. Life 17 is looked up as 16, the first value past the table, and is reported.
TEST_F(ObjectsTest, EffectElementBounceByLife) {
  int kind = 0;
  // Takes the first kind that bounces and has no follow-on, so that no second element comes into
  // play. Kinds are searched from 1, which leaves 0 free to mean none was found.
  for (int k = 1; k < kEffectElementKinds && kind == 0; ++k)
    if (effect_element_kind(k).move_type == 4 && effect_element_kind(k).follow_on_kind == 0) kind = k;
  ASSERT_NE(kind, 0);
  struct Case {
    int16_t life;  // before the update counts it down
    int16_t vz;
    bool reported;
  } cases[] = {{8, 0, false}, {1, -160, false}, {16, 160, false}, {17, 77, true}, {100, 77, true}};
  for (const Case& c : cases) {
    Thing* e = create_effect_element(at_cell(128, 128), kind, 0);
    ASSERT_NE(e, nullptr);
    e->health = c.life;
    // 77 is none of the table's expected speeds, so it shows whether the bounce wrote the
    // velocity. After a reported life it must still be there.
    e->velocity.z = 77;
    ErrorCapture errors;
    update_effect_element(*e);
    if (!c.reported) EXPECT_EQ(pv(e->velocity.z), c.vz) << c.life;
    // The message carries the life after the countdown, hence one less than the case's value.
    EXPECT_EQ(errors.saw("Illegal effect element bounce life: " + std::to_string(c.life - 1)), c.reported) << c.life;
    if (c.reported) EXPECT_EQ(pv(e->velocity.z), 77);
    delete_thing(*e);
  }
}

// Every bouncing element kind lives only as long as the bounce table runs, so none is
// ever made with a life the bounce cannot read.
TEST_F(ObjectsTest, BouncingElementKindsLiveWithinTheBounceTable) {
  for (int k = 1; k < kEffectElementKinds; ++k) {
    const EffectElementKind& row = effect_element_kind(k);
    if (row.move_type != 4) continue;
    // Life is counted down before the lookup, so a life of 0 would read below the table, while 1
    // reads entry 0.
    EXPECT_GE(row.min_life, 1) << k;
    // One below 16, the highest life that the bounce test above shows to be readable.
    EXPECT_LE(row.max_life, 15) << k;
  }
}

// The heart at cell (40, 40) of player 0, with model-5 health 1000.
class HeartTest : public ObjectsTest {
 protected:
  // Makes a heart in a known state and links it to dungeon 0, which the fall clears again when the
  // heart goes.
  void SetUp() override {
    ObjectsTest::SetUp();
    // This is the full health that the pulse is measured against: 500 counts as half, and -1000 as
    // a loss of twice the whole.
    game.settings.object_models[kModelHeart].health = 1000;
    heart_ = create_object(at_cell(40, 40), kModelHeart, 0, -1);
    ASSERT_NE(heart_, nullptr);
    heart_->state = 0;
    game.dungeons[0].heart_thing = heart_->index;
  }
  Thing* heart_ = nullptr;
};

// Below 0 health the step keeps growing with the loss, up to a whole beat a turn.
TEST_F(HeartTest, PulseStepFollowsHealth) {
  // At 0 health the step is 576, and at -1000, twice the loss, it is 1152. At -20000 the same
  // proportion would give 576 * 21 = 12096, but the step stops at 2303.
  struct Case {
    int16_t health;
    int32_t step;
  } cases[] = {{1000, 128}, {500, 329}, {1, 576}, {0, 576}, {-1000, 1152}, {-20000, 2303}};
  for (const Case& c : cases) {
    heart_->health = c.health;
    // Starting from position 0 with the direction set to 1, the position after one update is the
    // step itself.
    heart_->anim_pos = 0;
    set_thing_data_u8(*heart_, kHeartDirectionAt, 1);
    update_dungeon_heart(*heart_);
    EXPECT_EQ(pv(heart_->anim_pos), c.step) << c.health;
  }
}

// Counts updates until the heart's slot is freed; the update that frees it is the 66th. The heart
// then hands over to the dungeon's decay by setting ring 1 and its centre.
TEST_F(HeartTest, FallenHeartIsRemovedOnThe66thTurn) {
  heart_->health = 0;
  const uint16_t index = heart_->index;
  int turns = 0;
  // Goes by the index, as the thing is deleted inside the loop. The limit of 100 ends the loop if
  // the heart never goes.
  while ((thing_get(index)->flags & kThingInUse) && turns < 100) {
    // The turn moves on before each update, as the fall is spread over game turns.
    ++game.game_turn;
    ++turns;
    update_dungeon_heart(*thing_get(index));
  }
  EXPECT_EQ(turns, 66);
  EXPECT_EQ(game.dungeons[0].heart_thing, 0);
  EXPECT_EQ(game.dungeons[0].destruction_stage, 0);
  EXPECT_EQ(game.dungeons[0].destruction_ring, 1);
  // The ring's centre is the heart's map cell.
  EXPECT_EQ(game.dungeons[0].destruction_ring_x, 40);
  EXPECT_EQ(game.dungeons[0].destruction_ring_y, 40);
}

// Rings are squares around the heart's slab, one for each even turn. The test checks one ring
// closely, then runs the rest and looks at their far reach, at another player's slab and at the
// slabs next to the centre.
TEST_F(ObjectsTest, DecayRingsRunFrom2To84OverTheDeadPlayersClaimedFloorOnly) {
  std::vector<std::string> rows(85, std::string(85, 'c'));
  std::vector<std::string> owners(85, std::string(85, '0'));
  // Rows come first, so this is slab x 44, y 40, which lies in ring 4.
  owners[40][44] = '1';  // another player's slab inside the rings
  ASSERT_EQ(datakit::build_ascii_map(game, rows, owners), "");
  Dungeon& d = game.dungeons[0];
  d.destruction_ring = 1;
  // A slab is three cells wide, so cells 120 to 122 all belong to slab 40: 121 / 3 and 122 / 3
  // both give 40.
  d.destruction_ring_x = 121;  // a map cell of slab (40, 40)
  d.destruction_ring_y = 122;
  // An even turn, on which the decay advances.
  game.game_turn = 2000;
  auto claimed = [](int sx, int sy) {
    return slab_kind_attributes(slab_at(uint32_t(sx), uint32_t(sy)).slab).category == kSlabCategoryClaimed;
  };
  // The ring goes from 1 to 2. Slabs (42, 40) and (38, 38) are both two away, the second
  // diagonally, and lose their claim; (41, 41) is one away and (43, 40) three, so both keep it.
  dungeon_destruction_update();  // ring 2
  EXPECT_TRUE(claimed(41, 41));
  EXPECT_FALSE(claimed(42, 40));
  EXPECT_FALSE(claimed(38, 38));
  EXPECT_TRUE(claimed(43, 40));
  ++game.game_turn;
  dungeon_destruction_update();  // odd turn: nothing
  EXPECT_TRUE(claimed(43, 40));
  // Turns 2002 to 2201 hold 100 even ones, more than the 82 that rings 3 to 84 need.
  for (int i = 0; i < 200; ++i) {
    ++game.game_turn;
    dungeon_destruction_update();
  }
  // Slab 83 is still on the map of 85, while the opposite side of the same ring would be at -3. A
  // ring partly off the map must still work on the part that is on it.
  EXPECT_FALSE(claimed(40 + 43, 40)) << "ring 43 on the map";
  EXPECT_TRUE(claimed(44, 40)) << "player 1's slab";
  // One slab from the centre: the decay starts at ring 2, so this one keeps its claim to the end.
  EXPECT_TRUE(claimed(40, 41));
  EXPECT_GE(d.destruction_ring, 85);
}

// A lair, and a torture device in use, grow by 32 a turn towards 300 + 15 x the level
// of the creature they hold, and shrink back to the model's size when it is gone.
TEST_F(ObjectsTest, LairsAndTortureDevicesSizeToTheirCreature) {
  Thing& creature = *create_creature(at_cell(30, 30), 1, 0);
  // Level 4 makes the target 300 + 15 * 4 = 360.
  person_of(creature)->experience_level = 4;
  for (int model : {57, 85, 125, 126}) {
    SCOPED_TRACE(model);
    Thing& o = *create_object(at_cell(20, 20), uint16_t(model), 0, -1);
    const int32_t own = object_model_info(model).sprite_size;
    set_thing_data_u16(o, kLairCreatureAt, creature.index);
    // From 300 the first update reaches 332. The next would reach 364 but is held at the target,
    // 360.
    set_thing_data_u16(o, kLairSizeAt, 300);
    update_object(o);
    EXPECT_EQ(int16_t(thing_data_u16(o, kLairTargetAt)), 360);
    EXPECT_EQ(int16_t(thing_data_u16(o, kLairSizeAt)), 332);
    update_object(o);
    EXPECT_EQ(int16_t(thing_data_u16(o, kLairSizeAt)), 360);
    EXPECT_EQ(int32_t(o.sprite_size), 360);
    // A creature index of 0 means the object holds nobody. The size must come to rest exactly on
    // the model's own, without overshooting it.
    set_thing_data_u16(o, kLairCreatureAt, 0);
    for (int turn = 0; turn < 40; ++turn) update_object(o);
    EXPECT_EQ(int16_t(thing_data_u16(o, kLairSizeAt)), own);
    delete_thing(o);
  }
}

// An orbit object within 512 of its creature on each axis, 512 included, steers towards
// it; one farther off jumps back beside it.
TEST_F(ObjectsTest, AnOrbitObjectSteersWithin512AndJumpsBackBeyond) {
  Thing& creature = *create_creature(at_cell(30, 30), 1, 0);
  // The last distance that counts as near and the first that does not.
  for (int off : {512, 513}) {
    SCOPED_TRACE(off);
    Coord3d from = creature.pos;
    // The offset is along x alone, so the y distance is 0 and cannot decide the case.
    from.x = static_cast<uint16_t>(from.x + off);
    Thing& o = *create_object(from, uint16_t(kModelArmourOrbit), 0, -1);
    set_thing_data_u16(o, kOrbitCreatureAt, creature.index);
    set_thing_data_u8(o, kOrbitSlotAt, 0);
    update_object(o);
    // Steering leaves x unchanged on this first turn, whereas a jump shows at once: x comes within
    // 64 of the creature.
    if (off == 512) EXPECT_EQ(int32_t(o.pos.x), int32_t(from.x));
    else EXPECT_LT(int32_t(o.pos.x), int32_t(creature.pos.x) + 64);
    delete_thing(o);
  }
}

// Drops a pot of player 1 on floor claimed by player 0. Cell (10, 10) lies in slab (3, 3), well
// inside the map built here.
TEST_F(ObjectsTest, DroppedGoldFillsOwnTreasuryButNotAnEnemys) {
  std::vector<std::string> rows(30, std::string(30, 'c'));
  std::vector<std::string> owners(30, std::string(30, '0'));
  ASSERT_EQ(datakit::build_ascii_map(game, rows, owners), "");
  // An enemy-owned drop in player 0's floor without a room: it keeps its gold.
  Thing& pile = gold(kModelGoldPot, 500, 10, 10);
  pile.owner = 1;
  pile.state = kObjectStateDropped;
  // The state the object is to take once it has landed; the update must leave it in state 0 with
  // its gold intact.
  pile.pending_state = 0;
  update_dropped_object(pile);
  ASSERT_TRUE(pile.flags & kThingInUse);
  EXPECT_EQ(thing_gold(pile), 500);
  EXPECT_EQ(pile.state, 0);
}

// When the banner changes direction it goes on from the mirrored frame, the frame count less the
// current one, so the movement does not jump: 8 - 2 = 6, then 8 - 1 = 7, then 8 - 3 = 5.
TEST_F(ObjectsTest, BannerAnimationsMirrorTheRunningOne) {
  Thing& banner = *create_object(at_cell(20, 20), kModelBanner, 0, -1);
  game.players[0].banner_thing = banner.index;
  call_to_arms_object_raise(banner);
  EXPECT_EQ(banner.state, kBannerRaising);
  const int frames = 8;
  banner.frame_count = frames;
  banner.current_frame = 2;
  call_to_arms_object_lower(banner);
  EXPECT_EQ(banner.state, kBannerLowering);
  EXPECT_EQ(banner.current_frame, frames - 2);
  // Set again before each switch, so that the mirror is worked out from 8 whatever count the last
  // switch left.
  banner.frame_count = frames;
  banner.current_frame = 1;
  call_to_arms_object_raise(banner);
  EXPECT_EQ(banner.current_frame, frames - 1);
  banner.frame_count = frames;
  banner.current_frame = 3;
  call_to_arms_object_lower_to_move(banner);
  EXPECT_EQ(banner.state, kBannerMoving);
  EXPECT_EQ(banner.current_frame, frames - 3);
  // A banner that is not its owner's is freed.
  game.players[0].banner_thing = 0;
  // The player's link was cleared above, so the update frees the banner and returns -1.
  EXPECT_EQ(update_call_to_arms_object(banner), -1);
}

}  // namespace

namespace {

// Gives player 0 a sight object of age 0, linked both ways: the dungeon knows the thing, and both
// hold the same starting turn.
class SightTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    game.game_config.values[kRoomConfigRows + 5 * kPowerConfigValues + 10] = 64;  // open for 64 turns at level 0
    sight_ = create_object(at_cell(128, 128), kModelSight, 0, -1);
    ASSERT_NE(sight_, nullptr);
    Dungeon& d = game.dungeons[0];
    d.sight_thing = sight_->index;
    d.sight_level = 0;
    d.sight_start_turn = static_cast<int32_t>(game.game_turn);
    sight_->creation_turn = game.game_turn;
  }
  // Updates first and advances the turn afterwards, so the first update sees age 0. The count
  // includes the update that frees the object, and the limit ends the loop if none does.
  int run_until_gone(int limit) {
    const uint16_t index = sight_->index;
    int turns = 0;
    while ((thing_get(index)->flags & kThingInUse) && turns < limit) {
      update_sight_object(*thing_get(index));
      ++game.game_turn;
      ++turns;
    }
    return turns;
  }
  Thing* sight_ = nullptr;
};

// The update before the loop does not advance the turn, so it adds nothing to the count. Ages 0 to
// 63 are open, 64 to 67 closing, and the update at age 68 ends the sight: 69 in all.
TEST_F(SightTest, OpensClosesAndEnds) {
  Dungeon& d = game.dungeons[0];
  update_sight_object(*sight_);
  EXPECT_EQ(d.sight_mask[13 * kSightMaskSide + 13], 1);  // the first points lie on its own cell
  // Open for 64 turns, closing for 4 (level 0), then gone and the mask cleared.
  EXPECT_EQ(run_until_gone(200), 64 + 4 + 1);
  EXPECT_EQ(d.sight_thing, 0);
  for (uint8_t b : d.sight_mask) ASSERT_EQ(b, 0);
}

// The opening rays are drawn in the owner's colour, the heroes' included.
TEST_F(SightTest, RaysAreOfTheOwnersColour) {
  game.players[0].current_camera = 0;  // elements are made near a camera
  game.players[0].cameras[0].x = 128 * 256;
  game.players[0].cameras[0].y = 128 * 256;
  struct Case {
    int owner;
    int element;
  };
  // Each case pairs an owner with the element model its rays must have.
  for (const Case c : {Case{0, 43}, Case{3, 88}, Case{4, 60}}) {
    Thing* sight = create_object(at_cell(128, 128), kModelSight, uint16_t(c.owner), -1);
    ASSERT_NE(sight, nullptr);
    Dungeon& d = game.dungeons[c.owner];
    d.sight_thing = sight->index;
    d.sight_start_turn = static_cast<int32_t>(game.game_turn);
    sight->creation_turn = game.game_turn;
    // Elements of any other model are counted too, so a ray in a wrong colour fails the test even
    // when right ones are present.
    int rays = 0, others = 0;
    update_sight_object(*sight);
    for (const Thing& t : game.things) {
      if (!(t.flags & kThingInUse) || t.thing_class != kThingEffectElement) continue;
      (t.model == c.element ? rays : others) += 1;
    }
    EXPECT_GT(rays, 0) << c.owner;
    EXPECT_EQ(others, 0) << c.owner;
    // Leftover elements would be counted for the next owner, so they go before the sight is
    // deleted.
    for (Thing& t : game.things)
      if ((t.flags & kThingInUse) && t.thing_class == kThingEffectElement) delete_thing(t);
    delete_thing(*sight);
  }
}

TEST_F(SightTest, RecastMovesTheObjectAndStartsAgain) {
  Dungeon& d = game.dungeons[0];
  // This flag asks for a recast at the stored cell. It must be cleared once served, or the sight
  // would start again each time it ran out.
  d.dungeon_flags |= 0x04;
  d.sight_recast_x = 140;
  d.sight_recast_y = 120;
  // Age 68 is the turn on which the sight would otherwise end, as the test of its full run shows.
  // With a recast waiting it moves to the middle of cell 140 and its time starts afresh.
  game.game_turn += 68;
  EXPECT_EQ(update_sight_object(*sight_), 1);
  EXPECT_TRUE(sight_->flags & kThingInUse);
  EXPECT_EQ(pv(sight_->pos.x), 140 * 256 + 128);
  EXPECT_EQ(pv(d.sight_start_turn), static_cast<int32_t>(game.game_turn));
  EXPECT_FALSE(d.dungeon_flags & 0x04);
}

}  // namespace
