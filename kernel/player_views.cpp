// The view-type turns of a player and the player state operations they share.
// Everything here runs inside process_packets on every machine; what only one machine
// sees (panel, engine window, samples, volumes, the local pointer) is guarded by a
// comparison with the local player.
#include "core/local_player.h"
#include "kernel/player_views.h"

#include <algorithm>

#include "computer/compturn.h"
#include "creatures/creature_kinds.h"
#include "creatures/hand.h"
#include "creatures/instance_info.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "creatures/player_instances.h"
#include "gui/NEWGUI.h"
#include "gui/creature_panel.h"
#include "gui/network_lobby.h"
#include "gui/side_panel.h"
#include "gui/statistics_screen.h"
#include "host/audio.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/cell_things.h"
#include "kernel/objects.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "kernel/thing_update_table.h"
#include "kernel/thing_updates.h"
#include "kernel/work_states.h"
#include "network/KyNetwork.h"
#include "render/LIGHT.h"
#include "render/camera.h"
#include "render/graphic_frames.h"
#include "render/palettes.h"
#include "rooms/HAND.h"
#include "rooms/doors.h"
#include "rooms/workshop.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

constexpr int kHandObjectModel = 37;
// A bit of person_state_flags, set by steer_speeds on the turns when a sideways control is given.
constexpr uint8_t kPersonSidewaysSet = 0x80;


// Index 0 means no thing. A freed slot or a thing of another class also gives nullptr, so a stale
// controlled_thing is ignored by the callers instead of being steered as a creature.
Thing* creature_in_use(uint16_t index) {
  Thing* t = index != 0 ? thing_get(index) : nullptr;
  return t != nullptr && (t->flags & kThingInUse) && t->thing_class == kThingCreature ? t : nullptr;
}

// The window starts at x and keeps its right edge at kPlayWidth, so a larger x narrows the view
// instead of shifting it off the screen.
void switch_local_engine_window(int32_t x) {
  set_engine_window(x, 0, kPlayWidth - x, kPlayHeight);
}

// ---- dungeon view ----

void update_pointer_light(Player& p, const Packet& packet) {
  if (p.pointer_light == 0) return;
  // With the pointer off the map the light goes out, and local_pointer keeps the last position
  // that was on the map.
  if (!(packet.control_bits & kControlMapPosition)) {
    light_turn_off(p.pointer_light);
    return;
  }
  Coord3d pos{packet.pointer_x, packet.pointer_y, 0};
  // The floor height is looked up from pos itself, so x and y must be filled in before z.
  pos.z = static_cast<uint16_t>(get_floor_height(pos));
  if (is_local(p.player_number)) game.turn_state.local_pointer = pos;
  light_turn_on(p.pointer_light);
  light_set_position(p.pointer_light, pos);
}

// ---- possession ----

bool creature_obeys_controls(const Thing& c, const Person& person) {
  // Health of exactly 0 still obeys; only a negative value stops the controls.
  return c.health >= 0 && !(person.hold_flags & kHoldHeldWhileFed) && !(person.person_state_flags & kPersonUnconscious);
}

void steer_speeds(Player& p, Person& person, uint16_t bits) {
  // The limit is the creature's base speed, at most 256, and each turn of a held control moves the
  // speed by a quarter of it. With a base speed of 100 the step is 25, so a standing creature
  // reaches full speed in four turns, and 90 becomes 100, not 115.
  const int32_t v = std::min<int32_t>(person.base_speed, 256);
  if (bits & 0x0004) person.move_speed = static_cast<int16_t>(std::min(person.move_speed + v / 4, v));
  if (bits & 0x0008) person.move_speed = static_cast<int16_t>(std::max(person.move_speed - v / 4, -v));
  if (bits & (0x0004 | 0x0008)) person.person_state_flags |= kPersonSpeedSet;
  // Sideways speed is kept in the player, unlike move_speed, which is in the person, but both
  // share the creature's limit and step.
  int32_t w = p.steer_sideways;
  if (bits & 0x0010) w = std::min(w + v / 4, v);
  if (bits & 0x0020) w = std::max(w - v / 4, -v);
  if (bits & (0x0010 | 0x0020)) {
    p.steer_sideways = static_cast<int16_t>(w);
    person.person_state_flags |= kPersonSidewaysSet;
  }
}

