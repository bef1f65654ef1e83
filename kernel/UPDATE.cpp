/*
 * Runs one turn of the game world. update_game_turn handles the packets, then, unless paused,
 * updates things, rooms, dungeons, events, the script and players in a fixed order, and raises the
 * turn number near its end. update_all_things walks the thing lists through update_thing, which
 * applies pending velocity, calls the update function of the thing's class, then does friction,
 * gravity and animation. The walks also add up checksums, whose low byte goes into the local
 * player's packet. Order matters because the steps share the global game structure and work on
 * what earlier steps left there.
 */
#include "core/local_player.h"
#include "core/map_coords.h"
#include "kernel/UPDATE.h"

#include <cstring>

#include "computer/compturn.h"
#include "core/records/person.h"
#include "creatures/creature_kinds.h"
#include "creatures/Evil.h"
#include "creatures/player_instances.h"
#include "gui/event_bars.h"
#include "host/audio.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "kernel/game_support.h"
#include "core/model_tables.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/PACKET.h"
#include "kernel/player_views.h"
#include "kernel/thing_update_table.h"
#include "kernel/thing_updates.h"
#include "render/camera.h"
#include "render/light_cast.h"
#include "render/palettes.h"
#include "render/LIGHT.h"
#include "render/frame_drawing.h"
#include "render/graphic_frames.h"
#include "rooms/SIGHT.h"
#include "rooms/SPECIALS.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "rooms/research.h"
#include "rooms/room_kind_values.h"
#include "rooms/room_utilities.h"
#include "rooms/workshop.h"
#include "script/SCRIPT.h"
#include "script/Scrsupp.h"
#include "sound/SOUND.h"
#include "sound/SOUND3D.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/NAVIGATE_map_build.h"

uint16_t texture_animation_table[48][8];
uint16_t animated_texture_blocks[48];

