#pragma once
// Per-creature-kind values read at start from the creature data text: 32 rows of 230
// bytes in the game structure. Each member notes the CREATURE field of the text that
// fills it; members the using code has not named yet are called by that field number.
// Fields no rule of the data places have their offsets in docs/game_structure.md.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

struct CreatureStats {
  uint16_t main_job;  // field 1
  uint16_t liked_jobs;  // field 2
  uint16_t refused_jobs;  // field 3
  uint8_t lens_effect;  // field 110
  int16_t health;  // field 5
  uint8_t heal_threshold;  // field 6
  uint8_t wake_threshold;  // field 7
  uint8_t strength;  // field 8
  uint8_t armour;  // field 9
  uint8_t dexterity;  // field 10
  uint8_t fear;  // field 11: flee fraction, 255 never for its health
  uint8_t defence;  // field 12
  uint8_t luck;  // field 13
  uint8_t sleep_recovery;  // field 14
  int16_t hunger_rate;  // field 15
  uint8_t meals_per_visit;  // field 16
  int16_t annoy_level;  // field 17
  uint8_t lair_size;  // field 18
  uint8_t avoids_hazards;  // field 19
  uint8_t sleep_experience_slab;  // field 20
  uint8_t sleep_experience;  // field 21
  uint16_t field25;
  uint16_t gold_hold;  // field 28
  uint16_t field27;
  uint16_t field30;
  uint16_t field23;
  uint8_t may_scavenge;  // field 22
  uint32_t experience_for_level[10];  // fields 31-40, in units of 256 points
  uint8_t base_speed;  // field 24
  uint16_t grow_up_kind;  // field 41
  uint8_t grow_up_level;  // field 42
  uint8_t sight_range;  // field 111, map cells
  uint16_t max_turn_rate;  // field 43
  uint16_t eye_height;  // field 44
  uint8_t unread_87[30];  // filled by nothing
  uint16_t attack_arc;  // field 45
  uint16_t experience_value;  // field 46
  uint16_t walk_anim_base;  // field 48
  uint8_t flies;  // field 47
  uint8_t field49;
  uint8_t attack_preference;  // field 50: 2 prefers ranged
  uint16_t wear;  // field 51
  uint8_t learned_instances[10];  // fields 52-61
  uint8_t instance_levels[10];  // fields 62-71: the level (1-10) of each slot's instance
  uint8_t field72;
  uint8_t field73;
  uint8_t raises_alert;  // field 74
  uint8_t bleeds;  // field 26
  uint16_t pay;  // field 75
  uint8_t may_manufacture;  // field 77
  uint8_t melee_reach;  // field 78, in map cells
  uint8_t field79;
  uint8_t field80;
  uint8_t field81;
  uint8_t field82;
  uint8_t field83;
  uint8_t field84;
  uint8_t field29;
  uint8_t field103;
  uint16_t field104;
  int16_t anger_no_lair;  // field 85
  int16_t anger_hungry;  // field 86
  int16_t anger_slapped_asleep;  // field 87
  uint16_t field92;
  uint16_t field89;
  int16_t anger_unpaid;  // field 90
  int16_t anger_slapped;  // field 91
  uint16_t field88;
  int16_t temple_value;  // field 94
  int16_t anger_sleeping;  // field 95
  int16_t anger_going_to_pay;  // field 96
  uint16_t field93;
  int16_t anger_killer;  // field 97
  int16_t training_complaint_interval;  // field 98
  int16_t anger_training_complaint;  // field 99
  uint8_t unread_196[2];  // filled by nothing
  int16_t anger_locked_door;  // field 102
  uint16_t field105;
  int16_t anger_held;  // field 100: each turn in the hand
  int16_t anger_call_to_arms;  // field 101: called from its sleep
  uint16_t anger_job_mask;  // field 4
  int16_t lava_damage;  // field 115: damage lava does it each turn
  uint8_t slap_damage_divisor;  // field 106
  uint16_t field109;
  uint16_t name_text;  // field 76: the kind's name, a language text number
  uint8_t resurrection_level;  // field 112
  uint8_t research_skill;  // field 113
  uint8_t manufacture_skill;  // field 114
  uint8_t plain_remains;  // field 120
  uint8_t sees_concealed;  // field 122
  uint16_t area_immune;  // field 117
  uint16_t blown;  // field 118
  int16_t anger_eating;  // field 119
  int16_t corpse_anger_own;  // field 121: anger each turn on a corpse of its own side
  int16_t corpse_anger_enemy;  // field 116: ... of another side
};
GH_ASSERT_SIZE(CreatureStats, 230);
GH_ASSERT_OFFSET(CreatureStats, experience_for_level, 38);
GH_ASSERT_OFFSET(CreatureStats, learned_instances, 128);
GH_ASSERT_OFFSET(CreatureStats, instance_levels, 138);
GH_ASSERT_OFFSET(CreatureStats, main_job, 0);
GH_ASSERT_OFFSET(CreatureStats, liked_jobs, 2);
GH_ASSERT_OFFSET(CreatureStats, refused_jobs, 4);
GH_ASSERT_OFFSET(CreatureStats, lens_effect, 6);
GH_ASSERT_OFFSET(CreatureStats, health, 7);
GH_ASSERT_OFFSET(CreatureStats, heal_threshold, 9);
GH_ASSERT_OFFSET(CreatureStats, wake_threshold, 10);
GH_ASSERT_OFFSET(CreatureStats, strength, 11);
GH_ASSERT_OFFSET(CreatureStats, armour, 12);
GH_ASSERT_OFFSET(CreatureStats, dexterity, 13);
GH_ASSERT_OFFSET(CreatureStats, fear, 14);
GH_ASSERT_OFFSET(CreatureStats, defence, 15);
GH_ASSERT_OFFSET(CreatureStats, luck, 16);
GH_ASSERT_OFFSET(CreatureStats, sleep_recovery, 17);
GH_ASSERT_OFFSET(CreatureStats, hunger_rate, 18);
GH_ASSERT_OFFSET(CreatureStats, meals_per_visit, 20);
GH_ASSERT_OFFSET(CreatureStats, annoy_level, 21);
GH_ASSERT_OFFSET(CreatureStats, lair_size, 23);
GH_ASSERT_OFFSET(CreatureStats, avoids_hazards, 24);
GH_ASSERT_OFFSET(CreatureStats, sleep_experience_slab, 25);
GH_ASSERT_OFFSET(CreatureStats, sleep_experience, 26);
GH_ASSERT_OFFSET(CreatureStats, field25, 27);
GH_ASSERT_OFFSET(CreatureStats, gold_hold, 29);
GH_ASSERT_OFFSET(CreatureStats, field27, 31);
GH_ASSERT_OFFSET(CreatureStats, field30, 33);
GH_ASSERT_OFFSET(CreatureStats, field23, 35);
GH_ASSERT_OFFSET(CreatureStats, may_scavenge, 37);
GH_ASSERT_OFFSET(CreatureStats, base_speed, 78);
GH_ASSERT_OFFSET(CreatureStats, grow_up_kind, 79);
GH_ASSERT_OFFSET(CreatureStats, grow_up_level, 81);
GH_ASSERT_OFFSET(CreatureStats, sight_range, 82);
GH_ASSERT_OFFSET(CreatureStats, max_turn_rate, 83);
GH_ASSERT_OFFSET(CreatureStats, eye_height, 85);
GH_ASSERT_OFFSET(CreatureStats, attack_arc, 117);
GH_ASSERT_OFFSET(CreatureStats, experience_value, 119);
GH_ASSERT_OFFSET(CreatureStats, walk_anim_base, 121);
GH_ASSERT_OFFSET(CreatureStats, flies, 123);
GH_ASSERT_OFFSET(CreatureStats, field49, 124);
GH_ASSERT_OFFSET(CreatureStats, attack_preference, 125);
GH_ASSERT_OFFSET(CreatureStats, wear, 126);
GH_ASSERT_OFFSET(CreatureStats, field72, 148);
GH_ASSERT_OFFSET(CreatureStats, field73, 149);
GH_ASSERT_OFFSET(CreatureStats, raises_alert, 150);
GH_ASSERT_OFFSET(CreatureStats, bleeds, 151);
GH_ASSERT_OFFSET(CreatureStats, pay, 152);
GH_ASSERT_OFFSET(CreatureStats, may_manufacture, 154);
GH_ASSERT_OFFSET(CreatureStats, melee_reach, 155);
GH_ASSERT_OFFSET(CreatureStats, field79, 156);
GH_ASSERT_OFFSET(CreatureStats, field80, 157);
GH_ASSERT_OFFSET(CreatureStats, field81, 158);
GH_ASSERT_OFFSET(CreatureStats, field82, 159);
GH_ASSERT_OFFSET(CreatureStats, field83, 160);
GH_ASSERT_OFFSET(CreatureStats, field84, 161);
GH_ASSERT_OFFSET(CreatureStats, field29, 162);
GH_ASSERT_OFFSET(CreatureStats, field103, 163);
GH_ASSERT_OFFSET(CreatureStats, field104, 164);
GH_ASSERT_OFFSET(CreatureStats, anger_no_lair, 166);
GH_ASSERT_OFFSET(CreatureStats, anger_hungry, 168);
GH_ASSERT_OFFSET(CreatureStats, anger_slapped_asleep, 170);
GH_ASSERT_OFFSET(CreatureStats, field92, 172);
GH_ASSERT_OFFSET(CreatureStats, field89, 174);
GH_ASSERT_OFFSET(CreatureStats, anger_unpaid, 176);
GH_ASSERT_OFFSET(CreatureStats, anger_slapped, 178);
GH_ASSERT_OFFSET(CreatureStats, field88, 180);
GH_ASSERT_OFFSET(CreatureStats, temple_value, 182);
GH_ASSERT_OFFSET(CreatureStats, anger_sleeping, 184);
GH_ASSERT_OFFSET(CreatureStats, anger_going_to_pay, 186);
GH_ASSERT_OFFSET(CreatureStats, field93, 188);
GH_ASSERT_OFFSET(CreatureStats, anger_killer, 190);
GH_ASSERT_OFFSET(CreatureStats, training_complaint_interval, 192);
GH_ASSERT_OFFSET(CreatureStats, anger_training_complaint, 194);
GH_ASSERT_OFFSET(CreatureStats, anger_locked_door, 198);
GH_ASSERT_OFFSET(CreatureStats, field105, 200);
GH_ASSERT_OFFSET(CreatureStats, anger_held, 202);
GH_ASSERT_OFFSET(CreatureStats, anger_call_to_arms, 204);
GH_ASSERT_OFFSET(CreatureStats, anger_job_mask, 206);
GH_ASSERT_OFFSET(CreatureStats, lava_damage, 208);
GH_ASSERT_OFFSET(CreatureStats, slap_damage_divisor, 210);
GH_ASSERT_OFFSET(CreatureStats, field109, 211);
GH_ASSERT_OFFSET(CreatureStats, name_text, 213);
GH_ASSERT_OFFSET(CreatureStats, resurrection_level, 215);
GH_ASSERT_OFFSET(CreatureStats, research_skill, 216);
GH_ASSERT_OFFSET(CreatureStats, manufacture_skill, 217);
GH_ASSERT_OFFSET(CreatureStats, plain_remains, 218);
GH_ASSERT_OFFSET(CreatureStats, sees_concealed, 219);
GH_ASSERT_OFFSET(CreatureStats, area_immune, 220);
GH_ASSERT_OFFSET(CreatureStats, blown, 222);
GH_ASSERT_OFFSET(CreatureStats, anger_eating, 224);
GH_ASSERT_OFFSET(CreatureStats, corpse_anger_own, 226);
GH_ASSERT_OFFSET(CreatureStats, corpse_anger_enemy, 228);

#pragma pack(pop)

inline constexpr int kCreatureKinds = 32;  // kind 0 is not used

// The creature kinds the rules name (Thing::model of a creature).
inline constexpr int kKnightKind = 6;
inline constexpr int kAvatarKind = 7;
inline constexpr int kTunnellerKind = 8;
inline constexpr int kSkeletonKind = 15;
inline constexpr int kBileDemonKind = 22;
inline constexpr int kImpKind = 23;
inline constexpr int kVampireKind = 25;
inline constexpr int kGhostKind = 28;
