#pragma once
// The pooled world object and the records that keep the pool: every creature, object,
// shot, effect, trap and door of a level is one `Thing` in the block "Things".
#include <cstdint>

#include "core/layout.h"

#pragma pack(push, 1)

// A position in 1/256 of a map cell: the high byte of x and y is the map cell; z
// counts 256 units to a cube level (read as signed where heights can dip below 0).
struct Coord3d {
  uint16_t x;
  uint16_t y;
  uint16_t z;
};
GH_ASSERT_SIZE(Coord3d, 6);

enum ThingClass : uint8_t {
  kThingNone = 0,
  kThingObject = 1,
  kThingShot = 2,
  kThingEffectElement = 3,
  kThingDeadCreature = 4,
  kThingCreature = 5,
  kThingEffect = 6,
  kThingEffectGenerator = 7,
  kThingTrap = 8,
  kThingDoor = 9,
  kThingAmbientSound = 12,
  kThingPowerHazard = 13,
};

// Thing flags (byte 0).
inline constexpr uint8_t kThingInUse = 0x01;
inline constexpr uint8_t kThingInMapwho = 0x02;
inline constexpr uint8_t kThingInClassList = 0x04;
inline constexpr uint8_t kThingInOwnerList = 0x08;  // creatures; a shot-model flag on shots
inline constexpr uint8_t kThingInLimbo = 0x10;       // off the map in a hand
inline constexpr uint8_t kThingControlled = 0x20;    // under its owner's direct control
inline constexpr uint8_t kThingFollower = 0x40;      // a group member updated last
inline constexpr uint8_t kThingDragged = 0x80;

// Movement flags (byte 1).
inline constexpr uint8_t kMoveBeingDragged = 0x01;
inline constexpr uint8_t kMoveCarriedOff = 0x02;
inline constexpr uint8_t kMoveVelocityPending = 0x04;
inline constexpr uint8_t kMovePushPending = 0x08;

// Physics flags (byte 37).
inline constexpr uint8_t kPhysStopOnGround = 0x08;
inline constexpr uint8_t kPhysElementBit = 0x10;
inline constexpr uint8_t kPhysNoGravity = 0x20;
inline constexpr uint8_t kPhysNoMovement = 0x40;

// Draw flags (byte 79).
inline constexpr uint8_t kDrawHidden = 0x01;
inline constexpr uint8_t kDrawFullLight = 0x02;
inline constexpr uint8_t kDrawOneShot = 0x40;

struct Velocity3 {
  int16_t x;
  int16_t y;
  int16_t z;
};
GH_ASSERT_SIZE(Velocity3, 6);

