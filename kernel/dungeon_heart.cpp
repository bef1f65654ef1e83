// The dungeon heart's pulse and destruction, the decay of a fallen dungeon, and the
// sight-of-evil object.
#include "kernel/dungeon_heart.h"

#include <algorithm>
#include <cstring>

#include "core/local_player.h"
#include "core/player.h"
#include "creatures/creature_states.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/game_rules.h"
#include "core/model_tables.h"
#include "kernel/objects.h"
#include "core/random.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/LIGHT.h"
#include "rooms/DUNGEON.h"
#include "rooms/ROOM.h"
#include "rooms/SIGHT.h"
#include "rooms/doors.h"
#include "rooms/room_workers.h"
#include "rooms/room_building.h"
#include "rooms/traps.h"
#include "sound/SOUND.h"
#include "world/BUILD.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"

namespace {

constexpr int kHeartSample = 93;
constexpr int kHeartBreakSample = 157;
constexpr int kHeartRoomKind = 7;
constexpr int kEntranceRoomKind = 1;
// The map is 85 slabs a side, so a ring of radius 84 reaches the far edge even from a corner.
constexpr int kLastRing = 84;
// Indexed by owner; an owner outside 0 to 5 gets the first entry.
constexpr uint8_t kSightElement[6] = {43, 86, 87, 88, 60, 61};

// Which of the two heartbeat samples plays next; shared by every heart.
bool heartbeat_high = false;

int32_t heart_maximum() { return game.settings.object_models[kModelHeart].health; }

void play_looping(Thing& thing, int sample, int priority) {
  // Starts the sample only when it is not already playing; otherwise these per-turn calls would
  // restart it each time.
  if (!thing_sample_playing(thing, sample)) thing_play_sample(thing, sample, 100, -1, 3, 1, priority, 256);
}

// Health and size of a standing heart. A maximum of 0 or less means a heart that never
// regenerates and keeps its full size.
void heart_regenerate_and_size(Thing& heart) {
  const int32_t max = heart_maximum();
  const ObjectModelInfo& info = object_model_info(kModelHeart);
  int32_t f = 256;
  if (max > 0) {
    const int32_t period = game_rules::heart_regeneration_period();
    int32_t health = heart.health;
    // A period of 0 turns regeneration off and also must not reach the modulo.
    if (period != 0 && game.game_turn % static_cast<uint32_t>(period) == 0) health += game_rules::heart_regeneration();
    health = std::clamp<int32_t>(health, 0, max);
    heart.health = static_cast<int16_t>(health);
    // Scales from half size near 0 health to full size at the maximum. With max 1000 and health
    // 500, the inner part is 128, half of that is 64, and f is 192, or three quarters.
    f = 128 + (((health * 256 / max) * 128) >> 8);
  }
  // Worked out from the model's own sizes, not from the heart's present ones, so the shrinking
  // does not compound from turn to turn.
  heart.sprite_size = static_cast<uint16_t>((info.sprite_size * f) >> 8);
  heart.solid_width = static_cast<uint16_t>((info.solid_width * f) >> 8);
}

// A heart below 0 health beats faster still; far below it k would reach 0, which the
// pulse divides by, so it stops at 1.
int32_t heart_pulse_k(const Thing& heart) {
  const int64_t max = heart_maximum();
  // 18 is also what the formula below gives at full health, 2304 / 128.
  if (max <= 0) return 18;
  const int64_t lost = std::max<int64_t>(max - heart.health, 0);
  // A smaller k means a faster pulse. Full health gives 18, half health gives 2304 / 320 = 7, and
  // 0 health gives 2304 / 512 = 4.
  return static_cast<int32_t>(std::max<int64_t>(2304 / (lost * 384 / max + 128), 1));
}

void heart_beat(Thing& heart) {
  // Swaps between two samples on successive beats; with several hearts the swap runs across all of
  // them.
  thing_play_sample(heart, heartbeat_high ? 151 : 150, 100, 0, 3, 1, 6, 256);
  heartbeat_high = !heartbeat_high;
}

void heart_pulse(Thing& heart, int32_t k) {
  int8_t direction = static_cast<int8_t>(thing_data_u8(heart, kHeartDirectionAt));
  if (direction == 0) direction = 1;
  heart.anim_speed = 0;
  // One sweep takes about k turns. At k 18 the position moves 128 and the light 2 a turn, so after
  // 18 turns the animation has crossed its 2304 steps and the light has gone from 20 to 56.
  int32_t position = heart.anim_pos + (2304 / k) * direction;
  int32_t intensity = heart.light ? light_get_intensity(heart.light) + (36 / k) * direction : 0;
  if (position < 0) {
    position = 0;
    intensity = 20;
    direction = 1;
  } else if (position > 2303) {
    // The sweep turns round at this end and the beat sounds here, once for each trip up and back,
    // or every 36 turns at full health. Setting the light outright removes the drift left by the
    // rounded steps.
    position = 2303;
    intensity = 56;
    direction = -1;
    heart_beat(heart);
  }
  if (heart.light) light_set_intensity(heart.light, static_cast<uint8_t>(std::clamp(intensity, 0, 255)));
  set_thing_data_u8(heart, kHeartDirectionAt, static_cast<uint8_t>(direction));
  heart.anim_pos = position;
  // The animation speed is 0, so the frame is set by hand: positions 0 to 2303 give frames 0 to 8.
  heart.current_frame = static_cast<uint8_t>(position / 256);
  play_looping(heart, kHeartSample, 6);
}

// ---- heart destruction ----

bool creature_held_by_enemy_room(const Thing& creature) {
  int state = creature.state;
  // A creature being walked to a prison or torture room is in the move state, so what it is
  // heading for is tested instead.
  if (state == kStateMoveToPosition) state = creature.pending_state;
  if (state != kStateArriveAtPrison && state != kStateInPrison && state != kStateArriveAtTorture &&
      state != kStateBeingTortured)
    return false;
  const Room* room = room_at_thing_position(creature);
  // The room must belong to someone else; a creature in its own side's prison is not held by an
  // enemy.
  return room != nullptr && room->owner != creature.owner;
}

bool creature_in_limbo(const Thing& t) { return (t.flags & kThingInLimbo) || (t.move_flags & kMoveCarriedOff); }

void creature_leaves_defeated_dungeon(Thing& creature) {
  Room* entrance = find_nearest_room_of_kind(creature, creature.owner, kEntranceRoomKind, 0);
  if (entrance != nullptr) {
    cleanup_creature_state(creature);
    if (setup_move_into_room(creature, *entrance, 0)) {
      creature.pending_state = kStateLeaveDefeatedDungeon;
      if (Person* person = person_of(creature)) person->person_state_flags |= kPersonCaptive;
      return;
    }
  }
  // Reached both when the owner has no entrance and when the way into it cannot be set up.
  kill_creature(creature, nullptr, -1, KillFlags::never_imprison);
}

// Walks an owner list, bounded; the next link is read before the creature is handled.
template <typename Handle>
void walk_owner_list(uint16_t head, Handle handle) {
  Thing* creature = thing_get(head);
  for (int guard = 0; creature != nullptr && guard < kThingSlots; ++guard) {
    const Person* person = person_of(*creature);
    Thing* next = person ? thing_get(person->owner_list_next) : nullptr;
    handle(*creature);
    creature = next;
  }
}

void remove_heart_room(int owner) {
  const Dungeon* d = dungeon_get(owner);
  Room* room = d ? room_get(d->first_room_of_kind[kHeartRoomKind]) : nullptr;
  if (room == nullptr) return;
  // Copied before the loop, because the room is taken apart slab by slab and should not be read
  // afterwards.
  const int room_owner = room->owner;
  uint32_t slab = room->first_slab;
  for (int guard = 0; slab != 0 && guard < 85 * 85; ++guard) {
    const int sx = static_cast<int>(slab % 85), sy = static_cast<int>(slab / 85);
    // The link is read before the slab is deleted, as the deletion may change it. A slab number is
    // row times 85 plus column, so 172 is column 2, row 2, and 0 ends the chain.
    const uint32_t next = slab_at(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy)).next_slab;
    delete_room_slab(sx, sy, 1);
    if (room_owner != neutral_player()) {
      if (Dungeon* od = dungeon_get(room_owner)) ++od->lost_room_slabs;
    }
    // Covers the slab's 3 by 3 cells, with i % 3 as the column and i / 3 as the row.
    for (int i = 0; i < 9; ++i)
      create_rubble_effect_column(sx * 3 + i % 3, sy * 3 + i / 3, 2, neutral_player());
    slab = next;
  }
}

