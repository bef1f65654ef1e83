/*
 * Hits, heals, levels up and kills creatures in a game held in memory, then reads the creature,
 * the dungeons' counters and the thing table for the outcome. A test first changes the per-kind
 * stats and then makes its creature, because the maximum health is worked out when the level is
 * set. The death tests reuse that setup and call kill_creature with different flags and
 * surroundings, which lead to a corpse, no remains, a knocked-out creature or a return at the
 * lair. Corpses, pots and effects are found by walking game.things, so a loop that counts corpses
 * deletes them before its next round.
 */
#include "creatures/creature_kinds.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/player.h"
#include "creature_fixture.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/possession_and_hand.h"
#include "core/install_config.h"
#include "core/packet_file_state.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "support/error_capture.h"

// Every kind starts from a base health of 100, so an expected maximum such as 135 reads directly
// as a percentage of the base.
class Damage : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    for (int k = 1; k < kCreatureKinds; ++k) {
      game.creature_stats[k].health = 100;
      game.dungeons[0].max_level_of_kind[k] = 10;
      game.dungeons[1].max_level_of_kind[k] = 10;
    }
  }
  // The stats of the kind must be changed before this call: setting the level derives the maximum
  // health from them. The reference points at the creature's slot and is no longer a living
  // creature once a kill has freed it.
  Thing& fresh(int kind, int owner, int level = 0) {
    Thing& t = make(kind, owner);
    set_creature_level(t, level);
    return t;
  }
};

