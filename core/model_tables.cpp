#include "core/model_tables.h"

#include <array>
#include <iterator>

namespace {

constexpr ObjectModelInfo kPlainObject{0, 0, 0, 100, 256, 128, 128, 300, 0, 0, 2, 0, 0, 0, 0, 0};

// The kit's graphics for things, chosen so that a thing looks the same in every view:
// each lies on a dungeon-view graphic whose first-person twin g + 1 draws the same
// records, or on a graphic with no twin, and no two share a pair. They stay clear of
// the creature poses and of the graphics drawn by number (gold 3, 6 and 43, the two
// overlays 112 and 113, the held chicken 122, the hand, banners, food and shots).
struct GraphicRun {
  int16_t first, last, step;
};
// One for each object model in model order, but for those given their own below.
constexpr GraphicRun kObjectGraphicRuns[] = {{4, 8, 4},     {48, 48, 1},   {100, 110, 2}, {114, 120, 2},
                                             {124, 234, 2}, {400, 498, 2}, {948, 960, 2}};
constexpr int kOwnGraphicModels[] = {3, 6, 9, 10, 40, 41, 42, 43};
// Effect elements share a few graphics with no twin.
constexpr int16_t kEffectGraphics[] = {857, 858, 862, 865, 866, 870, 877, 878, 882, 889, 890, 901,
                                       902, 903, 905, 907, 909, 911, 913, 915, 917, 919, 923, 925};

constexpr uint16_t object_run_graphic(int i) {
  for (const GraphicRun& r : kObjectGraphicRuns) {
    const int n = (r.last - r.first) / r.step + 1;
    if (i < n) return static_cast<uint16_t>(r.first + i * r.step);
    i -= n;
  }
  return 0;
}

static_assert(object_run_graphic(kObjectModelRows - 2 - int(std::size(kOwnGraphicModels))) == 960);

constexpr bool has_own_graphic(int m) {
  for (int own : kOwnGraphicModels)
    if (own == m) return true;
  return false;
}

constexpr std::array<ObjectModelInfo, kObjectModelRows> make_object_models() {
  std::array<ObjectModelInfo, kObjectModelRows> rows{};
  for (int m = 0, i = 0; m < kObjectModelRows; ++m) {
    ObjectModelInfo row = kPlainObject;
    if (m > 0 && !has_own_graphic(m)) row.graphic = object_run_graphic(i++);
    row.random_start_frame = static_cast<uint8_t>(m % 2);  // odd models start at a random frame
    row.near_camera_sound = static_cast<uint8_t>(m % 10 == 7);
    row.destroyed_on_hazard = static_cast<uint8_t>(m % 3 == 0);
    rows[m] = row;
  }
  rows[0] = ObjectModelInfo{};
  rows[3].graphic = 3;              // gold pot
  rows[5].initial_state = 1;        // dungeon heart
  rows[5].solid_width = 640;
  rows[5].solid_height = 512;
  rows[6].graphic = 6;              // gold pile
  rows[24].not_drawn = 0;           // the call-to-arms banner
  rows[33].translucency = 1;        // drawn translucent (mode 2 is set on creation)
  rows[43].graphic = 43;            // gold carried off a hoard
  rows[49].not_drawn = 1;           // hero gate
  rows[49].initial_state = 2;
  // Food: growing stages (state 2) shown by graphics 893..896, and the chicken (state 1).
  for (int m : {9, 40, 41, 42}) rows[m].initial_state = 2;
  rows[9].graphic = 893;
  rows[40].graphic = 894;
  rows[41].graphic = 895;
  rows[42].graphic = 896;
  rows[10].initial_state = 1;
  rows[10].graphic = 819;
  for (int gold : {3, 6, 43}) rows[gold].liquid = 1;  // melts in lava, sinks in water
  rows[60].slab_change_rule = 2;                      // removed when its slab changes
  rows[61].slab_change_rule = 3;                      // removed with its slab's objects
  for (int strong_door : {3, 4}) rows[strong_door].resists_shots = 1;  // steel and magic doors
  return rows;
}

constexpr std::array<ObjectModelInfo, kObjectModelRows> kObjectModels = make_object_models();

constexpr std::array<EffectElementKind, kEffectElementKinds> make_effect_elements() {
  std::array<EffectElementKind, kEffectElementKinds> rows{};
  for (int k = 1; k < kEffectElementKinds; ++k) {
    EffectElementKind row{};
    row.graphic = kEffectGraphics[(k - 1) % std::size(kEffectGraphics)];
    row.min_speed = 128;
    row.max_speed = static_cast<uint16_t>(128 + 16 * (k % 5));
    row.min_size = 200;
    row.max_size = static_cast<uint16_t>(200 + 20 * (k % 7));
    row.min_life = static_cast<int16_t>(k % 4 == 0 ? 0 : 10 + k % 9);
    row.max_life = static_cast<int16_t>(row.min_life + 3 * (k % 3));
    row.size_change_mode = static_cast<uint8_t>(k % 3);
    row.draw_kind = 2;
    row.fall_acceleration = static_cast<uint8_t>(k % 2 ? 0 : 8);
    row.ground_friction = 128;
    row.air_friction = 16;
    row.physics_flag = static_cast<uint8_t>(k % 6 == 0);
    // Rooms give off a sparkle (kinds 55-58) every turn; lit ones would take the few
    // dynamic light cache rows from shots and spells.
    const bool room_sparkle = k >= 55 && k <= 58;
    row.light_radius = static_cast<uint16_t>(k % 8 == 0 && !room_sparkle ? 512 : 0);
    row.light_intensity = 20;
    row.move_type = static_cast<uint8_t>(1 + k % 5);
    if (row.move_type == 4) {  // a bouncing element's life picks its rise from a 16-turn table
      row.min_life = static_cast<int16_t>(8 + k % 4);
      row.max_life = static_cast<int16_t>(row.min_life + k % 3);
    }
    row.stay_animated = static_cast<uint8_t>(k % 2);
    row.terrain = static_cast<uint8_t>(k % 4 == 1);
    row.face_movement = static_cast<uint8_t>(k % 7 == 3);
    if (k % 10 == 5 && k + 1 < kEffectElementKinds) row.follow_on_kind = static_cast<uint8_t>(k + 1);
    if (k % 8 == 1) {  // terrain kinds that splash in water and hiss out on lava
      row.floor_reacts = 1;
      row.floor_reactions[1] = {19, 0, 256, 1};
      row.floor_reactions[2] = {15, 0, 256, 1};
    }
    if (k % 11 == 6) {
      row.spawn_kind = 1;
      row.spawn_interval = static_cast<uint16_t>(4 + k % 3);
    }
    rows[k] = row;
  }
  rows[2].graphic = -1;  // an invisible element
  return rows;
}

constexpr std::array<EffectElementKind, kEffectElementKinds> kEffectElements = make_effect_elements();

// health, graphic, speed, size, draw flag, random start, full light (drawn unshaded),
// width, height, light: no trap kind carries a light.
constexpr TrapKind kTrapKindRows[kTrapKinds] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {128, 861, 0, 384, 0, 1, 1, 640, 512, 0, 0, 0},  // boulder
    {1, 844, 256, 256, 0, 1, 0, 0, 0, 0, 0, 0},      // alarm
    {1, 845, 256, 256, 0, 1, 0, 0, 0, 0, 0, 0},      // poison gas
    {1, 846, 256, 256, 0, 1, 0, 0, 0, 0, 0, 0},      // lightning
    {1, 844, 256, 256, 0, 1, 0, 0, 0, 0, 0, 0},      // word of power
    {1, 845, 256, 256, 0, 1, 0, 0, 0, 0, 0, 0},      // lava
};