namespace {

constexpr const char* kModule = "UPDATE";

bool game_paused() { return (game.header.flags12 & kGamePaused) != 0; }

bool player_is_gaoler(const Player& p) { return (p.flags & kPlayerInUse) && p.kind == kPlayerKindGaoler; }
bool player_is_human(const Player& p) { return (p.flags & kPlayerInUse) && !(p.flags & kPlayerComputer); }


// The larger of the two axis distances, in position units of 256 to a cell; height is left out.
// Offsets of 300 and -700 give 700.
int32_t chebyshev(const Coord3d& a, const Camera& c) {
  int32_t dx = static_cast<int32_t>(a.x) - c.x;
  int32_t dy = static_cast<int32_t>(a.y) - c.y;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx > dy ? dx : dy;
}

void relight_around_local_camera() {
  Player* player = local_player();
  if (player == nullptr) return;
  // In these three view modes the radius is set to 30 cells; in other modes the radius already
  // stored stays in force.
  if (player->view_mode == 1 || player->view_mode == 2 || player->view_mode == 5) {
    game.turn_state.relight_radius_x = 30;
    game.turn_state.relight_radius_y = 30;
  }
  const Camera* camera = player_camera(*player);
  if (camera == nullptr || !light_maps_kept) return;
  const int x = camera->x >> 8;
  const int y = camera->y >> 8;
  const int rx = game.turn_state.relight_radius_x;
  const int ry = game.turn_state.relight_radius_y;
  relight_area(clamp_cell(x - rx), clamp_cell(y - ry), clamp_cell(x + rx), clamp_cell(y + ry));
}

void clear_dungeon_turn_counts() {
  // The hero's dungeon is included, so the loop runs up to and including this number. The cap
  // keeps a hero number beyond the table from indexing past the last dungeon.
  const int last = game.player_numbers.hero_player_number < kPlayerCount ? game.player_numbers.hero_player_number
                                                                          : kPlayerCount - 1;
  for (int d = 0; d <= last; ++d) {
    Dungeon& dungeon = game.dungeons[d];
    std::memset(dungeon.creatures_by_state_type, 0, sizeof dungeon.creatures_by_state_type);
    std::memset(dungeon.creatures_by_job_column, 0, sizeof dungeon.creatures_by_job_column);
    std::memset(dungeon.creatures_by_job_column_b, 0, sizeof dungeon.creatures_by_job_column_b);
  }
}

void update_creature_pool_flag() {
  // Kind 0 is left out of the test: a pool with a count only there still reads as empty.
  uint8_t empty = 1;
  for (int kind = 1; kind < 32; ++kind)
    if (game.creature_pool.count[kind] != 0) empty = 0;
  game.creature_pool.empty = empty;
}

void animate_textures() {
  // Frames advance on odd turns only, so each lasts two turns and the eight of them repeat after
  // sixteen.
  if ((game.game_turn & 1) == 0) return;
  game.turn_state.texture_anim_frame = static_cast<uint8_t>((game.turn_state.texture_anim_frame + 1) % 8);
  for (int row = 0; row < 48; ++row)
    animated_texture_blocks[row] = texture_animation_table[row][game.turn_state.texture_anim_frame];
}

void update_player_instances() {
  for (Player& player : game.players)
    if (player.flags & kPlayerInUse) process_player_instance(player);
}

void update_query_cameras() {
  for (Player& player : game.players) {
    // Only human players in work state 15 are served. The camera takes the thing's x and y and
    // keeps its own height.
    if (!(player.flags & kPlayerInUse) || (player.flags & kPlayerComputer) || player.work_state != 15) continue;
    Camera* camera = player_camera(player);
    const Thing* queried = thing_get(player.controlled_thing);
    if (camera == nullptr || queried == nullptr) continue;
    camera->x = queried->pos.x;
    camera->y = queried->pos.y;
  }
}

void update_players_end_of_level() {
  for (Player& player : game.players) {
    if (!player_is_gaoler(player)) continue;
    refresh_wander_list(player, 1);
    refresh_wander_list(player, 0);
    fill_sight_area_mask(player.player_number);
    // An end_screen_turn of 0 means none is set yet, so the turn is fixed once and not pushed back
    // on later turns.
    if ((game.header.network_flags & kNetworkGame) && player.end_screen_turn == 0 &&
        player.victory_state != kVictoryNone) {
      // The turn number rises after this step, so the equality test below succeeds in the next
      // unpaused turn, and in that turn alone.
      player.end_screen_turn = game.game_turn + 1;
    }
    if (player.end_screen_turn == game.game_turn &&
        (player.victory_state == kVictoryWon || player.victory_state == kVictoryLost)) {
      if (player.player_number == local_player_number)
        set_objective_text(player.victory_state == kVictoryWon ? 0 : 335);
      update_objective_event(player.player_number, 0, 0);
    }
  }
}

// The nearest three things of a list that pass the test, within the range (0: none).
template <typename Test>
void nearest_things(int list, const Camera& camera, int32_t range, Test test, uint16_t out[3]) {
  // One more than the range marks a free place: whatever passes the range test is nearer than that
  // and can take it.
  int32_t best[3] = {range + 1, range + 1, range + 1};
  out[0] = out[1] = out[2] = 0;
  // The count ends the walk after kThingSlots steps, even if the list's links form a loop.
  int guard = 0;
  for (Thing* t = thing_get(static_cast<uint32_t>(game.thing_lists[list].head)); t != nullptr && guard < kThingSlots;
       t = thing_get(t->class_next), ++guard) {
    if (!test(*t)) continue;
    const int32_t d = chebyshev(t->pos, camera);
    if (d > range) continue;
    for (int slot = 0; slot < 3; ++slot) {
      // The three stay sorted, nearest first. Distances 300, 100, 200 arriving in that order
      // become 300, then 100 300, then 100 200 300. The strict comparison leaves the earlier thing
      // of the list ahead on a tie.
      if (d < best[slot]) {
        for (int k = 2; k > slot; --k) {
          best[k] = best[k - 1];
          out[k] = out[k - 1];
        }
        best[slot] = d;
        out[slot] = t->index;
        break;
      }
    }
  }
}

void update_object_sounds_near_camera(const Camera& camera) {
  OtherTurnState& s = game.turn_state;
  // The counter runs 0 to 3 and the call does nothing at 0, so three calls out of four look for
  // objects.
  s.object_sound_counter = static_cast<uint8_t>((s.object_sound_counter + 1) % 4);
  if (s.object_sound_counter == 0) return;
  uint16_t nearest[3];
  // A range of 1280 is five cells.
  nearest_things(kListObjects, camera, 1280,
                 [](const Thing& t) { return object_model_info(t.model).near_camera_sound != 0; }, nearest);
  for (uint16_t index : nearest) {
    Thing* t = thing_get(index);
    // A thing whose sample is still playing is left alone, or the sound would start afresh on each
    // of these calls.
    if (t != nullptr && !thing_sample_playing(*t, 78)) thing_play_sample(*t, 78, 100, 0, 3, 0, 1, 256);
  }
}

void update_creature_sounds_near_camera(const Camera& camera) {
  OtherTurnState& s = game.turn_state;
  // The choice of creatures is made on one call in four and kept in footstep_creatures for the
  // three after it; the range of 5120 is twenty cells.
  if (s.creature_sound_counter == 0) {
    uint16_t nearest[3];
    nearest_things(kListCreatures, camera, 5120,
                   [](const Thing& t) {
                     return kind_footsteps(t.model) != 0 &&
                            (t.pos.z == t.floor_height || (t.physics_flags & kPhysNoGravity) != 0);
                   },
                   nearest);
    for (int i = 0; i < 3; ++i) s.footstep_creatures[i] = nearest[i];
  }
  s.creature_sound_counter = static_cast<uint8_t>((s.creature_sound_counter + 1) % 4);
  int guard = 0;
  for (Thing* t = thing_get(static_cast<uint32_t>(game.thing_lists[kListCreatures].head)); t != nullptr && guard < kThingSlots;
       t = thing_get(t->class_next), ++guard) {
    // Chosen creatures are found by walking the list, not by looking up the stored index, so an
    // index that has left the creature list meanwhile matches nothing. The test against 0 keeps
    // unused places from matching.
    const bool marked = t->index != 0 && (t->index == s.footstep_creatures[0] || t->index == s.footstep_creatures[1] ||
                                          t->index == s.footstep_creatures[2]);
    if (marked) update_creature_footsteps(*t);
    else if (t->model == 19) thing_stop_sample(*t, 25);
  }
}

// A start turn or duration of 0 means nothing is running. With start 1000 and duration 500, turns
// up to 1499 only check that the caster still stands, turn 1500 reveals the map to each gaoler
// player, and turns from 1501 on make the remaining ones lose.
void update_armageddon() {
  ProgramValues& values = game.program_values;
  if (values.armageddon_start_turn == 0 || game.armageddon.duration == 0) return;
  // The sum is taken in 64 bits so that a late start turn cannot wrap round.
  const int64_t end = static_cast<int64_t>(values.armageddon_start_turn) + game.armageddon.duration;
  const int64_t now = game.game_turn;
  if (now < end) {
    Player* caster = player_get(values.armageddon_caster);
    Dungeon* dungeon = dungeon_get(values.armageddon_caster);
    const Thing* heart = dungeon != nullptr ? thing_get(dungeon->heart_thing) : nullptr;
    if (caster == nullptr || caster->victory_state == kVictoryLost || heart == nullptr || heart->state == 3) {
      // Clearing the start turn calls the whole thing off: later calls return at the first test.
      values.armageddon_start_turn = 0;
    }
    return;
  }
  for (Player& player : game.players) {
    if (!player_is_gaoler(player)) continue;
    if (now == end) {
      reveal_whole_map(player.player_number);
      continue;
    }
    Dungeon* dungeon = dungeon_get(player.player_number);
    // The start turn is not cleared after the end, so this loop runs again each turn; players
    // whose outcome is already settled, and the survivor, must be passed over here.
    if (player.victory_state != kVictoryNone || dungeon == nullptr || dungeon->armageddon_survivor != 0) continue;
    kill_player_events(player.player_number);
    set_player_as_lost(player);
    if (player.player_number == local_player_number) set_player_palette_normal(player);
    if (Thing* heart = thing_get(dungeon->heart_thing)) heart->health = -1;
  }
}

void bonus_level_countdown() {
  if (!is_bonus_level(game.level_campaign.current_level)) return;
  const int64_t t = static_cast<int64_t>(game.gui_values.bonus_level_end_turn) - game.game_turn;
  // Half the turns left sets the rhythm: every 250 of these units at first, every 50 from 300
  // down, every 10 from 100 down. With t = 400, h is 200 and the sample plays; with t = 420, h is
  // 210 and it does not. Once t is negative nothing plays.
  const int64_t h = t / 2;
  if (t == 0 || (t > 0 && ((h <= 100 && h % 10 == 0) || (h <= 300 && h % 50 == 0) || h % 250 == 0)))
    play_non_3d_sample(89);
}

void extra_seed_step() {
  if (game.game_turn == 0 || game.game_turn % 20000 != 0) return;
  // On each turn that is a multiple of 20000, game_random is drawn exactly once, and one remainder
  // in 2000 lets a message through. The message itself is picked with display_random, so that
  // choice takes no further game_random draw.
  if (game_random(0) % 2000 != 0) return;
  int message = 91 + static_cast<int>(display_random(0) % 10);
  // Messages run from 91 to 100; 98 is replaced, which gives 94 two of the ten chances.
  if (message == 98) message = 94;
  play_announcer_message(message, 0, 1);
}

void set_first_person_camera(Player& player, Camera& camera) {
  Thing* creature = thing_get(player.controlled_thing);
  if (creature == nullptr || !(creature->flags & kThingInUse)) {
    // Instance 11 may lack a creature without a report. In either case the camera stays where it
    // was.
    if (player.player_instance != 11)
      report_error(kModule, __LINE__, "Cannot go first person without controlling creature");
    return;
  }
  const int32_t heading = creature->heading;
  camera.yaw = heading;
  // The shift drops sixteen fraction bits: a sine of 65536 puts the camera exactly 90 position
  // units below the creature's x.
  camera.x = static_cast<uint16_t>(creature->pos.x - ((angle_sin(heading) * 90) >> 16));
  camera.y = static_cast<uint16_t>(creature->pos.y + ((angle_cos(heading) * 90) >> 16));
  FloorAndCeiling heights{};
  get_floor_and_ceiling_at(creature->pos, heights);
  // The cell's floor and ceiling come as levels of 256 position units.
  int32_t target = static_cast<int32_t>(heights.floor << 8) + creature_stats_of(creature->model).eye_height;
  // Each call covers half the remaining gap: from 1000 toward 1400 the height goes to 1200, then
  // 1300.
  int32_t z = (static_cast<int32_t>(camera.z) + target) / 2;  // eased toward the eyes
  // The camera stays a quarter of a level below the ceiling.
  const int32_t highest = static_cast<int32_t>(heights.ceiling << 8) - 64;
  if (z > highest) z = highest;
  // This comes after the ceiling limit because a ceiling level of 0 makes that limit -64, which
  // would wrap to 65472 in the unsigned height.
  if (z < 0) z = 0;
  camera.z = static_cast<uint16_t>(z);
}

// A thing in limbo is animated but not moved. A skipped follower still adds its checksum here,
// taken before its own update in check_thing_list.
uint32_t update_and_sum(Thing& thing, bool skip_followers) {
  if (!(skip_followers && (thing.flags & kThingFollower))) {
    if (thing.flags & kThingInLimbo) animate_thing(thing);
    else update_thing(thing);
  }
  // The flag is read after the update, so a thing deleted by its own update adds 0.
  return (thing.flags & kThingInUse) ? static_cast<uint32_t>(get_thing_checksum(thing)) : 0u;
}

uint32_t walk_list(int list, bool skip_followers) {
  uint32_t sum = 0;
  int guard = 0;
  Thing* thing = thing_get(static_cast<uint32_t>(game.thing_lists[list].head));
  while (thing != nullptr && guard++ < kThingSlots) {
    // The link is read first because the update may delete the thing and with it the way onward.
    Thing* next = thing_get(thing->class_next);
    sum += update_and_sum(*thing, skip_followers);
    thing = next;
  }
  return sum;
}

// The same guarded walk, but calling the given function directly: no generic physics, no animation
// and no checksum.
void walk_direct(int list, int (*update)(Thing&)) {
  int guard = 0;
  Thing* thing = thing_get(static_cast<uint32_t>(game.thing_lists[list].head));
  while (thing != nullptr && guard++ < kThingSlots) {
    Thing* next = thing_get(thing->class_next);
    update(*thing);
    thing = next;
  }
}

}  // namespace

