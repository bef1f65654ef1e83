#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/GameStructure.h"
#include "core/angles.h"
#include "core/STRUCTS.h"
#include "core/class_list_walk.h"
#include "core/distance.h"
#include "core/game_rules.h"
#include "core/model_tables.h"
#include "core/player.h"
#include "creature_fixture.h"
#include "creatures/angtool.h"
#include "creatures/GOOD.h"
#include "creatures/Evil.h"
#include "creatures/combat_choice.h"
#include "creatures/combat_states.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/effects.h"
#include "creatures/fight_record.h"
#include "creatures/group.h"
#include "creatures/instance_callbacks.h"
#include "creatures/shot_model.h"
#include "creatures/shots.h"
#include "creatures/spells.h"
#include "kernel/creature_update.h"
#include "kernel/objects.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel/SETUP.h"
#include "platform/platform_fixture.h"
#include "render/palettes.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "support/sound_kit.h"
#include "rooms/ROOM.h"
#include "rooms/hatchery.h"
#include "rooms/room_building.h"
#include "tools/datakit/map_builder.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/ceiling.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

constexpr int kMelee = 3, kRanged = 4, kNeverFlees = 5, kSpirit = 31;

class Combat : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    for (int k = 1; k < kCreatureKinds; ++k) {
      CreatureStats& s = game.creature_stats[k];
      s.health = 100;
      s.melee_reach = 1;
      s.sight_range = 20;
      s.attack_arc = 256;
    }
    game.creature_stats[kRanged].attack_preference = 2;
    game.creature_stats[kNeverFlees].fear = 255;
  }
  static void set_game_rule(uint32_t offset, int16_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(offset), &value, 2);
  }
  int count_effects(int kind) {
    int n = 0;
    for (int i = 1; i < kThingSlots; ++i) {
      const Thing& t = game.things[i];
      n += (t.flags & kThingInUse) && t.thing_class == kThingEffect && t.model == kind;
    }
    return n;
  }
};

TEST_F(Combat, WhoMayAttackWhom) {
  Thing& a = make(kMelee, 0);
  Thing& foe = make(kMelee, 1);
  Thing& friend_ = make(kMelee, 0);
  Thing& neutral = make(kMelee, 5);
  EXPECT_EQ(creature_will_attack_creature(a, foe), 1);
  EXPECT_EQ(creature_will_attack_creature(a, a), 0);
  EXPECT_EQ(creature_will_attack_creature(a, friend_), 0);
  EXPECT_EQ(creature_will_attack_creature(a, neutral), 0);
  // Allied one way only: still enemies; both ways: friends.
  game.players[0].alliances = 0x02;
  EXPECT_EQ(creature_will_attack_creature(a, foe), 1);
  game.players[1].alliances = 0x01;
  EXPECT_EQ(creature_will_attack_creature(a, foe), 0);
  game.players[0].alliances = game.players[1].alliances = 0;
  // A mad creature attacks its own side.
  person(a).possession_flags |= kBehaviourMad;
  EXPECT_EQ(creature_will_attack_creature(a, friend_), 1);
  person(a).possession_flags = 0;
  // Concealed: hidden unless the attacker sees concealed creatures.
  person(foe).spell_flags |= kSpellConcealed;
  EXPECT_EQ(creature_will_attack_creature(a, foe), 0);
  person(a).spell_flags |= kSpellSeesConcealed;
  EXPECT_EQ(creature_will_attack_creature(a, foe), 1);
  person(foe).spell_flags = 0;
  // Held in a hand or out of action: not attacked.
  foe.flags |= kThingInLimbo;
  EXPECT_EQ(creature_will_attack_creature(a, foe), 0);
  foe.flags &= ~kThingInLimbo;
  person(foe).person_state_flags |= kStatusOutOfAction;
  EXPECT_EQ(creature_will_attack_creature(a, foe), 0);
}

// A creature fights a thing while it holds a fight (any kind) whose target is that thing.
TEST_F(Combat, FightingAThingNeedsAFightAimedAtIt) {
  Thing& a = make(kMelee, 0);
  Thing& foe = make(kMelee, 1);
  Thing& other = make(kMelee, 1);
  struct Case {
    uint8_t combat_flags;
    Thing* target;
    int fighting_foe;
  } cases[] = {{0, &foe, 0}, {kFightObject, &foe, 1}, {kFightDoor, &foe, 1}, {0x01, &other, 0}, {0x01, &foe, 1}};
  for (const Case& c : cases) {
    person(a).combat_flags = c.combat_flags;
    set_fight_target(person(a), c.target->index);
    EXPECT_EQ(creature_is_fighting_thing(foe, a), c.fighting_foe) << int(c.combat_flags);
    EXPECT_EQ(creature_is_fighting_thing(a, foe), 0);
  }
}

// A fight whose target index names no thing is left with the owner's fight count
// lowered and the null enemy reported; the record itself is not touched.
TEST_F(Combat, LeavingAFightWithANullEnemyLowersTheCountAndReportsIt) {
  struct Case {
    uint8_t flag;
    const char* text;
  } cases[] = {{kFightMelee, "TRYING TO REMOVE NULL MELEE ENEMY!"}, {kFightRanged, "TRYING TO REMOVE NULL RANGED ENEMY!"}};
  for (const Case& c : cases) {
    Thing& a = make(kMelee, 0);
    Person& p = person(a);
    p.combat_flags = c.flag;
    set_fight_target(p, uint16_t(kThingSlots + 5));
    game.dungeons[0].creatures_in_fights = 1;
    ErrorCapture errors;
    EXPECT_EQ(creature_remove_all_attackers(a), 1) << c.text;
    EXPECT_TRUE(errors.saw(c.text)) << c.text;
    EXPECT_EQ(int32_t(game.dungeons[0].creatures_in_fights), 0) << c.text;
    EXPECT_EQ(+p.combat_flags, +c.flag) << c.text;
    p.combat_flags = 0;
    delete_thing(a);
  }
}

TEST_F(Combat, ScoresFollowAttackerCountsAndDistance) {
  Thing& melee = make(kMelee, 0);
  Thing& ranged = make(kRanged, 0);
  Thing& foe = make(kMelee, 1);
  struct Case {
    Thing* creature;
    int type, melee_count, ranged_count;
    int32_t distance, score;
  } cases[] = {
      {&melee, 1, 0, 0, 0, 258 * 5 + 128 + 256},
      {&melee, 1, 0, 0, 5376, 258 * 5 + 128},
      {&melee, 1, 0, 0, 9000, 258 * 5 + 128},
      {&melee, 1, 0, 0, -300, 258 * 5 + 128 + 270},  // overlapping: nearer than touching
      {&melee, 1, 3, 0, 0, 258 * 2 + 128 + 256},
      {&melee, 1, 4, 0, 0, 258 * 1 + 128 + 256},
      {&melee, 2, 0, 2, 2688, 258 * 2 + 1 + 128},
      {&ranged, 2, 0, 1, 0, 258 * 4 + 256},
      {&ranged, 1, 2, 0, 0, 258 * 2 + 129 + 256},  // prefers range but knows no ranged attack
  };
  for (const Case& c : cases) {
    person(foe).melee_attacker_count = uint8_t(c.melee_count);
    person(foe).ranged_attacker_count = uint8_t(c.ranged_count);
    EXPECT_EQ(score_enemy(*c.creature, foe, c.type, c.distance), c.score)
        << c.creature->model << " " << c.type << " " << c.distance;
  }
}

TEST_F(Combat, TypeSuitsAndRoomAtTheEnemy) {
  Thing& melee = make(kMelee, 0);
  Thing& foe = make(kMelee, 1);
  struct Case {
    int current, asked, suits;
  } cases[] = {{1, 0, 0}, {1, 1, 1}, {1, 2, 0}, {2, 2, 1}, {2, 1, 0}, {0, 1, 1}};
  for (const Case& c : cases) {
    set_attack_type(person(melee), uint8_t(c.current));
    EXPECT_EQ(attack_type_still_suits(melee, c.asked), c.suits) << c.current << " " << c.asked;
  }
  person(foe).melee_attacker_count = 4;
  EXPECT_EQ(creature_fight_type_allowed(melee, foe, 1), 0);
  EXPECT_EQ(creature_fight_type_allowed(melee, foe, 2), 1);
  person(foe).ranged_attacker_count = 4;
  EXPECT_EQ(creature_fight_type_allowed(melee, foe, 2), 0);
}

// Which instance a fighter picks from what it knows, what has reset and how far the
// enemy is; a negative answer names a known instance still cooling or out of range.
TEST_F(Combat, AttackChoiceByKnownResetAndDistance) {
  enum Chooser { kMeleeChoice, kRangedChoice, kPriorityChoice, kSelfChoice };
  struct Case {
    Chooser chooser;
    std::vector<int> known, cooling;
    int32_t distance;
    int16_t health;  // 0: full
    uint8_t spells;
    int expected;
  } cases[] = {
      {kMeleeChoice, {1, 2}, {}, 0, 0, 0, 1},
      {kMeleeChoice, {1}, {1}, 0, 0, 0, -1},     // still cooling
      {kMeleeChoice, {1}, {}, 300, 0, 0, -1},    // beyond the blow's reach
      {kMeleeChoice, {7, 1}, {}, 100, 0, 0, 1},  // too close for 7
      {kMeleeChoice, {7, 1}, {}, 200, 0, 0, 7},
      {kMeleeChoice, {}, {}, 0, 0, 0, 0},
      {kRangedChoice, {4, 1}, {}, 1000, 0, 0, 4},
      {kRangedChoice, {4, 1}, {}, 100, 0, 0, 1},  // the bolt needs room; the blow reaches
      {kRangedChoice, {6, 4}, {}, 500, 0, 0, 4},  // 6 wants 768 and more
      {kRangedChoice, {6, 4}, {}, 800, 0, 0, 6},
      {kRangedChoice, {4}, {4}, 1000, 0, 0, -4},
      {kRangedChoice, {13, 4}, {}, 1000, 0, 0, 13},  // a self spell first: not concealed yet
      {kRangedChoice, {13, 4}, {}, 1000, 0, kSpellConcealed, 4},
      {kPriorityChoice, {4, 5}, {}, 0, 0, 0, 5},
      {kPriorityChoice, {4, 5}, {5}, 0, 0, 0, 4},
      {kPriorityChoice, {5}, {5}, 0, 0, 0, -5},
      {kPriorityChoice, {1}, {}, 0, 0, 0, 0},
      {kSelfChoice, {11}, {}, 0, 0, 0, 0},  // heals only below a third of its health
      {kSelfChoice, {11}, {}, 0, 30, 0, 11},
      {kSelfChoice, {8, 15}, {}, 0, 0, kSpellArmoured, 15},
      {kSelfChoice, {8, 15}, {}, 0, 0, kSpellArmoured | kSpellHasted, 0},
  };
  game.game_turn = 1000;
  for (const Case& c : cases) {
    Thing& fighter = make(kMelee, 0);
    Person& p = person(fighter);
    std::memset(p.instances_known, 0, sizeof p.instances_known);
    for (int i : c.known) p.instances_known[i] = 1;
    for (int i : c.cooling) p.instance_last_used[i] = game.game_turn;
    p.spell_flags = c.spells;
    if (c.health) fighter.health = c.health;
    int chosen = 0;
    switch (c.chooser) {
      case kMeleeChoice: chosen = choose_melee_attack(fighter, c.distance); break;
      case kRangedChoice: chosen = choose_ranged_attack(fighter, c.distance); break;
      case kPriorityChoice: chosen = choose_priority_ranged_attack(fighter); break;
      case kSelfChoice: chosen = choose_combat_self_spell(fighter); break;
    }
    EXPECT_EQ(chosen, c.expected) << "chooser " << c.chooser << " distance " << c.distance << " first known "
                                  << (c.known.empty() ? 0 : c.known[0]);
  }
}

