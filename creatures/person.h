/*
 * Lays out, byte for byte, what a creature keeps beyond its thing: needs and anger, lair and work
 * links, fighting, instances, route and saved states. One-byte packing is in force from before the
 * struct until after the last assertion, so no padding enters and some wide fields lie unaligned.
 * The record holds numbers and no pointers, which lets it be stored as raw bytes. The assertions
 * pin the total size and a selection of offsets. Two fields of equal width swapped between two
 * pinned offsets would still pass them, so order needs care as well as size.
 */
#pragma once
// The creature control record of a creature thing: 256 slots of 776 bytes in the
// block "Persons" (slot 0 is never handed out). Its layout is part of the save format.
#include <cstdint>

#include "kernel/layout.h"
#include "kernel/thing.h"

#pragma pack(push, 1)

struct Person {
  uint8_t index;
  uint8_t person_state_flags;  // bit 0 in use; bit 1 captive; bit 2 unconscious
  // Bit 0x02 marks a creature made only to be possessed. release_possession deletes such a
  // creature instead of disbanding its group.
  uint8_t possession_flags;
  uint8_t combat_flags;
  uint8_t party[5];
  int16_t distance_moved;
  uint16_t melee_attackers[4];
  uint16_t ranged_attackers[4];
  uint8_t melee_attacker_count;
  uint8_t ranged_attacker_count;
  uint16_t owner_list_prev;
  uint16_t owner_list_next;
  uint16_t slap_haste_turns;
  uint8_t experience_level;
  uint32_t experience;
  // The number in an unnamed field's name is its byte offset: experience starts at 36 and takes 4
  // bytes, so this one starts at 40.
  uint8_t unnamed_40[5];
  Coord3d move_target;
  uint8_t need_scratch[6];
  // Starts at byte 57, so it is not aligned to four bytes. Read it through the struct; a plain
  // uint32_t pointer to it would be misaligned.
  uint32_t hunger_timer;
  uint32_t temple_timer;
  uint8_t meals_wanted;
  uint8_t unnamed_66;
  uint8_t status_display[5];
  uint8_t pay_state[2];
  uint32_t need_counter;
  uint32_t last_sulk_turn;
  int32_t anger[5];
  uint8_t anger_flags;
  uint8_t unnamed_103;
  uint16_t lair_room;
  uint16_t lair_totem;
  uint8_t unnamed_108[2];
  uint16_t drag_link;
  uint16_t work_target;
  uint16_t carry_target;
  uint16_t captive_target;
  uint16_t group_prev;
  uint16_t group_next;
  uint16_t group_number;  // low 12 bits
  uint16_t guard_post;
  uint16_t work_room;
  uint16_t job_room;
  uint32_t room_work_timer;
  uint16_t door_waited_for;
  uint8_t move_flags;
  uint8_t state_scratch[6];
  uint8_t imp_job[7];
  uint8_t unnamed_150[4];
  uint32_t state_sound_turn;
  uint8_t fight_record[13];
  // While bit 0x02 is set, a slap kills the creature outright, and possessing it turns the local
  // player's palette blue.
  uint8_t hold_flags;
  uint8_t spell_flags;
  uint8_t creature_flags;
  uint8_t hero_origin;
  uint16_t revealed;
  uint8_t slap_turns;
  uint32_t last_alert_turn;
  uint8_t disease_source;
  uint8_t teleport_x;
  uint8_t teleport_y;
  uint16_t creature_seen[2];
  uint8_t unnamed_189[5];
  uint16_t kills;
  uint16_t base_speed;
  uint16_t max_health;
  int16_t move_speed;
  uint8_t unnamed_202[4];
  uint32_t walk_animation;
  uint8_t current_instance;
  uint8_t instance_repeat;
  uint16_t instance_turn;
  uint16_t instance_action_turn;
  uint16_t instance_end_turn;
  uint16_t instance_target;
  uint8_t instance_target_x;
  uint8_t instance_target_y;
  // Runs parallel to instances_known, 48 entries each. At four bytes an entry it fills 222 to 413,
  // so a change of length moves every later field.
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
  Coord3d flee_position;
  uint32_t flee_turn;
  uint8_t formation_places[24];
  uint16_t room_worker_links[2];
  uint8_t effect_timer[3];
  uint16_t room_job_flags;
  uint16_t protection_things[3];
  uint16_t summoned_things[3];
  uint8_t unnamed_703[2];
  int16_t shot_origin[3];
  uint8_t unnamed_711[36];
  uint32_t disease_start_turn;
  uint32_t ambient_sound;
  uint16_t battle_prev;
  uint16_t battle_next;
  uint8_t battle_number;
  uint8_t gather_cell_x;
  uint8_t gather_cell_y;
  uint32_t gather_end_turn;
  uint32_t last_hazard_escape_turn;
  uint8_t state_pause_turns;
  uint8_t unnamed_771[4];
  uint8_t follow_flag;
};
GH_ASSERT_SIZE(Person, 776);
GH_ASSERT_OFFSET(Person, owner_list_prev, 29);
GH_ASSERT_OFFSET(Person, experience, 36);
GH_ASSERT_OFFSET(Person, move_target, 45);
GH_ASSERT_OFFSET(Person, anger, 82);
GH_ASSERT_OFFSET(Person, lair_room, 104);
GH_ASSERT_OFFSET(Person, group_prev, 118);
GH_ASSERT_OFFSET(Person, group_number, 122);
GH_ASSERT_OFFSET(Person, state_sound_turn, 154);
GH_ASSERT_OFFSET(Person, hold_flags, 171);
GH_ASSERT_OFFSET(Person, revealed, 175);
GH_ASSERT_OFFSET(Person, creature_seen, 185);
GH_ASSERT_OFFSET(Person, kills, 194);
GH_ASSERT_OFFSET(Person, walk_animation, 206);
GH_ASSERT_OFFSET(Person, current_instance, 210);
GH_ASSERT_OFFSET(Person, instance_turn, 212);
GH_ASSERT_OFFSET(Person, instance_last_used, 222);
GH_ASSERT_OFFSET(Person, instances_known, 414);
GH_ASSERT_OFFSET(Person, blocking_door_cell, 464);
GH_ASSERT_OFFSET(Person, selected_instance, 488);
GH_ASSERT_OFFSET(Person, route, 490);
GH_ASSERT_OFFSET(Person, saved_state, 637);
GH_ASSERT_OFFSET(Person, state_timer, 642);
GH_ASSERT_OFFSET(Person, name_parts, 646);
GH_ASSERT_OFFSET(Person, flee_position, 648);
GH_ASSERT_OFFSET(Person, formation_places, 658);
GH_ASSERT_OFFSET(Person, room_job_flags, 689);
GH_ASSERT_OFFSET(Person, protection_things, 691);
GH_ASSERT_OFFSET(Person, shot_origin, 705);
GH_ASSERT_OFFSET(Person, disease_start_turn, 747);
GH_ASSERT_OFFSET(Person, battle_prev, 755);
GH_ASSERT_OFFSET(Person, gather_cell_x, 760);
GH_ASSERT_OFFSET(Person, last_hazard_escape_turn, 766);
GH_ASSERT_OFFSET(Person, state_pause_turns, 770);
GH_ASSERT_OFFSET(Person, follow_flag, 775);

#pragma pack(pop)

// The highest slot number, 255, is also the highest that the one-byte index can hold, so more
// slots would need a wider field and another layout.
inline constexpr int kPersonSlots = 256;
inline constexpr uint8_t kPersonInUse = 0x01;