TEST_F(Damage, ArmourLetsThroughItsShareAndAtLeastOne) {
  struct Case {
    uint8_t armour;
    uint8_t spell_flags;
    int32_t damage;
    int expected_loss;
  };
  // Armour takes armour/256 of the damage and counts as 200 at most: 256 damage against 200 or 255
  // alike leaves 56. Spell flag 4 adds a quarter to the armour, so 100 becomes 125 and 256 - 125 =
  // 131 gets through. A hit of 1 against 255 would round to nothing but still costs 1, while a hit
  // of 0 costs 0.
  const Case cases[] = {
      {0, 0, 1, 1},   {255, 0, 1, 1},  {0, 0, 60, 60},   {200, 0, 256, 56},
      {255, 0, 256, 56}, {100, 0, 256, 156}, {100, 4, 256, 131}, {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    game.creature_stats[2].armour = c.armour;
    Thing& t = fresh(2, 0, 3);
    person(t).spell_flags = c.spell_flags;
    const int before = t.health;
    creature_apply_damage(t, c.damage, 1);
    EXPECT_EQ(before - t.health, +c.expected_loss) << int(c.armour) << " " << c.damage;
  }
}

TEST_F(Damage, HugeHitsClampAndNameTheKiller) {
  Thing& t = fresh(2, 0);
  creature_apply_damage(t, 1 << 30, 1);
  // Health is a 16-bit value: 100 less 2^30 has to stop at -32768, or the cut to 16 bits would
  // give some unrelated number. The unary plus passes gtest a promoted copy of the field instead
  // of a reference to it.
  EXPECT_EQ(+t.health, -32768);
  EXPECT_EQ(+person(t).killing_player, 1);
  creature_apply_damage(t, 5, 0);  // already below zero: nothing
  EXPECT_EQ(+person(t).killing_player, 1);
  Thing& u = fresh(2, 0);
  // An unconscious creature takes no damage at all, so its health stays at 100.
  person(u).person_state_flags |= kPersonUnconscious;
  creature_apply_damage(u, 50, 1);
  EXPECT_EQ(+u.health, 100);
}

TEST_F(Damage, LevelsGrowTheMaximumAndKeepTheShare) {
  Thing& t = fresh(2, 0, 3);
  // Each level adds 35 percent of the base: 100 + 3 × 35 = 205. The heal of 500 below stops at
  // that maximum.
  EXPECT_EQ(+person(t).max_health, 205);
  t.health = 100;
  creature_heal(t, 500);
  EXPECT_EQ(+t.health, 205);
  Thing& h = fresh(2, 0, 0);
  h.health = 50;
  // Half of the old maximum stays half of the new one: 50 of 100 becomes 50 × 135 / 100 = 67,
  // rounded down.
  set_creature_level_stats(h, 1);
  EXPECT_EQ(+person(h).max_health, 135);
  EXPECT_EQ(+h.health, 67);
  EXPECT_EQ(+h.sprite_size, 315);
  game.creature_stats[3].health = 30000;
  ErrorCapture errors;
  // 30000 grown by nine levels of 35 percent would be 124500, beyond 16 bits, so the maximum is
  // held at 32767 and an error is reported.
  Thing& big = fresh(3, 0, 9);
  EXPECT_EQ(+person(big).max_health, 32767);
  EXPECT_TRUE(errors.saw("Maximum health out of range"));
}

TEST_F(Damage, LevelUpSpendsExperienceAndGrowsUp) {
  game.creature_stats[2].experience_for_level[0] = 2;
  Thing& t = fresh(2, 0);
  // Thresholds count in units of 256: level 0 asks for 2 × 256 = 512, which is taken from 600 and
  // leaves 88. The check only spends the experience and marks the creature;
  // creature_process_level_up then raises the level.
  person(t).experience = 600;
  EXPECT_EQ(creature_check_level_up(t), 1);
  EXPECT_EQ(+person(t).experience, 88u);
  EXPECT_EQ(creature_process_level_up(t), 1);
  EXPECT_EQ(+person(t).experience_level, 1);

  // Level 9 without a grown-up kind: spent, no flag.
  game.creature_stats[2].experience_for_level[9] = 1;
  set_creature_level(t, 9);
  person(t).experience = 300;
  EXPECT_EQ(creature_check_level_up(t), 1);
  EXPECT_EQ(person(t).creature_flags & kCreatureLevelUp, 0);

  // A neutral creature spends the experience but never gets the flag.
  game.creature_stats[4].experience_for_level[0] = 1;
  Thing& n = fresh(4, 5);
  person(n).experience = 256;
  EXPECT_EQ(creature_check_level_up(n), 1);
  EXPECT_EQ(person(n).creature_flags & kCreatureLevelUp, 0);
}

TEST_F(Damage, GrowingUpMovesThePossession) {
  game.creature_stats[2].grow_up_kind = 6;
  // The stat counts levels from one and the creature from zero, so 3 here becomes experience_level
  // 2 below.
  game.creature_stats[2].grow_up_level = 3;
  Thing& old = fresh(2, 0, 9);
  Player& p = game.players[0];
  p.work_state = 11;
  ASSERT_EQ(control_creature_directly(0, old), 1);
  person(old).creature_flags |= kCreatureLevelUp;
  // -1 stands for a change of kind, against 1 for a plain level-up and 0 for a refused one. After
  // it the creature is looked up through the player's controlled_thing, not through the old
  // reference.
  EXPECT_EQ(creature_process_level_up(old), -1);
  Thing* grown = thing_get(p.controlled_thing);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(+grown->model, 6);
  EXPECT_EQ(+person_of(*grown)->experience_level, 2);
  EXPECT_NE(grown->flags & kThingControlled, 0);
  game.creature_stats[2].grow_up_kind = 99;
  Thing& bad = fresh(2, 0, 9);
  person(bad).creature_flags |= kCreatureLevelUp;
  ErrorCapture errors;
  EXPECT_EQ(creature_process_level_up(bad), 0);
  EXPECT_TRUE(errors.saw("Invalid grow-up kind"));
}

TEST_F(Damage, SpeedFollowsSlapSpellsTortureAndObey) {
  game.creature_stats[2].base_speed = 32;
  Thing& t = fresh(2, 0);
  EXPECT_EQ(get_creature_speed(t), 32);
  // The slap doubles 32 to 64, while haste and slowness together cancel out.
  person(t).slap_haste_turns = 3;
  person(t).spell_flags = 3;  // hasted and slowed
  EXPECT_EQ(get_creature_speed(t), 64);
  // The tortured creature of this kind and the obey spell bring 64 to 100, which is 64 × 5/4 ×
  // 5/4. Both are kept in the owner's dungeon, so the neutral creature below stays at its base
  // speed.
  game.dungeons[0].tortured_of_kind[2] = 1;
  game.dungeons[0].obey_start_turn = 5;
  EXPECT_EQ(get_creature_speed(t), 100);
  Thing& n = fresh(2, 5);
  EXPECT_EQ(get_creature_speed(n), 32);
}

// The same setup under a suite name of its own.
class Death : public Damage {};

TEST_F(Death, DeadListKeepsOneOfEachInARing) {
  Dungeon& d = game.dungeons[0];
  // Both victims have the same kind and level, so the second finds its entry already listed and
  // the count stays at 1.
  for (int i = 0; i < 2; ++i) kill_creature(fresh(2, 0, 1), nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
  EXPECT_EQ(+d.dead_count, 1);
  // With all 64 slots full the next death overwrites the oldest entry, slot 0, and the ring then
  // starts at slot 1. An entry holds the kind in its low byte and the level above it.
  d.dead_count = 64;
  for (int i = 0; i < 64; ++i) d.dead_creatures[i] = uint16_t(100 + i);
  kill_creature(fresh(3, 0, 2), nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
  EXPECT_EQ(+d.dead_creatures[0], 3 | (2 << 8));
  EXPECT_EQ(+d.dead_first, 1);
  // Value 105 sits in slot 5. Slot 0 is copied there, slots 1 to 63 move down by one, and the
  // entry from slot 0 ends in slot 4 with slot 63 cleared.
  dungeon_dead_list_remove(0, 100 + 5, 0);
  EXPECT_EQ(+d.dead_count, 63);
  EXPECT_EQ(+d.dead_first, 0);
  EXPECT_EQ(+d.dead_creatures[4], 3 | (2 << 8));  // the first entry moved into the hole, then all shifted
  EXPECT_EQ(+d.dead_creatures[63], 0);
  ErrorCapture errors;
  d.dead_count = 900;
  d.dead_first = -4;
  kill_creature(fresh(4, 0), nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
  EXPECT_TRUE(errors.saw("Dead list count out of range"));
  EXPECT_EQ(+d.dead_count, 64);
}

TEST_F(Death, KnockOutNeedsAKillerAPrisonAndTheTendency) {
  // Player 0 gets what a knock-out asks for, a room of the right kind and the tendency; the later
  // victims each lack one further condition.
  game.dungeons[0].first_room_of_kind[4] = 3;
  game.dungeons[0].tendencies = 1;
  Thing& killer = fresh(2, 0);
  Thing& v1 = fresh(3, 1);
  kill_creature(v1, &killer, 0, KillFlags::credited);
  EXPECT_EQ(+v1.state, kStateUnconscious);
  EXPECT_EQ(+v1.health, 1);
  EXPECT_EQ(+person(v1).unconscious_turns, 2000);
  EXPECT_EQ(+game.dungeons[1].script_counters[1], 1);  // own losses, credited
  EXPECT_EQ(+game.dungeons[0].script_counters[2], 1);  // enemies killed
  EXPECT_EQ(+person(killer).kills, 1);

  Thing& v2 = fresh(3, 1);
  // The index is copied before the kill, since the slot may be freed or taken over by another
  // thing such as the corpse; either outcome counts as dead.
  const uint16_t i2 = v2.index;
  kill_creature(v2, &killer, 0, KillFlags::credited | KillFlags::never_imprison);
  EXPECT_EQ(thing_get(i2) == nullptr || thing_get(i2)->thing_class != kThingCreature, true);

  Thing& v3 = fresh(3, 1);
  const uint16_t i3 = v3.index;
  kill_creature(v3, nullptr, 0, KillFlags::credited);
  EXPECT_EQ(thing_get(i3) == nullptr || thing_get(i3)->thing_class != kThingCreature, true);
}

TEST_F(Death, ANeutralKillerIsNotCredited) {
  Thing& killer = fresh(2, 5);
  Thing& v = fresh(3, 1);
  // The last player to have hurt the victim is still player 0, who gets the enemy kill even though
  // the final blow came from a neutral creature.
  person(v).killing_player = 0;
  kill_creature(v, &killer, -1, KillFlags::no_remains | KillFlags::credited | KillFlags::never_imprison);
  EXPECT_EQ(+game.dungeons[1].script_counters[1], 0);
  EXPECT_EQ(+game.dungeons[0].script_counters[2], 1);
}

TEST_F(Death, GoldSpillsInPotsOfFourHundred) {
  Thing& v = fresh(3, 1);
  set_thing_gold(v, 1000);
  kill_creature(v, nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
  std::vector<int32_t> pots;
  // Pots are collected in table order, so the expected list also fixes that the full pots take
  // lower slots than the rest of 200.
  for (Thing& t : game.things)
    if ((t.flags & kThingInUse) && t.thing_class == kThingObject && t.model == 6) pots.push_back(thing_gold(t));
  EXPECT_EQ(pots, (std::vector<int32_t>{400, 400, 200}));
}

TEST_F(Death, ResurrectionAtTheLairOneLevelLower) {
  game.creature_stats[3].resurrection_level = 2;
  Thing& v = fresh(3, 1, 4);
  Thing* totem = create_object(at_cell(30, 31), 7, 1, -1);
  ASSERT_NE(totem, nullptr);
  person(v).lair_totem = totem->index;
  kill_creature(v, nullptr, -1, KillFlags::none);
  // The victim must still be a creature in the same slot, or the reads of its level and health
  // below would mean nothing.
  ASSERT_EQ(v.thing_class, kThingCreature);
  EXPECT_EQ(+person(v).experience_level, 3);
  EXPECT_EQ(+v.health, +person(v).max_health);
  EXPECT_EQ(v.pos.x >> 8, 30);
}

TEST_F(Death, PossessedCorpseKeepsTheView) {
  Thing& v = fresh(3, 0);
  ASSERT_EQ(control_creature_directly(0, v), 1);
  kill_creature(v, nullptr, -1, KillFlags::none);
  Thing* corpse = thing_get(game.players[0].controlled_thing);
  ASSERT_NE(corpse, nullptr);
  EXPECT_EQ(+corpse->thing_class, kThingDeadCreature);
  EXPECT_NE(corpse->flags & kThingControlled, 0);

  Thing& w = fresh(3, 0);
  ASSERT_EQ(control_creature_directly(0, w), 1);
  // Without remains there is no corpse to carry the view, so the player ends up controlling
  // nothing.
  kill_creature(w, nullptr, -1, KillFlags::no_remains | KillFlags::never_imprison);
  EXPECT_EQ(+game.players[0].controlled_thing, 0);
}

TEST_F(Death, GoreCensorshipOnlyInAPrivateOnePlayerGame) {
  struct Case {
    int language;
    uint8_t network;
    uint8_t recording;
    bool censored;
  };
  // The first row meets all three conditions; each other row breaks just one of them.
  const Case cases[] = {{3, 0, 0, true}, {1, 0, 0, false}, {3, kNetworkGame, 0, false}, {3, 0, 1, false}};
  for (const Case& c : cases) {
    install_language = c.language;
    game.header.network_flags = c.network;
    game.packet_recording.save_active = c.recording;
    EXPECT_EQ(hero_gore_censored(), +c.censored) << c.language << " " << int(c.network) << " " << int(c.recording);
  }
  install_language = 0;
}

TEST_F(Death, PlainRemainsForHeroesOnlyUnderTheCensoringLanguage) {
  // A hero kind with the plain-remains flag, last hit by a shot that leaves a column:
  // plain remains fall as a dying corpse (mode 1); otherwise the column leaves a lying one.
  game.creature_stats[3].plain_remains = 1;
  for (int language : {3, 1}) {
    install_language = language;
    Thing& v = fresh(3, 1);
    person(v).shot_effect = 2;
    kill_creature(v, nullptr, -1, KillFlags::none);
    int state = -1;
    for (Thing& t : game.things)
      if ((t.flags & kThingInUse) && t.thing_class == kThingDeadCreature) state = t.state;
    EXPECT_EQ(state, language == 3 ? 1 : 2) << language;
    // The corpse has to go before the second language, or the scan could read the state of the
    // earlier one.
    for (Thing& t : game.things)
      if ((t.flags & kThingInUse) && t.thing_class == kThingDeadCreature) delete_thing(t);
  }
  install_language = 0;
}

TEST_F(Death, EveryKindFallsAsADyingCorpseWithNoEffects) {
  for (int kind = 1; kind < kCreatureKinds; ++kind) {
    Thing& v = fresh(kind, 1);
    kill_creature(v, nullptr, -1, KillFlags::none);
    int corpses = 0, effects = 0, state = -1;
    for (Thing& t : game.things) {
      // A state left at -1 or a count of 0 shows that no corpse fell. Slots are fixed, so deleting
      // during the walk does not disturb it.
      if (!(t.flags & kThingInUse)) continue;
      if (t.thing_class == kThingDeadCreature) ++corpses, state = t.state;
      if (t.thing_class == kThingEffect) ++effects;
      if (t.thing_class == kThingDeadCreature || t.thing_class == kThingEffect) delete_thing(t);
    }
    EXPECT_EQ(corpses, 1) << kind;
    EXPECT_EQ(state, 1) << kind;
    EXPECT_EQ(effects, 0) << kind;
  }
}

TEST_F(Death, TheBurstOfTheRemainsHurtsNoOneAndIsNotReported) {
  const uint8_t kept = creature_model_rows[2].death_kind;
  creature_model_rows[2].death_kind = 3;  // a column and a burst
  Thing& v = fresh(2, 1);
  kill_creature(v, nullptr, -1, KillFlags::none);
  // The row is a global table entry, so it is put back before the first assertion that can leave
  // the test early.
  creature_model_rows[2].death_kind = kept;
  Thing* burst = nullptr;
  for (Thing& t : game.things)
    if ((t.flags & kThingInUse) && t.thing_class == kThingEffect && t.model == 13) burst = &t;
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(effect_hit_type(*burst), 8);
  ErrorCapture errors;
  effect_update(*burst);
  EXPECT_TRUE(errors.all().empty());
}