TEST_F(Combat, FifthMeleeAttackerWaitsAndEightAreReleasedWithTheFightCount) {
  Thing& foe = make(kMelee, 1, 20, 20);
  Thing* attackers[5];
  for (int i = 0; i < 5; ++i) attackers[i] = &make(kMelee, 0, 20 + i, 22);
  for (Thing* a : attackers) creature_engage_enemy(*a, foe, 1);
  EXPECT_EQ(+person(foe).melee_attacker_count, 4);
  EXPECT_EQ(int32_t(game.dungeons[0].creatures_in_fights), 5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(+fight_mode(person(*attackers[i])), 3);
    EXPECT_EQ(+person(foe).melee_attackers[i], +attackers[i]->index);
  }
  EXPECT_EQ(+fight_mode(person(*attackers[4])), 1);  // no ranged attack: it waits
  EXPECT_EQ(person(*attackers[4]).combat_flags, kFightWaiting);
  EXPECT_EQ(fight_target(person(*attackers[4])), +foe.index);
  // Four shooters fill the ranged slots: eight attackers in all.
  Thing* shooters[4];
  for (int i = 0; i < 4; ++i) {
    shooters[i] = &make(kRanged, 0, 20 + i, 17);
    person(*shooters[i]).instances_known[4] = 1;
    creature_engage_enemy(*shooters[i], foe, 2);
    EXPECT_EQ(+fight_mode(person(*shooters[i])), 2);
  }
  EXPECT_EQ(+person(foe).ranged_attacker_count, 4);
  EXPECT_EQ(int32_t(game.dungeons[0].creatures_in_fights), 9);

  creature_remove_all_attackers(foe);
  EXPECT_EQ(+person(foe).melee_attacker_count, 0);
  EXPECT_EQ(+person(foe).ranged_attacker_count, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(+person(foe).melee_attackers[i], 0);
    EXPECT_EQ(+person(foe).ranged_attackers[i], 0);
    EXPECT_EQ(person(*attackers[i]).combat_flags, 0);
    EXPECT_EQ(person(*shooters[i]).combat_flags, 0);
  }
  EXPECT_EQ(int32_t(game.dungeons[0].creatures_in_fights), 1);  // the waiting fighter is not an attacker
}

// A creature that changes side in a fight leaves it on the side it fought for.
TEST_F(Combat, ChangingOwnerInAFightLowersTheOldSidesFightCount) {
  Thing& foe = make(kMelee, 1, 20, 20);
  Thing& fighter = make(kMelee, 0, 20, 22);
  creature_engage_enemy(fighter, foe, 1);
  fighter.state = kStateInCombat;
  ASSERT_EQ(int32_t(game.dungeons[0].creatures_in_fights), 1);
  ErrorCapture errors;
  change_creature_owner(fighter, 2);
  EXPECT_EQ(int32_t(game.dungeons[0].creatures_in_fights), 0);
  EXPECT_EQ(int32_t(game.dungeons[2].creatures_in_fights), 0);
  EXPECT_FALSE(errors.saw("FIGHT COUNT INCORRECT"));
  EXPECT_EQ(+person(foe).melee_attacker_count, 0);
}

TEST_F(Combat, FleeWishByFractionAndKind) {
  Thing& never = make(kNeverFlees, 0);
  Thing& same = make(kNeverFlees, 1);
  Thing& other = make(kMelee, 1);
  EXPECT_EQ(creature_wants_to_flee(never, same), 0);
  EXPECT_EQ(creature_wants_to_flee(never, other), 1);
  set_fight_till_death(person(never), 1);
  person(never).flee_position = Coord3d{0, 0, 0};
  EXPECT_EQ(creature_should_flee(never, other), 0);

  Thing& weak = make(kMelee, 0);
  game.creature_stats[kMelee].fear = 128;  // flees at half health
  weak.health = 40;
  EXPECT_EQ(creature_wants_to_flee(weak, other), 0);  // the tendency is off
  game.dungeons[0].tendencies = 0x02;
  EXPECT_EQ(creature_wants_to_flee(weak, other), 1);
  weak.health = 90;
  EXPECT_EQ(creature_wants_to_flee(weak, other), 0);
}

TEST_F(Combat, FleePositionWithNeitherLairNorHeart) {
  Thing& a = make(kMelee, 0);
  Coord3d pos{};
  EXPECT_EQ(get_flee_position(a, pos), 1);  // not a Gaoler player in play: where it stands
  EXPECT_TRUE(positions_equal(pos, a.pos));
  game.players[0].kind = 1;
  ErrorCapture errors;
  EXPECT_EQ(get_flee_position(a, pos), 0);
  EXPECT_TRUE(errors.saw("CREATURE HAS NO DUNGEON HEART OR LAIR TO FLEE TO - POSSIBLE DESIGN ERROR"));
}

// A hero with no gate it can reach flees to where it stood the first time; that place
// is kept on its next flight, not lost to a report every other time.
TEST_F(Combat, AHeroWithoutAGateKeepsItsFirstFleePosition) {
  Thing& hero = make(kMelee, 4);
  person(hero).flee_position = Coord3d{};
  ErrorCapture first;
  set_creature_flee_position(hero);
  EXPECT_TRUE(first.saw("COULDN'T GET A FLEE POSITION"));
  const Coord3d kept = person(hero).flee_position;
  EXPECT_TRUE(positions_equal(kept, hero.pos));
  hero.pos.x = static_cast<uint16_t>(hero.pos.x + 768);
  ErrorCapture again;
  set_creature_flee_position(hero);
  EXPECT_FALSE(again.saw("COULDN'T GET A FLEE POSITION"));
  EXPECT_TRUE(positions_equal(person(hero).flee_position, kept));
}

TEST_F(Combat, ExplosionDamageFallsWithDistance) {
  EXPECT_EQ(explosion_damage_at(180, 8, 0), 211);
  EXPECT_EQ(explosion_damage_at(180, 8, 1024), 106);
  EXPECT_EQ(explosion_damage_at(180, 8, 2048), 0);
  EXPECT_EQ(explosion_damage_at(180, 0, 0), 0);  // radius 0 hits nothing
  // A radius beyond the map keeps its whole reach: 4687 x 491520 / 524288 + 1.
  EXPECT_EQ(explosion_damage_at(4000, 2048, 32768), 4395);
}

// A creature's effect attack hurts the enemies round it, not its own side; an effect
// nobody gave a hit type is reported and hurts no one.
TEST_F(Combat, AnEffectHurtsByTheHitTypeItsMakerGave) {
  for (uint32_t x = 5; x < 16; ++x)  // open air round the three, so the effect sees them
    for (uint32_t y = 5; y < 16; ++y) map_element_at(x, y).data |= 8u << 24;
  Thing& a = make(kMelee, 0);
  Thing& foe = make(kMelee, 1, 12, 10);
  Thing& mate = make(kMelee, 0, 10, 12);
  auto last_effect = [] {
    Thing* found = nullptr;
    for (int i = 1; i < kThingSlots; ++i)
      if ((game.things[i].flags & kThingInUse) && game.things[i].thing_class == kThingEffect) found = &game.things[i];
    return found;
  };
  ErrorCapture errors;
  instance_callbacks::instance_effect_attack(a, nullptr);
  Thing* attack = last_effect();
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(effect_hit_type(*attack), 4);
  const int16_t foe_health = foe.health, mate_health = mate.health;
  effect_update(*attack);
  EXPECT_LT(pv(foe.health), foe_health);
  EXPECT_EQ(pv(mate.health), mate_health);
  EXPECT_FALSE(errors.saw("Thing has no hit thing type"));

  delete_thing(*attack);
  Thing* bare = create_effect(a.pos, 13, 0);
  ASSERT_NE(bare, nullptr);
  const int16_t foe_before = foe.health;
  effect_update(*bare);
  EXPECT_TRUE(errors.saw("Thing has no hit thing type"));
  EXPECT_EQ(pv(foe.health), foe_before);
}

// The blast a broken heart leaves (a once-only hurt made with hit type 8) hurts every
// creature near it, its owner's and the attackers', on the turn it is made only; a
// creature beyond its reach is spared.
TEST_F(Combat, AHeartsBlastHurtsEveryCreatureNearItOnce) {
  Thing& own = make(kMelee, 0, 10, 11);
  Thing& attacker = make(kMelee, 1, 11, 10);
  Thing& far = make(kMelee, 1, 16, 10);
  Thing* blast = create_effect(at_cell(10, 10), 14, 0);
  ASSERT_NE(blast, nullptr);
  set_effect_hit_type(*blast, 8);
  const int16_t own_before = own.health, attacker_before = attacker.health, far_before = far.health;
  effect_update(*blast);
  EXPECT_LT(pv(own.health), own_before);
  EXPECT_LT(pv(attacker.health), attacker_before);
  EXPECT_EQ(pv(far.health), far_before);
  const int16_t own_after = own.health;
  ++game.game_turn;
  if (thing_get(blast->index) == blast && (blast->flags & kThingInUse)) effect_update(*blast);
  EXPECT_EQ(pv(own.health), own_after);
}

// Hit type 7 takes only another owner's hearts: an effect hurting the creatures round it
// each turn finds none to hurt and has nothing to report, and a once-only blast hurts the
// enemy heart near it but no creature and not its maker's own heart.
TEST_F(Combat, HitTypeSevenTakesOnlyAnotherOwnersHeart) {
  for (uint32_t x = 5; x < 16; ++x)
    for (uint32_t y = 5; y < 16; ++y) map_element_at(x, y).data |= 8u << 24;
  Thing& maker = make(kMelee, 0, 10, 10);
  Thing& foe = make(kMelee, 1, 12, 10);
  Thing* own_heart = create_object(at_cell(10, 12), kModelHeart, 0, -1);
  Thing* foe_heart = create_object(at_cell(11, 11), kModelHeart, 1, -1);
  ASSERT_NE(own_heart, nullptr);
  ASSERT_NE(foe_heart, nullptr);
  own_heart->health = foe_heart->health = 1000;
  ErrorCapture errors;
  Thing* area = create_effect(maker.pos, 13, 0);
  ASSERT_NE(area, nullptr);
  area->parent = maker.index;
  set_effect_hit_type(*area, 7);
  const int16_t foe_health = foe.health;
  effect_update(*area);
  EXPECT_FALSE(errors.saw("Thing has no hit thing type"));
  EXPECT_EQ(pv(foe.health), foe_health);
  delete_thing(*area);

  Thing* blast = create_effect(maker.pos, 14, 0);
  ASSERT_NE(blast, nullptr);
  blast->parent = maker.index;
  set_effect_hit_type(*blast, 7);
  effect_update(*blast);
  EXPECT_EQ(pv(foe_heart->health), 1000 - 150);
  EXPECT_EQ(pv(own_heart->health), 1000);
  EXPECT_EQ(pv(foe.health), foe_health);
}

