#pragma once
// Effects (class 6), effect generators (class 7), explosions, rubble, rays, and the
// special behaviours of some shot kinds.
#include <cstdint>

#include "core/thing.h"

Thing* create_effect(const Coord3d& pos, uint16_t kind, uint16_t owner);
// The effect in each gaoler's colour that marks a creature or slab becoming theirs.
inline constexpr int kOwnerColourEffect[4] = {28, 57, 58, 59};
// An effect's hit type, the target filter of its area action: set by whoever makes the
// effect (a trap, a spell, a shot's hit, an instance), read by the effect each turn. It is
// the effect thing's class data byte at +22.
inline constexpr int kEffectHitTypeByte = 3;
inline int effect_hit_type(const Thing& effect) { return thing_data_u8(effect, kEffectHitTypeByte); }
inline void set_effect_hit_type(Thing& effect, int hit_type) {
  set_thing_data_u8(effect, kEffectHitTypeByte, uint8_t(hit_type));
}
int effect_update(Thing& effect);
int effect_generator_update(Thing& generator);
void explosion_affecting_area(Thing* parent, const Coord3d& pos, int32_t range_cells, int32_t damage,
                              int hit_type);
// The damage a creature at `distance` takes from an explosion; 0 beyond its reach.
int32_t explosion_damage_at(int32_t damage, int32_t range_cells, int32_t distance);
void create_effect_element_line(const Coord3d& from, const Coord3d& to, int32_t step, int element_kind);
void draw_ray_between(const Coord3d& from, const Coord3d& to, int32_t step, int elements_per_step);
void create_rubble_effect_column(int cell_x, int cell_y, int height, int player);
void create_door_rubble_effect_column(int cell_x, int cell_y, int height, int player);
void create_double_rubble_effect_column(int cell_x, int cell_y, int height, int player);
void create_effects_in_thing_volume(Thing& thing, int effect_kind);
void effect_push_creatures_near(Thing& shot);
void create_effect_lines_from_camera(Thing& shot);
void effect_lightning_flash(Thing& shot);
void effect_update_none(Thing& shot);
void effect_summon_own_creatures(Thing& shot);
void process_lightning_effect(Thing& shot);
void effect_find_nearest_enemy(Thing& shot);
bool is_near_any_player_camera(const Coord3d& pos);
bool near_player_camera(int player, const Coord3d& pos);

