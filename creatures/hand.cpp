// The hand: the list of up to 8 held things (newest first), what the hand may take,
// picking up and dropping, gold given to a creature or dropped as coins, taking
// things off the map and the links between a dragged thing and its dragger.
#include "creatures/hand.h"

#include <algorithm>
#include <cstring>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/Anger.h"
#include "core/map_coords.h"
#include "creatures/combat_states.h"
#include "creatures/creature_states.h"
#include "core/records/creature_stats.h"
#include "creatures/damage_and_death.h"
#include "core/game_rules.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "creatures/player_instances.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/objects.h"
#include "kernel/player_views.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/graphic_frames.h"
#include "rooms/HAND.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/collide.h"

namespace {

constexpr int kCoins = 8;
constexpr int kFoodGraphic = 819;

bool is_off_map(const Thing& t) { return (t.flags & kThingInLimbo) || (t.move_flags & kMoveCarriedOff); }

int hand_count(const Dungeon& d) { return std::min<int>(d.hand_count, kDungeonHandSize); }

// The state that decides, or the one it walks on to.
int deciding_state(const Thing& creature) {
  return creature.state == kStateMoveToPosition ? creature.pending_state : creature.state;
}

bool captivity_state(int s) { return s >= kStateArriveAtPrison && s <= kStateBeingTortured; }
bool temple_state(int s) {
  return s == kStateSinkInTemplePool || s == kStateBeingSacrificed || s == kStateSacrificeResult;
}

bool work_room_belongs_to(const Thing& creature, int player) {
  const Person* person = person_of(creature);
  const Room* room = person ? room_get(person->work_room) : nullptr;
  return room != nullptr && room->owner == player;
}

bool armageddon_under_way() {
  const int32_t cast = game.program_values.armageddon_start_turn;
  return cast != 0 && int64_t{game.game_turn} - cast >= game_rules::armageddon_pick_up_delay();
}

bool unconscious(const Thing& t) {
  const Person* p = person_of(t);
  return t.state == kStateUnconscious || (p && (p->person_state_flags & kPersonUnconscious));
}

bool being_teleported(const Thing& t) {
  const Person* p = person_of(t);
  return p && (p->hold_flags & 0x04);
}

bool drag_linked(const Thing& t) {
  const Person* p = person_of(t);
  return (p && p->drag_link != 0) || (t.move_flags & kMoveBeingDragged);
}

}  // namespace

int thing_is_pickable_by_player(const Thing& thing, int player) {
  if (thing.thing_class == kThingObject) return object_is_pickable_by_player(thing, player) ? 1 : 0;
  if (thing.thing_class != kThingCreature) return 0;
  if (armageddon_under_way() || unconscious(thing) || is_off_map(thing) || thing.health <= 0) return 0;
  if (drag_linked(thing) || being_teleported(thing)) return 0;
  const int s = deciding_state(thing);
  if (temple_state(s)) return 0;
  if (thing.owner == player) return !captivity_state(s) || work_room_belongs_to(thing, player);
  return captivity_state(s) && work_room_belongs_to(thing, player);
}

int thing_is_pickable_simple(const Thing& thing, int player) {
  if (thing.thing_class == kThingObject) return object_is_pickable_by_player(thing, player) ? 1 : 0;
  if (thing.thing_class != kThingCreature || thing.owner != player) return 0;
  if (armageddon_under_way() || unconscious(thing) || is_off_map(thing) || thing.health <= 0) return 0;
  return temple_state(deciding_state(thing)) ? 0 : 1;
}

int own_thing_is_pickable_by_player(const Thing& thing, int player) {
  if (thing.owner != player) return 0;
  if (thing.thing_class == kThingObject) return thing.model == kModelFood ? 1 : 0;
  if (thing.thing_class != kThingCreature) return 0;
  if (unconscious(thing) || is_off_map(thing) || being_teleported(thing)) return 0;
  const int s = deciding_state(thing);
  if (temple_state(s)) return 0;
  return !captivity_state(s) || work_room_belongs_to(thing, player);
}