// {slab kind, health} per door kind and orientation (0: walls east and west, 1: walls
// north and south); the creature data text's DOOR lines replace the health.
struct DoorRow {
  uint8_t slab_kind;
  int16_t health;
} door_rows[kDoorKinds][2] = {
    {{0, 0}, {0, 0}},
    {{43, 100}, {42, 100}},      // wooden
    {{45, 200}, {44, 200}},      // braced
    {{47, 600}, {46, 600}},      // iron
    {{49, 2000}, {48, 2000}},    // magic
};

}  // namespace

const ObjectModelInfo& object_model_info(int model) {
  return kObjectModels[model >= 0 && model < kObjectModelRows ? model : 0];
}

const EffectElementKind& effect_element_kind(int kind) {
  return kEffectElements[kind >= 0 && kind < kEffectElementKinds ? kind : 0];
}

const FloorReaction* effect_element_floor_reaction(int kind, int which) {
  const EffectElementKind& row = effect_element_kind(kind);
  if (!row.terrain || !row.floor_reacts || which < 0 || which > 2) return nullptr;
  return &row.floor_reactions[which];
}

const TrapKind& trap_kind(int kind) { return kTrapKindRows[kind >= 0 && kind < kTrapKinds ? kind : 0]; }

uint8_t door_slab_kind(int kind, int orientation) {
  if (kind < 0 || kind >= kDoorKinds || orientation < 0 || orientation > 1) return 0;
  return door_rows[kind][orientation].slab_kind;
}

void set_door_health(int kind, int32_t health) {
  if (kind < 0 || kind >= kDoorKinds) return;
  door_rows[kind][0].health = door_rows[kind][1].health = static_cast<int16_t>(health);
}

int16_t door_health(int kind, int orientation) {
  if (kind < 0 || kind >= kDoorKinds || orientation < 0 || orientation > 1) return 0;
  return door_rows[kind][orientation].health;
}
