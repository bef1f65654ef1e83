// Looking out of a creature's eyes (riding along) and taking control of it
// (possession): entering and leaving those views, the possession creature of a lost
// heart, and who counts as controlled. The hand is in creatures/hand.cpp.
#include "core/model_tables.h"
#include "core/local_player.h"
#include "creatures/possession_and_hand.h"

#include "core/GameStructure.h"
#include "core/player.h"
#include "core/records/creature_stats.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "creatures/group.h"
#include "core/records/person.h"
#include "creatures/player_instances.h"
#include "gui/NEWGUI.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/packet_file_state.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "core/settings.h"
#include "gui/side_panel.h"
#include "kernel/player_views.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/LIGHT.h"
#include "render/camera.h"
#include "core/records/light_records.h"
#include "render/eyelens.h"
#include "rooms/barracks.h"
#include "rooms/generation.h"
#include "rooms/room_building.h"
#include "rooms/traps.h"

namespace {

constexpr int kWorkStatePossession = 11;


bool is_food(const Thing& thing) { return thing.thing_class == kThingObject && thing.model == kModelFood; }

// Has to run before the view type or mode is changed, because it keeps the current mode for
// restore_view. The index and creation turn are stored for every player; only the panel and
// dialogs are local.
void take_view(Player& player, const Thing& thing) {
  if (is_local(player.player_number)) {
    set_panel_visible(0);
    close_option_dialogs();
  }
  player.controlled_thing = thing.index;
  player.controlled_thing_turn = thing.creation_turn;
  player.dungeon_view_mode = player.view_mode;
}

void give_light(Thing& thing) {
  // A creature that already has a light gives it up: the possession light takes its place
  // and goes with the possession, and an index written over would hold its record and
  // cache row for the rest of the level.
  if (thing.light != 0) light_delete(thing.light);
  LightDescription light{};
  light.radius = 2560;
  light.intensity = 36;
  light.x = thing.pos.x;
  light.y = thing.pos.y;
  light.z = thing.pos.z;
  const uint16_t index = light_create(light);
  // Stored even when it is 0, so a failed creation leaves the thing without a light and
  // release_possession has nothing to delete.
  thing.light = index;
  if (index == 0) {
    report_error("CRTRCTRL", __LINE__, "Cannot allocate light to new hero");
    return;
  }
  light_set_size_flag(index);
}

void start_lens(const Thing& creature) {
  // The lens belongs to this machine's screen, so only the local owner gets it. Dead creatures and
  // food get none.
  if (creature.thing_class == kThingCreature && is_local(creature.owner))
    eyelens_setup(creature_stats_of(creature.model).lens_effect);
}

// Both cameras go behind the thing, at its eye's distance along the view's angle.
void place_cameras_behind(Player& player, const Thing& thing) {
  const Camera* current = player_camera(player);
  const int32_t angle = current ? current->yaw : 0;
  // The distance is the eye's height above the ground level of the map, not above the creature's
  // feet. With an eye height of 200, z = 300 and yaw 0, the cameras go 500 units lower in y and
  // keep x.
  const int32_t d = creature_stats_of(thing.model).eye_height + thing.pos.z;
  const uint16_t x = static_cast<uint16_t>(thing.pos.x + ((d * angle_sin(angle)) >> 16));
  const uint16_t y = static_cast<uint16_t>(thing.pos.y - ((d * angle_cos(angle)) >> 16));
  // Both cameras are moved, so the place is the same whichever view mode is restored.
  for (uint32_t c : {kCameraIsometric, kCameraFront}) {
    player.cameras[c].x = x;
    player.cameras[c].y = y;
  }
}

void restore_view(Player& player, const Thing& thing) {
  set_player_view_type(player, 1);
  player.flags &= static_cast<uint8_t>(~kPlayerOptionsOverView);
  set_player_view_mode(player, player.dungeon_view_mode);
  place_cameras_behind(player, thing);
}

// The thing changed hands or went: the view returns to the dungeon at map 0, 0.
void fall_back_to_dungeon(Player& player) {
  // Forced, because the rows that leave a creature are uninterruptible and would otherwise refuse
  // to be replaced.
  set_player_instance(player, 0, 1);
  player.controlled_thing = 0;
  player.controlled_thing_turn = 0;
  set_player_view_type(player, 1);
  player.flags &= static_cast<uint8_t>(~kPlayerOptionsOverView);
  set_player_view_mode(player, player.dungeon_view_mode);
  for (uint32_t c : {kCameraIsometric, kCameraFront}) player.cameras[c].x = player.cameras[c].y = 0;
}

// The owner is compared as well as the index, so a creature that has changed sides no longer
// counts as controlled.
bool is_controlled_by(const Player& player, const Thing& thing) {
  return thing.owner == player.player_number && player.controlled_thing == thing.index;
}

// A creature taken over starts at rest, whatever the last one was doing.
void clear_steering(Player& player) { player.steer_sideways = player.steer_turn = player.steer_roll = 0; }

void possess_creature_body(Player& player, Thing& thing) {
  clear_steering(player);
  // The flag goes up before the state is initialised and the speed computed. release_possession
  // lowers it before doing the same two things, so both are worked out under the right kind of
  // control.
  thing.flags |= kThingControlled;
  thing.draw_flags |= kDrawHidden;
  initialise_creature_state(thing);
  set_player_view_type(player, 2);
  if (thing.thing_class == kThingCreature) {
    if (Person* person = person_of(thing)) person->base_speed = static_cast<uint16_t>(get_creature_speed(thing));
    barracks_gather_party(thing);
    // The leader is read after the party has been gathered, so a group formed by that call is
    // regrouped too. A leader index of 0 means there is no group.
    if (const Person* person = person_of(thing); person && group_leader_index(*person) != 0) regroup_creature(thing);
  }
  give_light(thing);
  start_lens(thing);
}

}  // namespace