int own_creature_can_be_handled(const Thing& thing, int player) {
  if (thing.owner != player || thing.thing_class != kThingCreature) return 0;
  if (unconscious(thing) || is_off_map(thing)) return 0;
  return temple_state(deciding_state(thing)) ? 0 : 1;
}

void remove_creature_from_map(Thing& creature) {
  remove_thing_from_mapwho(creature);
  creature.draw_flags |= kDrawHidden;
  creature.flags |= kThingInLimbo;
}

void return_creature_to_map(Thing& creature) {
  creature.flags &= static_cast<uint8_t>(~kThingInLimbo);
  creature.draw_flags &= static_cast<uint8_t>(~kDrawHidden);
  place_thing_in_mapwho(creature);
}

void take_thing_off_map(Thing& thing) {
  remove_thing_from_mapwho(thing);
  thing.draw_flags |= kDrawHidden;
  thing.move_flags |= kMoveCarriedOff;
}

void put_thing_back_on_map(Thing& thing) {
  thing.move_flags &= static_cast<uint8_t>(~kMoveCarriedOff);
  thing.draw_flags &= static_cast<uint8_t>(~kDrawHidden);
  place_thing_in_mapwho(thing);
}

int add_thing_to_hand(Thing& thing, int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || d->hand_count > kDungeonHandSize - 1) return 0;
  if (d->hand_things[0] != 0)
    std::memmove(&d->hand_things[1], &d->hand_things[0], 2 * (kDungeonHandSize - 1));
  ++d->hand_count;
  d->hand_things[0] = thing.index;
  if (thing.thing_class == kThingCreature) {
    creature_remove_all_attackers(thing);
    if (thing.owner == local_player_number) thing_play_creature_sound(thing, 5, 3, 1);
  }
  return 1;
}

int put_thing_in_player_hand(uint16_t index, int player) {
  Player* p = player_get(player);
  Dungeon* d = dungeon_get(player);
  Thing* thing = thing_get(index);
  if (p == nullptr || d == nullptr || thing == nullptr) return 0;
  if (p->hand_thing == 0) create_player_hand_thing(*p);
  if (d->hand_count > kDungeonHandSize - 1) return 0;
  p->instance_target = thing->index;
  p->instance_target_turn = static_cast<int32_t>(thing->creation_turn);
  set_player_instance(*p, kPlayerInstanceGrab, 0);
  if (thing->thing_class == kThingCreature) clear_creature_instance(*thing);
  return 1;
}

int pick_up_thing_by_hand(uint16_t index, int player) {
  Thing* thing = thing_get(index);
  const bool pickable = thing != nullptr && !is_off_map(*thing) &&
                        (thing->thing_class == kThingCreature ||
                         (thing->thing_class == kThingObject && object_is_pickable_by_player(*thing, player)));
  if (!pickable) {
    report_error("CRTRCTRL", __LINE__, "INVALID THING FOR HAND");
    return 0;
  }
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || d->hand_count > kDungeonHandSize - 1) return 0;
  if (thing->thing_class == kThingCreature) {
    clear_creature_instance(*thing);
    if (!external_set_creature_state(*thing, kStateInHand)) return 0;
    set_thing_sprite_animation(*thing, creature_anim_sprite(*thing, 9), 256, thing->sprite_size, 0, 0, 2);
  }
  add_thing_to_hand(*thing, player);
  remove_thing_from_mapwho(*thing);
  thing->draw_flags |= kDrawHidden;
  thing->flags |= kThingInLimbo;
  return 1;
}