// A new effect stands in its map cell's list from the start, so what looks in the cell
// finds it, and its deletion leaves the cell as it was.
TEST_F(Combat, ANewEffectIsFoundInItsMapCell) {
  Thing* blast = create_effect(at_cell(12, 9), 14, 0);
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(find_thing_on_cell(kThingEffect, 14, 12, 9), blast);
  delete_thing(*blast);
  EXPECT_EQ(find_thing_on_cell(kThingEffect, 14, 12, 9), nullptr);
}

// A spell cast at a thing fires its shot at the caster's target (east of it here); with
// no target the shot flies along the caster's heading (north); a self spell fires none.
TEST_F(Combat, ASpellAimedAtAThingIsFiredAtTheTarget) {
  struct Case {
    int32_t spell;
    bool with_target, shot, eastward;
  } cases[] = {{1, true, true, true}, {1, false, true, false}, {4, true, false, false}};
  for (const Case& c : cases) {
    SetUp();
    Thing& caster = make(kRanged, 0);
    Thing& foe = make(kMelee, 1, 14, 10);
    caster.heading = 0;
    person(caster).instance_target = c.with_target ? foe.index : 0;
    const int32_t params[2] = {c.spell, 0};
    instance_callbacks::instance_cast_spell(caster, params);
    const Thing* shot = nullptr;
    for (const Thing& t : game.things)
      if ((t.flags & kThingInUse) && t.thing_class == kThingShot) shot = &t;
    ASSERT_EQ(shot != nullptr, c.shot) << c.spell << " " << c.with_target;
    if (shot) EXPECT_EQ(shot->heading > 384 && shot->heading < 640, c.eastward) << c.with_target << " " << shot->heading;
  }
}

TEST_F(Combat, CamerasGateElementsAndGenerators) {
  game.players[0].current_camera = 0;
  game.players[0].cameras[0].x = 1000;
  game.players[0].cameras[0].y = 1000;
  EXPECT_TRUE(is_near_any_player_camera(Coord3d{uint16_t(1000 + 6144), 1000, 0}));
  EXPECT_FALSE(is_near_any_player_camera(Coord3d{uint16_t(1000 + 6145), 1000, 0}));
  EXPECT_TRUE(near_player_camera(0, Coord3d{uint16_t(1000 + 11519), 1000, 0}));
  EXPECT_FALSE(near_player_camera(0, Coord3d{uint16_t(1000 + 11520), 1000, 0}));
  game.players[1].flags = 0;
  game.players[0].flags |= kPlayerComputer;
  EXPECT_FALSE(is_near_any_player_camera(Coord3d{1000, 1000, 0}));
  game.players[0].flags &= ~kPlayerComputer;

  Thing* far = create_effect_generator(Coord3d{60000, 60000, 0}, 1, 256, 0, -1);
  ASSERT_NE(far, nullptr);
  set_thing_data_u32(*far, 2, 5);
  effect_generator_update(*far);
  EXPECT_EQ(thing_data_u32(*far, 2), 5u);  // no camera near: the delay does not count down
  far->pos = Coord3d{1000, 1000, 0};
  effect_generator_update(*far);
  EXPECT_EQ(thing_data_u32(*far, 2), 4u);
  // Within 6144 counts the edge: a generator and a spraying effect there act, one unit
  // further they do not.
  for (const auto& [x, counts] : {std::pair{1000 + 6144, true}, std::pair{1000 + 6145, false}}) {
    far->pos = Coord3d{uint16_t(x), 1000, 0};
    set_thing_data_u32(*far, 2, 5);
    effect_generator_update(*far);
    EXPECT_EQ(thing_data_u32(*far, 2), counts ? 4u : 5u) << x;
    Thing* spark = create_effect(Coord3d{uint16_t(x), 1000, 0}, 1, 0);
    ASSERT_NE(spark, nullptr);
    const uint32_t seed = game.game_seed;
    effect_update(*spark);
    EXPECT_EQ(game.game_seed != seed, counts) << x;
  }
  // A generator's health counts its turns down to 0, where it goes; below 0 it never ends.
  for (const auto& [health, stays] : {std::pair{-1, true}, std::pair{2, true}, std::pair{1, false}, std::pair{0, false}}) {
    Thing* g = create_effect_generator(Coord3d{60000, 60000, 0}, 1, 256, 0, -1);
    ASSERT_NE(g, nullptr);
    g->health = int16_t(health);
    EXPECT_EQ(effect_generator_update(*g), stays ? 1 : 0) << health;
    EXPECT_EQ((g->flags & kThingInUse) != 0, stays) << health;
  }
}

// A screen flash on a screen with a palette: the local player's screen fades to white
// over the first half of the flash's life, is white at half, fades back over the next
// 8 turns and shows the game palette again on the last turn.
class ScreenFlash : public Combat {
 protected:
  void SetUp() override {
    Combat::SetUp();
    reset_platform();
    ASSERT_EQ(set_screen_mode(MODE_320_200_8, 0, 0, nullptr, 2, 0), 1);
    main_.fill(40);
    palette_buffer = main_.data();
    set_player_palette(game.players[0], kPaletteMain);
    game.players[0].current_camera = 0;  // at (0, 0), near the flash
  }
  void TearDown() override {
    palette_buffer = nullptr;
    reset_platform();
    Combat::TearDown();
  }
  int shown_red() {
    std::array<uint8_t, 768> shown{};
    KyPaletteGet(shown.data());
    return shown[0];
  }
  std::array<uint8_t, 768> main_{};
};

TEST_F(ScreenFlash, FadesInOverHalfItsLifeAndOutOverEightTurns) {
  Thing* flash = create_effect(at_cell(10, 10), 48, 0);
  ASSERT_NE(flash, nullptr);
  ASSERT_EQ(+flash->health, 20);
  std::vector<int> red;  // after each of its 20 turns
  for (int turn = 0; turn < 20; ++turn) {
    ASSERT_EQ(effect_update(*flash), 1);
    red.push_back(shown_red());
  }
  EXPECT_EQ(red[0], 40);  // the fade in starts from the palette shown
  for (int t = 1; t < 10; ++t) EXPECT_GT(red[t], red[t - 1]) << t;
  EXPECT_LT(red[9], 63);
  EXPECT_EQ(red[10], 63);  // half its life: white
  EXPECT_EQ(red[11], 63);
  for (int t = 12; t < 19; ++t) EXPECT_LT(red[t], red[t - 1]) << t;
  EXPECT_GT(red[18], 40);
  EXPECT_EQ(red[19], 40);
  EXPECT_EQ(pv(game.players[0].base_palette), kPaletteMain);
  EXPECT_EQ(effect_update(*flash), 0);  // then it is gone
}

// A line of elements that the full pool refuses makes the draws of one that no camera
// sees: the start's three and the jitter's three a step, all from the game's sequence.
TEST_F(Combat, ALineRefusedByAFullPoolDrawsAsOneNoCameraSees) {
  game.players[0].current_camera = 0;
  game.players[0].cameras[0].x = 1000;
  game.players[0].cameras[0].y = 1000;
  const Coord3d from{40000, 40000, 0}, to{43000, 41000, 256};
  auto lay = [&](bool full) {
    game.game_seed = 7;
    game.display_seed = 11;
    const uint16_t used = game.free_things.used;
    if (full) game.free_things.used = kMaxThingsInUse;
    create_effect_element_line(from, to, 96, 60);
    game.free_things.used = used;
    const uint32_t game_draws = game.game_seed, display_draws = game.display_seed;
    return std::pair{game_draws, display_draws};
  };
  const int32_t before = game.thing_lists[kListEffectElements].count;
  EXPECT_EQ(lay(true), lay(false));
  uint32_t seed = 7;
  for (int i = 0; i < 3 + 3 * (3000 / 96 + 1); ++i) seed = seed_step(seed);
  EXPECT_EQ(lay(true), std::pair(seed, 11u));
  const int32_t after = game.thing_lists[kListEffectElements].count;
  EXPECT_EQ(after, before);
}

// The elements of a line are things of the game: every machine must lay them at the same
// places whatever its display seed.
TEST_F(Combat, ALineLiesAlikeWhateverTheDisplaySeed) {
  game.players[0].current_camera = 0;
  game.players[0].cameras[0].x = 41000;
  game.players[0].cameras[0].y = 40500;
  const Coord3d from{40000, 40000, 0}, to{43000, 41000, 256};
  auto lay = [&](uint32_t display_seed) {
    game.game_seed = 7;
    game.display_seed = display_seed;
    std::vector<bool> had(kThingSlots);
    for (int i = 1; i < kThingSlots; ++i) had[i] = game.things[i].flags & kThingInUse;
    create_effect_element_line(from, to, 96, 60);
    std::vector<std::array<int, 3>> laid;
    for (int i = 1; i < kThingSlots; ++i) {
      Thing& t = game.things[i];
      if (had[i] || !(t.flags & kThingInUse)) continue;
      if (t.thing_class == kThingEffectElement) laid.push_back({t.pos.x, t.pos.y, t.pos.z});
      delete_thing(t);
    }
    std::sort(laid.begin(), laid.end());  // the freed slots come back in another order
    const uint32_t draws = game.game_seed;
    return std::pair{laid, draws};
  };
  const auto first = lay(11);
  EXPECT_GT(first.first.size(), 20u);
  EXPECT_EQ(lay(123457), first);
}

// A camera within reach of only one end of a line (on either axis) still sees that end's
// elements; one beyond the line's reach sees none.
TEST_F(Combat, ALineIsSeenFromACameraNearEitherEndOnly) {
  game.players[0].current_camera = 0;
  const Coord3d from{40000, 40000, 0}, to{43000, 41000, 256};
  struct Case {
    uint16_t x, y;
    bool seen;
  } cases[] = {{43000 + 6000, 41000, true}, {40000 - 6000, 40000, true}, {43000, 41000 + 6000, true},
               {40000, 40000 - 6000, true}, {43000 + 6500, 41000, false}, {40000, 40000 - 6500, false}};
  for (const Case& c : cases) {
    game.players[0].cameras[0].x = c.x;
    game.players[0].cameras[0].y = c.y;
    const int32_t before = game.thing_lists[kListEffectElements].count;
    create_effect_element_line(from, to, 96, 60);
    EXPECT_EQ(game.thing_lists[kListEffectElements].count > before, c.seen) << c.x << "," << c.y;
  }
}

// The healing glow counts down every turn while it is on, whatever its turns left are:
// a glow of 256 turns is as much on as one of 40.
TEST_F(Combat, AHealingGlowCountsDownWhileItIsOn) {
  Thing& c = make(kMelee, 0);
  c.health = 10;
  game.game_config.values[kRoomConfigRows + 8 * kPowerConfigValues + 9] = 256;  // MAGIC row 8 value 10
  apply_spell_effect_to_creature(c, 7, 0);
  ASSERT_EQ(effect_timer_kind(person(c)), 7);
  ASSERT_EQ(effect_timer_turns(person(c)), 256);
  update_creature(c);
  EXPECT_EQ(effect_timer_kind(person(c)), 7);
  EXPECT_EQ(effect_timer_turns(person(c)), 255);
}

