#pragma once
// The creature control record of a creature thing: 256 slots of 776 bytes in the
// block "Persons" (slot 0 is never handed out). Its layout is part of the save format.
//
// Several stretches are shared: a byte there means one thing in some states and
// another in others, or one thing for heroes and another for imps. The table
// kPersonFields (creatures/person_fields.h) lists every field with its offset, width,
// sign, owning subsystem and when it is valid; a test checks that no two fields that
// can be valid at once share a byte. Read shared stretches through the accessors
// below, never by raw offset.
#include <cstdint>
#include <cstring>

#include "core/layout.h"
#include "core/thing.h"

#pragma pack(push, 1)

// The places of a group's formation, kept by each member.
inline constexpr int kFormationPlaces = 8;

struct Person {
  uint8_t index;
  uint8_t person_state_flags;  // see kPerson* below
  uint8_t possession_flags;    // bit 1 made for direct control, not counted
  uint8_t combat_flags;        // 0 not fighting
  uint8_t objective;           // script party member: what it heads for
  int32_t objective_turn;      // script party member: when it sets off
  int16_t distance_moved;
  uint16_t melee_attackers[4];
  uint16_t ranged_attackers[4];
  uint8_t melee_attacker_count;
  uint8_t ranged_attacker_count;
  uint16_t owner_list_prev;
  uint16_t owner_list_next;
  uint16_t slap_haste_turns;  // also the boost word: non-zero while a boost lasts
  uint8_t experience_level;
  uint32_t experience;
  int16_t movement_x;  // the movement vector of the current walk; z is always 0
  int16_t movement_y;
  uint8_t moving_flag;
  Coord3d move_target;
  uint8_t need_scratch[4];
  uint8_t marker_turns;  // set to 20 by the hand held over the creature
  uint8_t unnamed_56;
  int32_t hunger_counter;
  uint32_t temple_timer;
  uint8_t meals_wanted;
  uint8_t unnamed_66;
  uint32_t last_status_turn;
  uint8_t status_count;
  uint8_t owed_pay;
  uint8_t pay_scratch;
  uint32_t need_counter;
  uint32_t last_sulk_turn;
  int32_t anger[5];
  uint8_t anger_flags;   // bit 0 annoyed, bit 1 very annoyed
  uint8_t motion_flags;  // 0x08 put back on free ground this turn, 0x10 keeps off creatures
  uint16_t lair_room;
  uint16_t lair_totem;
  uint16_t previous_work_room;
  uint16_t drag_link;
  uint16_t work_target;
  uint16_t carry_target;
  uint16_t captive_target;
  uint16_t group_next;
  uint16_t group_prev;
  uint16_t group_leader;  // bits 0-11 leader's thing; bits 12-15 formation count
  uint16_t guard_post;
  uint16_t work_room;
  uint16_t job_room;
  uint32_t room_work_timer;
  uint16_t door_waited_for;
  uint8_t move_flags;
  uint8_t role_137[6];  // hero target player, wander centre; see accessors
  uint8_t imp_job[7];   // imps: task cell, index, progress, mode, stack index
  uint8_t role_150[4];
  uint32_t state_sound_turn;  // in the temple: the sinking and rising countdowns
  uint8_t fight_record[13];
  uint8_t hold_flags;
  uint8_t spell_flags;
  uint8_t creature_flags;
  uint8_t hero_origin;
  int16_t revealed;
  uint8_t slap_turns;
  uint32_t last_alert_turn;
  uint8_t disease_source;
  uint8_t teleport_x;
  uint8_t teleport_y;
  uint16_t creature_seen[2];
  uint16_t target_room;
  uint16_t refusal_countdown;
  uint8_t training_mode;
  uint16_t kills;
  uint16_t base_speed;
  uint16_t max_health;
  int16_t move_speed;
  uint32_t armageddon_arrival_turn;
  uint32_t walk_animation;
  uint8_t current_instance;
  uint8_t instance_repeat;
  uint16_t instance_turn;
  uint16_t instance_action_turn;
  uint16_t instance_end_turn;
  uint16_t instance_target;
  uint8_t instance_target_x;
  uint8_t instance_target_y;
  uint32_t instance_last_used[48];
  uint8_t instances_known[48];
  uint16_t instance_anim_speed;
  uint16_t blocking_door_cell;
  uint8_t killing_player;
  uint8_t shot_effect;
  uint8_t spell_slots[20];
  uint8_t selected_instance;
  uint8_t possession_scratch;
  uint8_t route[147];
  uint8_t saved_state;
  uint8_t saved_pending_state;
  uint8_t slap_reaction_turns;
  uint16_t unconscious_turns;
  uint16_t state_timer;
  uint16_t target_slab;
  uint8_t name_parts[2];
  Coord3d flee_position;  // also the arrival position of a creature made by a script
  uint32_t flee_turn;
  uint8_t formation_places[3 * kFormationPlaces];
  uint16_t room_next;  // the room's worker list
  uint16_t room_prev;
  uint8_t effect_timer[3];
  uint16_t room_job_flags;
  uint16_t protection_things[3];
  uint16_t summoned_things[3];
  uint8_t age;
  uint8_t blood_type;
  int16_t shot_origin[3];
  uint8_t role_711[36];  // research and manufacture work; see accessors
  uint32_t disease_start_turn;
  uint32_t ambient_sound;
  uint16_t battle_next;
  uint16_t battle_prev;
  uint8_t battle_index;
  uint8_t gather_cell_x;
  uint8_t gather_cell_y;
  uint32_t gather_end_turn;
  uint32_t last_hazard_escape_turn;
  uint8_t state_pause_turns;
  uint8_t control_flags;  // call to arms, chicken, obey
  uint8_t footstep_counter;
  uint8_t footstep_variant;
  uint8_t surface_flags;  // bit 7 on a special floor
  uint8_t follow_flag;
};
GH_ASSERT_SIZE(Person, 776);
GH_ASSERT_OFFSET(Person, person_state_flags, 1);
GH_ASSERT_OFFSET(Person, combat_flags, 3);
GH_ASSERT_OFFSET(Person, objective, 4);
GH_ASSERT_OFFSET(Person, objective_turn, 5);
GH_ASSERT_OFFSET(Person, distance_moved, 9);
GH_ASSERT_OFFSET(Person, melee_attackers, 11);
GH_ASSERT_OFFSET(Person, ranged_attackers, 19);
GH_ASSERT_OFFSET(Person, melee_attacker_count, 27);
GH_ASSERT_OFFSET(Person, owner_list_prev, 29);
GH_ASSERT_OFFSET(Person, owner_list_next, 31);
GH_ASSERT_OFFSET(Person, slap_haste_turns, 33);
GH_ASSERT_OFFSET(Person, experience_level, 35);
GH_ASSERT_OFFSET(Person, experience, 36);
GH_ASSERT_OFFSET(Person, movement_x, 40);
GH_ASSERT_OFFSET(Person, movement_y, 42);
GH_ASSERT_OFFSET(Person, moving_flag, 44);
GH_ASSERT_OFFSET(Person, move_target, 45);
GH_ASSERT_OFFSET(Person, need_scratch, 51);
GH_ASSERT_OFFSET(Person, marker_turns, 55);
GH_ASSERT_OFFSET(Person, hunger_counter, 57);
GH_ASSERT_OFFSET(Person, temple_timer, 61);
GH_ASSERT_OFFSET(Person, meals_wanted, 65);
GH_ASSERT_OFFSET(Person, last_status_turn, 67);
GH_ASSERT_OFFSET(Person, status_count, 71);
GH_ASSERT_OFFSET(Person, owed_pay, 72);
GH_ASSERT_OFFSET(Person, need_counter, 74);
GH_ASSERT_OFFSET(Person, last_sulk_turn, 78);
GH_ASSERT_OFFSET(Person, anger, 82);
GH_ASSERT_OFFSET(Person, anger_flags, 102);
GH_ASSERT_OFFSET(Person, motion_flags, 103);
GH_ASSERT_OFFSET(Person, lair_room, 104);
GH_ASSERT_OFFSET(Person, lair_totem, 106);
GH_ASSERT_OFFSET(Person, previous_work_room, 108);
GH_ASSERT_OFFSET(Person, drag_link, 110);
GH_ASSERT_OFFSET(Person, work_target, 112);
GH_ASSERT_OFFSET(Person, carry_target, 114);
GH_ASSERT_OFFSET(Person, captive_target, 116);
GH_ASSERT_OFFSET(Person, group_next, 118);
GH_ASSERT_OFFSET(Person, group_prev, 120);
GH_ASSERT_OFFSET(Person, group_leader, 122);
GH_ASSERT_OFFSET(Person, guard_post, 124);
GH_ASSERT_OFFSET(Person, work_room, 126);
GH_ASSERT_OFFSET(Person, job_room, 128);
GH_ASSERT_OFFSET(Person, room_work_timer, 130);
GH_ASSERT_OFFSET(Person, door_waited_for, 134);
GH_ASSERT_OFFSET(Person, move_flags, 136);
GH_ASSERT_OFFSET(Person, role_137, 137);
GH_ASSERT_OFFSET(Person, imp_job, 143);
GH_ASSERT_OFFSET(Person, role_150, 150);
GH_ASSERT_OFFSET(Person, state_sound_turn, 154);
GH_ASSERT_OFFSET(Person, fight_record, 158);
GH_ASSERT_OFFSET(Person, hold_flags, 171);
GH_ASSERT_OFFSET(Person, spell_flags, 172);
GH_ASSERT_OFFSET(Person, creature_flags, 173);
GH_ASSERT_OFFSET(Person, hero_origin, 174);
GH_ASSERT_OFFSET(Person, revealed, 175);
GH_ASSERT_OFFSET(Person, slap_turns, 177);
GH_ASSERT_OFFSET(Person, last_alert_turn, 178);
GH_ASSERT_OFFSET(Person, disease_source, 182);
GH_ASSERT_OFFSET(Person, teleport_x, 183);
GH_ASSERT_OFFSET(Person, creature_seen, 185);
GH_ASSERT_OFFSET(Person, target_room, 189);
GH_ASSERT_OFFSET(Person, refusal_countdown, 191);
GH_ASSERT_OFFSET(Person, training_mode, 193);
GH_ASSERT_OFFSET(Person, kills, 194);
GH_ASSERT_OFFSET(Person, base_speed, 196);
GH_ASSERT_OFFSET(Person, max_health, 198);
GH_ASSERT_OFFSET(Person, move_speed, 200);
GH_ASSERT_OFFSET(Person, armageddon_arrival_turn, 202);
GH_ASSERT_OFFSET(Person, walk_animation, 206);
GH_ASSERT_OFFSET(Person, current_instance, 210);
GH_ASSERT_OFFSET(Person, instance_turn, 212);
GH_ASSERT_OFFSET(Person, instance_end_turn, 216);
GH_ASSERT_OFFSET(Person, instance_last_used, 222);
GH_ASSERT_OFFSET(Person, instances_known, 414);
GH_ASSERT_OFFSET(Person, instance_anim_speed, 462);
GH_ASSERT_OFFSET(Person, blocking_door_cell, 464);
GH_ASSERT_OFFSET(Person, killing_player, 466);
GH_ASSERT_OFFSET(Person, shot_effect, 467);
GH_ASSERT_OFFSET(Person, spell_slots, 468);
GH_ASSERT_OFFSET(Person, selected_instance, 488);
GH_ASSERT_OFFSET(Person, possession_scratch, 489);
GH_ASSERT_OFFSET(Person, route, 490);
GH_ASSERT_OFFSET(Person, saved_state, 637);
GH_ASSERT_OFFSET(Person, slap_reaction_turns, 639);
GH_ASSERT_OFFSET(Person, unconscious_turns, 640);
GH_ASSERT_OFFSET(Person, state_timer, 642);
GH_ASSERT_OFFSET(Person, target_slab, 644);
GH_ASSERT_OFFSET(Person, name_parts, 646);
GH_ASSERT_OFFSET(Person, flee_position, 648);
GH_ASSERT_OFFSET(Person, flee_turn, 654);
GH_ASSERT_OFFSET(Person, formation_places, 658);
GH_ASSERT_OFFSET(Person, room_next, 682);
GH_ASSERT_OFFSET(Person, effect_timer, 686);
GH_ASSERT_OFFSET(Person, room_job_flags, 689);
GH_ASSERT_OFFSET(Person, protection_things, 691);
GH_ASSERT_OFFSET(Person, summoned_things, 697);
GH_ASSERT_OFFSET(Person, age, 703);
GH_ASSERT_OFFSET(Person, blood_type, 704);
GH_ASSERT_OFFSET(Person, shot_origin, 705);
GH_ASSERT_OFFSET(Person, role_711, 711);
GH_ASSERT_OFFSET(Person, disease_start_turn, 747);
GH_ASSERT_OFFSET(Person, ambient_sound, 751);
GH_ASSERT_OFFSET(Person, battle_next, 755);
GH_ASSERT_OFFSET(Person, battle_prev, 757);
GH_ASSERT_OFFSET(Person, battle_index, 759);
GH_ASSERT_OFFSET(Person, gather_cell_x, 760);
GH_ASSERT_OFFSET(Person, gather_end_turn, 762);
GH_ASSERT_OFFSET(Person, last_hazard_escape_turn, 766);
GH_ASSERT_OFFSET(Person, state_pause_turns, 770);
GH_ASSERT_OFFSET(Person, control_flags, 771);
GH_ASSERT_OFFSET(Person, footstep_counter, 772);
GH_ASSERT_OFFSET(Person, footstep_variant, 773);
GH_ASSERT_OFFSET(Person, surface_flags, 774);
GH_ASSERT_OFFSET(Person, follow_flag, 775);

