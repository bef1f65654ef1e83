#pragma once
// The shot kinds' static rows (kinds 1..29, row 0 empty): look, motion, what a hit does
// to creatures, objects, doors, walls, water and lava. Lifetime, damage and speed are
// rewritten from the creature data text (SHOT lines) at start and at every level start.
#include <cstdint>

// What a shot does when it meets one kind of map: an effect at the shot, a sample
// (first + random mod count), and whether the shot ends there.
struct ShotMapReaction {
  uint16_t effect;
  uint16_t sample;
  uint8_t sample_count;
  uint8_t ends;
};

struct ShotModel {
  uint16_t graphic;  // 0: not drawn
  uint16_t sprite_size;
  uint16_t unread;
  uint8_t full_light;
  uint8_t translucency;
  uint8_t not_drawn;
  uint16_t width;
  uint16_t height;
  uint16_t bounce;      // 0: slides along walls; its low byte is the thing's bounce
  uint8_t motion[5];    // fall acceleration, shot byte, ground and air friction, stop on ground;
                        // the first is also the push strength of a hit
  int16_t lifetime;
  int16_t damage;
  uint8_t destroyed_on_hit;
  int16_t speed;
  uint16_t fire_sample;
  uint8_t fire_sample_count;
  uint16_t flight_sample;
  uint16_t flight_sample_flags;
  uint16_t hit_sample;
  uint8_t hit_flag;
  uint16_t spell;
  uint8_t drain;
  uint8_t passes_things;
  uint8_t unreflectable;
  uint8_t pushes;
  ShotMapReaction wall;
  ShotMapReaction door;
  ShotMapReaction water;  // sample_count unused
  ShotMapReaction lava;   // sample_count unused
  uint16_t explosion_radius;
  uint16_t explosion_damage;
  uint16_t wears_on_creatures;
  uint8_t decays;
  uint8_t melee;
  uint8_t digs;
  uint8_t effect_hit_type;
  uint8_t recruits;
  uint8_t full_damage_to_doors;
  uint8_t death_kind;
  uint16_t experience_factor;
  uint16_t light_radius;
  uint8_t light_intensity;
  uint8_t light_flags;
  uint8_t blown;
};

inline constexpr int kShotKinds = 30;  // kinds 1..29
inline constexpr int kShotModelRows = kShotKinds;
extern ShotModel shot_model[kShotModelRows];

// The row of a kind; row 0 (all zero) for a kind out of 1..29.
const ShotModel& shot_model_row(int kind);
// Puts every row back to its static values (the creature data text then rewrites the
// three text columns).
void reset_shot_model();