// The target is worked out when the instance starts, from the target kind in its table entry.
// Firing by button and choosing a use-at-once instance both go through here.
void start_instance_at_target(Thing& c, int instance) {
  const uint16_t target = shot_hit_target(c, instance_info[instance].target_kind);
  set_creature_instance(c, instance, target, nullptr);
}

void fire_chosen_instance(Thing& c, const Person& person, uint16_t bits) {
  const int chosen = person.selected_instance;
  // The number indexes instance_info below, so it must be checked first.
  if (!instance_number_valid(chosen)) return;
  // A release starts the instance only when nothing is running and it is available and reset.
  if ((bits & kControlLeftReleased) && person.current_instance == 0 && creature_instance_is_available(c, chosen) &&
      creature_instance_has_reset(c, chosen)) {
    start_instance_at_target(c, chosen);
    return;
  }
  // An instance marked hold starts while the button is down and may be started again over itself;
  // a different running instance blocks it.
  if ((bits & kControlLeftHeld) && instance_info[chosen].hold &&
      (person.current_instance == 0 || person.current_instance == chosen))
    start_instance_at_target(c, chosen);
}

// A divisor or a maximum turn rate of 0 (from a save or the data text) turns nothing.
void mouse_look(Player& p, Thing& c, const Packet& packet) {
  const int32_t divisor = p.mouse_look_divisor;
  const int32_t max_rate = creature_stats_of(c.model).max_turn_rate;
  // The clamp bounds the pitch: row 127 looks level, row 250 gives 219 and row 5 gives -218, which
  // the mask stores as 1830 on the 2048-step circle.
  const int32_t y = std::clamp<int32_t>(packet.pointer_y, 5, 250);
  c.pitch = static_cast<int16_t>(((y - 127) * 227 / 127) & 2047);
  // Pitch is already set here, so looking up and down works even when turning is off. The return
  // also guards the two divisions below.
  if (divisor == 0 || max_rate == 0) return;
  int32_t speed = p.steer_turn;
  // Integer division leaves a dead zone around column 127: with a divisor of 4, offsets up to 3
  // either way give 0. Beyond it, the clamp and scaling add at most 56 to the speed in one turn.
  const int32_t turn = (static_cast<int32_t>(packet.pointer_x) - 127) / divisor;
  if (turn != 0) speed += std::clamp(turn, -32, 32) * 56 / 32;
  // This must come before the roll is computed; it is what keeps the roll within 170 either way.
  speed = std::clamp(speed, -max_rate, max_rate);
  c.heading = static_cast<uint16_t>((c.heading + speed) & 2047);
  p.steer_roll = static_cast<int16_t>(speed * 170 / max_rate);
  // Half the speed carries into the next turn, so turning builds up and dies away smoothly. Under
  // a full push from rest the speeds run 56, 84, 98 unless max_rate cuts them.
  p.steer_turn = static_cast<int16_t>(speed / 2);
}

// ---- leaving ----


bool gaoler_in_use(const Player& p) { return (p.flags & kPlayerInUse) && p.kind == kPlayerKindGaoler; }

