// Heroes: which Gaoler a hero attacks and how it carries out its party's objective,
// carrying stolen gold home or into a hero gate, and tunnellers choosing a dungeon.
#include <algorithm>
#include <cstdio>

#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/combat_states.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/fight_record.h"
#include "core/game_rules.h"
#include "creatures/GOOD.h"
#include "creatures/death.h"
#include "creatures/hand.h"
#include "creatures/instances.h"
#include "creatures/life_helpers.h"
#include "core/records/person.h"
#include "creatures/selection_and_discovery.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "rooms/EVENTS.h"
#include "rooms/ROOM.h"
#include "rooms/room_kinds.h"
#include "rooms/room_workers.h"
#include "script/Scrsupp.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"

namespace {

using creature_life::random_step;
using creature_life::turn;
using creature_life::turns_since_above;

constexpr const char* kModule = "GOOD";
// Sentinel kept in the byte that holds the target player. Valid players here are 0 to 4. Because
// 255 has its high bit set, the 0x80 test in tunneller_chooses_target_state also catches it.
constexpr uint8_t kNoTarget = 255;

// pursue_objective switches on these values. Its default branch serves kAttackEnemies together
// with any value not listed here, so an unknown objective makes the hero hunt creatures and imps.
// The other objectives fall back to kAttackDungeonHeart when they cannot be started.
enum Objective : uint8_t {
  kAttackRooms = 1,
  kAttackEnemies = 2,
  kAttackDungeonHeart = 3,
  kStealGold = 4,
};

Thing* heart_of(int player) {
  const Dungeon* d = dungeon_get(player);
  return d != nullptr ? thing_get(d->heart_thing) : nullptr;
}

// A target must be a player in use of Gaoler kind, with a heart that exists, is not in state 3 and
// can be reached by this particular hero. The answer therefore depends on where the hero stands
// and may change as paths open or close.
bool player_can_be_targeted(Thing& hero, int p) {
  const Player* player = player_get(p);
  if (player == nullptr || !(player->flags & kPlayerInUse) || player->kind != kPlayerKindGaoler) return false;
  Thing* heart = heart_of(p);
  return heart != nullptr && heart->state != 3 && creature_has_path_to(hero, heart->pos, 0);
}

// Players are tried in ascending order, so the lowest-numbered reachable one wins. With none, the
// result is kNoTarget, which still fits the byte the callers store it in.
int first_targetable_player(Thing& hero) {
  for (int p = 0; p <= 4; ++p)
    if (player_can_be_targeted(hero, p)) return p;
  return kNoTarget;
}

// Sends the creature to the spot where the target is now. The pending state is written only after
// the move has been set up, so a failed attempt leaves the old one in place.
bool move_to_thing(Thing& c, const Thing& target, int pending) {
  if (!setup_person_move_to_coord(c, target.pos, 0)) return false;
  c.pending_state = uint8_t(pending);
  return true;
}

bool on_map(const Thing& t) { return !(t.flags & kThingInLimbo) && !(t.move_flags & kMoveCarriedOff); }

// A random member of an owner list that is on the map and reachable.
Thing* random_reachable_in_list(Thing& hero, uint16_t head) {
  // Candidates are gathered first and one is drawn afterwards, which gives every collected member
  // the same chance. Collection stops at 256 entries to stay inside the array, and the guard ends
  // the walk even if the links form a loop.
  uint16_t found[256];
  int n = 0;
  uint32_t index = head;
  for (int guard = 0; index != 0 && guard < kThingSlots && n < 256; ++guard) {
    Thing* t = thing_get(index);
    if (t == nullptr || person_of(*t) == nullptr) break;
    if (on_map(*t) && creature_has_path_to(hero, t->pos, 0)) found[n++] = t->index;
    index = person_of(*t)->owner_list_next;
  }
  // The empty case must be settled before the draw, since there is no valid index into an empty
  // array.
  return n == 0 ? nullptr : thing_get(found[game_random(uint32_t(n))]);
}

void announce_room_attack(const Room& room) {
  // Converts a cell to map units, 256 to a cell, with 128 added to hit its middle: cell 10 becomes
  // 2688.
  create_event(room.centre_x * 256 + 128, room.centre_y * 256 + 128, kEventKindRoomAttacked, room.owner, 0);
  if (room.owner == local_player_number) play_announcer_message(15, 400, 0);
}

// The random point serves only as a test that the room can be entered; setup_move_into_room is
// given the room, not the point. The attack is announced after the last check that can fail, so an
// attempt that comes to nothing raises no event.
bool attack_rooms(Thing& hero, int t) {
  Room* room = find_nearest_room_except_kinds(hero, t, kRoomHeart, kRoomEntrance, 1);
  Coord3d point{};
  if (room == nullptr || !find_random_point_in_room_for_creature(hero, room, &point) ||
      !creature_has_path_to(hero, point, 1) || !setup_move_into_room(hero, *room, 1))
    return false;
  announce_room_attack(*room);
  hero.pending_state = kStateHeroDamageRoom;
  person_of(hero)->job_room = room->index;
  return true;
}

// Starts combat with the heart, or reports a level error and leaves the hero's state alone. It
// returns nothing because this is the last resort of pursue_objective: there is no further
// objective to fall back to.
void attack_heart(Thing& hero, int t) {
  const Player* player = player_get(t);
  Thing* heart = heart_of(t);
  if (t >= 0 && t <= 4 && t != hero.owner && player != nullptr && (player->flags & kPlayerInUse) && heart != nullptr) {
    start_object_combat(hero, *heart);
    return;
  }
  char text[80];
  std::snprintf(text, sizeof text, "Level design error - Player %d should have lost by now", t);
  report_error(kModule, __LINE__, text);
}

bool steal_or_carry_home(Thing& hero, int t) {
  // Below its gold_hold the hero goes for more gold; at or above it, the load is taken to a hero
  // gate. With a gold_hold of 500, a hero carrying 499 still goes stealing.
  if (thing_gold(hero) < creature_stats_of(hero.model).gold_hold) return hero_go_steal_gold(hero, t) != 0;
  Thing* gate = find_hero_gate(hero);
  if (gate == nullptr || !setup_person_move_to_cell(hero, gate->pos.x >> 8, gate->pos.y >> 8, 0)) return false;
  // On arrival this state does not pick anything up: it empties the hero's gold and takes the hero
  // off the map at the gate.
  hero.pending_state = kStateHeroPicksUpObject;
  return true;
}

bool attack_creatures(Thing& hero, int t) {
  // An odd draw tries the player's creatures first. An even draw, or a failure to find or reach a
  // creature, goes on to the imps, so false means that no imp could be approached either.
  if (game_random(0) & 1) {
    const Dungeon* d = dungeon_get(t);
    Thing* victim = d != nullptr ? random_reachable_in_list(hero, d->creature_list) : nullptr;
    if (victim != nullptr && move_to_thing(hero, *victim, kStateHeroChoosesTarget)) return true;
  }
  return hero_go_attack_imps(hero, t) != 0;
}

// A failed attempt only changes the objective. The heart attack itself starts on a later call,
// when the switch sees the new value.
void pursue_objective(Thing& hero, Person& p, int t) {
  switch (p.objective) {
    case kAttackRooms:
      if (!attack_rooms(hero, t)) p.objective = kAttackDungeonHeart;
      break;
    case kAttackDungeonHeart:
      attack_heart(hero, t);
      break;
    case kStealGold:
      if (!steal_or_carry_home(hero, t)) p.objective = kAttackDungeonHeart;
      break;
    default:
      if (!attack_creatures(hero, t)) p.objective = kAttackDungeonHeart;
      break;
  }
}

// Without a target: a scan of players 0..4 at most every 64 turns, once a request
// (raised every 400 turns) is pending.
void look_for_target(Thing& hero, Person& p) {
  if (turns_since_above(hero_request_turn(p), 400)) {
    set_hero_request_turn(p, turn());
    set_hero_target_flag(p, 1, 1);
  }
  if (turns_since_above(hero_scan_turn(p), 64)) {
    set_hero_scan_turn(p, turn());
    if (hero_target_flag(p, 1) || hero_target_flag(p, 0)) {
      // Both flags are cleared before the scan and whatever its result, so a scan that finds
      // nobody is not repeated until a flag is raised again.
      set_hero_target_flag(p, 0, 0);
      set_hero_target_flag(p, 1, 0);
      set_hero_target_player(p, uint8_t(first_targetable_player(hero)));
    }
  }
  // With no target and no random step possible, the choice is put off for 16 turns. Set on turn
  // 1000, objective_turn becomes 1016, and until then hero_chooses_target_state does no more than
  // try random steps.
  if (hero_target_player(p) == kNoTarget && !random_step(hero, kStateHeroChoosesTarget))
    p.objective_turn = int32_t(turn() + 16);
}

// Searches the things on the creature's own cell. A negative number accepts any hero gate;
// otherwise the gate's class_data[0] must match it.
Thing* hero_gate_on_cell(const Thing& c, int number) {
  uint32_t index = map_first_thing(map_element_of(c.pos));
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(index);
    if (t == nullptr) break;
    index = t->mapwho_next;
    if (t->thing_class == kThingObject && t->model == kModelHeroGate && (number < 0 || t->class_data[0] == number))
      return t;
  }
  return nullptr;
}

}  // namespace

