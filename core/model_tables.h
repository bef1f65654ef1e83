#pragma once
// The static model tables that thing creation reads: object models, effect-element
// kinds, trap kinds and door kinds. Their values are game data; these rows are
// invented for this game and chosen so that every rule of creation is exercised.
#include <cstdint>

struct ObjectModelInfo {
  uint8_t initial_state;
  uint8_t random_start_frame;
  uint8_t not_drawn;
  uint16_t graphic;
  uint16_t anim_speed;
  uint16_t solid_width;
  uint16_t solid_height;
  uint16_t sprite_size;
  uint8_t translucency;       // draw-flag value 0..3
  uint8_t near_camera_sound;  // played by the object sounds near the camera
  uint8_t draw_kind;
  uint8_t destroyed_on_hazard;
  uint8_t lair_byte;
  uint8_t slab_change_rule;
  uint8_t liquid;
  // Read through a door's kind: a door whose kind's row has it takes an eighth of the
  // damage of a shot not made for breaking doors.
  uint8_t resists_shots;
};
inline constexpr int kObjectModelRows = 135;

// Object models named by the rules.
inline constexpr int kModelGoldPot = 3;
inline constexpr int kModelHeart = 5;
inline constexpr int kModelGoldSmall = 6;
inline constexpr int kModelFood = 10;
inline constexpr int kModelBanner = 24;
inline constexpr int kModelHeroGate = 49;
inline constexpr int kModelGoldPile = 43;
inline constexpr int kModelArmourOrbit = 51;
inline constexpr int kModelGold800 = 53;
inline constexpr int kModelDiseaseOrbit = 112;
inline constexpr int kModelSight = 123;
inline constexpr int kModelLightning = 124;
inline constexpr int kModelSpilledGold = 128;

const ObjectModelInfo& object_model_info(int model);  // model 0..134 (callers check)

// What an element does when it lands: an effect (0 none) made for the element's owner, a
// sample (0 none) played on that effect or else on the element, and whether its life ends.
struct FloorReaction {
  uint16_t effect;
  uint16_t sample;
  uint16_t volume;
  uint8_t ends_life;
};

struct EffectElementKind {
  int16_t graphic;  // -1: not drawn
  uint16_t min_speed;
  uint16_t max_speed;
  uint16_t min_size;
  uint16_t max_size;
  int16_t min_life;  // 0 or less: one animation cycle
  int16_t max_life;
  uint8_t size_change_mode;  // 0 none, 1 grow, 2 grow twice as fast and swing back
  uint8_t draw_kind;
  uint8_t full_light;
  uint8_t translucency;
  uint8_t draw_flag;
  uint8_t fall_acceleration;
  uint8_t ground_friction;
  uint8_t air_friction;
  uint8_t physics_flag;  // physics flags bit 4
  uint16_t light_radius;
  uint8_t light_intensity;
  uint8_t light_flags;
  // How the element lives each turn (update_effect_element).
  uint8_t follow_on_kind;    // the kind it becomes when its life is over, 0 none
  uint8_t spawn_kind;        // made at its position every spawn_interval turns, 0 none
  uint16_t spawn_interval;   // 0 never
  uint8_t move_type;         // 1 plain, 2 slowing, 3 rising, 4 bouncing, 5 still
  uint8_t stay_animated;     // 0: the animation stops once it lies on the floor
  uint8_t terrain;           // notes water and lava under it
  uint8_t face_movement;     // turns and tilts to its velocity
  uint8_t floor_reacts;      // with the terrain flag: reacts where it lands, by the ground
  FloorReaction floor_reactions[3];  // on other ground, on water, on lava
};
inline constexpr int kEffectElementKinds = 100;
const EffectElementKind& effect_element_kind(int kind);
// A landing element's reaction (which: 0 other ground, 1 water, 2 lava); none unless its
// kind has both the terrain flag and the floor-reaction byte.
const FloorReaction* effect_element_floor_reaction(int kind, int which);

struct TrapKind {
  int16_t health;
  uint16_t graphic;
  uint16_t anim_speed;
  uint16_t sprite_size;
  uint8_t draw_flag;
  uint8_t random_start_frame;
  uint8_t full_light;
  uint16_t solid_width;
  uint16_t solid_height;
  uint16_t light_radius;
  uint8_t light_intensity;
  uint8_t light_flags;
};
inline constexpr int kTrapKinds = 7;  // kinds 1..6
const TrapKind& trap_kind(int kind);

// The slab kind that a door of each kind and orientation places.
inline constexpr int kDoorKinds = 5;  // kinds 1..4
uint8_t door_slab_kind(int kind, int orientation);
int16_t door_health(int kind, int orientation);
// Both orientations of the kind (the creature data text's DOOR value 4).
void set_door_health(int kind, int32_t health);
