#pragma once
// The per-player realm record: 5 rows in the block "Dungeon" (players 0..4; the neutral
// player 5 has none). The layout is the saved-game format. The base build's record is
// four bytes shorter: the free stretch after `max_creatures` is, so every field behind
// it lies four bytes lower there (kShift below).
#include <cstdint>

#include "core/layout.h"
#include "programs/variant.h"

#pragma pack(push, 1)

inline constexpr int kDungeonRoomKinds = 17;
inline constexpr int kDungeonCreatureKinds = 32;
inline constexpr int kDungeonPowerKinds = 20;
inline constexpr int kDungeonEventKinds = 28;
inline constexpr int kDungeonEventSlots = 13;  // slots 1..12 are used
inline constexpr int kDungeonHandSize = 8;
inline constexpr int kSightMaskSide = 26;

// The imp task list's slots, and the dead creatures a dungeon remembers.
inline constexpr int kImpTaskSlots = 300;
inline constexpr int kDeadListSize = 64;

struct Dungeon {
  uint16_t heart_thing;
  uint16_t heart_position[3];
  uint8_t tendencies;  // bit 0 imprison, bit 1 flee
  uint8_t unnamed_9;
  uint8_t dungeon_flags;  // bit 0 computer assist; bit 2 sight recast pending
  uint16_t first_room_of_kind[kDungeonRoomKinds];
  uint16_t creature_list;
  uint16_t imp_list;
  uint8_t unnamed_49[2];
  uint16_t hand_things[kDungeonHandSize];  // newest first
  uint16_t hand_sprite;
  uint8_t hand_anim_a[14];
  uint16_t hand_sprite_offset;
  uint8_t hand_anim_b[14];
  uint8_t hand_count;
  uint16_t creatures_by_state_type[32][15];
  uint16_t creatures_by_job_column[32][3];    // per-turn counts
  uint16_t creatures_by_job_column_b[32][3];  // per-turn counts
  uint8_t unnamed_1444[30];
  uint8_t room_count_of_kind[kDungeonRoomKinds];
  uint8_t greeting_counter;  // above 16, one tooltip shows a greeting
  int32_t sight_start_turn;
  uint16_t sight_thing;
  uint8_t sight_level;
  uint8_t sight_recast_x;
  uint8_t sight_recast_y;
  uint8_t sight_mask[kSightMaskSide * kSightMaskSide];
  uint8_t call_to_arms_x;
  uint8_t call_to_arms_y;
  uint8_t call_to_arms_level;
  int32_t call_to_arms_start_turn;  // 0: call to arms off
  int32_t obey_start_turn;          // 0: obey off
  int32_t hold_audience_start_turn;  // 0: not in force
  int32_t scavenger_stamp_turn;
  uint8_t scavengers_acted_of_kind[32];
  uint8_t praying_of_kind[32];
  uint8_t chicken_offerings;
  uint8_t gold_offerings;
  uint8_t sacrificed_of_kind[32];
  uint8_t sacrificed_levels_of_kind[32];
  uint8_t unnamed_2326[2];
  uint8_t imp_count;
  uint8_t creature_count;
  uint8_t creatures_of_kind[kDungeonCreatureKinds];
  uint8_t room_total;
  uint16_t door_count;
  uint16_t owned_area;
  uint16_t creatures_left;
  uint8_t unnamed_2369[4];
  int32_t doors_destroyed;
  uint16_t room_area;
  uint16_t scavenged_of_kind[32];
  uint16_t creatures_scavenged_gained;
  uint16_t creatures_scavenged_lost;
  int32_t scavenge_progress[32];
  uint16_t scavenge_target[32];
  int32_t max_level_of_kind[32];
  uint16_t script_counters[7];  // annoyed, battles lost/won, rooms destroyed, spells stolen, broken into, pots stolen
  int32_t last_generation_turn;
  int32_t generation_interval;
  int32_t last_research_turn;
  int32_t attraction_rating;
  int32_t score_rating;
  int32_t best_score_rating;
  uint16_t break_in_count;
  uint16_t imp_task_length;  // one past the last slot of the imp task list that may be in use
  int32_t total_gold;        // reserve plus the treasure rooms' gold
  int32_t reserve_gold;
  int16_t hate[5];
  uint8_t imp_tasks[kImpTaskSlots * 3];  // {kind, u16 map cell}
  int32_t power_hazard_turns;  // duration of the owner's power hazard
  int32_t hearts_destroyed;  // enemy hearts this dungeon's shots broke
  uint8_t unnamed_3735[8];
  int8_t owner;
  int32_t shake_turns;     // counted down by 1 a turn
  int32_t push_distance;   // the view jolt, counted down by 32 a turn while positive
  int32_t score;
  uint8_t research_list[34 * 6];
  int32_t current_research;  // -1 nothing
  uint8_t research_count;
  uint8_t attack_penalty;
  uint8_t room_available[kDungeonRoomKinds];
  uint8_t room_researchable[kDungeonRoomKinds];
  uint8_t creature_available[32];
  uint8_t creature_allowed[32];
  uint8_t power_count[kDungeonPowerKinds];
  uint8_t power_allowed[kDungeonPowerKinds];
  uint8_t trap_crates[7];
  uint8_t trap_buildable[7];
  uint8_t trap_known[7];
  uint8_t door_crates[5];
  uint8_t door_buildable[5];
  uint8_t door_known[5];
  uint8_t script_timers[8 * 5];
  uint8_t script_flags[8];
  int32_t max_creatures;
  uint8_t unnamed_4192[11 - (5388 - variant::kDungeonSize)];
  uint8_t job_stack[64 * 4];
  int32_t job_stack_turn;
  int32_t job_stack_count;
  uint8_t open_event;  // the event whose message is open; 0 none
  uint8_t battle_panel_state[3];
  uint16_t last_annoyed_creature;  // where the cycle through annoyed creatures stands
  int32_t training_points;
  int32_t research_points_total;
  int32_t manufacture_points_total;
  int32_t manufacture_progress;
  uint8_t manufacture_class;
  uint8_t manufacture_kind;
  int32_t last_manufacture_turn;
  int32_t manufacture_level;
  int32_t research_progress;
  int32_t research_completed;
  uint8_t statistics_4507[136];
  int32_t gold_mined;
  int32_t slabs_dug;
  int32_t doors_made;
  int32_t traps_made;
  int32_t items_made;
  uint8_t statistics_4663[16];
  int32_t sacrificed_creatures;
  uint8_t statistics_4683[4];
  int32_t sacrifices;
  int32_t slaps_given;
  int32_t cave_ins_cast;
  int32_t traps_armed;
  int32_t slabs_claimed;  // by the worker instances
  uint8_t statistics_4707[8];
  int32_t slabs_converted;
  int32_t slabs_lost;
  int32_t room_slabs_built;
  int32_t traps_placed;
  int32_t bridges_built;
  int32_t doors_placed;
  uint8_t statistics_4739[24];
  int32_t imps_without_work;  // turns an idle imp found nothing at all to do
  uint8_t statistics_4767[120];
  uint8_t statistics_valid[2];  // set to (1, 0) when a game is loaded after its end
  uint8_t statistics_4889[2];
  int32_t final_score;
  uint16_t dead_creatures[kDeadListSize];  // {kind, level}
  int32_t dead_count;
  int32_t dead_first;
  uint8_t event_slots[kDungeonEventSlots];
  int32_t last_event_turn[kDungeonEventKinds];
  uint16_t tortured_of_kind[32];
  uint8_t vampire_counter;
  int32_t won;
  uint8_t lost_block[16];  // cleared when the player loses
  uint8_t lost_byte;       // cleared when the player loses
  uint16_t held_thing;     // freed when the player loses
  uint8_t armageddon_survivor;  // the player does not lose when armageddon ends
  // The fall of a dungeon whose heart is destroyed: the heart's stage (0 standing, 1..4)
  // and its turn counter, then the ring of slabs that decays around the ring centre.
  uint8_t destruction_stage;
  uint8_t destruction_counter;
  uint8_t destruction_ring;
  uint8_t destruction_ring_x;  // map cell of the fallen heart
  uint8_t destruction_ring_y;
  uint16_t lost_room_slabs;
  uint8_t placed_timer;  // 192 after a tool placed or sold something
  uint8_t unnamed_5253[4];
  int32_t scavenge_misses_this_turn;
  uint8_t came_before_of_kind[32];
  int32_t creatures_in_fights;
  uint8_t research_cleared;
  int32_t last_slap_turn;  // written by a drop and a slap's start
  uint8_t unnamed_5302[2];
  int32_t heart_destruction_timer;
  int32_t wage_bill;
  uint16_t split_hoard;
  int32_t split_amount;
  uint16_t last_selected_of_kind[32];
  uint16_t last_selected_of_column[3];
};

