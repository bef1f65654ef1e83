// STAND-INS until effects are built: no effect, rubble or ray is made; no element
// reacts to the floor. The camera tests are the real rule.
#include "creatures/effects.h"

#include "kernel/STRUCTS.h"

// A caller has to accept null here, as no effect thing is ever handed out.
Thing* create_effect(const Coord3d&, uint16_t, uint16_t) { return nullptr; }
// Returns 1 without changing the thing, so repeated updates neither age nor move it.
int effect_update(Thing&) { return 1; }
int effect_generator_update(Thing&) { return 1; }
void explosion_affecting_area(Thing*, const Coord3d&, int32_t, int32_t, int) {}
void create_effect_element_line(const Coord3d&, const Coord3d&, int32_t, int) {}
void draw_ray_between(const Coord3d&, const Coord3d&, int32_t, int) {}
void create_rubble_effect_column(int, int, int, int) {}
void create_door_rubble_effect_column(int, int, int, int) {}
void create_double_rubble_effect_column(int, int, int, int) {}
void create_effects_in_thing_volume(Thing&, int) {}
void effect_push_creatures_near(Thing&) {}
void create_effect_lines_from_camera(Thing&) {}
void effect_lightning_flash(Thing&) {}
void effect_update_none(Thing&) {}
void effect_summon_own_creatures(Thing&) {}
void process_lightning_effect(Thing&) {}
void effect_find_nearest_enemy(Thing&) {}

bool near_player_camera(int player, const Coord3d& pos) {
  // The range check must come first, because the number indexes game.players directly below.
  if (player < 0 || player >= kPlayerCount) return false;
  Player& p = game.players[player];
  // A slot that is not in use is turned away before its camera is looked up.
  if (!(p.flags & kPlayerInUse)) return false;
  const Camera* camera = player_camera(p);
  // A player in use may still have no camera; that counts as not near.
  if (camera == nullptr) return false;
  // Widening to 32 bits first lets the difference go negative, which the absolute value below
  // relies on.
  const int32_t dx = int32_t(camera->x) - pos.x;
  const int32_t dy = int32_t(camera->y) - pos.y;
  // Each axis is compared on its own, with no diagonal distance: offsets of 6144 on both axes
  // pass, while 6145 on x fails even when y is 0.
  return (dx < 0 ? -dx : dx) < 6145 && (dy < 0 ? -dy : dy) < 6145;
}
bool is_near_any_player_camera(const Coord3d& pos) {
  // Leaves unused slots and absent cameras to near_player_camera, which answers false for them,
  // and stops at the first player near enough.
  for (int p = 0; p < kPlayerCount; ++p)
    if (near_player_camera(p, pos)) return true;
  return false;
}

const FloorReaction* effect_element_floor_reaction(int, int) { return nullptr; }
