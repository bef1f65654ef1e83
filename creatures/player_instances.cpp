// Player instances: the timed actions of a player's hand and view (grab, release,
// slap, entering and leaving a creature, the spirit's flight, the parchment map and
// zooms). Each row has a start, a step and an end; the player record keeps the running
// row and its turns left, so they are synchronised. What only this machine sees
// (palettes, menus, sounds without a place) is done for the local player alone.
#include "core/local_player.h"
#include "creatures/player_instances.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "core/records/creature_stats.h"
#include "creatures/damage_and_death.h"
#include "creatures/death.h"
#include "creatures/effects.h"
#include "creatures/hand.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "creatures/possession_and_hand.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/shots.h"
#include "creatures/spells.h"
#include "core/game_rules.h"
#include "creatures/swipe_graphics.h"
#include "gui/NEWGUI.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/program_state.h"
#include "gui/side_panel.h"
#include "kernel/objects.h"
#include "kernel/player_views.h"
#include "platform/Kypal.h"
#include "render/LIGHT.h"
#include "render/camera.h"
#include "render/graphic_frames.h"
#include "render/palettes.h"
#include "rooms/HAND.h"
#include "rooms/MAGIC.h"
#include "rooms/generation.h"
#include "rooms/room_building.h"
#include "rooms/traps.h"
#include "sound/SOUND.h"