void heart_final_stage(Thing& heart, Dungeon& d) {
  const int owner = heart.owner;
  // The hero player's creatures and imps are left as they are; other owners' creatures leave or
  // die. Those held by an enemy or in limbo are passed over, and so is the creature the player
  // controls.
  if (owner != game.player_numbers.hero_player_number) {
    const Player* player = player_get(owner);
    const uint16_t controlled = player ? player->controlled_thing : 0;
    walk_owner_list(d.creature_list, [&](Thing& c) {
      if (c.index == controlled || creature_held_by_enemy_room(c) || creature_in_limbo(c)) return;
      creature_leaves_defeated_dungeon(c);
    });
    // Imps are not sent to an entrance but killed outright.
    walk_owner_list(d.imp_list, [&](Thing& c) {
      if (creature_held_by_enemy_room(c) || creature_in_limbo(c)) return;
      kill_creature(c, nullptr, -1, KillFlags::never_imprison);
    });
  }
  d.heart_thing = 0;
  // Ends the staged destruction but leaves destruction_ring alone, so dungeon_destruction_update
  // goes on tearing down the land after the heart is gone.
  d.destruction_stage = 0;
  d.destruction_counter = 0;
  if (Thing* e = create_effect(heart.pos, 4, static_cast<uint16_t>(owner))) set_effect_hit_type(*e, 8);
  if (Thing* e = create_effect(heart.pos, 14, static_cast<uint16_t>(owner))) set_effect_hit_type(*e, 8);
  remove_heart_room(owner);
  // Comes last, since the effects above still need the heart's position.
  delete_thing(heart);
}