namespace {

bool cell_in_map(int x, int y) { return x >= 0 && x <= 255 && y >= 0 && y <= 255; }

bool drop_allowed(const Thing& thing, int x, int y, int player) {
  if (!cell_in_map(x, y)) return false;
  if (!can_drop_thing_at_cell(x, y, player, thing.thing_class == kThingCreature && thing.model == kImpKind)) return false;
  Coord3d at = cell_centre(x, y);
  at.z = static_cast<uint16_t>(get_thing_height_at(thing, at));
  return !thing_collides_with_map_at(thing, at);
}

Thing* creature_under_pointer(const Player& p) {
  Thing* u = thing_get(p.pointer_thing);
  return (u != nullptr && u->thing_class == kThingCreature && u->model != kImpKind) ? u : nullptr;
}

void put_down(Thing& thing, int x, int y, int player) {
  Coord3d at = cell_centre(x, y);
  const int32_t floor = static_cast<int32_t>(get_floor_height(at));
  const int32_t ceiling = static_cast<int32_t>(get_ceiling_height(at));
  at.z = static_cast<uint16_t>(floor + std::clamp<int32_t>(ceiling - floor, 0, 768));
  thing.pos = at;
  thing.flags &= static_cast<uint8_t>(~kThingInLimbo);
  thing.draw_flags &= static_cast<uint8_t>(~kDrawHidden);
  place_thing_in_mapwho(thing);
  if (thing.thing_class == kThingCreature) {
    cleanup_and_set_creature_state(thing, kStateDroppedByHand);
    thing_stop_creature_sound(thing, 5);
    thing_play_creature_sound(thing, 6, 3, 0);
    if (Dungeon* d = dungeon_get(player)) d->last_slap_turn = static_cast<int32_t>(game.game_turn);
    return;
  }
  if (thing.thing_class == kThingObject) {
    if (thing.model == kModelFood) set_thing_sprite_animation(thing, kFoodGraphic, 256, thing.sprite_size, 0, 0, 2);
    thing.pending_state = thing.state;
    thing.state = 4;
  }
}

void take_first_out_of_hand(Player& p, Dungeon& d, int update) {
  const int count = hand_count(d);
  if (count == 1) set_player_instance(p, kPlayerInstanceRelease, 0);
  std::memmove(&d.hand_things[0], &d.hand_things[1], 2 * (kDungeonHandSize - 1));
  d.hand_things[kDungeonHandSize - 1] = 0;
  d.hand_count = static_cast<uint8_t>(std::max(count - 1, 0));
  if (update) set_hand_graphic_for_thing(p.player_number, thing_get(d.hand_things[0]));
}

}  // namespace

int creature_can_be_dropped_at(const Thing& creature, int cell_x, int cell_y, int player) {
  return drop_allowed(creature, cell_x, cell_y, player) ? 1 : 0;
}

int drop_thing_from_hand(int player, int cell_x, int cell_y, int update) {
  Player* p = player_get(player);
  Dungeon* d = dungeon_get(player);
  if (p == nullptr || d == nullptr || hand_count(*d) == 0) return 0;
  Thing* thing = thing_get(d->hand_things[0]);
  if (thing == nullptr) {
    take_first_out_of_hand(*p, *d, update);
    return 0;
  }
  if (!drop_allowed(*thing, cell_x, cell_y, player)) return 0;
  Thing* under = creature_under_pointer(*p);
  if (thing->thing_class == kThingObject && object_is_gold(*thing)) {
    if (under != nullptr) {
      give_gold_to_creature(player, *thing, *under);
    } else {
      drop_gold_coins(cell_centre(cell_x, cell_y), thing_gold(*thing), player);
      if (player == local_player_number) play_non_3d_sample(88);
    }
    delete_thing(*thing);
  } else if (thing->thing_class == kThingObject && thing->model == kModelFood && under != nullptr) {
    creature_eat_food(*thing, *under);
  } else {
    put_down(*thing, cell_x, cell_y, player);
  }
  take_first_out_of_hand(*p, *d, update);
  return 1;
}