namespace dungeon_layout {
// Offsets behind the shortened stretch lie four bytes lower in the base build.
inline constexpr std::size_t kShift = 5388 - variant::kDungeonSize;
constexpr std::size_t at(std::size_t xp_offset) { return xp_offset < 4192 ? xp_offset : xp_offset - kShift; }
}  // namespace dungeon_layout

// Each machine's clock when it entered the level and at its last turn: the first bytes of
// the statistics that only the local player's record gathers.
inline constexpr std::size_t kDungeonStartTime = dungeon_layout::at(4663);
inline constexpr std::size_t kDungeonEndTime = dungeon_layout::at(4667);
static_assert(kDungeonEndTime + 4 <= sizeof(Dungeon));

#define GH_ASSERT_DUNGEON(field, off) GH_ASSERT_OFFSET(Dungeon, field, dungeon_layout::at(off))
GH_ASSERT_SIZE(Dungeon, variant::kDungeonSize);
GH_ASSERT_DUNGEON(heart_position, 2);
GH_ASSERT_DUNGEON(tendencies, 8);
GH_ASSERT_DUNGEON(dungeon_flags, 10);
GH_ASSERT_DUNGEON(first_room_of_kind, 11);
GH_ASSERT_DUNGEON(creature_list, 45);
GH_ASSERT_DUNGEON(imp_list, 47);
GH_ASSERT_DUNGEON(hand_things, 51);
GH_ASSERT_DUNGEON(hand_sprite, 67);
GH_ASSERT_DUNGEON(hand_sprite_offset, 83);
GH_ASSERT_DUNGEON(hand_count, 99);
GH_ASSERT_DUNGEON(creatures_by_state_type, 100);
GH_ASSERT_DUNGEON(creatures_by_job_column, 1060);
GH_ASSERT_DUNGEON(creatures_by_job_column_b, 1252);
GH_ASSERT_DUNGEON(room_count_of_kind, 1474);
GH_ASSERT_DUNGEON(greeting_counter, 1491);
GH_ASSERT_DUNGEON(statistics_valid, 4887);
GH_ASSERT_DUNGEON(sight_start_turn, 1492);
GH_ASSERT_DUNGEON(sight_thing, 1496);
GH_ASSERT_DUNGEON(sight_level, 1498);
GH_ASSERT_DUNGEON(sight_recast_x, 1499);
GH_ASSERT_DUNGEON(sight_mask, 1501);
GH_ASSERT_DUNGEON(call_to_arms_x, 2177);
GH_ASSERT_DUNGEON(call_to_arms_level, 2179);
GH_ASSERT_DUNGEON(call_to_arms_start_turn, 2180);
GH_ASSERT_DUNGEON(obey_start_turn, 2184);
GH_ASSERT_DUNGEON(hold_audience_start_turn, 2188);
GH_ASSERT_DUNGEON(scavenger_stamp_turn, 2192);
GH_ASSERT_DUNGEON(scavengers_acted_of_kind, 2196);
GH_ASSERT_DUNGEON(praying_of_kind, 2228);
GH_ASSERT_DUNGEON(chicken_offerings, 2260);
GH_ASSERT_DUNGEON(gold_offerings, 2261);
GH_ASSERT_DUNGEON(sacrificed_of_kind, 2262);
GH_ASSERT_DUNGEON(sacrificed_levels_of_kind, 2294);
GH_ASSERT_DUNGEON(imp_count, 2328);
GH_ASSERT_DUNGEON(creature_count, 2329);
GH_ASSERT_DUNGEON(creatures_of_kind, 2330);
GH_ASSERT_DUNGEON(room_total, 2362);
GH_ASSERT_DUNGEON(door_count, 2363);
GH_ASSERT_DUNGEON(owned_area, 2365);
GH_ASSERT_DUNGEON(creatures_left, 2367);
GH_ASSERT_DUNGEON(doors_destroyed, 2373);
GH_ASSERT_DUNGEON(room_area, 2377);
GH_ASSERT_DUNGEON(scavenged_of_kind, 2379);
GH_ASSERT_DUNGEON(creatures_scavenged_gained, 2443);
GH_ASSERT_DUNGEON(creatures_scavenged_lost, 2445);
GH_ASSERT_DUNGEON(scavenge_progress, 2447);
GH_ASSERT_DUNGEON(scavenge_target, 2575);
GH_ASSERT_DUNGEON(max_level_of_kind, 2639);
GH_ASSERT_DUNGEON(script_counters, 2767);
GH_ASSERT_DUNGEON(last_generation_turn, 2781);
GH_ASSERT_DUNGEON(generation_interval, 2785);
GH_ASSERT_DUNGEON(last_research_turn, 2789);
GH_ASSERT_DUNGEON(attraction_rating, 2793);
GH_ASSERT_DUNGEON(score_rating, 2797);
GH_ASSERT_DUNGEON(best_score_rating, 2801);
GH_ASSERT_DUNGEON(break_in_count, 2805);
GH_ASSERT_DUNGEON(imp_task_length, 2807);
GH_ASSERT_DUNGEON(total_gold, 2809);
GH_ASSERT_DUNGEON(reserve_gold, 2813);
GH_ASSERT_DUNGEON(hate, 2817);
GH_ASSERT_DUNGEON(imp_tasks, 2827);
GH_ASSERT_DUNGEON(power_hazard_turns, 3727);
GH_ASSERT_DUNGEON(hearts_destroyed, 3731);
GH_ASSERT_DUNGEON(owner, 3743);
GH_ASSERT_DUNGEON(shake_turns, 3744);
GH_ASSERT_DUNGEON(push_distance, 3748);
GH_ASSERT_DUNGEON(score, 3752);
GH_ASSERT_DUNGEON(research_list, 3756);
GH_ASSERT_DUNGEON(current_research, 3960);
GH_ASSERT_DUNGEON(research_count, 3964);
GH_ASSERT_DUNGEON(attack_penalty, 3965);
GH_ASSERT_DUNGEON(room_available, 3966);
GH_ASSERT_DUNGEON(room_researchable, 3983);
GH_ASSERT_DUNGEON(creature_available, 4000);
GH_ASSERT_DUNGEON(creature_allowed, 4032);
GH_ASSERT_DUNGEON(power_count, 4064);
GH_ASSERT_DUNGEON(power_allowed, 4084);
GH_ASSERT_DUNGEON(trap_crates, 4104);
GH_ASSERT_DUNGEON(trap_buildable, 4111);
GH_ASSERT_DUNGEON(trap_known, 4118);
GH_ASSERT_DUNGEON(door_crates, 4125);
GH_ASSERT_DUNGEON(door_buildable, 4130);
GH_ASSERT_DUNGEON(door_known, 4135);
GH_ASSERT_DUNGEON(script_timers, 4140);
GH_ASSERT_DUNGEON(script_flags, 4180);
GH_ASSERT_DUNGEON(max_creatures, 4188);
GH_ASSERT_DUNGEON(job_stack, 4203);
GH_ASSERT_DUNGEON(job_stack_turn, 4459);
GH_ASSERT_DUNGEON(job_stack_count, 4463);
GH_ASSERT_DUNGEON(open_event, 4467);
GH_ASSERT_DUNGEON(battle_panel_state, 4468);
GH_ASSERT_DUNGEON(last_annoyed_creature, 4471);
GH_ASSERT_DUNGEON(training_points, 4473);
GH_ASSERT_DUNGEON(research_points_total, 4477);
GH_ASSERT_DUNGEON(manufacture_points_total, 4481);
GH_ASSERT_DUNGEON(manufacture_progress, 4485);
GH_ASSERT_DUNGEON(manufacture_class, 4489);
GH_ASSERT_DUNGEON(manufacture_kind, 4490);
GH_ASSERT_DUNGEON(last_manufacture_turn, 4491);
GH_ASSERT_DUNGEON(manufacture_level, 4495);
GH_ASSERT_DUNGEON(research_progress, 4499);
GH_ASSERT_DUNGEON(research_completed, 4503);
GH_ASSERT_DUNGEON(statistics_4507, 4507);
GH_ASSERT_DUNGEON(gold_mined, 4643);
GH_ASSERT_DUNGEON(slabs_dug, 4647);
GH_ASSERT_DUNGEON(doors_made, 4651);
GH_ASSERT_DUNGEON(traps_made, 4655);
GH_ASSERT_DUNGEON(items_made, 4659);
GH_ASSERT_DUNGEON(sacrificed_creatures, 4679);
GH_ASSERT_DUNGEON(sacrifices, 4687);
GH_ASSERT_DUNGEON(slaps_given, 4691);
GH_ASSERT_DUNGEON(cave_ins_cast, 4695);
GH_ASSERT_DUNGEON(traps_armed, 4699);
GH_ASSERT_DUNGEON(slabs_claimed, 4703);
GH_ASSERT_DUNGEON(slabs_converted, 4715);
GH_ASSERT_DUNGEON(slabs_lost, 4719);
GH_ASSERT_DUNGEON(room_slabs_built, 4723);
GH_ASSERT_DUNGEON(doors_placed, 4735);
GH_ASSERT_DUNGEON(imps_without_work, 4763);
GH_ASSERT_DUNGEON(final_score, 4891);
GH_ASSERT_DUNGEON(dead_creatures, 4895);
GH_ASSERT_DUNGEON(dead_count, 5023);
GH_ASSERT_DUNGEON(dead_first, 5027);
GH_ASSERT_DUNGEON(event_slots, 5031);
GH_ASSERT_DUNGEON(last_event_turn, 5044);
GH_ASSERT_DUNGEON(tortured_of_kind, 5156);
GH_ASSERT_DUNGEON(vampire_counter, 5220);
GH_ASSERT_DUNGEON(won, 5221);
GH_ASSERT_DUNGEON(lost_block, 5225);
GH_ASSERT_DUNGEON(lost_byte, 5241);
GH_ASSERT_DUNGEON(held_thing, 5242);
GH_ASSERT_DUNGEON(armageddon_survivor, 5244);
GH_ASSERT_DUNGEON(destruction_stage, 5245);
GH_ASSERT_DUNGEON(destruction_ring_y, 5249);
GH_ASSERT_DUNGEON(lost_room_slabs, 5250);
GH_ASSERT_DUNGEON(traps_placed, 4727);
GH_ASSERT_DUNGEON(bridges_built, 4731);
GH_ASSERT_DUNGEON(placed_timer, 5252);
GH_ASSERT_DUNGEON(scavenge_misses_this_turn, 5257);
GH_ASSERT_DUNGEON(came_before_of_kind, 5261);
GH_ASSERT_DUNGEON(creatures_in_fights, 5293);
GH_ASSERT_DUNGEON(research_cleared, 5297);
GH_ASSERT_DUNGEON(last_slap_turn, 5298);
GH_ASSERT_DUNGEON(heart_destruction_timer, 5304);
GH_ASSERT_DUNGEON(wage_bill, 5308);
GH_ASSERT_DUNGEON(split_hoard, 5312);
GH_ASSERT_DUNGEON(split_amount, 5314);
GH_ASSERT_DUNGEON(last_selected_of_kind, 5318);
GH_ASSERT_DUNGEON(last_selected_of_column, 5382);
#undef GH_ASSERT_DUNGEON

#pragma pack(pop)
