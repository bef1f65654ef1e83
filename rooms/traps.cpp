/*
 * Finds enemies near traps, fires at them, and tracks the shots left, the reload and the trap last
 * zoomed to. process_trap_trigger is the way in for automatic firing: the kind's row in kTrapStats
 * names a trigger, the trigger looks for an enemy along the axes or on the trap's slab, and
 * activate_trap then creates a shot or effect or changes the slab. Once a trigger reports that it
 * fired, a shot is spent and the reload turn set. fire_trap_shot bypasses the triggers and shoots
 * at a given angle. A trap needs arm_trap first, because with 0 shots its trigger is not tried.
 */
#include "rooms/traps.h"

#include <algorithm>

#include "core/player.h"
#include "creatures/effects.h"
#include "creatures/shot_model.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/model_tables.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_picking.h"
#include "rooms/EVENTS.h"
#include "rooms/doors.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

constexpr const char* kModule = "TRAPS";
constexpr int kStateBeingDropped = 67;
constexpr int kAlarmEvent = 18;
constexpr int kTrapSample = 176;
constexpr int kSightCells = 20;

// Activations.
constexpr int kAimedShot = 1, kEffect = 2, kShot = 3, kSlabChange = 4;

// Rows go by trap kind, and created_kind is read according to the activation: a shot kind, an
// effect kind or a slab kind. Row 0 must stay all zero: trap_stats hands it out for kinds out of
// range, and its trigger 0 ends in the error report of process_trap_trigger instead of firing.
constexpr TrapStats kTrapStats[kTrapKinds] = {
    {0, 0, 0, 0, {0, 0, 0}},
    {1, kAimedShot, 15, 9, {0, 0, 0}},   // BOULDER
    {2, kShot, 19, 2, {0, 0, 0}},        // ALARM
    {2, kEffect, 13, 4, {0, 0, 0}},      // POISON_GAS
    {2, kShot, 29, 4, {0, 0, 0}},        // LIGHTNING
    {2, kEffect, 14, 4, {0, 0, 0}},      // WORD_OF_POWER
    {2, kSlabChange, kSlabLava, 4, {0, 0, 0}},  // LAVA
};

int32_t trap_config(int kind, int column) {
  if (kind < 0 || kind >= kTrapKinds) return 0;
  return game.settings.traps[kind].values[column];
}
int32_t trap_reload_time(int kind) { return trap_config(kind, 3); }

void set_trap_shots(Thing& trap, uint8_t shots) { set_thing_data_u8(trap, kTrapShotsByte, shots); }
void set_trap_reload_turn(Thing& trap, uint32_t turn) { set_thing_data_u32(trap, kTrapReloadTurnByte, turn); }

void show_trap_empty(Thing& trap) {
  uint8_t display = thing_data_u8(trap, kTrapDisplayByte);
  display = uint8_t((display & ~kTrapShowArmed) | kTrapShowEmpty);
  set_thing_data_u8(trap, kTrapDisplayByte, display);
}

// One shot used after firing: the reload starts and a limited trap counts down.
// Gives true when the last shot went.
bool use_trap_shot(Thing& trap) {
  // With a reload of 20 at turn 1000 the stored turn is 1020, and trap_is_armed accepts the trap
  // from 1020 on.
  set_trap_reload_turn(trap, game.game_turn + uint32_t(trap_reload_time(trap.model)));
  const uint8_t shots = trap_shots(trap);
  // An unlimited trap keeps its marker value untouched, and 0 stays 0, since one less would wrap
  // the byte to 255.
  if (shots == kTrapUnlimitedShots || shots == 0) return false;
  set_trap_shots(trap, uint8_t(shots - 1));
  return shots == 1;
}

bool is_enemy_creature(const Thing& t, int trap_owner) {
  if (t.thing_class != kThingCreature || !(t.flags & kThingInUse)) return false;
  if (t.owner == trap_owner || (t.flags & kThingInLimbo) || t.state == kStateBeingDropped) return false;
  return !players_are_mutual_allies(t.owner, trap_owner);
}

Thing* enemy_in_cell(int x, int y, int trap_owner) {
  const MapElement& cell = map_element_at(uint32_t(x), uint32_t(y));
  for (uint32_t i = map_first_thing(cell), guard = 0; i != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(i);
    if (t == nullptr) break;
    if (is_enemy_creature(*t, trap_owner)) return t;
    i = t->mapwho_next;
  }
  return nullptr;
}