void heart_destruction_sparks(Thing& heart) {
  // Picks a cell from 5 below to 4 above the heart's on each axis. Clamping keeps it on the map,
  // and the 128 added below aims at the middle of the cell.
  const int32_t x = (heart.pos.x >> 8) + static_cast<int32_t>(game_random(10)) - 5;
  const int32_t y = (heart.pos.y >> 8) + static_cast<int32_t>(game_random(10)) - 5;
  Coord3d to{static_cast<uint16_t>(std::clamp(x, 0, 255) * 256 + 128),
             static_cast<uint16_t>(std::clamp(y, 0, 255) * 256 + 128), 0};
  // The floor height depends on x and y, so it can be filled in only after them.
  to.z = static_cast<uint16_t>(get_floor_height(to));
  create_effect_element_line(heart.pos, to, 96, 60);
  play_looping(heart, kHeartBreakSample, 6);
}

// ---- sight of evil ----

Coord3d point_at(const Coord3d& from, int32_t angle, int32_t distance, bool& on_map) {
  const int32_t x = from.x + ((angle_sin(angle) * distance) >> 16);
  const int32_t y = from.y - (((angle_cos(angle) * distance) >> 8) >> 8);
  // Tested on the 32-bit values, because the casts below would wrap a point beyond an edge round
  // to the other side of the map.
  on_map = x >= 0 && y >= 0 && x <= 65279 && y <= 65279;
  return Coord3d{static_cast<uint16_t>(x), static_cast<uint16_t>(y), kSightHeight};
}

void sight_element(const Coord3d& pos, int owner) {
  create_effect_element(pos, kSightElement[owner >= 0 && owner < 6 ? owner : 0], owner);
}

void sight_opening(const Thing& o, Dungeon& d, int32_t t, int32_t open) {
  // Four points a turn, 32 to a circle, so the spiral goes round once in 8 turns. With open 400
  // and t 10, i runs from 40 to 43, at angles 512 to 704 and radii 320 to 344. Once i passes open
  // / 4 the radius stays at its largest.
  for (int32_t i = 4 * t; i < 4 * t + 4; ++i) {
    const int32_t r = std::clamp(i, 0, open / 4);
    bool on_map = false;
    const Coord3d p = point_at(o.pos, (i % 32) * 64, 8 * r, on_map);
    if (!on_map) continue;
    sight_element(p, o.owner);
    // The mask is laid out relative to the object, with the object's own cell at 13, 13; points
    // beyond its sides are drawn but not marked.
    const int32_t mx = (p.x >> 8) - (o.pos.x >> 8) + 13, my = (p.y >> 8) - (o.pos.y >> 8) + 13;
    if (mx >= 0 && my >= 0 && mx < kSightMaskSide && my < kSightMaskSide) d.sight_mask[my * kSightMaskSide + mx] = 1;
  }
}

