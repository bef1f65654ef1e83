/*
 * Builds a table with one row of properties per shot kind, and looks rows up by kind. Each compact
 * row is expanded by make, which adds defaults shared by all listed kinds, and set_specials then
 * overwrites the columns where a few kinds differ. reset_shot_model runs the whole sequence during
 * static initialisation and can be called again to put the table back to these values. Readers go
 * through shot_model_row, which answers an out-of-range kind with the zeroed row 0.
 */
#include "creatures/shot_model.h"

#include <cstring>
#include <initializer_list>

namespace {

// The rows as they are written below: what differs from a plain decaying bolt.
struct Row {
  // Used directly as the index into shot_model, so it must be below kShotModelRows and appear
  // once; a second row with the same kind would replace the first. The rows are initialised by
  // position, so a member added or moved here shifts the meaning of every row below.
  int kind;
  uint16_t graphic, size;
  uint8_t destroyed;
  uint16_t fire_sample;
  // Zero wherever fire_sample is zero; only kinds 21 to 23, which use sample 26, have more than
  // one.
  uint8_t fire_count;
  uint16_t flight_sample, hit_sample, spell;
  uint8_t pushes, full_door, unreflectable, passes, drain, recruits, melee, digs;
  ShotMapReaction wall, door, water, lava;
  uint16_t radius, damage;
};

constexpr ShotMapReaction kNone{0, 0, 0, 0};
constexpr ShotMapReaction kEnd{0, 0, 0, 1};
constexpr ShotMapReaction kSplash{19, 36, 0, 1};
// Differs from kSplash only in the last value, 0 instead of 1.
constexpr ShotMapReaction kSplashOnly{19, 36, 0, 0};
constexpr ShotMapReaction kSwingWall{49, 128, 3, 1};
constexpr ShotMapReaction kSwingDoor{49, 131, 3, 1};

// kind, graphic, size, destroyed, fire sample (count), flight, hit, spell,
// pushes, full damage to doors, unreflectable, passes things, drain, recruits, melee, digs,
// wall, door, water, lava, explosion radius and damage
constexpr Row kRows[] = {
    {1, 927, 128, 1, 46, 1, 43, 137, 0, 1, 1, 0, 0, 0, 0, 0, 0, {1, 0, 0, 1}, {1, 0, 0, 1}, kSplash, kEnd, 0, 0},
    {2, 921, 128, 1, 46, 1, 43, 137, 0, 1, 1, 0, 0, 0, 0, 0, 0, {4, 0, 0, 1}, {4, 0, 0, 1}, kSplash, kEnd, 6, 160},
    {3, 928, 128, 1, 48, 1, 49, 50, 3, 0, 0, 0, 0, 0, 0, 0, 0, {22, 0, 0, 1}, {22, 0, 0, 1}, kSplash, kEnd, 0, 0},
    {4, 0, 0, 0, 55, 1, 0, 137, 0, 0, 1, 1, 0, 0, 0, 0, 0, {4, 0, 0, 1}, {4, 0, 0, 1}, kEnd, kEnd, 6, 160},
    {5, 928, 128, 1, 46, 1, 43, 137, 0, 1, 0, 0, 0, 0, 0, 0, 0, {13, 0, 0, 1}, {13, 0, 0, 1}, kSplash, kEnd, 0, 0},
    {6, 922, 196, 1, 0, 0, 53, 137, 0, 1, 0, 0, 0, 0, 0, 0, 0, {8, 57, 1, 1}, {8, 57, 1, 1}, kSplash, kEnd, 0, 0},
    {7, 0, 0, 0, 56, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, kEnd, kEnd, kEnd, kEnd, 0, 0},
    {8, 0, 0, 0, 40, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, kNone, kNone, kNone, kNone, 0, 0},
    {9, 922, 196, 1, 0, 0, 53, 137, 0, 1, 0, 0, 0, 0, 0, 0, 0, {8, 57, 1, 1}, {8, 57, 1, 1}, kSplash, kEnd, 0, 0},
    {10, 928, 128, 1, 48, 1, 49, 50, 12, 0, 0, 0, 0, 0, 0, 0, 0, kEnd, kEnd, kSplash, kEnd, 0, 0},
    {11, 924, 196, 0, 0, 0, 54, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, kNone, kNone, kSplashOnly, kNone, 8, 180},
    {12, 0, 0, 0, 46, 1, 43, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, kEnd, kEnd, kEnd, kEnd, 0, 0},
    {13, 908, 96, 1, 46, 1, 0, 137, 0, 1, 0, 0, 0, 0, 0, 0, 0, {22, 0, 0, 1}, {22, 0, 0, 1}, kSplash, kEnd, 0, 0},
    {14, 774, 256, 1, 44, 1, 0, 137, 0, 1, 0, 0, 0, 0, 0, 0, 0, kEnd, kEnd, kSplash, kEnd, 0, 0},
    {15, 861, 384, 0, 0, 0, 35, 137, 0, 1, 0, 1, 0, 0, 0, 0, 0, kNone, kNone, {68, 36, 0, 1}, {14, 0, 0, 1}, 0, 0},
    {16, 0, 0, 0, 55, 1, 0, 137, 0, 0, 1, 1, 0, 0, 0, 0, 0, kNone, kNone, kNone, kNone, 0, 0},
    {17, 892, 128, 1, 0, 0, 0, 137, 0, 1, 0, 1, 0, 0, 0, 0, 0, kNone, kNone, kSplashOnly, kNone, 0, 0},
    {18, 0, 0, 0, 40, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, kNone, kNone, kNone, kNone, 0, 0},
    {19, 0, 0, 0, 0, 0, 90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kNone, kNone, kNone, kNone, 0, 0},
    {20, 861, 384, 0, 0, 0, 35, 137, 0, 1, 0, 1, 0, 0, 0, 0, 0, kNone, kNone, kSplash, kEnd, 0, 0},
    {21, 0, 0, 1, 26, 6, 0, 120, 0, 1, 0, 1, 0, 0, 0, 1, 0, kSwingWall, kSwingDoor, kSplash, kEnd, 0, 0},
    {22, 0, 0, 1, 26, 6, 0, 137, 0, 1, 0, 1, 0, 0, 0, 1, 0, {49, 138, 3, 1}, {49, 141, 3, 1}, kSplash, kEnd, 0, 0},
    {23, 0, 0, 0, 26, 6, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, kSwingWall, kSwingDoor, kSplash, kEnd, 0, 0},
    {24, 964, 196, 0, 55, 1, 0, 137, 0, 0, 1, 1, 0, 0, 0, 0, 0, kNone, kNone, kNone, kNone, 0, 0},
    {25, 964, 196, 1, 46, 1, 43, 137, 0, 0, 0, 1, 0, 0, 1, 0, 0, kEnd, kEnd, kSplash, kEnd, 0, 0},
    {26, 964, 196, 1, 46, 1, 43, 137, 26, 1, 0, 0, 0, 0, 0, 0, 0, kEnd, kEnd, kSplash, kEnd, 0, 0},
    {27, 964, 196, 1, 46, 1, 43, 137, 27, 1, 0, 0, 0, 0, 0, 0, 0, kEnd, kEnd, kSplash, kEnd, 0, 0},
    {28, 964, 196, 1, 46, 1, 43, 137, 28, 1, 0, 0, 0, 0, 0, 0, 0, kEnd, kEnd, kSplash, kEnd, 0, 0},
    {29, 0, 0, 0, 55, 1, 157, 137, 0, 0, 0, 1, 0, 0, 0, 0, 0, kNone, kNone, kNone, kNone, 6, 160},
};

ShotModel make(const Row& r) {
  ShotModel m{};
  m.graphic = r.graphic;
  m.sprite_size = r.size;
  // Derived rather than written in the rows: kind 4 has graphic 0 and gets 1, while kind 1 has
  // graphic 927 and gets 0.
  m.not_drawn = r.graphic == 0 ? 1 : 0;
  m.destroyed_on_hit = r.destroyed;
  m.fire_sample = r.fire_sample;
  m.fire_sample_count = r.fire_count;
  m.flight_sample = r.flight_sample;
  m.hit_sample = r.hit_sample;
  m.spell = r.spell;
  m.pushes = r.pushes;
  m.full_damage_to_doors = r.full_door;
  m.unreflectable = r.unreflectable;
  m.passes_things = r.passes;
  m.drain = r.drain;
  m.recruits = r.recruits;
  m.melee = r.melee;
  m.digs = r.digs;
  m.wall = r.wall;
  m.door = r.door;
  m.water = r.water;
  m.lava = r.lava;
  m.explosion_radius = r.radius;
  m.explosion_damage = r.damage;
  // From here on come defaults that no Row carries; set_specials changes some of them afterwards.
  // Columns not assigned in this function, such as light, width and bounce, stay zero from the
  // value initialisation of m.
  m.decays = 1;
  m.effect_hit_type = 2;
  m.experience_factor = 256;
  m.blown = 0;
  return m;
}

void set_light(ShotModel& m, uint16_t radius, uint8_t intensity, uint8_t flags) {
  m.light_radius = radius;
  m.light_intensity = intensity;
  m.light_flags = flags;
}

// The columns that only a few rows set.
void set_specials(ShotModel* rows) {
  set_light(rows[1], 1792, 52, 1);
  set_light(rows[2], 2560, 52, 1);
  set_light(rows[4], 2560, 52, 0);
  set_light(rows[7], 1792, 52, 0);
  set_light(rows[29], 2560, 52, 0);
  rows[7].death_kind = 1;
  // Replaces the 256 that make gave this row, so it has to run after the rows are expanded.
  rows[7].experience_factor = 32;
  rows[11].bounce = 128;
  rows[11].width = rows[11].height = 128;
  rows[17].width = rows[17].height = 128;
  for (int kind : {15, 20}) {
    rows[kind].decays = 0;
    rows[kind].death_kind = 1;
    rows[kind].bounce = 40;
    rows[kind].width = rows[kind].height = 640;
  }
  // Set for 15 alone, although the loop above treats 15 and 20 alike.
  rows[15].wears_on_creatures = 1;
  rows[16].death_kind = 1;
  rows[24].death_kind = 1;
  rows[29].death_kind = 1;
  rows[19].flight_sample_flags = 4;
  rows[29].flight_sample_flags = 3;
  // This flag is all that separates kind 9 from kind 6, and kind 18 from kind 8, whose rows are
  // otherwise identical.
  for (int kind : {1, 2, 3, 5, 7, 9, 11, 13, 14, 17, 18, 19, 26, 27, 28}) rows[kind].blown = 1;
}

}  // namespace

ShotModel shot_model[kShotModelRows];

void reset_shot_model() {
  // Clears row 0 and any kind without an entry in kRows, which the loop below does not touch.
  std::memset(shot_model, 0, sizeof shot_model);
  for (const Row& r : kRows) shot_model[r.kind] = make(r);
  set_specials(shot_model);
}

namespace {
// The table holds its static values before anything reads it.
const bool kFilled = (reset_shot_model(), true);
}  // namespace

// Returns a reference into the live table, not a copy, so a later reset shows through a reference
// the caller still holds.
const ShotModel& shot_model_row(int kind) {
  static_cast<void>(kFilled);
  // Kind 0, negative kinds and kinds from kShotModelRows up all get row 0, where even decays and
  // experience_factor are zero because make never ran for it.
  return (kind > 0 && kind < kShotModelRows) ? shot_model[kind] : shot_model[0];
}