TEST_F(Combat, SpellSlotsReplaceTheShortestAndUndoIt) {
  Thing& c = make(kMelee, 0);
  for (int row : {6, 12, 20, 21, 3}) game.settings.spell_values[row] = 100 + row;
  game.settings.spell_values[3] = 10;  // freeze lasts least
  for (int kind : {3, 6, 12, 20, 21}) apply_spell_effect_to_creature(c, kind, 0);
  EXPECT_TRUE(person(c).hold_flags & kHoldFrozen);
  apply_spell_effect_to_creature(c, 10, 0);  // a sixth: replaces the freeze
  EXPECT_FALSE(person(c).hold_flags & kHoldFrozen);
  EXPECT_EQ(creature_spell_slot(c, 3), -1);
  EXPECT_EQ(creature_spell_slot(c, 10), 0);
  // Renewal resets only the turns.
  apply_spell_effect_to_creature(c, 12, 0);
  EXPECT_EQ(get_spell_duration_left(c, 12), 112);
  // Healing takes no slot even with five full, and stops at the maximum.
  c.health = 90;
  game.game_config.values[kRoomConfigRows + 8 * kPowerConfigValues + 10] = 50;  // MAGIC row 8 value 11
  apply_spell_effect_to_creature(c, 7, 0);
  EXPECT_EQ(int32_t(c.health), creature_max_health(c));
  EXPECT_EQ(creature_spell_slot(c, 7), -1);
  // An unknown kind in a slot (a damaged save) only frees it.
  set_spell_slot(person(c), 1, 200, 5);
  update_creature_spell_timers(c);
  EXPECT_EQ(+spell_slot_kind(person(c), 1), 0);
}

// A spell in any one of the five slots, alone: it counts down, and it is the one asked
// after (the disease check of every turn reads the slots as words first).
TEST_F(Combat, ASpellInAnySlotCountsDownAndIsFound) {
  Thing& c = make(kMelee, 0);
  Person& p = person(c);
  for (int slot = 0; slot < kSpellSlots; ++slot) {
    std::memset(p.spell_slots, 0, sizeof p.spell_slots);
    EXPECT_TRUE(spell_slots_empty(p));
    set_spell_slot(p, slot, 26, 9);
    EXPECT_FALSE(spell_slots_empty(p)) << slot;
    EXPECT_EQ(spell_turns_left(p, 26), 9) << slot;
    EXPECT_EQ(spell_turns_left(p, 25), 0) << slot;
    update_creature_spell_timers(c);
    EXPECT_EQ(spell_slot_turns(p, slot), 8) << slot;
    // The turns bytes of a free slot are not kinds.
    set_spell_slot(p, slot, 0, 0x1A1A);
    EXPECT_TRUE(spell_slots_empty(p)) << slot;
    EXPECT_EQ(spell_turns_left(p, 26), 0) << slot;
  }
}

// Each mark a spell leaves on a creature shows elements round it every turn; a creature
// with none shows nothing.
TEST_F(Combat, EachSpellMarkShowsElements) {
  struct Case {
    const char* what;
    uint8_t spells, hold, flags;
    bool shows;
  } cases[] = {
      {"none", 0, 0, 0, false},
      {"rebound", kSpellRebound, 0, 0, true},
      {"slowed", kSpellSlowed, 0, 0, true},
      {"flying", kSpellFlying, 0, 0, true},
      {"hasted", kSpellHasted, 0, 0, true},
      {"teleport", 0, kHoldTeleport, 0, true},
      {"arriving", 0, 0, kCreatureArriving, true},
      {"armoured, concealed", kSpellArmoured | kSpellConcealed, 0, 0, false},
  };
  game.settings.spell_values[10] = 40;
  for (const Case& c : cases) {
    Thing& t = make(kMelee, 0);
    t.solid_height = 300;
    Person& p = person(t);
    p.spell_flags = c.spells;
    p.hold_flags = c.hold;
    p.creature_flags = c.flags;
    set_spell_slot(p, 0, 10, 30);  // the teleport's time: more than half left
    const int32_t before = game.thing_lists[kListEffectElements].count;
    process_creature_spell_effects(t);
    EXPECT_EQ(game.thing_lists[kListEffectElements].count > before, c.shows) << c.what;
    delete_thing(t);
  }
}

// A hasted creature's after-image is drawn as the creature is drawn, so a fighter that
// flashes its owner's tint leaves an image in the same tint, standing still and see-through.
TEST_F(Combat, AHastedCreaturesAfterImageIsDrawnAsTheCreatureIs) {
  Thing& t = make(kMelee, 0);
  person(t).spell_flags = kSpellHasted;
  t.graphic = 321;
  t.sprite_size = 300;
  t.current_frame = 2;
  t.frame_count = 8;
  t.anim_pos = 2 * 256 + 17;
  t.anim_speed = 128;
  t.size_step = 0;
  t.start_size = 11;
  t.end_size = 22;
  t.draw_class = 0x14;
  t.draw_flags = 0x04 | 0x10;  // tinted, shown solid
  t.tint_row = 21;
  t.heading = 700;
  process_creature_spell_effects(t);
  const Thing* image = nullptr;
  for (int i = 1; i < kThingSlots && !image; ++i) {
    const Thing& e = game.things[i];
    if ((e.flags & kThingInUse) && e.thing_class == kThingEffectElement && e.model == 18) image = &e;
  }
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(+image->graphic, 321);
  EXPECT_EQ(+image->sprite_size, 300);
  EXPECT_EQ(+image->current_frame, 2);
  EXPECT_EQ(+image->frame_count, 8);
  EXPECT_EQ(+image->anim_pos, 2 * 256 + 17);
  EXPECT_EQ(+image->size_step, 0);
  EXPECT_EQ(+image->start_size, 11);
  EXPECT_EQ(+image->end_size, 22);
  EXPECT_EQ(+image->draw_class, 0x14);
  EXPECT_EQ(+image->tint_row, 21);
  EXPECT_EQ(+image->draw_flags & 0x0C, 0x04);  // the tint mode kept
  EXPECT_EQ(+image->draw_flags & 0x30, 0x20);  // see-through
  EXPECT_EQ(+image->anim_speed, 0);
  EXPECT_EQ(+image->heading, 700);
}

TEST_F(Combat, FrozenFlyerFallsAndFliesAgain) {
  Thing& c = make(kMelee, 0);
  game.settings.spell_values[3] = 1;
  c.physics_flags |= kPhysNoGravity;
  apply_spell_effect_to_creature(c, 3, 0);
  EXPECT_FALSE(c.physics_flags & kPhysNoGravity);
  update_creature_spell_timers(c);  // duration 1: gone on the first countdown
  EXPECT_TRUE(c.physics_flags & kPhysNoGravity);
  EXPECT_EQ(creature_spell_slot(c, 3), -1);
}

TEST_F(Combat, TeleportJumpsAtHalfTime) {
  for (int32_t row10 : {40, 41}) {
    Thing& c = make(kMelee, 0);
    game.settings.spell_values[10] = row10;
    apply_spell_effect_to_creature(c, 10, 0);
    person(c).teleport_x = 30;
    person(c).teleport_y = 31;
    ErrorCapture errors;
    int jumped_at = -1;
    for (int n = 0; n < 60 && creature_spell_slot(c, 10) >= 0; ++n) {
      const int left = get_spell_duration_left(c, 10);
      update_creature_spell_timers(c);
      if (jumped_at < 0 && c.pos.z >= 512) jumped_at = left;
    }
    // The kit map here has no floor at the destination, lair or heart: it jumps on the
    // spot, raised by 512.
    EXPECT_TRUE(errors.saw("Could not find teleport destination for creature"));
    EXPECT_EQ(jumped_at, 20) << row10;
    EXPECT_EQ(creature_spell_slot(c, 10), -1);
  }
}

TEST_F(Combat, MeleeBlowLandsHalfTheTimeBetweenEqualDexterityAndDefence) {
  Thing& a = make(kMelee, 0);
  Thing& v = make(kMelee, 1, 11, 10);
  game.creature_stats[kMelee].dexterity = 40;
  game.creature_stats[kMelee].defence = 40;
  game.creature_stats[kMelee].strength = 10;
  person(v).hold_flags |= kHoldFrozen;       // a landed blow shows effect 22
  game.game_seed = 12345;
  int landed = 0;
  for (int i = 0; i < 2000; ++i) {
    v.health = 100;  // landed blows really wound: keep the victim alive for every try
    Thing* shot = create_shot(v.pos, 21, 0);
    ASSERT_NE(shot, nullptr);
    shot->parent = a.index;
    set_thing_data_u16(*shot, 0, 10);
    set_thing_data_u8(*shot, 4, 40);
    const int before = count_effects(22);
    EXPECT_EQ(shot_hit_thing(*shot, v, v.pos), 1);
    landed += count_effects(22) > before;
    for (int t = 1; t < kThingSlots; ++t)
      if ((game.things[t].flags & kThingInUse) && game.things[t].thing_class == kThingEffect) delete_thing(game.things[t]);
  }
  EXPECT_NEAR(landed, 1000, 100);
}

TEST_F(Combat, ABoltReboundsToItsShooter) {
  Thing& a = make(kMelee, 0, 10, 10);
  Thing& v = make(kMelee, 1, 14, 10);
  person(v).spell_flags |= kSpellRebound;
  Thing* shot = create_shot(v.pos, 1, 0);
  ASSERT_NE(shot, nullptr);
  shot->parent = a.index;
  EXPECT_EQ(shot_hit_thing(*shot, v, v.pos), 1);
  EXPECT_EQ(+shot->parent, +v.index);
  EXPECT_EQ(int(shot->owner), 1);
  EXPECT_LT(int(shot->velocity_change.x), 0);  // heads back west
  Thing* plain = create_shot(v.pos, 4, 0);  // unreflectable
  plain->parent = a.index;
  EXPECT_EQ(shot_hit_thing(*plain, v, v.pos), 1);
  EXPECT_EQ(+plain->parent, +a.index);
}

// A recruiting shot adds the creature it hits to its shooter's group while that group
// has fewer than eight members.
TEST_F(Combat, ARecruitingShotTakesGroupsOfUpToEight) {
  Thing& shooter = make(kMelee, 0, 10, 10);
  std::vector<Thing*> followers;
  for (int i = 0; i < 7; ++i) {
    followers.push_back(&make(kMelee, 0, 11 + i, 12));
    ASSERT_EQ(add_creature_to_group(*followers.back(), shooter), 1);
  }
  ASSERT_EQ(count_group_members(shooter), 8);
  for (int members : {8, 7}) {
    if (members == 7) remove_creature_from_group(*followers.back());
    Thing& v = make(kMelee, 0, 14, 10);
    Thing* shot = create_shot(v.pos, 25, 0);
    ASSERT_NE(shot, nullptr);
    shot->parent = shooter.index;
    EXPECT_EQ(shot_hit_thing(*shot, v, v.pos), 1);
    EXPECT_EQ(group_leader_index(person(v)) == shooter.index, members < 8) << members;
  }
}