// Riding along only borrows the view. The controlled flag, state, speed and light stay as they
// were, so the creature goes on acting by itself.
void control_thing_as_passenger(int player, Thing& thing) {
  Player* p = player_get(player);
  const bool rideable = thing.thing_class == kThingCreature || thing.thing_class == kThingDeadCreature || is_food(thing);
  if (p == nullptr || thing.owner != player || !rideable) {
    report_error("CRTRCTRL", __LINE__, "Cannot control creature as passenger (owned by a different player)");
    return;
  }
  take_view(*p, thing);
  set_player_view_type(*p, 3);
  thing.draw_flags |= kDrawHidden;
}

// Returns 1 once the view is taken and 0 when control is refused. possess_end relies on a refusal
// having changed nothing, so the checks come before any write.
int control_creature_directly(int player, Thing& thing) {
  Player* p = player_get(player);
  if (p == nullptr || thing.owner != player) return 0;
  if (is_food(thing)) {
    take_view(*p, thing);
    set_player_view_type(*p, 3);
    thing.draw_flags |= kDrawHidden;
    // Food is an object, and its model number is no creature kind. The camera is therefore raised
    // by an imp's eye height.
    if (Camera* camera = player_camera(*p))
      camera->z = static_cast<uint16_t>(camera->z + creature_stats_of(kImpKind).eye_height);
    return 1;
  }
  if (thing.thing_class != kThingCreature && thing.thing_class != kThingDeadCreature) return 0;
  // The old destination is dropped so that it does not outlive the takeover. A dead creature may
  // have no record, hence the test.
  if (Person* person = person_of(thing)) person->move_target = Coord3d{};
  take_view(*p, thing);
  possess_creature_body(*p, thing);
  return 1;
}

Thing* create_possession_creature(int player, int kind, const Coord3d& pos) {
  Player* p = player_get(player);
  if (p == nullptr) return nullptr;
  Thing* creature = create_creature(pos, kind, player);
  if (creature == nullptr) return nullptr;
  if (Dungeon* d = dungeon_get(player)) {
    // A possession creature is not to count among the dungeon's creatures, so it is taken out of
    // both totals. The tests for more than 0 keep the counts from going below zero.
    if (d->creature_count > 0) --d->creature_count;
    if (kind >= 0 && kind < kDungeonCreatureKinds && d->creatures_of_kind[kind] > 0) --d->creatures_of_kind[kind];
  }
  take_view(*p, *creature);
  clear_steering(*p);
  creature->flags |= kThingControlled;
  creature->draw_flags |= kDrawHidden;
  Person* person = person_of(*creature);
  // This mark makes release_possession delete the creature, so it lives no longer than the
  // possession.
  if (person) person->possession_flags |= 0x02;
  if (person) person->base_speed = static_cast<uint16_t>(get_creature_speed(*creature));
  set_player_view_type(*p, 2);
  initialise_creature_state(*creature);
  give_light(*creature);
  start_lens(*creature);
  return creature;
}