int hero_chooses_target_state(Thing& hero) {
  Person* p = person_of(hero);
  // Nothing is chosen until two turns after state_sound_turn: with a stamp of 500, the first turn
  // that gets past this line is 502.
  if (p == nullptr || turn() <= p->state_sound_turn + 1) return 1;
  if (int32_t(turn()) < p->objective_turn) {
    random_step(hero, kStateHeroChoosesTarget);
    return 1;
  }
  if (hero_target_player(*p) > 4 && hero_target_player(*p) != kNoTarget) {
    report_error(kModule, __LINE__, "Hero target player out of range");
    set_hero_target_player(*p, kNoTarget);
  }
  if (hero_target_player(*p) != kNoTarget) {
    const Player* target = player_get(hero_target_player(*p));
    if (target == nullptr || target->victory_state == kVictoryLost) {
      // Clearing the target here leads straight into look_for_target below, in the same call.
      set_hero_target_player(*p, kNoTarget);
    } else if (turns_since_above(hero_request_turn(*p), 400)) {
      if (!player_can_be_targeted(hero, hero_target_player(*p))) set_hero_target_player(*p, kNoTarget);
    } else if (random_step(hero, kStateHeroChoosesTarget)) {
      return 1;
    }
  }
  if (hero_target_player(*p) == kNoTarget) {
    look_for_target(hero, *p);
    return 1;
  }
  pursue_objective(hero, *p, hero_target_player(*p));
  return 1;
}