// A shot on a heart lights the heart's hit flash for 20 turns; a shot on another object
// leaves that object's own class data alone.
TEST_F(Combat, AShotOnAHeartSetsItsHitFlash) {
  game.settings.object_models[5].heart = 1;
  Thing& heart = *create_object(at_cell(16, 10), 5, 1, -1);
  Thing& food = *create_object(at_cell(18, 10), 10, 1, -1);
  heart.health = food.health = 1000;
  for (Thing* target : {&heart, &food}) {
    Thing* shot = create_shot(target->pos, 4, 0);
    ASSERT_NE(shot, nullptr);
    set_thing_data_u8(*target, kHeartFlashAt, 0);
    EXPECT_EQ(shot_hit_thing(*shot, *target, target->pos), 1);
  }
  EXPECT_EQ(thing_data_u8(heart, kHeartFlashAt), 20);
  EXPECT_EQ(thing_data_u8(food, kHeartFlashAt), 0);
}

// A shot that breaks a heart: the heart falls, the shooter's dungeon counts one more
// heart destroyed when the object is the dungeon heart itself, and the announcer may
// say so again at once (no interval). A melee blow that lands writes its kind's hit
// flag whatever the victim's held before.
TEST_F(Combat, ABrokenHeartIsCountedForTheShootersDungeon) {
  SoundKit sound;
  ASSERT_TRUE(sound.opened());
  reset_announcer();
  game.game_turn = 500;
  game.players[1].kind = 1;
  game.settings.object_models[5].heart = 1;
  game.settings.object_models[9].heart = 1;  // heart-like, but not the dungeon heart
  struct Case {
    int model;
    int32_t counted;
  } cases[] = {{5, 1}, {5, 2}, {9, 2}};
  for (const Case& c : cases) {
    Thing& heart = *create_object(at_cell(16, 10), uint16_t(c.model), 1, -1);
    heart.health = 5;
    Thing* shot = create_shot(heart.pos, 4, 0);
    ASSERT_NE(shot, nullptr);
    set_thing_data_u16(*shot, 0, 50);
    EXPECT_EQ(shot_hit_thing(*shot, heart, heart.pos), 1);
    EXPECT_EQ(int(heart.state), 3) << c.model;
    EXPECT_EQ(pv(game.dungeons[0].hearts_destroyed), c.counted) << c.model;
    EXPECT_EQ(pv(game.dungeons[1].hearts_destroyed), 0);
    EXPECT_EQ(announcer_next_allowed_turn(104), 500u);
    stop_all_sounds_restart_music();
  }

  Thing& a = make(kMelee, 0);
  Thing& v = make(kMelee, 1, 11, 10);
  game.creature_stats[kMelee].dexterity = 255;
  person(v).shot_effect = 24;
  Thing* blow = create_shot(v.pos, 21, 0);
  ASSERT_NE(blow, nullptr);
  blow->parent = a.index;
  set_thing_data_u16(*blow, 0, 1);
  set_thing_data_u8(*blow, 4, 255);
  v.health = 100;
  EXPECT_EQ(shot_hit_thing(*blow, v, v.pos), 1);
  ASSERT_LT(v.health, 100);  // the blow landed
  EXPECT_EQ(int(person(v).shot_effect), int(shot_model_row(21).hit_flag));
}

// What each hit type lets a shot hit, for a shot fired by a creature of player 0.
TEST_F(Combat, HitTypesChooseWhatAShotMayHit) {
  Thing& shooter = make(kMelee, 0);
  Thing& enemy = make(kMelee, 1, 12, 10);
  Thing& own = make(kMelee, 0, 13, 10);
  Thing& spirit = make(kSpirit, 1, 14, 10);
  Thing& immune = make(kMelee, 1, 15, 10);
  person(immune).person_state_flags |= kStatusShotImmune;
  Thing& enemy_heart = *create_object(at_cell(16, 10), 5, 1, -1);
  Thing& own_heart = *create_object(at_cell(17, 10), 5, 0, -1);
  Thing& food = *create_object(at_cell(18, 10), 10, 1, -1);
  Thing& held_food = *create_object(at_cell(19, 10), 10, 1, -1);
  held_food.flags |= kThingInLimbo;
  Thing& gold = *create_object(at_cell(20, 10), 43, 1, -1);
  using Filter = bool (*)(const Thing&, const Thing*, int32_t, int32_t);
  const Filter filters[4] = {thing_can_be_shot, creature_can_be_shot, shot_target_is_enemy, shot_target_is_enemy_creature};
  struct Case {
    const char* what;
    Thing* candidate;
    bool hit[4];  // hit types 1, 2, 3, 4
  } cases[] = {
      {"enemy", &enemy, {true, true, true, true}},
      {"own creature", &own, {true, true, false, false}},
      {"the shooter itself", &shooter, {false, false, false, false}},
      {"floating spirit", &spirit, {false, false, false, false}},
      {"shot-immune", &immune, {true, false, false, false}},
      {"enemy heart", &enemy_heart, {true, false, true, false}},
      {"own heart", &own_heart, {true, false, false, false}},
      {"food", &food, {true, false, false, false}},
      {"food in a hand", &held_food, {false, false, false, false}},
      {"gold", &gold, {false, false, false, false}},
  };
  for (const Case& c : cases)
    for (int type = 0; type < 4; ++type)
      EXPECT_EQ(filters[type](*c.candidate, &shooter, 0, 0), c.hit[type]) << c.what << " hit type " << type + 1;
  // Type 3 without a parent hits every owner; with a parent that is no creature, nothing.
  EXPECT_TRUE(shot_target_is_enemy(own, nullptr, 0, 0));
  EXPECT_FALSE(shot_target_is_enemy(enemy, &own_heart, 0, 0));
}

TEST_F(Combat, MultiShotStopsWhenThePoolRunsOut) {
  Thing& a = make(kMelee, 0);
  Thing& foe = make(kMelee, 1, 20, 10);
  int free_slots = 0;
  while (thing_slot_available(0)) {
    if (free_slots == 0 && !create_object(a.pos, 9, 0, -1)) break;
    if (!create_object(a.pos, 9, 0, -1)) break;
  }
  // Free ten slots: exactly ten pellets fly, each with the hit type.
  int freed = 0;
  for (int t = kThingSlots - 1; t > 0 && freed < 10; --t) {
    Thing& th = game.things[t];
    if ((th.flags & kThingInUse) && th.thing_class == kThingObject) {
      delete_thing(th);
      ++freed;
    }
  }
  EXPECT_EQ(creature_fire_shot(a, &foe, 13, 4), 1);
  int pellets = 0;
  for (int t = 1; t < kThingSlots; ++t) {
    const Thing& th = game.things[t];
    if ((th.flags & kThingInUse) && th.thing_class == kThingShot) {
      ++pellets;
      EXPECT_EQ(+th.shot_byte, 4);
    }
  }
  EXPECT_EQ(pellets, 10);
  static_cast<void>(free_slots);
}

TEST_F(Combat, DiggingAnEnemyWallDoesNothingAndOwnGoldPaysPartly) {
  Thing& imp = make(kMelee, 0, 10, 10);
  game.creature_stats[kMelee].gold_hold = 10000;
  set_game_rule(game_rules::kGameRows[0].offset, 600);  // gold per gold slab
  game.level_values.slab_health_table[1] = 100;
  for (int x = 12; x < 15; ++x)
    for (int y = 9; y < 12; ++y) map_element_at(x, y).flags = kCellSolid | kCellGold;
  SlabMap& slab = slab_at_cell(13, 10);
  slab.slab = 2;
  slab.health = 200;
  slab_set_owner(slab, 1);
  // A blow from the slab to the west, heading east into the gold.
  auto dig = [&]() {
    Thing* shot = create_shot(at_cell(11, 10), 23, 0);
    shot->parent = imp.index;
    shot->heading = 512;
    set_thing_data_u16(*shot, 0, 50);
    Coord3d into = shot->pos;
    into.x = uint16_t(12 * 256 + 8);
    shot_hit_map(*shot, into);
  };
  dig();
  EXPECT_EQ(thing_data_u32(imp, 0), 0u);
  EXPECT_EQ(+slab.health, 200);
  slab_set_owner(slab, 0);
  dig();
  EXPECT_EQ(thing_data_u32(imp, 0), uint32_t(50 * 600 / 100));
  EXPECT_EQ(+slab.health, 150);
  EXPECT_EQ(int32_t(game.dungeons[0].gold_mined), 50 * 600 / 100);
}

// A melee fighter settles where it stands unless another creature within 768 (on both
// axes, 768 itself included) has settled in the same kind of fight; then it looks for
// another place round its enemy.
TEST_F(Combat, AMeleeFighterSettlesUnlessASettledNeighbourIsWithinReach) {
  struct Case {
    int neighbour_x;  // cells east of the fighter's
    bool neighbour_settled;
    uint8_t neighbour_flags;
    bool settles;
  };
  const Case cases[] = {{3, true, kFightMelee, false}, {4, true, kFightMelee, true},
                        {2, false, kFightMelee, true}, {2, true, kFightDoor, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.neighbour_x * 10 + c.neighbour_settled);
    Thing& fighter = make(kMelee, 0, 10, 10);
    Thing& foe = make(kMelee, 1, 10, 11);
    Thing& neighbour = make(kMelee, 0, 10 + c.neighbour_x, 10);
    person(fighter).combat_flags = kFightMelee;
    person(neighbour).combat_flags = c.neighbour_flags;
    set_melee_settled(person(neighbour), c.neighbour_settled);
    find_melee_position(fighter, foe, 284, kStateInCombat);
    EXPECT_EQ(melee_settled(person(fighter)), c.settles ? 1 : 0);
    for (Thing* t : {&fighter, &foe, &neighbour}) delete_thing(*t);
  }
}

// A shot into a door hurts it by its damage; a steel or magic door takes an eighth (at
// least 1) of a shot not made for breaking doors, a wooden or braced one all of it.
TEST_F(Combat, StrongDoorsTakeAnEighthOfAShotNotMadeForDoors) {
  struct Case {
    int door_kind, shot_kind, damage, loss;
  };
  const Case cases[] = {{1, 3, 100, 100}, {2, 3, 100, 100}, {3, 3, 100, 12}, {4, 3, 100, 12},
                        {4, 3, 7, 1},     {3, 1, 100, 100}, {4, 1, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.door_kind * 100 + c.shot_kind);
    Thing* door = create_door(at_cell(13, 10), c.door_kind, 0, 1, 0);
    ASSERT_NE(door, nullptr);
    door->health = 1000;
    for (int x = 12; x < 15; ++x)
      for (int y = 9; y < 12; ++y) map_element_at(x, y).flags = kCellSolid | kCellDoor;
    Thing* shot = create_shot(at_cell(11, 10), c.shot_kind, 0);
    ASSERT_NE(shot, nullptr);
    shot->heading = 512;
    set_thing_data_u16(*shot, 0, uint16_t(c.damage));
    Coord3d into = shot->pos;
    into.x = uint16_t(13 * 256 + 8);
    shot_hit_map(*shot, into);
    EXPECT_EQ(1000 - door->health, c.loss);
    delete_thing(*door);
  }
}

}  // namespace