// Whether the leaver is the last player left against the others; the others still
// playing then win. The leaver is not counted among them.
bool settle_last_opponent(const Player& leaver) {
  // A player who has already lost decides nothing by leaving.
  if (leaver.victory_state == kVictoryLost) return false;
  int gaolers = 0, lost = 0;
  for (const Player& p : game.players) {
    if (&p == &leaver || !gaoler_in_use(p)) continue;
    ++gaolers;
    if (p.victory_state == kVictoryLost) ++lost;
  }
  // True when exactly one of the others has not lost. With the leaver gone from four players,
  // three remain; if two of them have lost, 3 equals 2 + 1 and the third wins. In a two-player
  // game it is 1 equals 0 + 1.
  if (gaolers == 0 || gaolers != lost + 1) return false;
  for (Player& p : game.players) {
    // Only a player without a result is made the winner; an earlier result is left as it is.
    if (&p == &leaver || !gaoler_in_use(p) || p.victory_state != kVictoryNone) continue;
    // The figures of the level are gathered for the statistics that follow, as any win gathers them.
    if (is_local(p.player_number)) collect_level_statistics();
    p.victory_state = kVictoryWon;
  }
  return true;
}

// Computer players count too, and so does a leaver whose in-use flag has not been cleared yet.
int gaolers_taking_part() {
  int n = 0;
  for (const Player& p : game.players) n += gaoler_in_use(p) ? 1 : 0;
  return n;
}

// quit only adds to leaving the level: quit_game is set when asked for and is not cleared
// otherwise.
void end_local_level(int quit) {
  leave_level = true;
  if (quit) quit_game = true;
}

// ---- pausing ----

bool view_change_running() {
  // One human player in any of these instances is enough to refuse a pause for everybody. 14 and
  // 15 are the ones set_player_view_type starts for view types 5 and 6.
  for (const Player& p : game.players) {
    if (!gaoler_in_use(p) || (p.flags & kPlayerComputer)) continue;
    switch (p.player_instance) {
      case 5: case 6: case 7: case 8: case 13: case 14: case 15: return true;
      default: break;
    }
  }
  return false;
}

void set_pause_volumes(bool paused) {
  // Halved from the settings, not from the current volume, so pausing twice does not quieten the
  // game further and resuming brings back the full value.
  const int sound = paused ? settings.sound_volume / 2 : settings.sound_volume;
  const int music = paused ? settings.music_volume / 2 : settings.music_volume;
  SetSoundMasterVolume(sound);
  SetRedbookVolume(music);
  SetMusicMasterVolume(sound);
}

int first_held_animation(int player) {
  // Only the first thing in the hand decides the animation; an empty hand or a freed thing gives
  // the idle one.
  const Dungeon* d = dungeon_get(player);
  const Thing* held = d != nullptr && d->hand_count > 0 ? thing_get(d->hand_things[0]) : nullptr;
  if (held == nullptr || !(held->flags & kThingInUse)) return kAnimHandIdle;
  return object_is_gold(*held) ? kAnimHandHoldingGold : kAnimHandHold;
}

}  // namespace

void process_dungeon_view(int player) {
  Player* p = player_get(player);
  Packet* packet = p != nullptr ? player_packet(*p) : nullptr;
  if (packet == nullptr) return;
  process_camera_controls(*p, *packet);
  process_player_work_state(player);
  update_pointer_light(*p, *packet);
  process_view_type_action(player, 1);
}

void process_possession_view(int player) {
  Player* p = player_get(player);
  const Packet* packet = p != nullptr ? player_packet(*p) : nullptr;
  if (packet == nullptr) return;
  Thing* c = creature_in_use(p->controlled_thing);
  Person* person = c != nullptr ? person_of(*c) : nullptr;
  // A creature that is gone or does not obey skips only the controls. The view-type actions still
  // run below, so the player can still leave possession.
  if (person != nullptr && creature_obeys_controls(*c, *person)) {
    steer_speeds(*p, *person, packet->control_bits);
    fire_chosen_instance(*c, *person, packet->control_bits);
    mouse_look(*p, *c, *packet);
  }
  process_view_type_action(player, 2);
}