// Picks at random among the player's treasuries that hold something and whose centre the hero can
// reach. Returns 0 if there is none or the move fails, on which pursue_objective turns the hero
// against the heart. The hero needs a person record, as the chosen room is stored in it.
int hero_go_steal_gold(Thing& hero, int player) {
  uint16_t rooms[kRoomSlots];
  int n = 0;
  for (Room* r = first_player_room_of_kind(player, kRoomTreasure); r != nullptr && n < kRoomSlots;
       r = r->next_of_kind ? room_get(r->next_of_kind) : nullptr) {
    const Coord3d centre{uint16_t(r->centre_x * 256 + 128), uint16_t(r->centre_y * 256 + 128), 0};
    if (r->used_capacity > 0 && creature_has_path_to(hero, centre, 0)) rooms[n++] = r->index;
  }
  if (n == 0) return 0;
  Room* room = room_get(rooms[game_random(uint32_t(n))]);
  if (!setup_person_move_to_cell(hero, room->centre_x, room->centre_y, 0)) return 0;
  hero.pending_state = kStateHeroGoToStealGold;
  person_of(hero)->job_room = room->index;
  return 1;
}

int hero_go_attack_imps(Thing& hero, int player) {
  const Dungeon* d = dungeon_get(player);
  Thing* imp = d != nullptr ? random_reachable_in_list(hero, d->imp_list) : nullptr;
  return imp != nullptr && move_to_thing(hero, *imp, kStateHeroChoosesTarget) ? 1 : 0;
}