int pressure_trigger(Thing& trap) {
  const int sx = map_to_slab[trap.pos.x >> 8], sy = map_to_slab[trap.pos.y >> 8];
  for (int dy = 0; dy < 3; ++dy) {
    for (int dx = 0; dx < 3; ++dx) {
      const int x = 3 * sx + dx, y = 3 * sy + dy;
      if (x > 255 || y > 255) continue;
      // The first enemy settles the matter: if its activation gives 0, the other cells are not
      // tried and no shot is spent.
      if (Thing* enemy = enemy_in_cell(x, y, trap.owner)) return activate_trap(trap, *enemy);
    }
  }
  return 0;
}

// One search direction of the line-of-sight trigger: lines `first..last` across, each
// walked from `start` by `step` along; a solid cell ends the line and becomes the limit
// of the later lines. along_x: the walk runs along x (rows), else along y (columns).
Thing* sight_search(int first, int last, int start, int step, bool along_x, int owner) {
  // The limit cell itself is still visited, and the loop's != test serves both directions. From
  // start 50 with step -1 the limit is 30 and 21 cells are read, 50 down to 30. If the first line
  // meets a solid cell at 40, the next line stops after 40 even when it is open beyond.
  int limit = start + step * kSightCells;
  for (int line = first; line <= last; ++line) {
    for (int at = start; at != limit + step; at += step) {
      if (at < 0 || at > 255) break;
      const int x = along_x ? at : line, y = along_x ? line : at;
      if (map_element_at(uint32_t(x), uint32_t(y)).flags & kCellSolid) {
        limit = at;
        break;
      }
      if (Thing* enemy = enemy_in_cell(x, y, owner)) return enemy;
    }
  }
  return nullptr;
}

bool shot_kind_valid(int kind) { return kind > 0 && kind < kShotModelRows; }

void set_shot_moving(Thing& shot, int angle) {
  shot.heading = uint16_t(angle & 2047);
  shot.pitch = 0;
  add_velocity(shot, get_direction_vector(angle, 0, shot_model[shot.model].speed));
}

Thing* create_trap_shot(Thing& trap, int kind, int hit_type, const Coord3d& at) {
  if (!shot_kind_valid(kind)) {
    report_error(kModule, __LINE__, "Trap activation of shot 0");
    return nullptr;
  }
  Thing* shot = create_shot(at, kind, trap.owner);
  if (shot == nullptr) return nullptr;
  shot->shot_byte = uint8_t(hit_type);  // its target filter, as for a creature's shot
  return shot;
}

// The main axis toward the target: east/west when it is farther along x, else north/south.
int aim_along_axis(const Thing& trap, const Thing& target) {
  const int dx = int(target.pos.x) - int(trap.pos.x), dy = int(target.pos.y) - int(trap.pos.y);
  // Headings run 2048 to the circle: 0 north, 512 east, 1024 south, 1536 west. An offset of (300,
  // -200) gives 512; at (200, -200) the tie goes to north/south and gives 0.
  if (std::abs(dx) > std::abs(dy)) return target.pos.x > trap.pos.x ? 512 : 1536;
  return target.pos.y < trap.pos.y ? 0 : 1024;
}

int activate_aimed_shot(Thing& trap, const TrapStats& stats, const Thing& target) {
  if (stats.created_kind == 0) {
    report_error(kModule, __LINE__, "Illegal trap activation type");
    return 0;
  }
  Thing* shot = create_trap_shot(trap, stats.created_kind, stats.hit_type, trap.pos);
  if (shot == nullptr) return 0;
  set_shot_moving(*shot, aim_along_axis(trap, target));
  // Which firing sound plays is the machine's own choice: it draws on the display seed.
  const ShotModel& model = shot_model_row(stats.created_kind);
  if (model.fire_sample != 0 && model.fire_sample_count != 0)
    thing_play_sample(trap, model.fire_sample + int(display_random(model.fire_sample_count)), 100, 0, 3, 0, 6, 256);
  if (model.flight_sample != 0)
    thing_play_sample(*shot, model.flight_sample, 100, -1, 3, model.flight_sample_flags, 2, 256);
  return 1;
}

