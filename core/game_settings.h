#pragma once
// The object model table and the other game settings at the front of the game
// structure, filled at start by the game's initialisation and the creature data text.
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

// One row per object model 0..134.
struct ObjectModelSettings {
  int32_t health;
  uint8_t fall_acceleration;
  uint8_t full_light;
  uint8_t heart;        // shots treat the object as a dungeon heart
  uint8_t shot_shield;  // only melee shots hit it
  uint8_t no_movement;
  uint16_t light_radius;  // 0: no light
  uint8_t light_intensity;
  uint8_t light_third;
  uint8_t unnamed_13[13];
  uint8_t light_flags;
  uint8_t unnamed_27[2];
};
GH_ASSERT_SIZE(ObjectModelSettings, 29);
GH_ASSERT_OFFSET(ObjectModelSettings, light_radius, 9);
GH_ASSERT_OFFSET(ObjectModelSettings, light_flags, 26);

// TRAP and DOOR rows of the creature data text.
struct TrapConfig {
  int32_t values[5];
};
GH_ASSERT_SIZE(TrapConfig, 20);

struct DoorConfig {
  int32_t values[5];
};
GH_ASSERT_SIZE(DoorConfig, 20);

inline constexpr int kObjectModels = 135;

struct GameSettingsTables {
  ObjectModelSettings object_models[kObjectModels];
  uint8_t unnamed_3915[3030];
  TrapConfig traps[7];
  DoorConfig doors[5];
  int32_t spell_values[30];
};
GH_ASSERT_SIZE(GameSettingsTables, 7305);
GH_ASSERT_OFFSET(GameSettingsTables, traps, 71657 - 64712);
GH_ASSERT_OFFSET(GameSettingsTables, doors, 71797 - 64712);
GH_ASSERT_OFFSET(GameSettingsTables, spell_values, 71897 - 64712);

#pragma pack(pop)
