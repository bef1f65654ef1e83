#pragma once
// The per-player realm record: 5 rows in the block "Dungeon" (players 0..4). The
// base build's record is four bytes shorter (programs/variant.h): it lacks the last
// four bytes of the free stretch after the kernel's end-of-level fields.
#include <cstdint>

#include "kernel/layout.h"
#include "programs/variant.h"

#pragma pack(push, 1)

struct Dungeon {
  uint16_t heart_thing;
  uint16_t heart_position[3];
  uint8_t tendencies;  // bit 0 imprison, bit 1 flee
  uint8_t unnamed_9;
  uint8_t dungeon_flags;  // bit 0 computer assist
  uint16_t first_room_of_kind[17];
  uint16_t creature_list;
  uint16_t imp_list;
  uint8_t unnamed_49[2];
  uint16_t hand_things[8];
  uint16_t hand_sprite;
  uint8_t hand_anim_a[14];
  uint16_t hand_sprite_offset;
  uint8_t hand_anim_b[14];
  uint8_t hand_count;
  uint16_t creatures_by_state_type[32][15];
  uint16_t creatures_by_job_column[32][3];    // per-turn counts
  uint16_t creatures_by_job_column_b[32][3];  // per-turn counts
  uint8_t unnamed_1444[30];
  uint8_t room_count_of_kind[17];
  uint8_t unnamed_1491;
  uint8_t unnamed_1492[685];
  uint8_t call_to_arms_x;
  uint8_t call_to_arms_y;
  uint8_t call_to_arms_level;
  int32_t call_to_arms_start_turn;  // 0: call to arms off
  int32_t obey_start_turn;
  uint8_t unnamed_2188[141];
  uint8_t creature_count;
  uint8_t creatures_of_kind[32];
  uint8_t room_total;
  uint16_t door_count;
  uint8_t unnamed_2365[1362];
  int32_t power_hazard_turns;  // duration of the owner's power hazard
  uint8_t unnamed_3731[12];
  int8_t owner;
  uint8_t unnamed_3744[8];
  int32_t score;
  uint8_t unnamed_3756[432];
  int32_t max_creatures;
  int32_t final_score;
  int32_t won;
  uint8_t lost_block[16];  // cleared when the player loses
  uint8_t lost_byte;       // cleared when the player loses
  uint16_t held_thing;     // freed when the player loses
  uint16_t shake_turns;    // counted down by 1 a turn
  int32_t push_distance;   // counted down by 32 a turn while positive
  uint8_t armageddon_survivor;  // the player does not lose when armageddon ends
  uint8_t unnamed_4226[233 - (5388 - variant::kDungeonSize)];
  uint8_t unnamed_4459[859];
  uint16_t last_selected_of_kind[32];
  uint16_t last_selected_of_column[3];
};
GH_ASSERT_SIZE(Dungeon, variant::kDungeonSize);
GH_ASSERT_OFFSET(Dungeon, dungeon_flags, 10);
GH_ASSERT_OFFSET(Dungeon, first_room_of_kind, 11);
GH_ASSERT_OFFSET(Dungeon, creature_list, 45);
GH_ASSERT_OFFSET(Dungeon, hand_things, 51);
GH_ASSERT_OFFSET(Dungeon, hand_count, 99);
GH_ASSERT_OFFSET(Dungeon, creatures_by_job_column, 1060);
GH_ASSERT_OFFSET(Dungeon, creatures_by_job_column_b, 1252);
GH_ASSERT_OFFSET(Dungeon, room_count_of_kind, 1474);
GH_ASSERT_OFFSET(Dungeon, call_to_arms_x, 2177);
GH_ASSERT_OFFSET(Dungeon, call_to_arms_start_turn, 2180);
GH_ASSERT_OFFSET(Dungeon, obey_start_turn, 2184);
GH_ASSERT_OFFSET(Dungeon, creature_count, 2329);
GH_ASSERT_OFFSET(Dungeon, door_count, 2363);
GH_ASSERT_OFFSET(Dungeon, power_hazard_turns, 3727);
GH_ASSERT_OFFSET(Dungeon, owner, 3743);
GH_ASSERT_OFFSET(Dungeon, score, 3752);
GH_ASSERT_OFFSET(Dungeon, max_creatures, 4188);
GH_ASSERT_OFFSET(Dungeon, last_selected_of_kind, variant::kDungeonSize - 70);

#pragma pack(pop)