namespace {

class CombatRecords : public Combat {};

TEST_F(CombatRecords, SlotsFromADamagedRecordAreMended) {
  Thing& a = make(kMelee, 0);
  Thing& foe = make(kMelee, 1);
  person(foe).melee_attackers[2] = 1999;  // no thing there
  person(foe).melee_attacker_count = 3;
  ErrorCapture errors;
  EXPECT_EQ(add_melee_attacker(a, foe), 1);
  EXPECT_TRUE(errors.saw("Attacker count does not match its slots"));
  EXPECT_EQ(+person(foe).melee_attacker_count, 1);
  EXPECT_EQ(+person(foe).melee_attackers[0], +a.index);
  EXPECT_EQ(+person(foe).melee_attackers[2], 0);
}

// Any one damaged field of either side's slots is mended when the record is next used,
// the other side's fields included.
TEST_F(CombatRecords, EachDamagedSlotOrCountIsMended) {
  struct Case {
    const char* what;
    int ranged, slot;
    uint16_t index;
    uint8_t count;
    bool reported;  // a count that disagrees with its slots is reported
  } cases[] = {
      {"a melee slot with no thing", 0, 3, 1999, 0, false},
      {"a ranged slot with no thing", 1, 0, 1999, 0, false},
      {"a melee count with empty slots", 0, -1, 0, 2, true},
      {"a ranged count with empty slots", 1, -1, 0, 1, true},
  };
  for (const Case& c : cases) {
    Thing& a = make(kMelee, 0);
    Thing& foe = make(kMelee, 1);
    Person& p = person(foe);
    // The record is packed: its fields are written by name, never through a pointer.
    if (c.slot >= 0 && c.ranged) p.ranged_attackers[c.slot] = c.index;
    if (c.slot >= 0 && !c.ranged) p.melee_attackers[c.slot] = c.index;
    if (c.ranged) p.ranged_attacker_count = c.count;
    else p.melee_attacker_count = c.count;
    ErrorCapture errors;
    EXPECT_EQ(add_melee_attacker(a, foe), 1) << c.what;
    EXPECT_EQ(errors.saw("Attacker count does not match its slots"), c.reported) << c.what;
    EXPECT_EQ(+p.ranged_attacker_count, 0) << c.what;
    for (int i = 0; i < kMaxAttackers; ++i) EXPECT_EQ(+p.ranged_attackers[i], 0) << c.what;
    EXPECT_EQ(+p.melee_attacker_count, 1) << c.what;
    EXPECT_EQ(+p.melee_attackers[3], 0) << c.what;
    remove_melee_attacker(a, foe);
    delete_thing(a);
    delete_thing(foe);
  }
}

}  // namespace