int update_thing(Thing& thing) {
  // Read once, before the class update, so both halves of the physics agree even if that update
  // changes the flag.
  const bool moves = !(thing.physics_flags & kPhysNoMovement);
  if (moves) {
    if (thing.move_flags & kMoveVelocityPending) {
      thing.velocity.x = static_cast<int16_t>(thing.velocity.x + thing.velocity_change.x);
      thing.velocity.y = static_cast<int16_t>(thing.velocity.y + thing.velocity_change.y);
      thing.velocity.z = static_cast<int16_t>(thing.velocity.z + thing.velocity_change.z);
      thing.velocity_change = {0, 0, 0};
      thing.move_flags = static_cast<uint8_t>(thing.move_flags & ~kMoveVelocityPending);
    }
    thing.movement = thing.velocity;
    // The push goes into this turn's movement but not into the velocity, so it acts for one turn
    // and leaves no drift behind.
    if (thing.move_flags & kMovePushPending) {
      thing.movement.x = static_cast<int16_t>(thing.movement.x + thing.push.x);
      thing.movement.y = static_cast<int16_t>(thing.movement.y + thing.push.y);
      thing.movement.z = static_cast<int16_t>(thing.movement.z + thing.push.z);
      thing.push = {0, 0, 0};
      thing.move_flags = static_cast<uint8_t>(thing.move_flags & ~kMovePushPending);
    }
  }
  const ThingUpdateFunction update =
      thing.thing_class < kThingClassCount ? thing_update_table[thing.thing_class] : nullptr;
  // On 0 or less the function returns at once, since the thing may be gone and its fields must not
  // be touched again.
  if (update == nullptr || update(thing) <= 0) return 0;
  if (moves) {
    // Friction scales the velocity: one at rest (most things) stays at rest.
    const bool still = thing.velocity.x == 0 && thing.velocity.y == 0;
    if (thing.floor_height < thing.pos.z) {
      if (!still) {
        // The division rounds toward zero: velocity 100 with friction 32 becomes 87, and -100
        // becomes -87. Small speeds thus reach 0 instead of creeping on.
        thing.velocity.x = static_cast<int16_t>(thing.velocity.x * (256 - thing.air_friction) / 256);
        thing.velocity.y = static_cast<int16_t>(thing.velocity.y * (256 - thing.air_friction) / 256);
      }
      if (!(thing.physics_flags & kPhysNoGravity)) {
        // Gravity is only noted here. The pending flag makes the next call add it to the velocity,
        // together with changes requested in between.
        thing.velocity_change.z = static_cast<int16_t>(thing.velocity_change.z - thing.fall_acceleration);
        thing.move_flags |= kMoveVelocityPending;
      }
    } else {
      if (!still) {
        thing.velocity.x = static_cast<int16_t>(thing.velocity.x * (256 - thing.ground_friction) / 256);
        thing.velocity.y = static_cast<int16_t>(thing.velocity.y * (256 - thing.ground_friction) / 256);
      }
      // Things at or below the floor land here, so one that has sunk is lifted back onto it.
      thing.pos.z = thing.floor_height;
      if (thing.physics_flags & kPhysStopOnGround) thing.velocity.z = 0;
    }
  }
  animate_thing(thing);
  if (thing.sound_emitter != 0) {
    // A finished emitter is freed and its number cleared, so the thing does not go on moving an
    // emitter it no longer owns.
    if (sound_emitter_is_silent(thing.sound_emitter)) {
      sound_emitter_delete(thing.sound_emitter);
      thing.sound_emitter = 0;
    } else {
      sound_emitter_set_position(thing.sound_emitter, thing.pos.x, thing.pos.y, thing.pos.z);
    }
  }
  if (lights_on && thing.light != 0) {
    // A light number whose light has been freed is dropped rather than used.
    if (!light_is_allocated(thing.light)) {
      thing.light = 0;
    } else {
      Coord3d at = thing.pos;
      // The light sits at the top of the thing, not at its feet.
      at.z = static_cast<uint16_t>(at.z + thing.solid_height);
      light_set_position(thing.light, at);
    }
  }
  return 1;
}