void choose_possession_instance(Player& player, int instance) {
  Thing* c = creature_in_use(player.controlled_thing);
  Person* person = c != nullptr ? person_of(*c) : nullptr;
  if (person == nullptr || !instance_number_valid(instance)) return;
  // An instance not marked use_at_once is only remembered here; fire_chosen_instance starts it
  // later from the button bits in the packet.
  if (!instance_info[instance].use_at_once) {
    person->selected_instance = static_cast<uint8_t>(instance);
    return;
  }
  // A use-at-once instance is dropped, not queued, when another is running or it is not ready, and
  // the earlier selection stays.
  if (person->current_instance != 0 || !creature_instance_is_available(*c, instance) ||
      !creature_instance_has_reset(*c, instance))
    return;
  start_instance_at_target(*c, instance);
  if (is_local(player.player_number)) update_instance_panel_scroll(instance);
}

void process_parchment_view(int player) {
  Player* p = player_get(player);
  const Packet* packet = p != nullptr ? player_packet(*p) : nullptr;
  if (packet == nullptr) return;
  Camera& camera = p->cameras[kCameraParchment];
  // Four pointer steps move the camera three cells, one slab of 768 units. Pointer x 150 gives
  // 384, the middle of the first slab, and 154 gives 1152, the middle of the next. Pointer x 0
  // gives -28288, which the clamp below turns into 0.
  const int64_t x = (int64_t{packet->pointer_x} * 3 - 450) / 4 * 256 + 384;
  const int64_t y = (int64_t{packet->pointer_y} * 3 - 168) / 4 * 256 + 384;
  camera.x = static_cast<uint16_t>(std::clamp<int64_t>(x, 0, 65535));
  camera.y = static_cast<uint16_t>(std::clamp<int64_t>(y, 0, 65535));
  update_pointer_light(*p, *packet);
}

void set_player_view_type(Player& p, int view_type) {
  // Asking for the current view does nothing, so emitters are not stopped and player instances are
  // not started again.
  if (p.view_type == view_type) return;
  p.view_type = static_cast<uint8_t>(view_type);
  p.flags = static_cast<uint8_t>(p.flags & ~kPlayerOptionsOverView);
  const bool local = is_local(p.player_number);
  if (local) {
    game.header.flags13 = static_cast<uint8_t>(game.header.flags13 & ~kOptionsOverPossession);
    stop_all_thing_emitters();
  }
  switch (view_type) {
    case 1:
      set_player_view_mode(p, kViewIsometric);
      if (p.dungeon_view_mode == kViewFront) set_player_view_mode(p, kViewFront);
      if (local) {
        set_panel_visible(remembered_panel_state());
        // The left edge depends on the panel flag, so the panel is settled on the line above
        // first.
        switch_local_engine_window((game.header.flags12 & kSidePanelShown) ? kSidePanelWidth : 0);
      }
      break;
    case 2:
    case 3:
      set_player_view_mode(p, kViewFirstPerson);
      if (local) switch_local_engine_window(0);
      break;
    case 4:
      // Saved because set_player_view_type_raw takes the work state back from this field.
      p.previous_work_state = p.work_state;
      set_player_view_mode(p, kViewParchment);
      break;
    // View types 5 and 6 set no view mode here; they hand over to a player instance, during which
    // set_game_paused refuses if the player is human.
    case 5: set_player_instance(p, 14, 0); break;
    case 6: set_player_instance(p, 15, 0); break;
    default: break;
  }
}

void set_player_view_type_raw(Player& p, int view_type) {
  p.view_type = static_cast<uint8_t>(view_type);
  // The number is stored even when out of range; only 1 to 4 also restore the work state and set a
  // view mode. Unlike set_player_view_type, this does not stop when the view is unchanged.
  if (view_type < 1 || view_type > 4) return;
  p.work_state = p.previous_work_state;
  if (view_type == 1) set_player_view_mode(p, p.dungeon_view_mode == kViewFront ? kViewFront : kViewIsometric);
  else if (view_type == 4) set_player_view_mode(p, kViewParchment);
  else set_player_view_mode(p, kViewFirstPerson);
}