void sight_closing(const Thing& o, int32_t t, int32_t open, int32_t close) {
  // s is the gap between circles. With open 400 and close 8 it is 800 / 32 = 25, so the first
  // closing turn draws radii 800, 775, 750 and 725, and the last one 100, 75, 50 and 25.
  const int32_t s = (8 * (open / 4)) / (4 * close);
  int32_t radius = s * 4 * (close - (t - open));
  for (int circle = 0; circle < 4; ++circle) {
    for (int32_t a = 0; a < 2048; a += 64) {
      bool on_map = false;
      const Coord3d p = point_at(o.pos, a, radius, on_map);
      if (on_map) sight_element(p, o.owner);
    }
    radius -= s;
  }
}

int sight_end(Thing& o, Dungeon& d) {
  // Cleared for a recast too, so that marks from the old place do not carry over to the new one.
  std::memset(d.sight_mask, 0, sizeof d.sight_mask);
  // A waiting recast reuses the object: it moves to the new cell, the clock starts again and the
  // flag is taken down so that it happens once.
  if (d.dungeon_flags & 0x04) {
    d.sight_start_turn = static_cast<int32_t>(game.game_turn);
    const Coord3d to{static_cast<uint16_t>(d.sight_recast_x * 256 + 128),
                     static_cast<uint16_t>(d.sight_recast_y * 256 + 128), kSightHeight};
    move_thing_in_map(o, to);
    d.dungeon_flags = static_cast<uint8_t>(d.dungeon_flags & ~0x04);
    return 1;
  }
  d.sight_thing = 0;
  delete_thing(o);
  return 0;
}

}  // namespace

int update_dungeon_heart(Thing& heart) {
  Dungeon* d = dungeon_get(heart.owner);
  if (heart.health <= 0) {
    // Stage 0 means destruction has not begun. The test starts it once, and the position is saved
    // because the heart itself is deleted at the end.
    if (d != nullptr && d->destruction_stage == 0) {
      d->destruction_stage = 1;
      d->destruction_counter = 0;
      d->heart_position[0] = heart.pos.x;
      d->heart_position[1] = heart.pos.y;
      d->heart_position[2] = heart.pos.z;
    }
  } else {
    heart_regenerate_and_size(heart);
  }
  const uint16_t index = heart.index;
  update_heart_destruction(heart);
  // The final stage deletes the heart, so it must be tested before anything more is read from it
  // or written to it.
  if (!(heart.flags & kThingInUse) || heart.index != index) return 0;
  const uint8_t flash = thing_data_u8(heart, kHeartFlashAt);
  if (flash != 0) set_thing_data_u8(heart, kHeartFlashAt, static_cast<uint8_t>(flash - 1));
  const int32_t k = heart_pulse_k(heart);
  if (heart.state == kObjectStateDestroyedHeart) return 1;
  heart_pulse(heart, k);
  return 1;
}

// Call by call, stage 1 takes 32 turns, stage 2 another 32 and stage 3 one, and the next call runs
// the final stage. Sparks are made on each of them.
void update_heart_destruction(Thing& heart) {
  Dungeon* d = dungeon_get(heart.owner);
  if (d == nullptr || d->destruction_stage == 0) return;
  heart_destruction_sparks(heart);
  switch (d->destruction_stage) {
    case 1:
      // Starts the ring once and remembers the heart's cell, since the rings go on spreading when
      // the heart no longer exists.
      if (d->destruction_ring == 0 && d->heart_thing != 0) {
        if (const Thing* h = thing_get(d->heart_thing)) {
          d->destruction_ring = 1;
          d->destruction_ring_x = static_cast<uint8_t>(h->pos.x >> 8);
          d->destruction_ring_y = static_cast<uint8_t>(h->pos.y >> 8);
        }
      }
      if (++d->destruction_counter == 32) {
        d->destruction_stage = 2;
        d->destruction_counter = 0;
      } else if (static_cast<int32_t>(game_random(96)) < d->destruction_counter * 64 / 32 + 32) {
        create_effect(heart.pos, 44, static_cast<uint16_t>(heart.owner));
      }
      return;
    case 2:
      if (++d->destruction_counter == 32) {
        d->destruction_stage = 3;
        d->destruction_counter = 0;
      } else {
        create_effect(heart.pos, 44, static_cast<uint16_t>(heart.owner));
      }
      return;
    case 3:
      d->destruction_stage = 4;
      d->destruction_counter = 0;
      return;
    default: heart_final_stage(heart, *d); return;
  }
}