void animate_thing(Thing& thing) {
  if (thing.thing_class == kThingCreature) {
    // The position is copied before it advances below, so walk_animation holds where this step
    // began.
    if (Person* person = person_of(thing)) person->walk_animation = static_cast<uint32_t>(thing.anim_pos);
  }
  const int32_t n = thing.frame_count;
  const int32_t speed = static_cast<int16_t>(thing.anim_speed);
  if (speed != 0 && n != 0) {
    // Positions count 256ths of a frame. With four frames the span is 1024: position 1000 at speed
    // 100 gives 1100, which loops to 76, frame 0. A one-shot animation stops at 1023, frame 3,
    // with speed 0. Running backward, 50 at speed -100 gives -50, which wraps to 974, frame 3.
    const int32_t span = n * 256;
    int64_t pos = static_cast<int64_t>(thing.anim_pos) + speed;
    while (pos < 0) pos += span;
    if (pos > span - 1) {
      if (thing.draw_flags & kDrawOneShot) {
        pos = span - 1;
        thing.anim_speed = 0;
      } else {
        pos %= span;
      }
    }
    thing.anim_pos = static_cast<int32_t>(pos);
    thing.current_frame = static_cast<uint8_t>(pos / 256);
  }
  if (thing.size_step != 0) {
    const uint16_t size = static_cast<uint16_t>(thing.sprite_size + thing.size_step);
    // Reaching a bound exactly counts as arriving. With bounds 100 and 200, size 190 and step 15,
    // the sum 205 is cut to 200.
    if (size > thing.start_size && size < thing.end_size) {
      thing.sprite_size = size;
    } else {
      thing.sprite_size = size <= thing.start_size ? thing.start_size : thing.end_size;
      // Bit 0x02 turns the step round so the size swings between its bounds; without it the step
      // becomes 0 and the size rests.
      thing.size_step = (thing.draw_class & 0x02) ? static_cast<int8_t>(-thing.size_step) : 0;
    }
  }
}

