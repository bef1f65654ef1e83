/*
 * Backs the thing and turn code with services that mostly write one field or answer a constant.
 * Those that touch the creature's record get it from person_of and do nothing when it gives null,
 * while the owner-list pair changes only the thing's own flags. The camera test and the stats
 * lookup read the shared game state.
 */
#include "creatures/standin_creature_services.h"

#include "kernel/STRUCTS.h"

void remove_creature_from_owner_list(Thing& creature) {
  // The complement is computed as int, so the result is cast back to a byte; the other flag bits
  // survive.
  creature.flags = static_cast<uint8_t>(creature.flags & ~kThingInOwnerList);
}

void add_creature_to_owner_list(Thing& creature) { creature.flags |= kThingInOwnerList; }

void remove_creature_from_group(Thing& creature) {
  if (Person* person = person_of(creature)) person->group_number = 0;
}

void initialise_creature_state(Thing& creature) {}

void set_creature_level_stats(Thing& creature, int level) {
  if (Person* person = person_of(creature)) person->experience_level = static_cast<uint8_t>(level);
}

int32_t get_creature_speed(const Thing& creature) { return 64; }

void process_player_instance(Player& player) {}

void refresh_wander_list(Player& player, int list) {}

bool is_near_any_player_camera(const Coord3d& pos) {
  for (Player& player : game.players) {
    if (!(player.flags & kPlayerInUse)) continue;
    const Camera* camera = player_camera(player);
    if (camera == nullptr) continue;
    const int32_t dx = static_cast<int32_t>(camera->x) - pos.x;
    const int32_t dy = static_cast<int32_t>(camera->y) - pos.y;
    // The bound is exclusive and applies to each axis on its own, so the area is a square: offsets
    // of 6144 and -6144 are near, 6145 on one axis is not.
    if ((dx < 0 ? -dx : dx) < 6145 && (dy < 0 ? -dy : dy) < 6145) return true;
  }
  return false;
}

bool model6_creature_is_imprisoned(int player) { return false; }

const CreatureKindStandin& creature_kind_standin(int kind) {
  // Both rows are static, so the reference handed out stays valid after the call returns.
  static const CreatureKindStandin small{200, 300, 256, 384, 0, 1, {0, 0, 128}, 20, 100};
  static const CreatureKindStandin flyer{150, 200, 200, 256, 1, 1, {0, 0, 64}, 21, 200};
  switch (kind) {
    case 19:  // FLY
    case 28:  // GHOST
    case 31:  // FLOATING_SPIRIT
      return flyer;
    default:
      return small;
  }
}

const CreatureStats& creature_stats_of(int kind) {
  return game.creature_stats[kind >= 0 && kind < kCreatureKinds ? kind : 0];
}