void leave_ride_along(int player, Thing& thing) {
  Player* p = player_get(player);
  if (p == nullptr) return;
  if (!is_controlled_by(*p, thing)) {
    fall_back_to_dungeon(*p);
    return;
  }
  thing.draw_flags &= static_cast<uint8_t>(~kDrawHidden);
  restore_view(*p, thing);
  p->controlled_thing = 0;
  p->controlled_thing_turn = 0;
}

// Undoes possess_creature_body for any thing the player controls. The thing may be deleted at the
// end, so a caller must not use it afterwards.
void release_possession(int player, Thing& thing) {
  Player* p = player_get(player);
  if (p == nullptr) return;
  if (!is_controlled_by(*p, thing)) {
    fall_back_to_dungeon(*p);
    return;
  }
  p->controlled_thing = 0;
  p->controlled_thing_turn = 0;
  thing.flags &= static_cast<uint8_t>(~kThingControlled);
  thing.draw_flags &= static_cast<uint8_t>(~kDrawHidden);
  // Needs the thing's position, so it has to come before any deletion.
  restore_view(*p, thing);
  if (thing.light != 0) {
    light_delete(thing.light);
    // Zeroed so that nobody deletes the same light a second time.
    thing.light = 0;
  }
  // The dead and food have no state, speed or group to put back.
  if (thing.thing_class != kThingCreature) return;
  initialise_creature_state(thing);
  Person* person = person_of(thing);
  if (person) person->base_speed = static_cast<uint16_t>(get_creature_speed(thing));
  if (person && (person->possession_flags & 0x02))
    delete_thing(thing);
  else
    disband_group(thing);
}

void release_possession_on_death(Thing& creature) {
  // Copied first, because the release may delete the creature and the owner is still needed below.
  const int owner = creature.owner;
  Player* p = player_get(owner);
  if (p == nullptr) return;
  release_possession(owner, creature);
  p->instance_target = 0;
  if (is_local(owner)) eyelens_setup(0);
  // A death does not go through leave_step and leave_end, so the zoom, menus and pointer light
  // that leaving would restore are put right here.
  if (Camera* camera = player_camera(*p)) set_camera_zoom(*camera, p->saved_zoom);
  if (is_local(owner)) {
    close_all_dialogs();
    close_menu_by_type(31);
    close_menu_by_type(35);
    close_menu_by_type(32);
    open_main_panel();
    // Copies the shown bit one place up into the remembered bit, after clearing the old one, so
    // the remembered state matches the panel as it is now.
    game.header.flags12 = static_cast<uint8_t>((game.header.flags12 & ~kSidePanelRemembered) |
                                                ((game.header.flags12 & kSidePanelShown) << 1));
  }
  light_turn_on(p->pointer_light);
}

int creature_is_player_controlled(const Thing& creature) {
  if (creature.owner == neutral_player()) return 0;
  const Player* p = player_get(creature.owner);
  if (p == nullptr || p->work_state != kWorkStatePossession) return 0;
  switch (p->player_instance) {
    case kPlayerInstanceNone:
    case kPlayerInstanceEndTransition:
      return p->controlled_thing == creature.index ? 1 : 0;
    // During the entering turns controlled_thing is not yet set; possess_end sets it. The creature
    // is therefore recognised by the instance target.
    case kPlayerInstancePossess:
    case kPlayerInstanceLeaveRideAlong:
      return p->instance_target == creature.index ? 1 : 0;
    default:
      return 0;
  }
}

// The view-distance setting is this machine's own, and what it reveals is synchronised:
// it counts only where no other machine or recording must agree; elsewhere the range is 7.
int view_range_for_thing(const Thing& thing) {
  const Player* owner = player_get(thing.owner);
  // A player who controls nothing has controlled_thing 0, so a thing of index 0 would match; the
  // last test rules that out.
  if (owner == nullptr || owner->controlled_thing != thing.index || thing.index == 0) return 7;
  if ((game.header.network_flags & kNetworkGame) || packet_file::active()) return 7;
  constexpr int kDistances[4] = {15, 20, 25, 30};
  // The mask keeps the setting within the four entries. A third of each is 5, 6, 8 and 10, so the
  // first two settings still give the minimum of 7 and only the last two see further.
  const int v = kDistances[settings.view_distance & 3];
  return v / 3 > 7 ? v / 3 : 7;
}

void end_lens_effect_for_local(Thing& creature) {
  if (is_local(creature.owner)) eyelens_setup(0);
}