#pragma pack(pop)

inline constexpr int kPersonSlots = 256;

// person_state_flags
inline constexpr uint8_t kPersonInUse = 0x01;
inline constexpr uint8_t kPersonCaptive = 0x02;
inline constexpr uint8_t kPersonUnconscious = 0x04;
inline constexpr uint8_t kPersonInRoomList = 0x20;
inline constexpr uint8_t kPersonSpeedSet = 0x40;

// creature_flags
inline constexpr uint8_t kCreatureChicken = 0x02;      // also bars anger actions
inline constexpr uint8_t kCreatureMaySelfSpell22 = 0x04;
inline constexpr uint8_t kCreatureNoAnger = 0x08;      // gains no anger and takes no anger action
inline constexpr uint8_t kCreatureWandersInAnger = 0x10;
inline constexpr uint8_t kCreatureLevelUp = 0x40;

// hold_flags
inline constexpr uint8_t kHoldHeldWhileFed = 0x01;
inline constexpr uint8_t kHoldFrozen = 0x02;
inline constexpr uint8_t kHoldHungerStopped = 0x02;  // the same bit as kHoldFrozen
inline constexpr uint8_t kHoldTeleport = 0x04;

// spell_flags
inline constexpr uint8_t kSpellSlowed = 0x01;
inline constexpr uint8_t kSpellHasted = 0x02;
inline constexpr uint8_t kSpellArmoured = 0x04;
inline constexpr uint8_t kSpellRebound = 0x08;
inline constexpr uint8_t kSpellFlying = 0x10;
inline constexpr uint8_t kSpellConcealed = 0x20;
inline constexpr uint8_t kSpellSeesConcealed = 0x40;