// Returns the first gate in the object list to which a route can be set up, which need not be the
// nearest. Null means there is no gate or no route to one.
Thing* find_hero_gate(Thing& creature) {
  const ThingList* list = thing_list_get(thing_class_list(kThingObject));
  uint32_t index = list ? uint32_t(list->head) : 0;
  for (int guard = 0; index != 0 && guard < kThingSlots; ++guard) {
    Thing* t = thing_get(index);
    if (t == nullptr) break;
    index = t->class_next;
    if (t->model == kModelHeroGate && init_creature_route_to(creature, t->pos, 0)) return t;
  }
  return nullptr;
}

// The target is stored before the tunnelling starts because tunneller_chooses_target_state, which
// runs on arrival, reads it to decide what comes next.
int hero_tunnel_to_dungeon(Thing& creature, int player, const Coord3d& pos) {
  if (Person* person = person_of(creature)) set_hero_target_player(*person, uint8_t(player));
  setup_person_tunnel_to_cell(creature, pos.x >> 8, pos.y >> 8);
  creature.pending_state = kStateTunnellerChoosesTarget;
  return 1;
}

// Passing kNoTarget as the player makes the arrival state hand the creature to
// send_tunneller_to_best_dungeon.
int hero_tunnel_to_position(Thing& creature, const Coord3d& pos) { return hero_tunnel_to_dungeon(creature, kNoTarget, pos); }

void hero_record_visited_cell(Thing& creature) {
  Person* p = person_of(creature);
  // The history shares its bytes with a hero's target stamps, which rule in state 34.
  const int state = creature.state == kStateMoveToPosition ? creature.pending_state : creature.state;
  if (p == nullptr || state == kStateHeroChoosesTarget) return;
  // Shifts from the oldest end so that no entry is overwritten before it is copied; the fifth and
  // oldest is dropped. Entry 0 then takes the current cell as y * 256 + x: x 10, y 3 gives 778.
  for (int i = 4; i > 0; --i) set_tunneller_history_cell(*p, i, tunneller_history_cell(*p, i - 1));
  set_tunneller_history_cell(*p, 0, uint16_t(((creature.pos.y >> 8) << 8) | (creature.pos.x >> 8)));
}

// Walks the hero to the heart of its own owner, where hero_goes_to_position_state starts unloading
// its gold. Without a heart or a route, the creature is given a fresh state instead.
int hero_goes_to_thing_state(Thing& hero) {
  const Thing* heart = heart_of(hero.owner);
  if (heart == nullptr || !setup_person_move_to_cell(hero, heart->pos.x >> 8, heart->pos.y >> 8, 0)) {
    initialise_creature_state(hero);
    return 1;
  }
  hero.pending_state = kStateHeroGoesToPosition;
  return 1;
}