int activate_effect(Thing& trap, const TrapStats& stats) {
  if (stats.created_kind == 0) {
    report_error(kModule, __LINE__, "Trap activation of effect 0");
    return 0;
  }
  Thing* effect = create_effect(trap.pos, stats.created_kind, uint16_t(trap.owner));
  if (effect == nullptr) return 0;
  set_effect_hit_type(*effect, stats.hit_type);
  return 1;
}

int activate_shot(Thing& trap, const TrapStats& stats) {
  Coord3d at = trap.pos;
  at.x = uint16_t(at.x + stats.shot_offset[0]);
  at.y = uint16_t(at.y + stats.shot_offset[1]);
  at.z = uint16_t(at.z + stats.shot_offset[2]);
  Thing* shot = create_trap_shot(trap, stats.created_kind, stats.hit_type, at);
  if (shot == nullptr) return 0;
  // Unlike activate_aimed_shot, this gives the shot no heading or speed; it appears at the trap's
  // position plus the row's offset with just this flag added.
  shot->move_flags |= kMoveVelocityPending;
  return 1;
}

int activate_slab_change(Thing& trap, const TrapStats& stats) {
  const int x = trap.pos.x >> 8, y = trap.pos.y >> 8;
  // The slab goes to the neutral player, not the trap's owner, and must be in place before the
  // rooms around it are brought up to date. This call takes cells, the next one slabs.
  place_slab_type_on_map(stats.created_kind, x, y, game.player_numbers.neutral_player_number, 0);
  update_rooms_around_slab(map_to_slab[x], map_to_slab[y]);
  return 1;
}

Thing* next_trap_after(int32_t start, int kind, int player) {
  for (int32_t i = start, guard = 0; i != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(uint32_t(i));
    if (t == nullptr) break;
    if (t->model == kind && t->owner == player) return t;
    i = t->class_next;
  }
  return nullptr;
}

int32_t trap_list_head() {
  const ThingList* list = thing_list_get(kListTraps);
  return list ? list->head : 0;
}

// The trap last zoomed to per kind: local menu state, not game state.
uint16_t last_zoomed_trap[kTrapKinds];

}  // namespace

uint8_t trap_kind_shots(int kind) { return uint8_t(trap_config(kind, 2)); }

// A placed trap is drawn translucent until it is armed; no kind stays so once armed.
uint8_t trap_kind_translucency(int) { return 0; }

void arm_trap(Thing& trap) {
  set_trap_shots(trap, trap_kind_shots(trap.model));
  trap.draw_flags = uint8_t((trap.draw_flags & ~0x30) | ((trap_kind_translucency(trap.model) << 4) & 0x30));
}

const TrapStats& trap_stats(int kind) { return kTrapStats[kind >= 0 && kind < kTrapKinds ? kind : 0]; }

bool trap_is_armed(const Thing& trap) { return trap_shots(trap) != 0 && game.game_turn >= trap_reload_turn(trap); }

bool trap_ready_for_owner(const Thing& trap, int player) {
  return trap.owner == player && trap.model == kTrapBoulder && trap_is_armed(trap);
}

int process_trap_trigger(Thing& trap) {
  if (trap_shots(trap) == 0) return 0;
  int fired = 0;
  switch (trap_stats(trap.model).trigger) {
    case 1: fired = trap_line_of_sight_trigger(trap); break;
    case 2: fired = pressure_trigger(trap); break;
    default: report_error(kModule, __LINE__, "Illegal trap trigger type"); return 0;
  }
  if (fired && use_trap_shot(trap)) show_trap_empty(trap);
  return fired;
}

int trap_line_of_sight_trigger(Thing& trap) {
  // Half the width to each side decides how many columns and rows are searched. At x 3456 with a
  // width of 600 the edges are 3156 and 3756, so columns 12 to 14 are looked along.
  const int half_xy = trap.solid_width / 2;
  const int x0 = std::clamp((int(trap.pos.x) - half_xy) >> 8, 0, 255);
  const int x1 = std::clamp((int(trap.pos.x) + half_xy) >> 8, 0, 255);
  const int y0 = std::clamp((int(trap.pos.y) - half_xy) >> 8, 0, 255);
  const int y1 = std::clamp((int(trap.pos.y) + half_xy) >> 8, 0, 255);
  // The directions are tried in a fixed order, so an enemy to the north is chosen over a nearer
  // one to the south.
  Thing* enemy = sight_search(x0, x1, y0, -1, false, trap.owner);       // north
  if (!enemy) enemy = sight_search(x0, x1, y1, +1, false, trap.owner);  // south
  if (!enemy) enemy = sight_search(y0, y1, x0, -1, true, trap.owner);   // west
  if (!enemy) enemy = sight_search(y0, y1, x1, +1, true, trap.owner);   // east
  if (enemy == nullptr) return 0;
  // A sighting counts as fired whatever the activation gives, so it costs a shot; pressure_trigger
  // passes the activation's result on instead.
  activate_trap(trap, *enemy);
  return 1;
}