namespace {

// Fights on a small kit map: slab rows from the top left, the rest of the map rock.
class CombatOnMap : public Combat {
 protected:
  static void level(const std::vector<std::string>& rows) {
    ascii_map(rows);
    finish_map();
  }
  static Coord3d on_floor(int cell_x, int cell_y) {
    Coord3d at = at_cell(cell_x, cell_y);
    at.z = uint16_t(get_floor_height(at));
    return at;
  }
  static Thing& stand(int kind, int owner, int slab_x, int slab_y) {
    Thing* t = create_creature(on_floor(3 * slab_x + 1, 3 * slab_y + 1), kind, owner);
    EXPECT_NE(t, nullptr);
    return *t;
  }
};

// A guard walks back to its post when it is more than 6912 from the room's centre point,
// measured as the rooms measure it; nearer it fights where it stands.
TEST_F(CombatOnMap, AGuardFarFromItsPostWalksBack) {
  level({"##############", "#____________#", "##############"});
  Room* post = create_room(0, kRoomGuardPost, 4, 4);
  ASSERT_NE(post, nullptr);
  for (int c = 0; c < 9; ++c) map_element_at(uint32_t(3 + c % 3), uint32_t(3 + c / 3)).flags |= kCellRoom;
  recompute_room(*post);
  finish_map();
  const int32_t centre = post->centre_x * 256;
  struct Case {
    int32_t x;
    int expected;
  };
  for (const Case& k : {Case{centre + 6912, 0}, Case{centre + 6912 + 128, 1}}) {
    Coord3d at{uint16_t(k.x), uint16_t(4 * 256 + 128), 0};
    at.z = uint16_t(get_floor_height(at));
    Thing* guard = create_creature(at, kMelee, 0);
    ASSERT_NE(guard, nullptr);
    person(*guard).guard_post = post->index;
    EXPECT_EQ(setup_move_to_guard_post(*guard, kStateInCombat), k.expected) << k.x;
    if (k.expected) {
      EXPECT_EQ(+guard->pending_state, kStateInCombat);
    }
    delete_thing(*guard);
  }
}

// The bound of an enemy search holds for the creature's own attackers too: a far
// attacker that outscores a near one is passed over, and the near one is taken.
TEST_F(CombatOnMap, ABoundedSearchWeighsOnlyAttackersWithinTheBound) {
  level({"##################", "#________________#", "##################"});
  Thing& fighter = stand(kMelee, 0, 1, 1);
  Thing& near = stand(kMelee, 1, 3, 1);
  Thing& far = stand(kMelee, 1, 7, 1);
  person(near).melee_attacker_count = 4;  // crowded: it scores a whole step lower
  Person& p = person(fighter);
  p.melee_attackers[0] = far.index;
  p.melee_attackers[1] = near.index;
  p.melee_attacker_count = 2;
  for (Thing* attacker : {&near, &far}) {
    person(*attacker).combat_flags = kFightMelee;
    set_fight_target(person(*attacker), fighter.index);
  }
  ASSERT_LT(get_combat_distance(fighter, near), 2304);
  ASSERT_GT(get_combat_distance(fighter, far), 2304);
  Thing* enemy = nullptr;
  EXPECT_EQ(find_best_enemy(fighter, enemy), 1);
  EXPECT_EQ(enemy, &far);
  EXPECT_EQ(combat_find_enemy(fighter, enemy, 2304), 1);
  EXPECT_EQ(enemy, &near);
}

// Melee within reach needs a way there (a route, or slab steps without the route
// option); a creature that cannot walk there shoots if it knows how and sees the target.
// Beyond reach, plain sight is melee, sight only across lava is a shot or nothing.
TEST_F(CombatOnMap, AttackTypeByReachRouteSightAndHazard) {
  level({
      "##########",
      "#___=____#",
      "#___#____#",
      "##########",
  });
  for (int kind : {kMelee, kRanged}) {
    game.creature_stats[kind].avoids_hazards = 1;
    game.creature_stats[kind].lava_damage = 4;  // lava burns them: no way across on foot
    game.creature_stats[kind].eye_height = 128;
  }
  struct Case {
    const char* what;
    int from_x, from_y, to_x, to_y, reach, route;
    bool shoots;
    int type;
  } cases[] = {
      {"near, open, route", 3, 1, 2, 1, 4, 1, false, 1},
      {"near, open, slab steps", 3, 1, 2, 1, 4, 0, false, 1},
      {"near, across lava, melee only", 3, 1, 5, 1, 6, 1, false, 0},
      {"near, across lava, shoots", 3, 1, 5, 1, 6, 1, true, 2},
      {"near, across lava, shoots, slab steps", 3, 1, 5, 1, 6, 0, true, 2},
      {"near, behind rock and lava, shoots", 3, 2, 5, 2, 6, 1, true, 0},
      {"far, in plain sight", 3, 1, 1, 1, 1, 1, false, 1},
      {"far, across lava, melee only", 3, 1, 5, 1, 1, 1, false, 0},
      {"far, across lava, shoots", 3, 1, 5, 1, 1, 1, true, 2},
      {"far, behind rock, shoots", 3, 2, 5, 2, 1, 1, true, 0},
  };
  for (const Case& c : cases) {
    const int kind = c.shoots ? kRanged : kMelee;
    game.creature_stats[kind].melee_reach = uint8_t(c.reach);
    Thing& a = stand(kind, 0, c.from_x, c.from_y);
    Thing& foe = stand(kMelee, 1, c.to_x, c.to_y);
    std::memset(person(a).instances_known, 0, sizeof person(a).instances_known);
    person(a).instances_known[1] = 1;
    if (c.shoots) person(a).instances_known[4] = 1;
    const int32_t d = get_combat_distance(a, foe);
    EXPECT_EQ(creature_can_attack_from_here(a, foe, d, c.route, 1), c.type) << c.what;
    // A shot chosen with the store option leaves the sight it was chosen by in the cache.
    if (c.type == 2) {
      EXPECT_EQ(sight_cache_target(person(a)), +foe.index) << c.what;
      EXPECT_EQ(sight_cache_turn(person(a)), uint32_t(game.game_turn)) << c.what;
    }
    delete_thing(a);
    delete_thing(foe);
  }
}

// A shooter that gives up its enemy for a better attacker of its own goes to its default
// state without asking its attack type first: the sight cache, whose turn stamp the next
// state reads, is left as it was, even on the turn the type would be worked out again.
TEST_F(CombatOnMap, AFighterThatGivesUpItsEnemyLeavesTheSightCacheAlone) {
  level({"##########", "#___=____#", "##########"});
  for (int kind : {kMelee, kRanged}) {
    game.creature_stats[kind].avoids_hazards = 1;
    game.creature_stats[kind].lava_damage = 4;
    game.creature_stats[kind].eye_height = 128;
    game.creature_stats[kind].melee_reach = 1;
  }
  Thing& shooter = stand(kRanged, 0, 3, 1);
  Thing& foe = stand(kMelee, 1, 5, 1);       // across the lava: a target for shots only
  Thing& attacker = stand(kMelee, 1, 2, 1);  // beside the shooter, hitting it
  Person& p = person(shooter);
  std::memset(p.instances_known, 0, sizeof p.instances_known);
  p.instances_known[4] = 1;
  ASSERT_EQ(creature_can_attack_from_here(shooter, foe, get_combat_distance(shooter, foe), 1, 0), 2);
  creature_engage_enemy(shooter, foe, 2);
  shooter.state = kStateInCombat;
  ASSERT_EQ(fight_mode(p), 2);
  person(foe).ranged_attacker_count = 4;  // crowded: it scores a whole step below the attacker
  p.melee_attackers[0] = attacker.index;
  p.melee_attacker_count = 1;
  person(attacker).combat_flags = kFightMelee;
  set_fight_target(person(attacker), shooter.index);
  set_sight_cache_turn(p, 3);
  game.game_turn = 64 - shooter.index % 8;  // a turn on which the type is worked out again
  creature_in_combat_state(shooter);
  EXPECT_NE(+shooter.state, kStateInCombat);
  EXPECT_EQ(sight_cache_turn(p), 3u);
}

// The fight remembers its target by index and creation turn: once the target is freed
// and its slot holds another creature, the attacker goes back to its default state.
TEST_F(CombatOnMap, AFreedTargetWhoseSlotIsReusedSendsTheAttackerToItsDefaultState) {
  level({"#######", "#_____#", "#_____#", "#######"});
  Thing& idle = stand(kMelee, 0, 1, 2);
  initialise_creature_state(idle);
  const int default_state = idle.state;
  Thing& a = stand(kMelee, 0, 2, 1);
  person(a).instances_known[1] = 1;  // a blow: with a valid target it fights on
  Thing* foe = &stand(kMelee, 1, 3, 1);
  const uint16_t slot = foe->index;
  creature_engage_enemy(a, *foe, 1);
  a.state = kStateInCombat;
  EXPECT_EQ(thing_is_valid_enemy(a, *foe), 1);
  creature_in_combat_state(a);
  ASSERT_EQ(+a.state, kStateInCombat);
  delete_thing(*foe);
  game.game_turn += 7;
  Thing* other = create_creature(on_floor(13, 4), kMelee, 1);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(+other->index, +slot);  // the freed slot is taken again
  EXPECT_EQ(thing_is_valid_enemy(a, *other), 0);
  creature_in_combat_state(a);
  EXPECT_EQ(+a.state, default_state);
}

// A waiting fighter facing its enemy from a middle distance hops now and then: it is
// airborne for the hop and stays on the map, so its enemy may still attack it.
TEST_F(CombatOnMap, AWaitingFighterHopsAndStaysOnTheMap) {
  level({"#########", "#_______#", "#_______#", "#########"});
  Thing& a = stand(kMelee, 0, 2, 1);
  Thing& foe = stand(kMelee, 1, 4, 1);
  const int32_t d = get_combat_distance(a, foe);
  ASSERT_GT(d, 768);
  ASSERT_LT(d, 2048);
  a.heading = uint16_t(get_angle_xy(a.pos, foe.pos));  // facing it
  a.floor_height = a.pos.z;                              // standing on the floor
  int hops = 0;
  for (int turn = 0; turn < 200 && hops == 0; ++turn) {
    a.velocity_change.z = 0;
    a.move_flags = 0;
    combat_waiting_move(a, foe, d, kStateInCombat);
    if (a.velocity_change.z == 0) continue;
    ++hops;
    EXPECT_GE(+a.velocity_change.z, 40);
    EXPECT_LT(+a.velocity_change.z, 120);
    EXPECT_TRUE(a.move_flags & kMoveVelocityPending);
    EXPECT_FALSE(a.move_flags & kMoveCarriedOff);
    EXPECT_EQ(creature_will_attack_creature(foe, a), 1);
  }
  EXPECT_EQ(hops, 1);
}

// The enemy search takes an enemy whose combat distance (the larger axis less half the
// two widths, rounded down) lies below the bound and within sight, and of two equal
// enemies the one met first in the creature list.
TEST_F(CombatOnMap, EnemySearchBoundsAndTies) {
  std::vector<std::string> rows(11, "#" + std::string(17, '_') + "#");
  rows.front() = rows.back() = std::string(19, '#');
  level(rows);
  Thing& a = stand(kMelee, 0, 9, 5);
  Thing& foe = stand(kMelee, 1, 1, 1);
  a.solid_width = 101;
  foe.solid_width = 100;  // half the widths: 100
  const Coord3d centre = a.pos;
  struct Case {
    int32_t dx, dy, bound;
    bool found;
  } cases[] = {
      {2403, 0, 2304, true},       {2404, 0, 2304, false},     {-2403, 0, 2304, true},
      {0, 2403, 2304, true},       {-1000, -2404, 2304, false}, {2403, -2403, 2304, true},
      {5220, 0, INT32_MAX, true},  {5221, 0, INT32_MAX, false}, {-5220, 300, INT32_MAX, true},
  };
  for (const Case& c : cases) {
    Coord3d at = centre;
    at.x = uint16_t(centre.x + c.dx);
    at.y = uint16_t(centre.y + c.dy);
    move_thing_in_map(foe, at);
    Thing* enemy = nullptr;
    const int type = c.bound == INT32_MAX ? find_best_enemy(a, enemy) : combat_find_enemy(a, enemy, c.bound);
    EXPECT_EQ(enemy, c.found ? &foe : nullptr) << c.dx << "," << c.dy << " below " << c.bound;
    EXPECT_EQ(type, c.found ? 1 : 0) << c.dx << "," << c.dy;
  }
  // A mirror image of the foe scores the same: the earlier in the list wins.
  Coord3d east = centre, west = centre;
  east.x = uint16_t(centre.x + 1000);
  west.x = uint16_t(centre.x - 1000);
  move_thing_in_map(foe, east);
  Thing& twin = stand(kMelee, 1, 1, 3);
  twin.solid_width = 100;
  move_thing_in_map(twin, west);
  const Thing* first = walk_class_list(kListCreatures, [&](const Thing& t) { return &t == &foe || &t == &twin; });
  Thing* enemy = nullptr;
  find_best_enemy(a, enemy);
  EXPECT_EQ(enemy, first);
}

// The enemy search keeps a creature near it exactly when it may attack it and that
// creature is not already fighting it (those are weighed as its attackers): sides,
// alliances, madness, its own fight, concealment, a hand, being out of action.
TEST_F(CombatOnMap, TheEnemySearchTakesWhomItMayAttack) {
  level({"#########", "#_______#", "#_______#", "#########"});
  struct Case {
    const char* what;
    int owner;
    void (*set)(Thing& a, Thing& b);
    bool found;
  } cases[] = {
      {"an enemy", 1, nullptr, true},
      {"its own side", 0, nullptr, false},
      {"the neutral player", 5, nullptr, false},
      {"no player's", 6, nullptr, true},
      {"an owner past the players", 40, nullptr, true},
      {"allied one way", 1, [](Thing&, Thing&) { game.players[0].alliances = 0x02; }, true},
      {"allied both ways", 1, [](Thing&, Thing&) { game.players[0].alliances = 0x02; game.players[1].alliances = 0x01; },
       false},
      {"own side, searcher mad", 0, [](Thing& a, Thing&) { person(a).possession_flags |= kBehaviourMad; }, true},
      {"own side, mad", 0, [](Thing&, Thing& b) { person(b).possession_flags |= kBehaviourMad; }, true},
      {"ally, mad", 1,
       [](Thing&, Thing& b) {
         game.players[0].alliances = 0x02;
         game.players[1].alliances = 0x01;
         person(b).possession_flags |= kBehaviourMad;
       },
       true},
      {"the enemy it fights", 1,
       [](Thing& a, Thing& b) {
         person(a).combat_flags = kFightMelee;
         set_fight_target(person(a), b.index);
       },
       true},
      {"own side it fights", 0,
       [](Thing& a, Thing& b) {
         person(a).combat_flags = kFightMelee;
         set_fight_target(person(a), b.index);
       },
       true},
      {"own side it fights, mad", 0,
       [](Thing& a, Thing& b) {
         person(a).possession_flags |= kBehaviourMad;
         person(a).combat_flags = kFightMelee;
         set_fight_target(person(a), b.index);
       },
       true},
      {"an enemy already fighting it", 1,
       [](Thing& a, Thing& b) {
         person(b).combat_flags = kFightMelee;
         set_fight_target(person(b), a.index);
       },
       false},
      {"an enemy fighting another", 1,
       [](Thing& a, Thing& b) {
         person(b).combat_flags = kFightMelee;
         set_fight_target(person(b), uint16_t(a.index + 2));
       },
       true},
      {"its target is another", 1,
       [](Thing& a, Thing& b) {
         person(a).combat_flags = kFightMelee;
         set_fight_target(person(a), uint16_t(b.index + 1));
       },
       true},
      {"concealed", 1, [](Thing&, Thing& b) { person(b).spell_flags |= kSpellConcealed; }, false},
      {"concealed, seen by a spell", 1,
       [](Thing& a, Thing& b) {
         person(b).spell_flags |= kSpellConcealed;
         person(a).spell_flags |= kSpellSeesConcealed;
       },
       true},
      {"concealed, seen by its kind", 1,
       [](Thing&, Thing& b) {
         person(b).spell_flags |= kSpellConcealed;
         game.creature_stats[kMelee].sees_concealed = 1;
       },
       true},
      {"in a hand", 1, [](Thing&, Thing& b) { b.flags |= kThingInLimbo; }, false},
      {"out of action", 1, [](Thing&, Thing& b) { person(b).person_state_flags |= kStatusOutOfAction; }, false},
      {"not live", 1, [](Thing&, Thing& b) { person(b).person_state_flags &= uint8_t(~kStatusLive); }, false},
  };
  for (const Case& c : cases) {
    Thing& a = stand(kMelee, 0, 2, 1);
    Thing& b = stand(kMelee, 1, 5, 1);
    b.owner = int8_t(c.owner);
    if (c.set) c.set(a, b);
    Thing* enemy = nullptr;
    find_best_enemy(a, enemy);
    EXPECT_EQ(enemy, c.found ? &b : nullptr) << c.what;
    game.players[0].alliances = game.players[1].alliances = 0;
    game.creature_stats[kMelee].sees_concealed = 0;
    b.flags &= ~kThingInLimbo;
    b.owner = 1;
    delete_thing(a);
    delete_thing(b);
  }
}

// Two creatures at the same distance from an explosion's centre: the one behind rock
// takes nothing.
TEST_F(CombatOnMap, AnExplosionStopsAtAWall) {
  level({
      "#######",
      "#_#___#",
      "#######",
  });
  Thing& behind_rock = stand(kMelee, 1, 1, 1);
  Thing& in_the_open = stand(kMelee, 1, 5, 1);
  Coord3d centre = on_floor(10, 4);
  centre.z = uint16_t(centre.z + 128);
  explosion_affecting_area(nullptr, centre, 8, 180, 2);
  EXPECT_EQ(pv(behind_rock.health), 100);
  EXPECT_LT(pv(in_the_open.health), 100);
}

// A whirlwind pushes the blown shots and effect elements within 2,047 of it on both axes,
// each by its velocity over the distance; none farther, held, or of a kind not blown.
TEST_F(CombatOnMap, AWhirlwindPushesBlownThingsWithinReachOnly) {
  level(std::vector<std::string>(18, "#________________#"));
  const Coord3d centre = on_floor(26, 26);
  Player& p = game.players[0];
  p.flags |= kPlayerInUse;
  p.current_camera = kCameraIsometric;
  p.cameras[kCameraIsometric].x = centre.x;
  p.cameras[kCameraIsometric].y = centre.y;
  Thing* wind = create_shot(centre, 8, 0);
  ASSERT_NE(wind, nullptr);
  wind->velocity = {100, -60, 0};
  struct Case {
    const char* what;
    int thing_class, kind, dx, dy;
    bool held, pushed;
  } cases[] = {
      {"element 2,046 east", kThingEffectElement, 1, 2046, 0, false, true},
      {"element 2,047 east", kThingEffectElement, 1, 2047, 0, false, false},
      {"element 2,046 west and north", kThingEffectElement, 1, -2046, -2046, false, true},
      {"element 2,047 south", kThingEffectElement, 1, 300, 2047, false, false},
      {"element in the wind's cell", kThingEffectElement, 1, 10, 5, false, true},
      {"element held", kThingEffectElement, 1, 300, 0, true, false},
      {"blown shot", kThingShot, 1, 0, 1500, false, true},
      {"shot not blown", kThingShot, 4, 0, -1500, false, false},
  };
  std::vector<Thing*> things;
  for (const Case& c : cases) {
    const Coord3d at{uint16_t(centre.x + c.dx), uint16_t(centre.y + c.dy), centre.z};
    Thing* t = c.thing_class == kThingShot ? create_shot(at, c.kind, 1) : create_effect_element(at, c.kind, 1);
    ASSERT_NE(t, nullptr) << c.what;
    if (c.held) t->flags |= kThingInLimbo;
    t->velocity_change = {0, 0, 0};
    t->move_flags = 0;
    things.push_back(t);
  }
  effect_push_creatures_near(*wind);
  for (size_t i = 0; i < things.size(); ++i) {
    const Case& c = cases[i];
    const int32_t d = std::max(std::abs(c.dx), std::abs(c.dy));
    EXPECT_EQ(pv(things[i]->velocity_change.x), c.pushed ? int16_t(100 * 2048 / (d + 1)) : 0) << c.what;
    EXPECT_EQ(pv(things[i]->velocity_change.y), c.pushed ? int16_t(-60 * 2048 / (d + 1)) : 0) << c.what;
    EXPECT_EQ((things[i]->move_flags & kMoveVelocityPending) != 0, c.pushed) << c.what;
  }
}

// The room and wall damaging states and the audience start their instances with
// argument 1.
TEST_F(CombatOnMap, DamageAndAudienceInstancesStartWithArgumentOne) {
  ascii_map({"######", "#____#", "#w___#", "######"}, {"", "", "000000", ""});
  Room* room = create_room(1, kRoomGuardPost, 7, 4);
  ASSERT_NE(room, nullptr);
  for (int c = 0; c < 9; ++c) map_element_at(uint32_t(6 + c % 3), uint32_t(3 + c / 3)).flags |= kCellRoom;
  recompute_room(*room);
  finish_map();
  struct Case {
    const char* what;
    int (*process)(Thing&);
    int slab_x, slab_y, instance;
  } cases[] = {
      {"angry damage room", angry_damage_room_state, 2, 1, 37},
      {"damage rooms", damage_rooms_state, 2, 1, 37},
      {"hero damage room", hero_damage_room_state, 2, 1, 37},
      {"angry damage wall", angry_damage_wall_state, 2, 2, 38},
      {"hold audience", hold_audience_state, 3, 1, 34},
  };
  for (const Case& c : cases) {
    Thing& t = stand(kMelee, 0, c.slab_x, c.slab_y);
    Person& p = person(t);
    p.target_slab = uint16_t(((3 * 2 + 1) << 8) | (3 * 1 + 1));  // the wall's centre cell
    p.move_target = t.pos;                                       // the audience walk has arrived
    set_audience_phase(p, 0);
    c.process(t);
    EXPECT_EQ(int(p.current_instance), c.instance) << c.what;
    EXPECT_EQ(int(p.instance_target), 1) << c.what;
    delete_thing(t);
  }
  // A stalker close to the creature it stalks growls at it.
  Thing& stalker = stand(kMelee, 0, 2, 1);
  Thing& prey = *create_creature(Coord3d{uint16_t(stalker.pos.x + 600), stalker.pos.y, stalker.pos.z}, kMelee, 1);
  game.game_turn = 40;
  set_stalked(person(stalker), prey.index, prey.creation_turn);
  set_stalk_search_turn(person(stalker), game.game_turn);
  person(stalker).state_timer = uint16_t(game.game_turn);
  stalk_enemy_state(stalker);
  EXPECT_EQ(int(person(stalker).current_instance), 34);
  EXPECT_EQ(int(person(stalker).instance_target), 1);
}

// An angry creature that meets one it can attack on its slab fights it to the death in
// the way it found, and is still fighting it on the next turns.
TEST_F(CombatOnMap, AnAngryFighterKeepsTheFightItPicks) {
  level(std::vector<std::string>(8, "#__________________________#"));
  Thing& angry = stand(kMelee, 0, 5, 4);
  Thing& other = *create_creature(Coord3d{uint16_t(angry.pos.x + 200), angry.pos.y, angry.pos.z}, kMelee, 0);
  angry.state = kStateAngrySeekFight;
  ASSERT_EQ(angry_seek_fight_move_check(angry), 1);
  EXPECT_EQ(int(attack_type(person(angry))), 1);
  EXPECT_EQ(int(fight_till_death(person(angry))), 1);
  for (int turn = 1; turn <= 3; ++turn) {
    game.game_turn = uint32_t(8 * 100 + turn - angry.index);  // off the turns of eight
    Thing* target = thing_get(fight_target(person(angry)));
    ASSERT_EQ(target, &other);
    EXPECT_EQ(creature_should_stay_on_enemy(angry, other), 1);
    EXPECT_EQ(attack_type_still_suits(angry, creature_choose_attack_check(angry, other)), 1) << turn;
  }
}

// A summons reaches the owner's free creatures within 4096 of it, the edge included.
TEST_F(CombatOnMap, ASummonsCallsOwnCreaturesWithinReach) {
  level(std::vector<std::string>(8, "#__________________________#"));
  const Coord3d centre = on_floor(10, 10);
  Thing* summons = create_shot(centre, 19, 0);
  ASSERT_NE(summons, nullptr);
  struct Case {
    int dx, owner;
    bool called;
  } cases[] = {{4096, 0, true}, {4097, 0, false}, {-1000, 0, true}, {2000, 1, false}};
  std::vector<Thing*> creatures;
  for (const Case& c : cases) {
    Thing* t = create_creature(Coord3d{uint16_t(centre.x + c.dx), centre.y, centre.z}, kMelee, c.owner);
    ASSERT_NE(t, nullptr) << c.dx;
    t->state = kStateCreatureIdle;
    creatures.push_back(t);
  }
  effect_summon_own_creatures(*summons);
  for (size_t i = 0; i < creatures.size(); ++i)
    EXPECT_EQ(creatures[i]->pending_state == kStateGatherAtPoint, cases[i].called) << cases[i].dx;
}

// Food killed by a shot leaves its hatchery's count; a boulder that runs into a guard
// post's slab smashes it out of the room.
TEST_F(CombatOnMap, ShotsTakeKilledFoodAndSmashedGuardPostsOutOfTheirRooms) {
  ascii_map({"######", "#__FG#", "######"}, {"", "   00"});
  finish_map();
  Room* hatchery = place_room_slab(0, kRoomHatchery, 3 * 3 + 1, 4);
  ASSERT_NE(hatchery, nullptr);
  ASSERT_NE(place_room_slab(0, kRoomGuardPost, 3 * 4 + 1, 4), nullptr);
  Thing& food = *create_object(on_floor(3 * 3 + 1, 4), 10, 0, -1);
  set_thing_data_u16(food, kFoodTimerAt, 0xFFFF);  // counted in the hatchery
  hatchery->used_capacity = 1;
  food.health = 5;
  Thing* shot = create_shot(food.pos, 4, 0);
  ASSERT_NE(shot, nullptr);
  set_thing_data_u16(*shot, 0, 10);
  EXPECT_EQ(shot_hit_thing(*shot, food, food.pos), 1);
  EXPECT_FALSE(food.flags & kThingInUse);
  EXPECT_EQ(+hatchery->used_capacity, 0);

  const ShotModel saved = shot_model[15];
  shot_model[15].speed = 32;
  Thing* boulder = create_shot(on_floor(3 * 4 + 1, 4), 15, 1);
  ASSERT_NE(boulder, nullptr);
  boulder->heading = 512;
  boulder->health = 100;
  Coord3d at = boulder->pos;
  at.x = uint16_t(15 * 256 - boulder->solid_width / 2 - 1);  // against the east rock
  move_thing_in_map(*boulder, at);
  boulder_move(*boulder);
  EXPECT_EQ(+game.slab_map[85 + 4].room, 0);
  EXPECT_EQ(+game.dungeons[0].script_counters[3], 1);
  shot_model[15] = saved;
}

// A boulder rolling east into the end of a corridor that turns turns with it, and a
// boulder of kind 15 pays the wall's toll from its health on each hit; kind 20 does not.
TEST_F(CombatOnMap, ABoulderAtACorridorEndTurnsAlongTheWall) {
  const int32_t toll = 7;  // GAME row 29, 32 bits
  struct Case {
    std::vector<std::string> rows;
    int kind;
    uint16_t heading;
    int16_t health_lost;
  } cases[] = {
      {{"######", "#____#", "####_#", "####_#", "######"}, 15, 1024, 7},  // the corridor turns south
      {{"######", "####_#", "####_#", "#____#", "######"}, 15, 0, 7},     // ... north
      {{"######", "#____#", "####_#", "####_#", "######"}, 20, 1024, 0},
  };
  const ShotModel saved[2] = {shot_model[15], shot_model[20]};
  shot_model[15].speed = shot_model[20].speed = 32;  // the creature text's SHOT rows are not loaded here
  for (const Case& c : cases) {
    SetUp();
    std::memcpy(reinterpret_cast<uint8_t*>(&game) + gs_offset(game_rules::kGameRows[29].offset), &toll, 4);
    level(c.rows);
    const int row = c.heading == 1024 ? 1 : 3;
    Thing* boulder = create_shot(on_floor(13, 3 * row + 1), uint16_t(c.kind), 0);
    ASSERT_NE(boulder, nullptr);
    boulder->heading = 512;
    boulder->health = 100;
    // Up against the east rock: the next step collides.
    Coord3d at = boulder->pos;
    at.x = uint16_t(15 * 256 - boulder->solid_width / 2 - 1);
    move_thing_in_map(*boulder, at);
    boulder_move(*boulder);
    EXPECT_EQ(+boulder->heading, +c.heading) << c.kind << " row " << row;
    EXPECT_EQ(pv(boulder->health), 100 - c.health_lost) << c.kind << " row " << row;
  }
  shot_model[15] = saved[0];
  shot_model[20] = saved[1];
}

// A creature that finds no fight looks for the hearts of players 0..4 in that order,
// passing over its own, a player not in use and a player allied with its owner both
// ways; a heart already being destroyed is still the one it turns on.
TEST_F(Combat, TheLookForAnEnemyHeartGoesByPlayersAndAlliances) {
  for (uint32_t x = 5; x < 16; ++x)  // open air, so the hearts are in sight
    for (uint32_t y = 5; y < 16; ++y) map_element_at(x, y).data |= 8u << 24;
  game.players[2].flags = kPlayerInUse;
  game.players[2].player_number = 2;
  Thing& seer = make(kMelee, 0, 10, 10);
  Thing& own = *create_object(at_cell(11, 10), 5, 0, -1);
  Thing& heart1 = *create_object(at_cell(12, 10), 5, 1, -1);
  Thing& heart2 = *create_object(at_cell(11, 11), 5, 2, -1);  // the first in the objects' list
  EXPECT_EQ(enemy_heart_in_sight(seer), nullptr) << "no player holds these hearts";
  game.dungeons[0].heart_thing = own.index;
  game.dungeons[1].heart_thing = heart1.index;
  game.dungeons[2].heart_thing = heart2.index;
  EXPECT_EQ(enemy_heart_in_sight(seer), &heart1);
  game.players[0].alliances = 1u << 1;
  EXPECT_EQ(enemy_heart_in_sight(seer), &heart1) << "allied one way only";
  game.players[1].alliances = 1u << 0;
  EXPECT_EQ(enemy_heart_in_sight(seer), &heart2) << "allied both ways";
  game.players[0].alliances = game.players[1].alliances = 0;
  heart1.state = 3;
  EXPECT_EQ(enemy_heart_in_sight(seer), &heart1) << "being destroyed";
  game.players[1].flags = 0;
  game.players[2].flags = 0;
  EXPECT_EQ(enemy_heart_in_sight(seer), nullptr);
}

}  // namespace