// Alternates with hero_drops_object_state: this one finds a cell at or around the hero, that one
// drops a pile there and returns here. The cycle ends when the gold is gone or no cell will do,
// and the hero then gets a fresh state.
int hero_goes_to_position_state(Thing& hero) {
  // Cell-number offsets on a map 256 cells wide, covering the hero's cell and its eight
  // neighbours: -257 is one row up and one column left.
  static const int kAround[9] = {-257, -256, -255, -1, 0, 1, 255, 256, 257};
  if (thing_gold(hero) > 0) {
    const int base = (hero.pos.y >> 8) * 256 + (hero.pos.x >> 8);
    // A random start spreads the piles about, while the modulo still gives each of the nine cells
    // one try: from 7 the order is 7, 8, 0, 1 and so on.
    const uint32_t start = game_random(9);
    for (uint32_t i = 0; i < 9; ++i) {
      const int cell = base + kAround[(start + i) % 9];
      if (cell < 0 || cell >= kMapCells) continue;
      const int x = cell & 0xFF, y = cell >> 8;
      if (map_element_at(uint32_t(x), uint32_t(y)).flags & kCellSolid) continue;
      if (setup_person_move_to_cell(hero, x, y, 0)) {
        hero.pending_state = kStateHeroDropsObject;
        return 1;
      }
    }
  }
  initialise_creature_state(hero);
  return 1;
}

int hero_drops_object_state(Thing& hero) {
  // One visit drops at most gold_per_hoard. If that were 200, a hero with 500 would leave 200, 200
  // and 100 in three visits.
  const int32_t amount = std::min<int32_t>(thing_gold(hero), game.level_values.gold_per_hoard);
  Thing* gold = create_object(hero.pos, kModelGoldSmall, uint16_t(hero.owner), -1);
  // The hero's gold is reduced only once the pile exists, so a failed creation loses nothing.
  if (gold == nullptr) return 0;
  set_thing_gold(*gold, amount);
  set_thing_gold(hero, thing_gold(hero) - amount);
  internal_set_creature_state(hero, kStateHeroGoesToPosition);
  return 1;
}

int hero_picks_up_object_state(Thing& hero) {
  Person* p = person_of(hero);
  const Thing* gate = hero_gate_on_cell(hero, -1);
  if (p == nullptr || gate == nullptr) {
    initialise_creature_state(hero);
    return 1;
  }
  // The gold leaves the game at the gate without being credited to anyone here. The timer and gate
  // number must be stored now, because hero_carries_object_state uses them to time the stay and to
  // find the same gate again.
  set_thing_gold(hero, 0);
  p->state_timer = uint16_t(game_rules::hero_gate_stay());
  set_hero_gate_number(*p, gate->class_data[0]);
  take_thing_off_map(hero);
  internal_set_creature_state(hero, kStateHeroCarriesObject);
  return 1;
}

int hero_carries_object_state(Thing& hero) {
  Person* p = person_of(hero);
  if (p == nullptr) return 0;
  // Counts down before testing, so a timer of 3 waits through two calls and goes on in the third.
  // A timer already at 0 goes on at once.
  if (p->state_timer > 0) --p->state_timer;
  if (p->state_timer > 0) return 1;
  // The hero reappears only if the gate with the stored number still stands on its cell. Otherwise
  // it is removed without remains and the function returns -1 instead of 1.
  if (hero_gate_on_cell(hero, hero_gate_number(*p)) != nullptr) {
    put_thing_back_on_map(hero);
    initialise_creature_state(hero);
    return 1;
  }
  // A thing being dragged is released first, or it would keep its dragged flag after the hero is
  // gone.
  if (Thing* dragged = thing_get(p->drag_link)) dragged->flags &= uint8_t(~kThingDragged);
  kill_creature(hero, nullptr, -1, KillFlags::no_remains);
  return -1;
}