int activate_trap(Thing& trap, Thing& target) {
  // The mark, the alarm event and the sound come before the activation and stay even if it gives
  // 0. Spending the shot is left to the caller. The target matters only to the aimed shot.
  set_thing_data_u8(trap, kTrapTriggeredByte, 1);
  if (trap.model == kTrapAlarm) create_event(trap.pos.x, trap.pos.y, kAlarmEvent, trap.owner, trap.index);
  thing_play_sample(trap, kTrapSample, 100, 0, 3, 0, 2, 256);
  const TrapStats& stats = trap_stats(trap.model);
  switch (stats.activation) {
    case kAimedShot: return activate_aimed_shot(trap, stats, target);
    case kEffect: return activate_effect(trap, stats);
    case kShot: return activate_shot(trap, stats);
    case kSlabChange: return activate_slab_change(trap, stats);
    default: report_error(kModule, __LINE__, "Illegal trap activation type"); return 0;
  }
}

// Does not ask whether the trap is loaded or whose it is; trap_ready_for_owner is the test for
// that, to be made beforehand. It skips activate_trap, so it sets no triggered mark and plays no
// firing sound.
int fire_trap_shot(Thing& trap, int angle) {
  const TrapStats& stats = trap_stats(trap.model);
  Thing* shot = create_trap_shot(trap, stats.created_kind, stats.hit_type, trap.pos);
  if (shot == nullptr) return 0;
  set_shot_moving(*shot, angle);
  // The last shot leaves the trap with negative health here, where process_trap_trigger shows it
  // empty.
  if (use_trap_shot(trap)) trap.health = -1;
  return 1;
}

Thing* find_trap_on_cell(int map_x, int map_y) {
  // Checked before the casts, which would turn -1 into 65535.
  if (map_x < 0 || map_y < 0 || map_x > 255 || map_y > 255) return nullptr;
  return find_thing_on_cell(kThingTrap, -1, uint16_t(map_x), uint16_t(map_y));
}

Thing* find_trap_on_slab(int slab_x, int slab_y) {
  if (!slab_on_map(slab_x, slab_y)) return nullptr;
  // The centre cell first, then its sides and corners.
  for (const auto& [dx, dy] : around_offsets)
    if (Thing* trap = find_trap_on_cell(3 * slab_x + 1 + dx, 3 * slab_y + 1 + dy)) return trap;
  return nullptr;
}

int destroy_trap(Thing& trap) {
  delete_thing(trap);
  return 1;
}

bool player_has_trap_of_model(int kind, int player) { return next_trap_after(trap_list_head(), kind, player) != nullptr; }

void zoom_to_next_trap_of_model(int kind, int player) {
  if (kind <= 0 || kind >= kTrapKinds) return;
  const Thing* last = thing_get(last_zoomed_trap[kind]);
  // The remembered slot may since have been freed or hold another thing, so it must still be a
  // trap in use before its class_next is followed.
  const bool resume = last != nullptr && last->thing_class == kThingTrap && (last->flags & kThingInUse);
  Thing* found = next_trap_after(resume ? last->class_next : trap_list_head(), kind, player);
  // Past the end of the list the search starts again from its head, so repeated calls go round the
  // player's traps of the kind; a single one is found again each time.
  if (found == nullptr) found = next_trap_after(trap_list_head(), kind, player);
  if (found == nullptr) return;
  last_zoomed_trap[kind] = found->index;
  Player* local = player_get(local_player_number);
  if (Packet* packet = local ? player_packet(*local) : nullptr)
    set_packet_action(*packet, PCKT_ZOOM_TO_TRAP, found->index, 0);
}