void set_player_work_state(Player& p, int state, int argument) {
  const uint8_t arg = static_cast<uint8_t>(argument);
  // Entering the same state again only swaps the chosen room, trap or door. It must not reach the
  // lines below, or previous_work_state would be overwritten with the current state.
  if (p.work_state == state) {
    if (state == 2) p.room_kind = arg;
    else if (state == 16) p.trap_model = arg;
    else if (state == 18) p.door_model = arg;
    return;
  }
  p.previous_work_state = p.work_state;
  p.work_state = static_cast<uint8_t>(state);
  // Any state outside these four lets go of the controlled thing, after which
  // process_possession_view finds no creature to steer.
  if (state != 10 && state != 11 && state != 12 && state != 15) p.controlled_thing = 0;
  switch (state) {
    case 1: p.hand_active = 1; break;
    case 2: p.room_kind = arg; break;
    case 5: create_player_hand_thing(p); break;
    case 9: {
      Thing* hand = create_object(Coord3d{0, 0, 0}, kHandObjectModel, p.player_number, -1);
      if (hand == nullptr) break;
      // The index must be stored before the animation is set, because set_player_hand_animation
      // finds the hand through it.
      p.hand_thing = hand->index;
      set_player_hand_animation(p, kAnimHandSlapDone, 256);
      remove_creature_from_map(*hand);
      break;
    }
    case 16: p.trap_model = arg; break;
    case 18: p.door_model = arg; break;
    default: break;
  }
}

void create_player_hand_thing(Player& p) {
  Thing* hand = create_object(Coord3d{0, 0, 0}, kHandObjectModel, p.player_number, -1);
  if (hand == nullptr) return;
  p.hand_thing = hand->index;
  // Cleared so that the call below does not take the animation for one already showing and leave
  // the new object without its sprite.
  p.hand_animation = 0;
  set_player_hand_animation(p, first_held_animation(p.player_number), 256);
  take_thing_off_map(*hand);
}

void set_player_hand_animation(Player& p, int animation, int speed) {
  // Until hand_hold_turn is reached only a slap or a recoil gets through, and either one ends the
  // hold. That path skips the comparison below, so the same animation can start afresh.
  if (game.game_turn < p.hand_hold_turn) {
    if (animation != kAnimHandSlap && animation != kAnimHandRecoil) return;
    p.hand_hold_turn = 0;
  } else if (p.hand_animation == static_cast<uint32_t>(animation)) {
    return;
  }
  // Recorded even when there is no hand object to show it on.
  p.hand_animation = static_cast<uint32_t>(animation);
  Thing* hand = p.hand_thing != 0 ? thing_get(p.hand_thing) : nullptr;
  if (hand == nullptr || !(hand->flags & kThingInUse)) return;
  const int draw = (animation == kAnimHandHoldingGold || animation == kAnimHandIdle) ? 0 : 1;
  set_thing_sprite_animation(*hand, animation, speed, 300, draw, 0, 2);
  const Dungeon* d = dungeon_get(p.player_number);
  const Thing* held = d != nullptr && d->hand_count > 0 ? thing_get(d->hand_things[0]) : nullptr;
  set_hand_graphic_for_thing(p.player_number, held);
}