namespace {

using Hook = int (*)(Player& player);

// The start runs once, when the row is set. Each later turn lowers the count and then runs the
// step, and the end follows in the turn that finds the count at 0. A length of 3 therefore gives
// three steps, which see 2, 1 and 0 turns left.
struct PlayerInstanceInfo {
  // In the unsigned instance_turns, -1 becomes 4294967295, a count too long to run out in play, so
  // the step must set it to 0 itself.
  int32_t length;  // -1: until the step ends it
  // Nonzero makes set_player_instance turn down another row while this one runs, unless the caller
  // forces it.
  int32_t uninterruptible;
  Hook start;
  Hook step;
  Hook end;
};

constexpr int kHandRestX = 60, kHandRestY = 40;
constexpr int kWorkStateQueryPanel = 15;
constexpr int kWorkStateNormal = 1;


// Holds the view but leaves the camera keys bit alone. Leaving a creature, the end transition and
// the parchment rows use this one; entering, the spirit and the position zoom set both bits.
void set_transition(Player& player) { player.flags |= kPlayerViewHeld; }
void set_transition_flags(Player& player) { player.flags |= kPlayerTransitionFlags; }
void clear_transition_flags(Player& player) { player.flags &= static_cast<uint8_t>(~kPlayerTransitionFlags); }

Dungeon* dungeon_of(const Player& player) { return dungeon_get(player.player_number); }

// The sprite offsets are signed values kept in unsigned fields. Readers must cast them back to
// int16_t, as grab_step and release_step do, or -5 would read as 65531.
void set_hand_offset(Player& player, int x, int y) {
  if (Dungeon* d = dungeon_of(player)) {
    d->hand_sprite = static_cast<uint16_t>(x);
    d->hand_sprite_offset = static_cast<uint16_t>(y);
  }
}

void start_another_unless_uninterruptible(Player& player, int instance);

// ---- the hand ----

int grab_start(Player& player) {
  const Dungeon* d = dungeon_of(player);
  // With something already held, the reach starts from the resting offset. grab_step then adds to
  // whatever offset is there, so the starting point decides where the hand ends up.
  if (d != nullptr && d->hand_count > 0) set_hand_offset(player, kHandRestX, kHandRestY);
  set_player_hand_animation(player, kAnimHandGrab, 256);
  return 1;
}

int grab_step(Player& player) {
  Dungeon* d = dungeon_of(player);
  const Thing* target = player_instance_target(player);
  if (d == nullptr) return 0;
  // The target is looked up afresh every turn, because it can vanish while the hand is closing.
  // Anything but a creature has no offset to reach for, so the hand stays at rest.
  if (target == nullptr || target->thing_class != kThingCreature) {
    set_hand_offset(player, kHandRestX, kHandRestY);
    return 0;
  }
  const CreatureHandOffset& goal = creature_hand_offset(target->model);
  const int x = static_cast<int16_t>(d->hand_sprite), y = static_cast<int16_t>(d->hand_sprite_offset);
  // Each step adds a quarter of the way from rest to the goal, not a quarter of what is left. For
  // a goal x of 100 that is (100 - 60) / 4 = 10 a turn, so the row's three steps go from 60 to 90.
  set_hand_offset(player, x + (goal.x - kHandRestX) / 4, y + (goal.y - kHandRestY) / 4);
  return 0;
}

// The creature goes into the hand showing its held animation; 0 when its state
// refuses it.
int grab_creature(Thing& creature) {
  // The state change comes first because it can be refused, and then the creature's animation must
  // stay as it was.
  if (!external_set_creature_state(creature, kStateInHand)) return 0;
  int graphic = creature_kind_anim_graphic(creature.model, kAnimInHand);
  if (person_of(creature) && (person_of(creature)->creature_flags & kCreatureChicken)) graphic = 122;
  set_thing_sprite_animation(creature, graphic, 256, creature.sprite_size, 0, 0, 2);
  return 1;
}

int grab_end(Player& player) {
  Thing* target = player_instance_target(player);
  const int p = player.player_number;
  // Cleared before the checks, so that every early return also leaves the player without a target.
  // The local pointer stays usable.
  player.instance_target = 0;
  if (target == nullptr) return 0;
  const bool creature = target->thing_class == kThingCreature;
  // A creature needs no ownership check here, since its own state decides in grab_creature. An
  // object must be one this player may pick up, and any other class ends the grab.
  if (!creature && !(target->thing_class == kThingObject && own_thing_is_pickable_by_player(*target, p))) return 0;
  set_hand_graphic_for_thing(p, target);
  Thing* held = target;
  if (creature) {
    if (!grab_creature(*target)) return 0;
  } else {
    // The thing that goes into the hand is the one returned, which need not be the one aimed at,
    // so the code below works on held and no longer on target.
    held = object_pick_up(*target, p);
    if (held == nullptr) return 0;
  }
  // Tested before the new thing is added, so it tells whether the hand was already in use.
  if (player.hand_thing != 0) set_player_hand_animation(player, kAnimHandHold, 256);
  add_thing_to_hand(*held, p);
  remove_creature_from_map(*held);
  return 1;
}

int release_start(Player& player) {
  const Dungeon* d = dungeon_of(player);
  const Thing* first = d ? thing_get(d->hand_things[0]) : nullptr;
  // The index and the creation turn have to be stored together, since player_instance_target
  // accepts the thing only when both agree. An empty hand stores 0 for both.
  player.instance_target = first ? first->index : 0;
  player.instance_target_turn = first ? static_cast<int32_t>(first->creation_turn) : 0;
  set_player_hand_animation(player, kAnimHandGrab, -256);
  return 1;
}

int release_step(Player& player) {
  const Dungeon* d = dungeon_of(player);
  if (d == nullptr) return 0;
  // The count has already dropped when the step runs, so the three steps divide by 3, 2 and 1.
  // From x = 90 the offset goes to 80, 70 and then exactly 60, with no rounding error left at the
  // end.
  const int parts = static_cast<int>(player.instance_turns) + 1;
  const int x = static_cast<int16_t>(d->hand_sprite), y = static_cast<int16_t>(d->hand_sprite_offset);
  set_hand_offset(player, x + (kHandRestX - x) / parts, y + (kHandRestY - y) / parts);
  return 0;
}

int release_end(Player& player) {
  set_hand_offset(player, kHandRestX, kHandRestY);
  set_player_hand_animation(player, kAnimHandIdle, 256);
  player.instance_target = 0;
  return 0;
}

int slap_start(Player& player) {
  set_player_hand_animation(player, kAnimHandSlap, 256);
  return 1;
}

int32_t camera_angle(Player& player) {
  const Camera* camera = player_camera(player);
  return camera ? camera->yaw : 0;
}

// What a slap does depends on the class and, for shots and traps, on the model. Classes not named
// here are left untouched.
void slap_thing(Player& player, Thing& target) {
  const int p = player.player_number;
  const int32_t angle = camera_angle(player);
  switch (target.thing_class) {
    case kThingShot:
      if (target.model == 15 || target.model == 20) target.heading = static_cast<uint16_t>(angle & 2047);
      // The subtraction is done in 32 bits and clamped before it goes back into the 16-bit health,
      // so a large damage rule cannot wrap it round to a positive value.
      if (target.model == 15) target.health = static_cast<int16_t>(std::clamp<int32_t>(target.health - game_rules::slap_shot_damage(), -32768, 32767));
      return;
    case kThingTrap:
      if (target.model == 1) fire_trap_shot(target, angle);
      return;
    case kThingObject:
      create_effect(target.pos, 49, static_cast<uint16_t>(p));
      thing_play_sample(target, 75, 100, 0, 3, 0, 3, 256);
      thing_remove_if_food(target);
      return;
    case kThingCreature:
      break;
    default:
      return;
  }
  const Person* person = person_of(target);
  // A creature with this bit set dies at once, and the return skips the ordinary slap, the blood,
  // the sound and the push.
  if (person != nullptr && (person->hold_flags & 0x02)) {
    kill_creature(target, nullptr, -1, KillFlags::none);
    return;
  }
  slap_creature(p, target);
  // Blood needs a kind that bleeds. Models 1 to 13 also lose it while hero gore is censored; the
  // slap itself goes on as usual.
  if (creature_stats_of(target.model).bleeds != 0 && !(target.model >= 1 && target.model <= 13 && hero_gore_censored())) {
    Coord3d at = target.pos;
    // Half the solid height places the effect at the middle of the body instead of at its feet.
    at.z = static_cast<uint16_t>(at.z + target.solid_height / 2);
    create_effect(at, 6, static_cast<uint16_t>(p));
  }
  thing_play_sample(target, 75, 100, 0, 3, 0, 3, 256);
  // The push takes the angle's cosine in x and its sine in y, not the (sin, -cos) of a
  // walking step.
  target.velocity_change.x = static_cast<int16_t>(target.velocity_change.x + angle_cos(angle) * 64 / 65536);
  target.velocity_change.y = static_cast<int16_t>(target.velocity_change.y - angle_sin(angle) * 64 / 65536);
  // The push is only added up in velocity_change; this flag marks it as waiting to be applied.
  target.move_flags |= kMoveVelocityPending;
}

int slap_end(Player& player) {
  Thing* target = player_instance_target(player);
  // The blow lands at the end of the row's four turns, so the target is looked up and tested again
  // then. If it has gone or may no longer be touched, the hand still recoils.
  if (target != nullptr && can_cast_on_thing(*target, player.player_number)) slap_thing(player, *target);
  start_another_unless_uninterruptible(player, kPlayerInstanceSlapRecoil);
  return 0;
}

int recoil_start(Player& player) {
  set_player_hand_animation(player, kAnimHandRecoil, 256);
  return 1;
}
int recoil_end(Player& player) {
  set_player_hand_animation(player, kAnimHandSlapDone, 256);
  return 0;
}

// ---- entering and leaving a creature ----

int enter_start(Player& player) {
  set_transition_flags(player);
  if (is_local(player.player_number)) {
    close_all_dialogs();
    close_menu_by_type(31);
    close_menu_by_type(35);
  }
  // Must be read before enter_step starts zooming in. restore_dungeon_view, leave_step and
  // release_possession_on_death all bring the view back to this value.
  if (Camera* camera = player_camera(player)) player.saved_zoom = get_camera_zoom(*camera);
  if (is_local(player.player_number)) play_non_3d_sample(39);
  return 1;
}

// Turns the shorter way round a circle of 2048 units. From 100 to 1900 the difference of 1800
// becomes -248, is limited to -170, and gives -70, which the mask wraps to 1978.
int32_t turn_towards(int32_t from, int32_t to, int32_t limit) {
  int32_t diff = ((to - from) & 2047);
  if (diff > 1024) diff -= 2048;
  return (from + std::clamp(diff, -limit, limit)) & 2047;
}
// The limit applies in both directions and the goal is never passed: from 1000 to 1300 with a
// limit of 128 the values are 1128, 1256 and 1300.
uint16_t move_towards(uint16_t from, int32_t to, int32_t limit) {
  return static_cast<uint16_t>(from + std::clamp<int32_t>(to - from, -limit, limit));
}

int enter_step(Player& player) {
  Camera* camera = player_camera(player);
  const Thing* target = player_instance_target(player);
  if (camera == nullptr || target == nullptr) return 0;
  camera_zoom_in(*camera, 30000, 6000);
  // The longest turn is 1024 units, so at 170 a turn the yaw arrives by the seventh of the twelve
  // steps. Each coordinate can cover at most 12 * 128 = 1536 units.
  camera->yaw = turn_towards(camera->yaw, target->heading, 170);
  const int32_t eye = creature_stats_of(target->model).eye_height;
  camera->x = move_towards(camera->x, target->pos.x, 128);
  camera->y = move_towards(camera->y, target->pos.y, 128);
  camera->z = move_towards(camera->z, target->pos.z + eye, 128);
  return 0;
}

// Undoes what entering did to the view. It serves both a possession that failed and the normal end
// of leaving, so it relies only on values that enter_start saved.
void restore_dungeon_view(Player& player) {
  if (Camera* camera = player_camera(player)) set_camera_zoom(*camera, player.saved_zoom);
  if (is_local(player.player_number)) set_player_palette_normal(player);
  clear_transition_flags(player);
}

int possess_end(Player& player) {
  Thing* target = player_instance_target(player);
  // Either the target vanished during the twelve turns or control was refused. Nothing has been
  // taken over then, so putting the view back is enough.
  if (target == nullptr || !control_creature_directly(player.player_number, *target)) {
    restore_dungeon_view(player);
    return 0;
  }
  // This can start because process_player_instance has already cleared the finished row. Without
  // that, the uninterruptible row would block its own successor.
  start_another_unless_uninterruptible(player, kPlayerInstanceEndTransition);
  if (target->thing_class == kThingCreature) {
    if (is_local(player.player_number)) load_swipe_graphics(*target);
    Person* person = person_of(*target);
    if (is_local(player.player_number) && person && (person->hold_flags & 0x02)) set_player_palette(player, kPaletteBlue);
    if (person != nullptr) {
      // Picks the first learned instance that the creature can use now. It runs on every machine,
      // as the choice is part of the creature's record, while the graphics, palette and menu
      // around it are local.
      for (uint8_t instance : creature_stats_of(target->model).learned_instances)
        if (instance != 0 && creature_instance_is_available(*target, instance)) {
          person->selected_instance = instance;
          break;
        }
    }
  }
  if (is_local(player.player_number)) open_menu_by_index(31);
  return 1;
}

int ride_end(Player& player) {
  if (Thing* target = player_instance_target(player)) control_thing_as_passenger(player.player_number, *target);
  start_another_unless_uninterruptible(player, kPlayerInstanceEndTransition);
  return 1;
}

// Works on controlled_thing, the thing being looked out of, and not on the instance target. Both
// kinds of leaving share it and differ only in how the thing is let go.
int leave_start(Player& player, bool possession) {
  Thing* target = thing_get(player.controlled_thing);
  if (target == nullptr) {
    // The start runs after the row's length has been stored, so it can shorten it. With 0 turns
    // left the next call goes straight to leave_end, which restores the view.
    player.instance_turns = 0;
    return 1;
  }
  set_transition(player);
  end_lens_effect_for_local(*target);
  if (is_local(player.player_number)) {
    set_player_palette_normal(player);
    close_all_dialogs();
    close_menu_by_type(31);
    close_menu_by_type(35);
    close_menu_by_type(32);
    open_main_panel();
  }
  if (possession)
    release_possession(player.player_number, *target);
  else
    leave_ride_along(player.player_number, *target);
  // Set again because the release restores the dungeon view and works on the same flags. The thing
  // may have been deleted by now and must not be used any more.
  set_transition(player);
  player.instance_target = 0;
  // The pointer's light was put out when the view entered the creature, in end_transition_end.
  light_turn_on(player.pointer_light);
  if (is_local(player.player_number)) play_non_3d_sample(177);
  return 1;
}
int leave_possession_start(Player& player) { return leave_start(player, true); }
int leave_ride_start(Player& player) { return leave_start(player, false); }

// The view draws back out of the creature over the turns of the leaving, no further
// than it stood before the creature was entered.
int leave_step(Player& player) {
  Camera* camera = player_camera(player);
  if (camera == nullptr || get_camera_zoom(*camera) <= player.saved_zoom) return 0;
  camera_zoom_out(*camera, 30000, 6000);
  // A zoom step can overshoot. The saved zoom is the floor, so the last step lands on it exactly.
  if (get_camera_zoom(*camera) < player.saved_zoom) set_camera_zoom(*camera, player.saved_zoom);
  return 0;
}

int leave_end(Player& player) {
  restore_dungeon_view(player);
  return 0;
}

// The row has length 0, so all its work is done here and the next call only clears it. The target
// may be null when the thing has gone.
int query_start(Player& player) {
  if (Camera* camera = player_camera(player)) player.saved_zoom = get_camera_zoom(*camera);
  set_query_creature(player.player_number, player_instance_target(player));
  set_player_work_state(player, kWorkStateQueryPanel, 0);
  return 1;
}

int end_query_start(Player& player) {
  set_player_work_state(player, kWorkStateNormal, 0);
  player.controlled_thing = 0;
  player.controlled_thing_turn = 0;
  return 1;
}

// ---- the spirit of a lost heart ----

Coord3d heart_position(const Player& player) {
  const Dungeon* d = dungeon_of(player);
  if (d == nullptr) return Coord3d{};
  return Coord3d{d->heart_position[0], d->heart_position[1], d->heart_position[2]};
}

// Only a player whose heart has fallen has a spirit to raise; for any other the
// instance ends at once and changes nothing (a level's start asks for it too).
bool heart_stands(const Player& player) {
  const Dungeon* d = dungeon_of(player);
  const Thing* heart = d ? thing_get(d->heart_thing) : nullptr;
  return heart != nullptr && heart->health > 0;
}

// The spirit's rise whitens the local player's screen over its last turns, and the
// flight over the heart brings the game's colours back over the flight's last turns:
// one step of the fade a turn, from the colours shown when it starts.
constexpr uint32_t kSpiritFadeTurns = 8;
// Holds 256 colours of three bytes. It is filled only on the local player's machine, the only one
// on which spirit_fade_step reads it.
uint8_t spirit_white[768];

void spirit_fade_step(const Player& player, const uint8_t* towards) {
  // The step sees the count already lowered. In a row of 16 turns the fade is therefore idle for
  // counts 15 to 9 and runs from 8 down to 0.
  if (!is_local(player.player_number) || player.instance_turns > kSpiritFadeTurns || towards == nullptr) return;
  KyPaletteFade(towards, kSpiritFadeTurns, 0);
}

void spirit_fade_stop(const Player& player) {
  if (is_local(player.player_number)) KyPaletteFadeStop();
}

int spirit_rises_start(Player& player) {
  if (heart_stands(player)) {
    // The row is cleared as well as the count. With the count alone at 0, the next call would run
    // spirit_rises_end and send a spirit flying over a standing heart.
    player.player_instance = 0;
    player.instance_turns = 0;
    return 0;
  }
  if (is_local(player.player_number)) std::memset(spirit_white, 63, sizeof spirit_white);
  light_turn_off(player.pointer_light);
  Coord3d at = heart_position(player);
  at.y = static_cast<uint16_t>(at.y + 1792);
  at.z = static_cast<uint16_t>(at.z + 256);
  // Creation also makes the spirit the player's controlled_thing, which is how the later steps
  // find it. If none could be made, they skip the movement and only fade.
  if (Thing* spirit = create_possession_creature(player.player_number, kKindFloatingSpirit, at))
    if (Person* person = person_of(*spirit)) person->person_state_flags |= kPersonCaptive;
  set_transition_flags(player);
  game.header.flags15 |= kSpiritInFlight;
  return 1;
}

int spirit_rises_step(Player& player) {
  if (Thing* spirit = thing_get(player.controlled_thing)) {
    Coord3d up = spirit->pos;
    // Over the sixteen steps the spirit climbs 16 * 112 = 1792 units, as far as it was set off
    // from the heart in y.
    up.z = static_cast<uint16_t>(up.z + 112);
    spirit->pos = up;
  }
  spirit_fade_step(player, spirit_white);
  return 0;
}

int spirit_rises_end(Player& player) {
  spirit_fade_stop(player);
  start_another_unless_uninterruptible(player, kPlayerInstanceSpiritFlies);
  return 0;
}

void place_spirit_camera(Player& player) {
  Camera* camera = player_camera(player);
  const Dungeon* d = dungeon_of(player);
  const Thing* heart = d ? thing_get(d->heart_thing) : nullptr;
  if (camera == nullptr) return;
  const Coord3d h = heart_position(player);
  const int32_t height = heart ? heart->solid_height : 0;
  camera->x = h.x;
  camera->yaw = 0;
  if (camera->view_mode == kViewFront) {
    camera->y = h.y;
    camera->zoom = 65536;
  } else {
    // This is the starting point of the orbit in spirit_flies_step: at yaw 0 the sine is 0, so x
    // is the heart's own and y lies one radius, h.z plus half the heart's height, before it.
    camera->y = static_cast<uint16_t>(h.y - height / 2 - h.z);
    camera->zoom = 24000;
  }
}

int spirit_flies_start(Player& player) {
  // Releasing deletes the spirit, since it was made for possession. It also moves the cameras
  // behind it, so place_spirit_camera has to come afterwards.
  if (Thing* spirit = thing_get(player.controlled_thing)) release_possession(player.player_number, *spirit);
  set_player_view_type(player, 1);
  place_spirit_camera(player);
  return 1;
}

int spirit_flies_step(Player& player) {
  spirit_fade_step(player, palette_of(kPaletteMain));
  Camera* camera = player_camera(player);
  if (camera == nullptr || camera->view_mode == kViewFront) return 0;
  const Dungeon* d = dungeon_of(player);
  const Thing* heart = d ? thing_get(d->heart_thing) : nullptr;
  const Coord3d h = heart_position(player);
  const int32_t radius = h.z + (heart ? heart->solid_height / 2 : 0);
  // Sixteen steps take the zoom from 24000 to 24000 - 15808 = 8192 and the yaw from 0 to 256.
  // Those are the values spirit_flies_end sets, so the view does not jump there; a change to one
  // needs the others changed too.
  camera->zoom -= 988;
  camera->yaw = (camera->yaw + 16) & 2047;
  camera->x = static_cast<uint16_t>(h.x + (radius * angle_sin(camera->yaw) >> 16));
  camera->y = static_cast<uint16_t>(h.y - (radius * angle_cos(camera->yaw) >> 16));
  // The isometric camera is kept at the same place, whichever camera is in use.
  player.cameras[kCameraIsometric].x = camera->x;
  player.cameras[kCameraIsometric].y = camera->y;
  return 0;
}

int spirit_flies_end(Player& player) {
  spirit_fade_stop(player);
  if (Camera* camera = player_camera(player)) {
    camera->zoom = 8192;
    camera->yaw = 256;
  }
  light_turn_on(player.pointer_light);
  clear_transition_flags(player);
  game.header.flags15 &= static_cast<uint8_t>(~kSpiritInFlight);
  if (is_local(player.player_number)) set_player_palette_normal(player);
  return 0;
}

int end_transition_step(Player& player) {
  // Set anew on every turn, so the view stays held through the whole transition even if something
  // else clears the bit meanwhile.
  set_transition(player);
  return 0;
}

int end_transition_end(Player& player) {
  if (is_local(player.player_number)) {
    if (player.flags2 & kPlayerBluePalette)
      set_player_palette(player, kPaletteBlue);
    else
      set_player_palette_normal(player);
  }
  clear_transition_flags(player);
  light_turn_off(player.pointer_light);
  return 0;
}

// ---- the parchment map and zooms ----

int to_parchment_start(Player& player) {
  set_transition(player);
  // Remembered before mode 6 replaces it; from_parchment_end returns to it when the map is closed.
  player.dungeon_view_mode = player.view_mode;
  player.map_fade_progress = 0;
  set_player_view_mode(player, 6);
  return 1;
}
int to_parchment_end(Player& player) {
  set_player_view_type(player, 4);
  player.flags &= static_cast<uint8_t>(~kPlayerViewHeld);
  return 0;
}
int from_parchment_start(Player& player) {
  set_transition(player);
  // The dungeon view comes back before the fade, whereas to_parchment_end changes the view type
  // only after it. The progress starts at 32 here and at 0 there.
  set_player_view_type(player, 1);
  player.map_fade_progress = 32;
  set_player_view_mode(player, 7);
  return 1;
}
int from_parchment_end(Player& player) {
  set_player_view_mode(player, player.dungeon_view_mode);
  player.flags &= static_cast<uint8_t>(~kPlayerViewHeld);
  return 0;
}

// An eighth of the way, but at least 256 units: a distance of 4096 gives 512, and 1000 gives 256
// instead of 125. A distance of 0 gives 256 too, which step_without_passing turns into no
// movement.
int16_t zoom_step(int32_t distance) {
  int32_t step = distance / 8;
  if (std::abs(step) < 256) step = distance < 0 ? -256 : 256;
  return static_cast<int16_t>(std::clamp<int32_t>(step, -32768, 32767));
}

int zoom_to_position_start(Player& player) {
  Camera* camera = player_camera(player);
  if (camera == nullptr) return 0;
  // Any movement the camera still had is stopped, or it would pull against the steps towards the
  // target.
  camera->rotation_velocity = camera->sideways_velocity = camera->forward_velocity = 0;
  set_transition_flags(player);
  player.zoom_step_x = zoom_step(int32_t{player.zoom_target_x} - camera->x);
  player.zoom_step_y = zoom_step(int32_t{player.zoom_target_y} - camera->y);
  return 1;
}

uint16_t step_without_passing(uint16_t from, uint16_t to, int16_t step) {
  // Summed in 32 bits so that the comparison sees the true value. From 65400 a step of 256 gives
  // 65656, which is past any target; in 16 bits it would wrap to 120.
  const int32_t next = from + step;
  if ((step > 0 && next >= to) || (step < 0 && next <= to)) return to;
  return static_cast<uint16_t>(next);
}

int zoom_to_position_step(Player& player) {
  Camera* camera = player_camera(player);
  if (camera == nullptr) {
    player.instance_turns = 0;
    return 0;
  }
  camera->x = step_without_passing(camera->x, player.zoom_target_x, player.zoom_step_x);
  camera->y = step_without_passing(camera->y, player.zoom_target_y, player.zoom_step_y);
  // The row has no length of its own, so arrival on both axes ends it. The count was lowered
  // before this step, so the end runs in the same turn.
  if (camera->x == player.zoom_target_x && camera->y == player.zoom_target_y) player.instance_turns = 0;
  return 0;
}

int zoom_to_position_end(Player& player) {
  clear_transition_flags(player);
  return 0;
}

// The index is the PlayerInstance number, so the rows must keep the order of that enum. A row left
// out would shift those after it and leave an empty one at the end without a compile error.
const PlayerInstanceInfo kPlayerInstances[kPlayerInstanceRows] = {
    {0, 0, nullptr, nullptr, nullptr},
    {3, 1, grab_start, grab_step, grab_end},
    {3, 1, release_start, release_step, release_end},
    {4, 0, slap_start, nullptr, slap_end},
    {5, 0, recoil_start, nullptr, recoil_end},
    {12, 1, enter_start, enter_step, possess_end},
    {12, 1, enter_start, enter_step, ride_end},
    {12, 1, leave_possession_start, leave_step, leave_end},
    {12, 1, leave_ride_start, leave_step, leave_end},
    {0, 1, query_start, nullptr, nullptr},
    {0, 1, end_query_start, nullptr, nullptr},
    {16, 1, spirit_rises_start, spirit_rises_step, spirit_rises_end},
    {16, 1, spirit_flies_start, spirit_flies_step, spirit_flies_end},
    {12, 1, nullptr, end_transition_step, end_transition_end},
    {8, 1, to_parchment_start, nullptr, to_parchment_end},
    {8, 1, from_parchment_start, nullptr, from_parchment_end},
    {-1, 1, zoom_to_position_start, zoom_to_position_step, zoom_to_position_end},
};

bool running_uninterruptible(const Player& player) {
  const int current = player.player_instance;
  // The range is tested first because the stored number is used as an index into the table.
  return current > 0 && current < kPlayerInstanceRows && kPlayerInstances[current].uninterruptible != 0;
}

void start_another_unless_uninterruptible(Player& player, int instance) {
  if (!running_uninterruptible(player)) set_player_instance(player, instance, 0);
}

}  // namespace

