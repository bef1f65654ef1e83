#pragma once
// Traps: things of class 8 that imps place from crates and arm. An armed trap looks for
// an enemy creature by its kind's trigger, fires its kind's effect, then waits its
// reload time; its shots run out (255 never does) and it stays as an empty trap.
#include <cstdint>

#include "core/thing.h"

// Trap fields in the class data: shots (byte at 0; 255 unlimited), reload turn (u32 at
// 1), triggered (byte at 5), display flags (byte at 6: bit 4 armed look, bit 5 empty).
inline constexpr int kTrapShotsByte = 0;
inline constexpr int kTrapReloadTurnByte = 1;
inline constexpr int kTrapTriggeredByte = 5;
inline constexpr int kTrapDisplayByte = 6;
inline constexpr uint8_t kTrapShowArmed = 0x10;
inline constexpr uint8_t kTrapShowEmpty = 0x20;
inline constexpr uint8_t kTrapUnlimitedShots = 255;

enum TrapKindNumber : int {
  kTrapBoulder = 1,
  kTrapAlarm = 2,
  kTrapPoisonGas = 3,
  kTrapLightning = 4,
  kTrapWordOfPower = 5,
  kTrapLava = 6,
};

inline uint8_t trap_shots(const Thing& trap) { return thing_data_u8(trap, kTrapShotsByte); }
inline uint32_t trap_reload_turn(const Thing& trap) { return thing_data_u32(trap, kTrapReloadTurnByte); }
inline uint8_t trap_triggered(const Thing& trap) { return thing_data_u8(trap, kTrapTriggeredByte); }

// Static trap kind rows (kinds 0..6).
struct TrapStats {
  uint8_t trigger;       // 1 line of sight, 2 pressure
  uint8_t activation;    // 1 aimed shot, 2 effect, 3 shot, 4 slab change
  uint8_t created_kind;  // shot, effect or slab kind
  uint8_t hit_type;
  int16_t shot_offset[3];
};
const TrapStats& trap_stats(int kind);

// What arming gives a trap of the kind: its shots (the low byte of the kind's TRAP row of
// the creature data) and the translucency of its drawing flags (bits 4..5 of byte 79).
uint8_t trap_kind_shots(int kind);
uint8_t trap_kind_translucency(int kind);
// Gives the trap its kind's shots and translucency: an imp's crate does it, and so does
// the start of a level for every trap the level placed without shots.
void arm_trap(Thing& trap);

// Called by the class-8 update while the trap is armed; non-zero when it fired.
int process_trap_trigger(Thing& trap);
int trap_line_of_sight_trigger(Thing& trap);
int activate_trap(Thing& trap, Thing& target);
// A slap on a BOULDER fires it at the angle.
int fire_trap_shot(Thing& trap, int angle);
bool trap_is_armed(const Thing& trap);
bool trap_ready_for_owner(const Thing& trap, int player);
Thing* find_trap_on_cell(int map_x, int map_y);
Thing* find_trap_on_slab(int slab_x, int slab_y);
int destroy_trap(Thing& trap);
void zoom_to_next_trap_of_model(int kind, int player);
bool player_has_trap_of_model(int kind, int player);