int place_door(int x, int y, int player, int model, int allowed) {
  Dungeon* d = dungeon_get(player);
  Player* p = player_get(player);
  // The model is checked before it indexes door_crates. These failures are silent, while a refused
  // position below also plays a sample for the local player.
  if (d == nullptr || p == nullptr || model < 1 || model > 4 || d->door_crates[model] == 0) return 0;
  if (!allowed || x < 0 || y < 0 || x > 254 || y > 254) {
    if (is_local(p->player_number)) play_non_3d_sample(119);
    return 0;
  }
  // Any cell of a slab places the door at the slab's middle: x 10 gives slab 3 and position 2688,
  // inside cell 10. The limit of 254 is the last cell of 85 slabs of three.
  const int sx = x / 3, sy = y / 3;
  const Coord3d pos{static_cast<uint16_t>(sx * 768 + 384), static_cast<uint16_t>(sy * 768 + 384), 0};
  // The door is created before a crate is taken, so a failed creation costs the player nothing.
  if (create_door(pos, model, get_door_orientation(x, y, player), player, 0) == nullptr) return 0;
  update_rooms_around_slab(sx, sy);
  // The box in the workshop goes only when the dungeon's own count gave up a crate, which keeps
  // the two in step.
  if (remove_crate_from_dungeon(player, kThingDoor, model)) take_crate_from_workshop(player, door_box_model[model]);
  d->placed_timer = 192;
  if (is_local(p->player_number)) play_non_3d_sample(117);
  // Dead creatures on the slab's nine cells are deleted once the door stands there.
  for (int cy = sy * 3; cy < sy * 3 + 3; ++cy)
    for (int cx = sx * 3; cx < sx * 3 + 3; ++cx)
      walk_cell_things(cx, cy, [](Thing& t) {
        if (t.thing_class == kThingDeadCreature) delete_thing(t);
        return false;
      });
  return 1;
}

void player_leave_game(Player& p, int quit) {
  if (!network_game()) {
    p.flags = static_cast<uint8_t>(p.flags & ~kPlayerInUse);
    if (is_local(p.player_number)) end_local_level(quit);
    return;
  }
  // Must run while the in-use flags are still untouched, since it counts the players by them.
  const bool last_opponent = settle_last_opponent(p);
  // Read before KyNetwork_Stop, because the answer is needed again in the loop after it.
  const bool com_link = network_service_is_com() != 0;
  // Another machine's player leaves and the game goes on here: without a result the computer takes
  // over the player, with one the slot is simply freed.
  if (!is_local(p.player_number) && !com_link && !last_opponent) {
    if (p.victory_state == kVictoryNone) {
      p.flags |= kPlayerComputer;
      toggle_computer_assist(p.player_number);
    } else {
      p.flags = static_cast<uint8_t>(p.flags & ~kPlayerInUse);
    }
    return;
  }
  Player* local = player_get(local_player_number);
  // The network is kept for a return to its screen only when the last opponent left and others
  // still take part; otherwise it is stopped.
  if (last_opponent && gaolers_taking_part() > 1 && local != nullptr) local->flags2 |= kPlayerBackToNetworkScreen;
  else KyNetwork_Stop();
  end_local_level(quit);
  for (Player& other : game.players) {
    // Over a COM link every player in use is removed and marked as having left; otherwise only the
    // leaver is removed.
    if (!(other.flags & kPlayerInUse) || (!com_link && &other != &p)) continue;
    other.flags = static_cast<uint8_t>(other.flags & ~kPlayerInUse);
    if (com_link) other.leave_flags |= kPlayerLeftLevel;
  }
}

void set_game_paused(int pause, int menu) {
  if (view_change_running()) return;
  uint8_t flags = static_cast<uint8_t>(pause ? (game.header.flags12 | kGamePaused) : (game.header.flags12 & ~kGamePaused));
  // menu matters only when pausing; resuming leaves the silent flag as it was.
  if (pause) flags = static_cast<uint8_t>(menu ? (flags | kGamePausedSilently) : (flags & ~kGamePausedSilently));
  game.header.flags12 = flags;
  if (!sound_off) set_pause_volumes(pause != 0);
  Player* local = player_get(local_player_number);
  // A special palette is dropped on pausing and is not put back here on resuming.
  if (pause && local != nullptr && (local->flags2 & kPlayerSpecialPalette)) {
    set_player_palette(*local, kPaletteMain);
    local->flags2 = static_cast<uint8_t>(local->flags2 & ~kPlayerSpecialPalette);
  }
}