Thing* player_instance_target(Player& player) {
  Thing* t = thing_get(player.instance_target);
  // A thing's slot can be used again. A newcomer in the same slot has another creation turn and is
  // not mistaken for the thing aimed at.
  if (t == nullptr || static_cast<int32_t>(t->creation_turn) != player.instance_target_turn) return nullptr;
  return t;
}

// Returns what the start hook returns, and 0 when the row is refused or has no start. The row
// being replaced does not get its end called, so whatever that end would have undone is left to
// the caller.
int set_player_instance(Player& player, int instance, int force) {
  if (instance < 0 || instance >= kPlayerInstanceRows) return 0;
  if (player.player_instance != 0 && running_uninterruptible(player) && !force) return 0;
  const PlayerInstanceInfo& row = kPlayerInstances[instance];
  // The row and its length are stored before the start runs, because some starts change them:
  // leave_start cuts the count and spirit_rises_start cancels the row.
  player.player_instance = static_cast<uint8_t>(instance);
  player.instance_turns = static_cast<uint32_t>(row.length);
  return row.start ? row.start(player) : 0;
}

void process_player_instance(Player& player) {
  const int current = player.player_instance;
  if (current == 0) return;
  if (current >= kPlayerInstanceRows) {
    player.player_instance = 0;
    return;
  }
  const PlayerInstanceInfo& row = kPlayerInstances[current];
  if (player.instance_turns != 0) {
    --player.instance_turns;
    if (row.step) row.step(player);
  }
  // A step may have set or cleared the instance itself. The comparison keeps the old row's end
  // from running in that case.
  if (player.instance_turns == 0 && player.player_instance == current) {
    // Cleared before the end runs, so that an end can start the next row, as slap_end and
    // possess_end do. Clearing it afterwards would wipe out that new row.
    player.player_instance = 0;
    if (row.end) row.end(player);
  }
}