void dungeon_destruction_update() {
  // Rings spread on even turns, one step every two turns.
  if (game.game_turn % 2 != 0) return;
  for (int p = 0; p < kPlayerCount; ++p) {
    Dungeon& d = game.dungeons[p];
    if (d.destruction_ring == 0) continue;
    const int old_ring = d.destruction_ring;
    // Stopping at 255 keeps the byte from wrapping to 0, which would mean that no destruction has
    // begun.
    d.destruction_ring = static_cast<uint8_t>(std::min(old_ring + 1, 255));
    if (old_ring >= kLastRing) continue;
    // The centre is the heart's map cell; the rings go round the slab holding it.
    const int ring = old_ring + 1, cx = d.destruction_ring_x / 3, cy = d.destruction_ring_y / 3;
    // The two rows include the corners and the side columns below leave them out, so each slab is
    // visited once: ring 2 has 5 + 5 + 3 + 3 = 16.
    for (int dx = -ring; dx <= ring; ++dx) {
      destroy_dungeon_slab(cx + dx, cy - ring, d.owner);
      destroy_dungeon_slab(cx + dx, cy + ring, d.owner);
    }
    for (int dy = -ring + 1; dy <= ring - 1; ++dy) {
      destroy_dungeon_slab(cx - ring, cy + dy, d.owner);
      destroy_dungeon_slab(cx + ring, cy + dy, d.owner);
    }
  }
}

void destroy_dungeon_slab(int sx, int sy, int owner) {
  // Rings near an edge run past the map, so this must come before the slab is looked up.
  if (!slab_on_map(sx, sy)) return;
  SlabMap& slab = slab_at(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy));
  // Land of other owners inside the ring is left standing.
  if (slab_owner(slab) != owner) return;
  if (Thing* door = find_door_on_slab(sx * 3 + 1, sy * 3 + 1)) destroy_door(*door);
  // Read after the door is destroyed, so it tests the slab as it is then. Slabs of other
  // categories stay, though a door on them is gone.
  if (slab_kind_attributes(slab.slab).category != kSlabCategoryClaimed) return;
  place_slab_type_on_map(10, sx * 3 + 1, sy * 3 + 1, neutral_player(), 0);
  subtract_dungeon_area(owner, 1);
  release_orphaned_walls(neutral_player(), sx, sy);
  update_rooms_around_slab(sx, sy);
  for (int i = 0; i < 9; ++i) {
    if (Thing* trap = find_trap_on_cell(sx * 3 + i % 3, sy * 3 + i / 3)) destroy_trap(*trap);
  }
  Coord3d pos{static_cast<uint16_t>((sx * 3 + 1) * 256 + 128), static_cast<uint16_t>((sy * 3 + 1) * 256 + 128), 0};
  pos.z = static_cast<uint16_t>(get_floor_height(pos));
  create_effect_element(pos, 10, owner);
}

int update_sight_object(Thing& o) {
  Dungeon* d = dungeon_get(o.owner);
  if (d == nullptr) return 1;
  // Renewed each turn, so health does not end the object; the timing below does.
  o.health = 2;
  play_looping(o, 51, 3);
  // Kept within 0 to 8 because it picks an entry of sight_close_turns.
  const int level = std::clamp<int>(d->sight_level, 0, 8);
  const int32_t open = power_config_value(game.game_config, 5, 11 + level);
  const int32_t close = sight_close_turns[level];
  const int32_t now = static_cast<int32_t>(game.game_turn);
  const int32_t age = static_cast<int32_t>(game.game_turn - o.creation_turn);
  // Holds when a recast starts a new opening on an object that has already lasted one. The opening
  // is then cut short by moving the start turn back into the closing phase.
  if (age >= open && now - d->sight_start_turn < open) {
    const int32_t m = (open / 4) / 4;
    const int32_t q = std::max<int32_t>(m / close, 1);  // 0 when open < 16 × close: counts as 1
    const int32_t l = std::clamp(now - d->sight_start_turn, 0, m);
    // The further the spiral had opened, the more closing turns remain. With open 320, close 10
    // and 8 turns gone, m is 20, q is 2 and l / q is 4, so t becomes 326 and 4 of the 10 closing
    // turns are left.
    d->sight_start_turn = now - open - close + l / q;
  }
  const int32_t t = now - d->sight_start_turn;
  if (t < open) {
    sight_opening(o, *d, t, open);
    return 1;
  }
  if (t < open + close) {
    sight_closing(o, t, open, close);
    return 1;
  }
  return sight_end(o, *d);
}
