/*
 * Checks the functions that make things: objects, creatures, corpses, effect elements, doors,
 * traps, shots and hazards. The tests share the global game structure, which the makers read for
 * settings, turn and random seed, so a test writes those values before it calls a maker. It then
 * compares the returned thing, and often the list heads, counts or player totals the maker also
 * changes. Where a value is random, the test steps the same seed itself and so fixes both the
 * order and the number of draws. Refused calls must return null and leave no thing slot taken.
 */
#include <gtest/gtest.h>

#include "support/packed_value.h"

#include "core/records/person.h"
#include "creatures/shot_model.h"
#include "kernel/game_support.h"
#include "kernel/INITS.h"
#include "render/LIGHT.h"
#include "core/model_tables.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel_fixture.h"
#include "support/error_capture.h"
#include "rooms/doors.h"
#include "rooms/traps.h"

namespace {

using ThingCreation = KernelTest;

// Each call has one argument just past its range or otherwise invalid: object model 0 or 135,
// owner 9, creature kind 32, corpse mode 3, door orientation 2. The ten calls must give ten
// reports in all, so a call added here changes the count below.
TEST_F(ThingCreation, ArgumentsOutOfRangeGiveNoneWithAReport) {
  ErrorCapture errors;
  EXPECT_EQ(create_object(kMiddle, 0, 0, kNoParent), nullptr);
  EXPECT_EQ(create_object(kMiddle, 135, 0, kNoParent), nullptr);
  EXPECT_EQ(create_object(kMiddle, 10, 9, kNoParent), nullptr);
  EXPECT_EQ(create_shot(kMiddle, 30, 0), nullptr);
  EXPECT_EQ(create_effect_element(kMiddle, 100, 0), nullptr);
  EXPECT_EQ(create_creature(kMiddle, 32, 0), nullptr);
  EXPECT_EQ(create_dead_creature(kMiddle, 5, 3, 0, 0), nullptr);
  EXPECT_EQ(create_trap(kMiddle, 7, 0), nullptr);
  EXPECT_EQ(create_door(kMiddle, 1, 2, 0, 0), nullptr);
  EXPECT_EQ(create_effect_generator(kMiddle, 0, 5, 0, kNoParent), nullptr);
  EXPECT_EQ(pv(errors.all().size()), 10u);
  // No slot may stay taken: a maker that allocated before checking its arguments would have to
  // give the slot back.
  EXPECT_EQ(pv(game.free_things.used), 0);
}

// The general maker passes on just some classes. Effect generators and doors give null here
// although their own makers accept them, and so does class 10.
TEST_F(ThingCreation, CreateThingDispatchesByClass) {
  EXPECT_EQ(create_thing(kMiddle, kThingEffectGenerator, 1, 0, kNoParent), nullptr);
  EXPECT_EQ(create_thing(kMiddle, kThingDoor, 1, 0, kNoParent), nullptr);
  EXPECT_EQ(create_thing(kMiddle, 10, 1, 0, kNoParent), nullptr);
  Thing* o = create_thing(kMiddle, kThingObject, 10, 1, kNoParent);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(pv(o->thing_class), kThingObject);
  Thing* s = create_thing(kMiddle, kThingAmbientSound, 4, 1, kNoParent);
  ASSERT_NE(s, nullptr);
  // An ambient sound made without a parent names itself as parent, where an object stores 0xFFFF.
  EXPECT_EQ(pv(s->parent), pv(s->index));
  EXPECT_EQ(pv(s->creation_turn), 0u);
  EXPECT_EQ(pv(game.thing_lists[kListAmbientSounds].count), 1);
}

// An object model's light bytes lie as a light description: the third byte is the
// flicker and the flags byte makes the light dynamic (the heart's, model 5).
TEST_F(ThingCreation, AnObjectsLightTakesItsFlickerAndKindFromTheModel) {
  // Fills the model settings that create_object reads, so it has to run before the loop.
  init_object_model_settings();
  for (const auto& [model, dynamic] : {std::pair{5, true}, std::pair{2, false}}) {
    const Thing* lit = create_object(kMiddle, static_cast<uint16_t>(model), 2, kNoParent);
    ASSERT_NE(lit, nullptr);
    const Light* light = light_get(lit->light);
    ASSERT_NE(light, nullptr) << model;
    // The flicker sits above the lowest bit, which belongs to something else: a flicker of 5 is
    // stored as 10 or 11, and the shift drops that bit.
    EXPECT_EQ(light->list_flicker >> 1, 5) << model;
    EXPECT_EQ((light->flags & kLightDynamic) != 0, dynamic) << model;
  }
}

TEST_F(ThingCreation, ObjectTakesItsModelAndSettings) {
  game.game_turn = 44;
  // Wider than the thing's health field on purpose: only the low 16 bits arrive, so 0x12345
  // becomes 0x2345, or 9029.
  game.settings.object_models[10].health = 0x12345;
  game.settings.object_models[10].no_movement = 1;
  // A radius other than zero in the model is what makes the object take a light, checked below.
  game.settings.object_models[10].light_radius = 512;
  Thing* o = create_object(kMiddle, 10, 2, kNoParent);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(pv(o->parent), 0xFFFF);
  EXPECT_EQ(pv(o->owner), 2);
  EXPECT_EQ(pv(o->creation_turn), 44u);
  EXPECT_EQ(pv(o->health), 0x2345);
  EXPECT_TRUE(o->physics_flags & kPhysNoMovement);
  EXPECT_TRUE(o->physics_flags & kPhysStopOnGround);
  EXPECT_EQ(pv(o->ground_friction), 204);
  EXPECT_EQ(pv(o->air_friction), 51);
  EXPECT_NE(pv(o->light), 0);
  EXPECT_EQ(pv(o->solid_width), pv(object_model_info(10).solid_width));
  EXPECT_EQ(pv(o->second_width), pv(o->solid_width));
  // A new object goes to the front of its class list.
  EXPECT_EQ(pv(game.thing_lists[kListObjects].head), pv(o->index));
  // Model 43 copies this into its own data when it is made, so it must be set before the call.
  game.level_values.gold_per_hoard = 250;
  Thing* gold = create_object(kMiddle, 43, 2, 7);
  EXPECT_EQ(thing_data_u32(*gold, 0), 250u);
  EXPECT_EQ(pv(gold->parent), 7);
  Thing* shaded = create_object(kMiddle, 33, 2, kNoParent);
  // Bits 4 and 5 of the draw flags hold a two-bit value; 0x20 among the flags reads as 2.
  EXPECT_EQ(pv((shaded->draw_flags >> 4) & 3), 2);
}

// A gate's number is one byte in its data, with 0 meaning none, so 255 gates can be numbered. The
// next one is still made but keeps 0 and a report is given.
TEST_F(ThingCreation, HeroGatesGetTheLowestFreeNumber) {
  ErrorCapture errors;
  for (int n = 1; n <= 255; ++n) {
    Thing* gate = create_object(kMiddle, 49, 4, kNoParent);
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(thing_data_u8(*gate, 0), n);
  }
  EXPECT_TRUE(errors.all().empty());
  Thing* extra = create_object(kMiddle, 49, 4, kNoParent);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(thing_data_u8(*extra, 0), 0);
  EXPECT_TRUE(errors.saw("Could not allocate number for hero door"));
  // Relies on the gates being the first things made, so that slot 3 holds the gate numbered 3. The
  // following gate must fill that gap, not count on from the highest number.
  delete_thing(game.things[3]);  // gate number 3 is free again
  EXPECT_EQ(thing_data_u8(*create_object(kMiddle, 49, 4, kNoParent), 0), 3);
}

TEST_F(ThingCreation, EffectElementDrawsSizeFromTheFirstValueAndSpeedFromTheSecond) {
  const int kind = 3;  // no size change
  const EffectElementKind& k = effect_element_kind(kind);
  ASSERT_GT(pv(k.min_life), 0);
  game.game_seed = 4242;
  // The three values are worked out before the call, in the order the maker draws them: size,
  // speed, life. Swapping two draws in the maker would break the checks below.
  const uint32_t first = seed_step(4242);
  const uint32_t second = seed_step(first);
  const uint32_t third = seed_step(second);
  Thing* e = create_effect_element(kMiddle, kind, 0);
  ASSERT_NE(e, nullptr);
  // The range includes both ends, hence the + 1: with sizes 10 to 14, a draw of 23 gives 10 + 23 %
  // 5 = 13.
  EXPECT_EQ(pv(e->sprite_size), pv(k.min_size + first % (k.max_size - k.min_size + 1)));
  EXPECT_EQ(pv(e->anim_speed), pv(k.min_speed + second % (k.max_speed - k.min_speed + 1)));
  EXPECT_EQ(pv(e->health), pv(k.min_life + static_cast<int32_t>(third % (k.max_life - k.min_life + 1))));
  // The seed stands at the third value, so exactly three draws were made; a further one would
  // shift every later random result in the game.
  EXPECT_EQ(pv(game.game_seed), third);
  EXPECT_EQ(pv(e->mapwho_next), 0);

  // With the seed put back, a second element must come out the same, which shows that the first
  // left nothing behind that affects these values.
  game.game_seed = 4242;
  Thing* twin = create_effect_element(kMiddle, kind, 0);
  EXPECT_EQ(pv(twin->anim_speed), pv(e->anim_speed));
  EXPECT_EQ(pv(twin->sprite_size), pv(e->sprite_size));
  EXPECT_EQ(pv(twin->health), pv(e->health));
}

TEST_F(ThingCreation, EffectElementSizeChangeAndInvisibleKinds) {
  Thing* grow = create_effect_element(kMiddle, 7, 0);  // mode 1
  const EffectElementKind& k7 = effect_element_kind(7);
  ASSERT_EQ(pv(k7.size_change_mode), 1);
  EXPECT_EQ(pv(grow->start_size), pv(k7.min_size));
  EXPECT_EQ(pv(grow->sprite_size), pv(k7.min_size));
  // A growing element starts at its smallest size and spreads the growth over its life in whole
  // steps: from 100 to 400 over 30 turns is 10 a turn. The division drops any remainder.
  EXPECT_EQ(pv(grow->size_step), pv((k7.max_size - k7.min_size) / grow->health));
  Thing* swing = create_effect_element(kMiddle, 11, 0);  // mode 2
  ASSERT_EQ(pv(effect_element_kind(11).size_change_mode), 2);
  EXPECT_TRUE(swing->draw_class & 0x02);
  // Read after the two elements above are made, so that only the hidden element's draws are
  // measured.
  const uint32_t seed = game.game_seed;
  Thing* hidden = create_effect_element(kMiddle, 2, 0);
  EXPECT_TRUE(hidden->draw_flags & kDrawHidden);
  EXPECT_EQ(pv(game.game_seed), seed_step(seed));  // only the life was drawn
}

// The limit is inclusive: 6144 units, or 24 cells of 256, still makes the element, and one unit
// more gives null. Callers must therefore expect null even for valid arguments.
TEST_F(ThingCreation, EffectElementFarFromEveryCameraIsNotMade) {
  EXPECT_EQ(pv(create_effect_element({kMiddle.x, static_cast<uint16_t>(kMiddle.y + 6145), 0}, 5, 0)), nullptr);
  EXPECT_NE(pv(create_effect_element({kMiddle.x, static_cast<uint16_t>(kMiddle.y + 6144), 0}, 5, 0)), nullptr);
}

TEST_F(ThingCreation, DeadCreatureOfLevelNineInModeOne) {
  Thing* body = create_dead_creature(kMiddle, 14, 1, 1, 9);
  ASSERT_NE(body, nullptr);
  // Level 9 adds 135 to the 300 that the level 0 corpse below has, which comes to 15 a level.
  EXPECT_EQ(pv(body->sprite_size), 435);
  EXPECT_EQ(pv(body->state), 1);
  EXPECT_EQ(pv(body->anim_speed), 128);
  // The body's health comes from its graphic, scaled by the same 128 it has as animation speed,
  // and not from the creature's own health.
  EXPECT_EQ(pv(body->health), 3 * graphic_width_scaled(creature_anim_sprite(*body, 15), 128));
  // The level is kept in the first data byte, so that it outlives the creature's own record.
  EXPECT_EQ(thing_data_u8(*body, 0), 9);
  Thing* lying = create_dead_creature(kMiddle, 14, 2, 1, 0);
  EXPECT_EQ(pv(lying->state), 2);
  EXPECT_EQ(pv(lying->sprite_size), 300);
}

TEST_F(ThingCreation, CreatureTakesARecordAndDrawsItsNameParts) {
  game.game_seed = 77;
  game.creature_stats[14].health = 100;
  // Column 0 is the score of a newly made creature; it is added to the owner's dungeon at
  // creation.
  game.level_values.creature_scores[14][0] = 9;
  Thing* c = create_creature(kMiddle, 14, 1);
  ASSERT_NE(c, nullptr);
  Person* p = person_get(c->person);
  ASSERT_NE(p, nullptr);
  const uint32_t first = seed_step(77);
  const uint32_t second = seed_step(first);
  // The first draw picks a part from 17 to 29 and the second one from 0 to 6, so the order of the
  // two draws matters.
  EXPECT_EQ(pv(p->name_parts[0]), 17 + first % 13);
  EXPECT_EQ(pv(p->name_parts[1]), second % 7);
  EXPECT_EQ(pv(c->health), 100);
  EXPECT_EQ(pv(p->max_health), 100);
  EXPECT_EQ(pv(p->killing_player), 255);
  EXPECT_TRUE(c->flags & kThingInOwnerList);
  EXPECT_EQ(pv(game.dungeons[1].score), 9);
  EXPECT_EQ(pv(game.thing_lists[kListCreatures].count), 1);
  Thing* neutral = create_creature(kMiddle, 14, 5);
  ASSERT_NE(neutral, nullptr);
  // Player 5 is the neutral side; its creature must not raise player 1's score.
  EXPECT_EQ(pv(game.dungeons[1].score), 9);
}

TEST_F(ThingCreation, CreatureRefusedWhenNoRecordIsFreeTakesNothing) {
  ErrorCapture errors;
  // Uses up every creature record while the thing slots stay free, so the creation below can fail
  // only for want of a record.
  while (alloc_creature_control() != nullptr) {
  }
  EXPECT_EQ(create_creature(kMiddle, 3, 0), nullptr);
  EXPECT_TRUE(errors.saw(
      "'Told You So' error! Cannot create creature because there are too many fucking things allocated."));
  // A thing slot taken before the record was found missing must be given back, or each refusal
  // would lose one.
  EXPECT_EQ(pv(game.free_things.used), 0);
}

// A slab is three cells of 256, or 768 units. Here x 1000 lies in slab 1 and y 2000 in slab 2, so
// the door moves to 768 + 384 = 1152 and 1536 + 384 = 1920. The height passed in, 77, is replaced
// by 384.
TEST_F(ThingCreation, DoorMovesToItsSlabCentre) {
  Thing* door = create_door({1000, 2000, 77}, 2, 1, 0, 1);
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(pv(door->pos.x), 768 + 384);
  EXPECT_EQ(pv(door->pos.y), 2 * 768 + 384);
  EXPECT_EQ(pv(door->pos.z), 384);
  EXPECT_EQ(pv(door->state), 2);
  EXPECT_EQ(thing_data_u16(*door, kDoorOrientationByte), 1);
  EXPECT_EQ(thing_data_u8(*door, kDoorLockedByte), 1);
  EXPECT_EQ(pv(door->health), door_health(2, 1));
  EXPECT_EQ(pv(game.dungeons[0].door_count), 1);
}

// Each trap kind is made as its row gives it: the boulder alone is large, tough and
// drawn unshaded; every kind starts at a random frame and none carries a light.
TEST_F(ThingCreation, TrapsTakeTheirKindsLook) {
  // The columns follow the order of the checks in the loop. Kinds 2 and 5 share a graphic, as do 3
  // and 6, so the graphic alone does not tell the kinds apart.
  struct Case {
    int kind, health, graphic, speed, size, width, height;
    bool unshaded;
  } cases[] = {{1, 128, 861, 0, 384, 640, 512, true}, {2, 1, 844, 256, 256, 0, 0, false},
               {3, 1, 845, 256, 256, 0, 0, false},    {4, 1, 846, 256, 256, 0, 0, false},
               {5, 1, 844, 256, 256, 0, 0, false},    {6, 1, 845, 256, 256, 0, 0, false}};
  for (const Case& c : cases) {
    Thing* trap = create_trap(kMiddle, c.kind, 1);
    ASSERT_NE(trap, nullptr) << c.kind;
    EXPECT_EQ(pv(trap->health), c.health) << c.kind;
    EXPECT_EQ(pv(trap->graphic), c.graphic) << c.kind;
    EXPECT_EQ(pv(trap->anim_speed), c.speed) << c.kind;
    EXPECT_EQ(pv(trap->sprite_size), c.size) << c.kind;
    EXPECT_EQ(pv(trap->solid_width), c.width) << c.kind;
    EXPECT_EQ(pv(trap->solid_height), c.height) << c.kind;
    EXPECT_EQ((trap->draw_flags & kDrawFullLight) != 0, c.unshaded) << c.kind;
    EXPECT_EQ(trap->draw_flags & 0x40, 0) << c.kind;
    EXPECT_EQ(pv(trap->light), 0) << c.kind;
  }
}

TEST_F(ThingCreation, TrapShotAndGenerator) {
  game.game_turn = 500;
  Thing* trap = create_trap(kMiddle, 4, 1);
  ASSERT_NE(trap, nullptr);
  EXPECT_EQ(thing_data_u8(*trap, kTrapShotsByte), 0);
  // A new trap has no shots, and its reload turn is the turn it was made.
  EXPECT_EQ(thing_data_u32(*trap, kTrapReloadTurnByte), 500u);
  EXPECT_EQ(pv(trap->health), 1);
  // A shot's lifetime becomes its health, so the model must be changed before the shot is made.
  shot_model[4].lifetime = 33;
  Thing* shot = create_shot(kMiddle, 4, 1);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(pv(shot->health), 33);
  EXPECT_EQ(pv(game.thing_lists[kListShots].head), pv(shot->index));
  Thing* gen = create_effect_generator(kMiddle, 3, 1200, 1, kNoParent);
  ASSERT_NE(gen, nullptr);
  // Held in 16 bits: 1200 would not fit in a byte.
  EXPECT_EQ(thing_data_u16(*gen, 0), 1200);
  EXPECT_EQ(pv(gen->health), -1);
  EXPECT_TRUE(gen->draw_flags & kDrawHidden);
}

TEST_F(ThingCreation, PowerHazardRecordsItsDuration) {
  // Index 159 holds the hazard's duration, which is read once at creation; a later change would
  // not reach this hazard.
  game.game_config.values[7 * 19 + 26] = 150;
  Thing* h = create_class13_thing({0x1234, 0x5678, 0}, 3, 2);
  ASSERT_NE(h, nullptr);
  // The first two data bytes are the cell it was made on, taken from the high bytes of its
  // position: 0x1234 lies in cell 0x12. The level follows in byte 2 and the duration in bytes 3
  // and 4.
  EXPECT_EQ(thing_data_u8(*h, 0), 0x12);
  EXPECT_EQ(thing_data_u8(*h, 1), 0x56);
  EXPECT_EQ(thing_data_u8(*h, 2), 3);
  EXPECT_EQ(thing_data_u16(*h, 3), 150);
  EXPECT_EQ(pv(h->health), 150);
  // The duration is kept in three places: the hazard's data holds the full length, its health
  // starts from it, and the owner's dungeon gets it too.
  EXPECT_EQ(pv(game.dungeons[2].power_hazard_turns), 150);
}

}  // namespace