uint32_t update_thing_list(int list) { return walk_list(list, false); }

// Updates the followers that the first creature walk passed over, so they act after the other
// creatures have. It adds nothing to the checksum, as their share was counted in that first walk.
void check_thing_list() {
  int guard = 0;
  Thing* thing = thing_get(static_cast<uint32_t>(game.thing_lists[kListCreatures].head));
  while (thing != nullptr && guard++ < kThingSlots) {
    // A listed thing with index 0 is no longer valid, and neither is its link, so the walk is
    // given up.
    if (thing->index == 0) {
      report_error(kModule, __LINE__, "Some THING has been deleted during the processing of another thing");
      return;
    }
    Thing* next = thing_get(thing->class_next);
    if (thing->flags & kThingFollower) {
      if (thing->flags & kThingInLimbo) animate_thing(*thing);
      else update_thing(*thing);
    }
    thing = next;
  }
}

// The lists are walked in a fixed order. A thing put into a later list before that list's walk
// begins is updated in this same turn.
void update_all_things() {
  uint32_t sum = walk_list(kListCreatures, true);
  check_thing_list();
  sum += walk_list(kListTraps, false);
  sum += walk_list(kListShots, false);
  sum += walk_list(kListObjects, false);
  sum += walk_list(kListEffects, false);
  walk_list(kListEffectElements, false);  // worked out, never counted
  sum += update_thing_list(kListDeadCreatures);
  sum += update_thing_list(kListEffectGenerators);
  sum += update_thing_list(kListDoors);
  walk_direct(kListAmbientSounds, update_ambient_sound);
  walk_direct(kListPowerHazards, update_power_hazard);
  for (Player& player : game.players) {
    if (!player_is_human(player)) continue;
    if (const Camera* camera = player_camera(player)) {
      sum += camera->x + camera->y + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(camera->z)));
    }
    sum += player.player_instance + player.instance_turns;
  }
  if (Player* local = local_player()) {
    // Only the low byte is kept: a sum ending in 0x34 and a seed ending in 0xF0 give 0x124, stored
    // as 0x24.
    if (Packet* packet = player_packet(*local))
      packet->checksum = static_cast<uint8_t>((sum & 0xFF) + (game.game_seed & 0xFF));
  }
}