// 107 bytes; slot 0 is never allocated and stands for "none".
struct Thing {
  uint8_t flags;
  uint8_t move_flags;
  uint16_t mapwho_next;
  uint16_t mapwho_prev;
  int8_t owner;
  uint8_t state;
  uint8_t pending_state;
  uint32_t creation_turn;
  Coord3d pos;
  uint8_t class_data[7];  // per class; read through the helpers below
  uint8_t model;
  uint16_t index;
  uint16_t parent;  // 0xFFFF: none
  uint8_t thing_class;
  uint8_t fall_acceleration;
  uint8_t shot_byte;
  uint8_t bounce;           // out of 128
  uint8_t ground_friction;  // out of 256
  uint8_t air_friction;     // out of 256
  uint8_t physics_flags;
  Velocity3 push;
  Velocity3 velocity;
  Velocity3 velocity_change;
  Velocity3 movement;
  uint16_t anim_speed;
  int32_t anim_pos;  // frame × 256
  uint16_t graphic;
  uint16_t sprite_size;  // 256 = normal
  uint8_t current_frame;
  uint8_t frame_count;
  int8_t size_step;      // effect elements: size change per turn
  uint16_t start_size;   // effect elements: size bounds
  uint16_t end_size;
  uint8_t draw_flags;
  uint8_t draw_class;  // bits 0-1 class bits, bits 2-7 the draw kind
  uint8_t tint_row;
  uint16_t heading;  // 0..2047
  int16_t pitch;
  uint16_t solid_width;
  uint16_t solid_height;
  uint16_t second_width;
  uint16_t second_height;
  int16_t health;
  uint16_t floor_height;
  uint16_t light;
  uint16_t person;  // creature control record, 0 none
  uint8_t sound_emitter;
  uint16_t class_next;
  uint16_t class_prev;
};
GH_ASSERT_SIZE(Thing, 107);
GH_ASSERT_OFFSET(Thing, creation_turn, 9);
GH_ASSERT_OFFSET(Thing, pos, 13);
GH_ASSERT_OFFSET(Thing, class_data, 19);
GH_ASSERT_OFFSET(Thing, model, 26);
GH_ASSERT_OFFSET(Thing, index, 27);
GH_ASSERT_OFFSET(Thing, parent, 29);
GH_ASSERT_OFFSET(Thing, thing_class, 31);
GH_ASSERT_OFFSET(Thing, physics_flags, 37);
GH_ASSERT_OFFSET(Thing, push, 38);
GH_ASSERT_OFFSET(Thing, velocity, 44);
GH_ASSERT_OFFSET(Thing, velocity_change, 50);
GH_ASSERT_OFFSET(Thing, movement, 56);
GH_ASSERT_OFFSET(Thing, anim_speed, 62);
GH_ASSERT_OFFSET(Thing, anim_pos, 64);
GH_ASSERT_OFFSET(Thing, graphic, 68);
GH_ASSERT_OFFSET(Thing, current_frame, 72);
GH_ASSERT_OFFSET(Thing, size_step, 74);
GH_ASSERT_OFFSET(Thing, draw_flags, 79);
GH_ASSERT_OFFSET(Thing, heading, 82);
GH_ASSERT_OFFSET(Thing, solid_width, 86);
GH_ASSERT_OFFSET(Thing, health, 94);
GH_ASSERT_OFFSET(Thing, floor_height, 96);
GH_ASSERT_OFFSET(Thing, light, 98);
GH_ASSERT_OFFSET(Thing, person, 100);
GH_ASSERT_OFFSET(Thing, sound_emitter, 102);
GH_ASSERT_OFFSET(Thing, class_next, 103);
GH_ASSERT_OFFSET(Thing, class_prev, 105);

// {count, head} of the things of one class; slots 11 and 12 hold the static and
// dynamic light lists of the renderer.
struct ThingList {
  int32_t count;
  int32_t head;
};
GH_ASSERT_SIZE(ThingList, 8);

// Free thing indices: entries[used] is the next to hand out.
struct FreeThings {
  uint16_t entries[2047];
  uint16_t used;
};
GH_ASSERT_SIZE(FreeThings, 4096);

#pragma pack(pop)

// physics_flags: what the thing stands on.
inline constexpr uint8_t kPhysOnWater = 0x01;
inline constexpr uint8_t kPhysOnLava = 0x02;
inline constexpr uint8_t kPhysOnPath = 0x80;

inline constexpr int kThingSlots = 2048;
inline constexpr int kMaxThingsInUse = 2047;

// Class lists in the order of the block "StructureLists".
enum ThingListIndex : int {
  kListCreatures = 0,
  kListShots = 1,
  kListObjects = 2,
  kListEffectElements = 3,
  kListDeadCreatures = 4,
  kListEffects = 5,
  kListEffectGenerators = 6,
  kListTraps = 7,
  kListDoors = 8,
  kListAmbientSounds = 9,
  kListPowerHazards = 10,
  kListStaticLights = 11,
  kListDynamicLights = 12,
  kThingListCount = 13,
};

// The class data bytes hold different little-endian values per class; these read and
// write them without references into the packed record.
inline uint8_t thing_data_u8(const Thing& t, int at) { return t.class_data[at]; }
inline uint16_t thing_data_u16(const Thing& t, int at) {
  return static_cast<uint16_t>(t.class_data[at] | (t.class_data[at + 1] << 8));
}
inline uint32_t thing_data_u32(const Thing& t, int at) {
  return static_cast<uint32_t>(t.class_data[at]) | (static_cast<uint32_t>(t.class_data[at + 1]) << 8) |
         (static_cast<uint32_t>(t.class_data[at + 2]) << 16) |
         (static_cast<uint32_t>(t.class_data[at + 3]) << 24);
}
inline void set_thing_data_u8(Thing& t, int at, uint8_t v) { t.class_data[at] = v; }
inline void set_thing_data_u16(Thing& t, int at, uint16_t v) {
  t.class_data[at] = static_cast<uint8_t>(v);
  t.class_data[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void set_thing_data_u32(Thing& t, int at, uint32_t v) {
  for (int i = 0; i < 4; ++i) t.class_data[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