// control_flags
inline constexpr uint8_t kControlAnswersCall = 0x01;  // gathers at its owner's call-to-arms banner

// group_leader
inline constexpr uint16_t kGroupLeaderMask = 0x0FFF;

// Motion flags.
inline constexpr uint8_t kCreaturePutBack = 0x08;
inline constexpr uint8_t kCreatureAvoidsCreatures = 0x10;

// ---- shared stretches, by role or state ----

namespace person_detail {
inline uint16_t get_u16(const uint8_t* b) { return uint16_t(b[0] | (b[1] << 8)); }
inline void put_u16(uint8_t* b, uint16_t v) {
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
inline int32_t get_s32(const uint8_t* b) {
  int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}
inline void put_s32(uint8_t* b, int32_t v) { std::memcpy(b, &v, 4); }
}  // namespace person_detail

// Heroes and tunnellers: the player they head for (255 none), +137.
inline uint8_t hero_target_player(const Person& p) { return p.role_137[0]; }
inline void set_hero_target_player(Person& p, uint8_t player) { p.role_137[0] = player; }
// Tunnellers: the route's next five map cells (x low byte, y high byte; 0 ends), +144.
inline uint16_t tunneller_history_cell(const Person& p, int i) {
  return (i < 0 || i > 4) ? 0 : person_detail::get_u16(reinterpret_cast<const uint8_t*>(&p) + 144 + 2 * i);
}
inline void set_tunneller_history_cell(Person& p, int i, uint16_t cell) {
  if (i >= 0 && i <= 4) person_detail::put_u16(reinterpret_cast<uint8_t*>(&p) + 144 + 2 * i, cell);
}
// States WANDER_NEAR_START and WANDER_NEAR_POINT: a count and the wander centre, +137.
inline uint16_t wander_count(const Person& p) { return person_detail::get_u16(p.role_137); }
inline void set_wander_count(Person& p, uint16_t v) { person_detail::put_u16(p.role_137, v); }
inline uint16_t wander_centre_x(const Person& p) { return person_detail::get_u16(p.role_137 + 2); }
inline uint16_t wander_centre_y(const Person& p) { return person_detail::get_u16(p.role_137 + 4); }
inline void set_wander_centre(Person& p, uint16_t x, uint16_t y) {
  person_detail::put_u16(p.role_137 + 2, x);
  person_detail::put_u16(p.role_137 + 4, y);
}
// Imps: the map cell of the current task, +143.
inline uint16_t creature_task_cell(const Person& p) { return person_detail::get_u16(p.imp_job); }
inline void set_creature_task_cell(Person& p, uint16_t cell) { person_detail::put_u16(p.imp_job, cell); }
// Imps: the task's slot in the task list (+145), the reinforce progress (+147), the work
// mode (+148) and the read index into the job stack (+149).
inline uint16_t imp_task_slot(const Person& p) { return person_detail::get_u16(p.imp_job + 2); }
inline void set_imp_task_slot(Person& p, uint16_t v) { person_detail::put_u16(p.imp_job + 2, v); }
inline uint8_t imp_reinforce_progress(const Person& p) { return p.imp_job[4]; }
inline void set_imp_reinforce_progress(Person& p, uint8_t v) { p.imp_job[4] = v; }
inline uint8_t imp_work_mode(const Person& p) { return p.imp_job[5]; }
inline void set_imp_work_mode(Person& p, uint8_t v) { p.imp_job[5] = v; }
inline uint8_t imp_read_index(const Person& p) { return p.imp_job[6]; }
inline void set_imp_read_index(Person& p, uint8_t v) { p.imp_job[6] = v; }
// Imps: the rebuild turn of the job stack last read (+137) and the wall slab's centre
// cell being reinforced (+141, 0 none).
inline uint32_t imp_stack_turn_read(const Person& p) { return uint32_t(person_detail::get_s32(p.role_137)); }
inline void set_imp_stack_turn_read(Person& p, uint32_t v) { person_detail::put_s32(p.role_137, int32_t(v)); }
inline uint16_t imp_wall_cell(const Person& p) { return person_detail::get_u16(p.role_137 + 4); }
inline void set_imp_wall_cell(Person& p, uint16_t cell) { person_detail::put_u16(p.role_137 + 4, cell); }
// Imps: the turn of the last attempt to take gold to a treasure room, +711.
inline uint32_t imp_treasury_turn(const Person& p) { return uint32_t(person_detail::get_s32(p.role_711)); }
inline void set_imp_treasury_turn(Person& p, uint32_t v) { person_detail::put_s32(p.role_711, int32_t(v)); }
// In the temple: the sinking and rising countdowns, +154 and +156.
inline uint16_t temple_sink_countdown(const Person& p) {
  return uint16_t(p.state_sound_turn & 0xFFFF);
}
inline uint16_t temple_rise_countdown(const Person& p) { return uint16_t(p.state_sound_turn >> 16); }
inline void set_temple_countdowns(Person& p, uint16_t sink, uint16_t rise) {
  p.state_sound_turn = uint32_t(sink) | (uint32_t(rise) << 16);
}
// Research and manufacture states: the points of the current work, +711.
inline int32_t room_work_points(const Person& p) { return person_detail::get_s32(p.role_711); }
inline void set_room_work_points(Person& p, int32_t v) { person_detail::put_s32(p.role_711, v); }

// The movement vector with its moving flag, and the motion flags.
inline Velocity3 creature_movement_vector(const Person& p) {
  return Velocity3{p.movement_x, p.movement_y, 0};
}
inline void set_creature_movement_vector(Person& p, const Velocity3& v) {
  p.movement_x = v.x;
  p.movement_y = v.y;
}
inline uint8_t creature_moving_flags(const Person& p) { return p.moving_flag; }
inline void set_creature_moving_flags(Person& p, uint8_t flags) { p.moving_flag = flags; }
inline uint8_t creature_motion_flags(const Person& p) { return p.motion_flags; }
inline void set_creature_motion_flags(Person& p, uint8_t flags) { p.motion_flags = flags; }
inline uint8_t creature_tunnel_target_player(const Person& p) { return hero_target_player(p); }
inline int group_leader_index(const Person& p) { return p.group_leader & kGroupLeaderMask; }

// The fight record: the thing fought, +162, and the creation turn it had, +158.
inline uint16_t fight_target(const Person& p) { return person_detail::get_u16(p.fight_record + 4); }
inline void set_fight_target(Person& p, uint16_t target) { person_detail::put_u16(p.fight_record + 4, target); }

// ---- needs, anger, heroes' and Gaolers' jobs ----

namespace person_detail {
inline const uint8_t* bytes(const Person& p) { return reinterpret_cast<const uint8_t*>(&p); }
inline uint8_t* bytes(Person& p) { return reinterpret_cast<uint8_t*>(&p); }
inline uint32_t get_u32(const uint8_t* b) {
  uint32_t v;
  std::memcpy(&v, b, 4);
  return v;
}
inline void put_u32(uint8_t* b, uint32_t v) { std::memcpy(b, &v, 4); }
}  // namespace person_detail

// The turns at which a creature last tried each of its free-will choices, +711..+746.
// The rooms' work states keep their own fields in +711..+730 while a creature is in
// them; a stamp overwritten there only lets its next attempt come sooner or later.
enum LifeStamp : uint16_t {
  kStampLairSearch = 711,  // overlaps the research and manufacture points while working
  kStampDungeonWalk = 715,
  kStampMainJob = 719,
  kStampLikedJob = 723,
  kStampSleep = 727,
  kStampHunger = 731,
  kStampTemple = 735,
  kStampSulk = 739,
  kStampRoomJob = 743,
};
inline uint32_t life_stamp(const Person& p, LifeStamp s) { return person_detail::get_u32(person_detail::bytes(p) + s); }
inline void set_life_stamp(Person& p, LifeStamp s, uint32_t turn) { person_detail::put_u32(person_detail::bytes(p) + s, turn); }

// Meals eaten in advance, +66.
inline uint8_t meals_in_advance(const Person& p) { return p.unnamed_66; }
inline void set_meals_in_advance(Person& p, uint8_t v) { p.unnamed_66 = v; }
// Sleep: the least turns of sleep left; holding audience: the walk's phase, +130.
inline int32_t sleep_turns_left(const Person& p) { return int32_t(p.room_work_timer); }
inline void set_sleep_turns_left(Person& p, int32_t v) { p.room_work_timer = uint32_t(v); }
inline int32_t audience_phase(const Person& p) { return int32_t(p.room_work_timer); }
inline void set_audience_phase(Person& p, int32_t v) { p.room_work_timer = uint32_t(v); }

// Heroes: the hero gate entered, +138; the two new-target flags, +139 and +140; the
// turns of the last target scan, +141, and of the last target request, +145.
inline uint8_t hero_gate_number(const Person& p) { return p.role_137[1]; }
inline void set_hero_gate_number(Person& p, uint8_t v) { p.role_137[1] = v; }
inline uint8_t hero_target_flag(const Person& p, int i) { return p.role_137[2 + (i & 1)]; }
inline void set_hero_target_flag(Person& p, int i, uint8_t v) { p.role_137[2 + (i & 1)] = v; }
inline uint32_t hero_scan_turn(const Person& p) { return person_detail::get_u32(person_detail::bytes(p) + 141); }
inline void set_hero_scan_turn(Person& p, uint32_t v) { person_detail::put_u32(person_detail::bytes(p) + 141, v); }
inline uint32_t hero_request_turn(const Person& p) { return person_detail::get_u32(person_detail::bytes(p) + 145); }
inline void set_hero_request_turn(Person& p, uint32_t v) { person_detail::put_u32(person_detail::bytes(p) + 145, v); }

// STALK_ENEMY: the stalked creature, +154, its creation turn, +156, and the turn of the
// last search for one, +160. ANGRY_FORM_GROUP: recruits still wanted, +154.
inline uint16_t stalked_creature(const Person& p) { return person_detail::get_u16(person_detail::bytes(p) + 154); }
inline uint32_t stalked_creation_turn(const Person& p) { return person_detail::get_u32(person_detail::bytes(p) + 156); }
inline void set_stalked(Person& p, uint16_t thing, uint32_t creation_turn) {
  person_detail::put_u16(person_detail::bytes(p) + 154, thing);
  person_detail::put_u32(person_detail::bytes(p) + 156, creation_turn);
}
inline uint32_t stalk_search_turn(const Person& p) { return person_detail::get_u32(person_detail::bytes(p) + 160); }
inline void set_stalk_search_turn(Person& p, uint32_t v) { person_detail::put_u32(person_detail::bytes(p) + 160, v); }
inline uint8_t gang_recruits_wanted(const Person& p) { return person_detail::bytes(p)[154]; }
inline void set_gang_recruits_wanted(Person& p, uint8_t v) { person_detail::bytes(p)[154] = v; }