int hero_damage_room_state(Thing& hero) {
  static const int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const Room* here = room_at_thing_position(hero);
  if (here != nullptr && here->owner != hero.owner) {
    // The instance is started only when none is running, so that calls on later turns do not
    // restart it.
    if (!creature_is_using_instance(hero)) set_creature_instance(hero, 37, 1, nullptr);
    return 1;
  }
  const uint32_t start = game_random(4);
  for (uint32_t i = 0; i < 4; ++i) {
    const auto& s = kSides[(start + i) & 3];
    // Looks three cells away, the width of one slab, on each of the four sides, beginning at a
    // random side.
    const int x = (hero.pos.x >> 8) + 3 * s[0], y = (hero.pos.y >> 8) + 3 * s[1];
    if (x < 0 || y < 0 || x > 255 || y > 255) continue;
    const Room* room = room_at_cell(x, y);
    if (room == nullptr || room->owner == hero.owner) continue;
    // Moves the probe to the middle cell of its 3 by 3 slab: x of 9, 10 or 11 gives 10, and 12
    // gives 13.
    const int cx = 3 * (x / 3) + 1, cy = 3 * (y / 3) + 1;
    if (!setup_person_move_to_cell(hero, cx, cy, 0)) continue;
    announce_room_attack(*room);
    hero.pending_state = kStateHeroDamageRoom;
    return 1;
  }
  initialise_creature_state(hero);
  return 1;
}

// Moves a tunneller from digging to ordinary hero behaviour. With a path to its target's heart it
// switches to hero_chooses_target_state; otherwise it looks for a player it can already walk to,
// and failing that digs towards a victim. Arrival brings it back here, so the path is tested again
// after each dig.
int tunneller_chooses_target_state(Thing& t) {
  Person* p = person_of(t);
  if (p == nullptr || turn() <= p->state_sound_turn + 1) return 1;
  if (hero_target_player(*p) & 0x80) {
    send_tunneller_to_best_dungeon(t);
    return 1;
  }
  Thing* heart = heart_of(hero_target_player(*p));
  if (heart != nullptr && heart->state != 3 && creature_has_path_to(t, heart->pos, 0)) {
    internal_set_creature_state(t, kStateHeroChoosesTarget);
    return 1;
  }
  if (hero_target_flag(*p, 1) || hero_target_flag(*p, 0)) {
    set_hero_target_flag(*p, 0, 0);
    set_hero_target_flag(*p, 1, 0);
    set_hero_target_player(*p, uint8_t(first_targetable_player(t)));
    // The new target was just found reachable, so the next call can take the heart branch above.
    if (hero_target_player(*p) != kNoTarget) return 1;
  }
  const int victim = choose_player_to_attack(t);
  const Dungeon* d = dungeon_get(victim);
  if (victim < 0 || d == nullptr) return 1;
  Coord3d pos{};
  // A random dungeon position is worth digging to only while the victim still has creatures or
  // imps. Without them, or without such a position, the tunneller goes for the heart.
  if ((d->creature_list != 0 || d->imp_list != 0) && get_random_dungeon_position(victim, 1, pos)) {
    set_hero_target_player(*p, uint8_t(victim));
    setup_person_tunnel_to_cell(t, pos.x >> 8, pos.y >> 8);
    t.pending_state = kStateTunnellerChoosesTarget;
  } else if (victim <= 4 && victim != t.owner && (player_get(victim)->flags & kPlayerInUse) && heart_of(victim)) {
    start_object_combat(t, *heart_of(victim));
  }
  return 1;
}

// These functions are reached through the state table, so a state must be registered here before a
// creature enters it. Rows 130 and 132 share hero_damage_room_state.
void register_hero_job_states() {
  register_creature_state(34, hero_chooses_target_state, nullptr, nullptr, nullptr);
  register_creature_state(35, hero_goes_to_thing_state, nullptr, nullptr, nullptr);
  register_creature_state(36, hero_goes_to_position_state, nullptr, nullptr, nullptr);
  register_creature_state(37, hero_drops_object_state, nullptr, nullptr, nullptr);
  register_creature_state(77, tunneller_chooses_target_state, nullptr, nullptr, nullptr);
  register_creature_state(128, hero_picks_up_object_state, nullptr, nullptr, nullptr);
  register_creature_state(129, hero_carries_object_state, nullptr, nullptr, nullptr);
  register_creature_state(130, hero_damage_room_state, nullptr, nullptr, nullptr);
  register_creature_state(132, hero_damage_room_state, nullptr, nullptr, nullptr);
}