void update_player_camera(Player& player) {
  Camera* camera = player_camera(player);
  if (camera == nullptr) return;
  // The general camera update comes first; in view mode 1 the creature's position then replaces
  // its x and y.
  update_camera(*camera);
  // The overhead cameras follow whichever of them is current, also while the view fades
  // into or out of the map, when the view type names neither.
  if (player.view_mode == 1) {
    set_first_person_camera(player, *camera);
  } else if (player.current_camera == kCameraIsometric) {
    player.cameras[kCameraFront].x = camera->x;
    player.cameras[kCameraFront].y = camera->y;
  } else if (player.current_camera == kCameraFront) {
    player.cameras[kCameraIsometric].x = camera->x;
    player.cameras[kCameraIsometric].y = camera->y;
  }
  if (Dungeon* dungeon = dungeon_get(player.player_number)) {
    if (dungeon->shake_turns > 0) dungeon->shake_turns = dungeon->shake_turns - 1;
    if (dungeon->push_distance > 0) dungeon->push_distance -= 32;
  }
}

// The calls depend on their order: counts are cleared before things are updated, and things move
// before the cameras and the sound listener follow them.
void update_game_turn() {
  // Taken once before the packets are handled, so a pause that starts or ends during this call
  // counts from the next one.
  const bool paused = game_paused();
  if (!paused) relight_around_local_camera();
  process_packets();
  // Leaving the level skips the rest, and the turn number does not rise.
  if (leave_level) return;
  Player* local = local_player();
  if (!paused) {
    // The special palette is undone at the next unpaused turn after its flag was set.
    if (local != nullptr && (local->flags2 & kPlayerSpecialPalette)) {
      set_player_palette_normal(*local);
      local->flags2 = static_cast<uint8_t>(local->flags2 & ~kPlayerSpecialPalette);
    }
    clear_dungeon_turn_counts();
    update_creature_pool_flag();
    animate_textures();
    update_all_things();
    update_rooms();
    update_dungeons();
    // Research is finished for all gaoler players before anyone's manufacture begins.
    for (int p = 0; p < kPlayerCount; ++p)
      if (player_is_gaoler(game.players[p])) process_player_research(p);
    for (int p = 0; p < kPlayerCount; ++p)
      if (player_is_gaoler(game.players[p])) process_manufacture(p);
    update_events();
    update_event_positions();
    process_script();
    if (game.header.flags13 & kComputerPlayersRun) process_computer_players();
    update_player_instances();
    update_query_cameras();
    update_players_end_of_level();
    update_action_points();
    if (local != nullptr) {
      if (const Camera* camera = player_camera(*local)) {
        if (local->view_mode == 1) update_object_sounds_near_camera(*camera);
        update_creature_sounds_near_camera(*camera);
      }
      update_palette_tint(*local);
    }
    update_armageddon();
  }
  expire_chat_messages();
  // Human players' cameras are updated during a pause too, and with them the shake and push
  // countdowns.
  for (Player& player : game.players)
    if ((player.flags & kPlayerInUse) && !(player.flags & kPlayerComputer)) update_player_camera(player);
  if (!paused) {
    process_announcer_queue();
    if (!sound_off && local != nullptr) {
      if (!(game.header.flags18 & kNoCdTracks) && game.header.cd_track != 0) PlayRedbookTrack(game.header.cd_track);
      if (const Camera* camera = player_camera(*local)) {
        sound3d_set_listener_position(camera->x, camera->y, camera->z);
        sound3d_set_listener_angles(camera->yaw, camera->pitch, camera->roll);
      }
    }
    // Everything above saw the old turn number; the bonus countdown and the random message below
    // see the new one.
    game.game_turn += 1;
  }
  play_ambient_room_sound();
  sound3d_update();
  bonus_level_countdown();
  if (!paused) extra_seed_step();
  settle_navigation_mesh();
  // Cleared last, so the mark stays visible to all steps of the turn, the navigation mesh
  // included.
  game.level_values.routes_changed = 0;
}