int give_gold_to_creature(int player, Thing&, Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr) return 1;
  Coord3d at = creature.pos;
  at.z = static_cast<uint16_t>(get_ceiling_height(at));
  const int s = deciding_state(creature);
  const bool pay = s == kStateGoToTreasuryForPay || s == kStateTakePay;
  if (pay) {
    if (person->owed_pay != 0) --person->owed_pay;
    initialise_creature_state(creature);
  }
  drop_gold_coins(at, 0, player);
  if (!pay && person->pay_scratch < 255) ++person->pay_scratch;
  add_creature_anger_all(creature, creature_stats_of(creature.model).anger_going_to_pay);
  set_creature_anger_all(creature, 0);
  if (can_change_creature_state(creature, creature.state, kStateCelebrate) &&
      external_set_creature_state(creature, kStateCelebrate))
    person->state_timer = 50;
  return 1;
}

void drop_gold_coins(const Coord3d& pos, int32_t gold, int player) {
  Coord3d at = pos;
  at.z = static_cast<uint16_t>(get_ceiling_height(pos) - game_random(128));
  for (int i = 0; i < kCoins; ++i) {
    Coord3d here = at;
    if (i > 0) {
      const int32_t angle = static_cast<int32_t>(game_random(2048));
      here.x = static_cast<uint16_t>(here.x + ((angle_sin(angle) * 127) >> 16));
      here.y = static_cast<uint16_t>(here.y + ((-((angle_cos(angle) * 127) >> 8)) >> 8));
    }
    Thing* coin = create_object(here, kModelSpilledGold, static_cast<uint16_t>(player), -1);
    if (coin == nullptr) break;
    if (i == 0) {
      set_thing_gold(*coin, gold);
      continue;
    }
    set_thing_gold(*coin, 0);
    const int32_t d = coin->fall_acceleration;
    if (d != 0) {
      const int32_t r = static_cast<int32_t>(game_random(0) % static_cast<uint32_t>(d));
      coin->fall_acceleration = static_cast<uint8_t>(d + r - d / 2);
    }
  }
  if (Player* p = player_get(player)) {
    set_player_hand_animation(*p, kAnimHandIdle, 256);
    p->hand_hold_turn = game.game_turn + 16;
  }
}

void set_drag_link(Thing& dragged, Thing& dragger) {
  Person* r = person_of(dragger);
  Person* d = person_of(dragged);
  if (r != nullptr && r->drag_link != 0) {
    report_error("CRTRCTRL", __LINE__, "Thing is already dragging something");
    return;
  }
  if (d != nullptr && d->drag_link != 0) {
    report_error("CRTRCTRL", __LINE__, "Thing is already dragged by something");
    return;
  }
  if (r) r->drag_link = dragged.index;
  if (d) d->drag_link = dragger.index;
  dragged.move_flags |= kMoveBeingDragged;
}

void clear_drag_link(Thing& dragged, Thing& dragger) {
  Person* r = person_of(dragger);
  Person* d = person_of(dragged);
  if (r == nullptr || r->drag_link == 0) {
    report_error("CRTRCTRL", __LINE__, "Thing is not dragging something");
    return;
  }
  if (d != nullptr && d->drag_link == 0) {
    report_error("CRTRCTRL", __LINE__, "Thing is not dragged by something");
    return;
  }
  r->drag_link = 0;
  if (d) d->drag_link = 0;
  dragged.move_flags &= static_cast<uint8_t>(~kMoveBeingDragged);
}

namespace {

void free_captive(Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr) return;
  person->person_state_flags &= static_cast<uint8_t>(~(kPersonUnconscious | kPersonCaptive));
  person->unconscious_turns = 0;
  if (!(creature.move_flags & kMoveBeingDragged)) return;
  Thing* dragger = thing_get(person->drag_link);
  if (dragger != nullptr) {
    clear_drag_link(creature, *dragger);
    return;
  }
  report_error("CRTRCTRL", __LINE__, "Thing is not dragging something");
  person->drag_link = 0;
  creature.move_flags &= static_cast<uint8_t>(~kMoveBeingDragged);
}

}  // namespace

void clear_drag_links(Thing& creature) {
  free_captive(creature);
  initialise_creature_state(creature);
}

void clear_drag_links_of_dragged(Thing& creature) { free_captive(creature); }
