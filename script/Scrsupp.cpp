// Script support: action points, creatures put into the world for a script, tunnellers
// sent toward their targets and players switched to computer control. Every draw comes
// from game_seed, so each machine makes the same creatures at the same spots.
#include "core/model_tables.h"
#include "core/map_coords.h"
#include "script/Scrsupp.h"

#include <algorithm>
#include <cstdio>

#include "computer/compturn.h"
#include "computer/computer_types.h"
#include "creatures/GOOD.h"
#include "core/records/person.h"
#include "creatures/selection_and_discovery.h"
#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/distance.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "render/LIGHT.h"
#include "rooms/DUNGEON.h"
#include "sound/announcer.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/collide.h"

namespace {

// Each creation routine finds a place, makes the thing, settles it on the ground and only then
// marks its person record, lights it and announces it, because settling may move or free it.
// Failure at any step before the marking gives 0. Action points work apart from this: a periodic
// scan adds player bits to players_inside, and action_point_flags hands that byte out. The
// tunneller routines turn a player or point into a position and pass it to the digging code.
// Random draws share one sequence, so adding, dropping or reordering one changes everything drawn
// after it.
constexpr const char* kModule = "Scrsupp";
constexpr int kKnight = 6;
constexpr int kAvatar = 7;
constexpr int kLookPeriod = 32;

void report(int line, const char* text) { report_error(kModule, line, text); }

// Point numbers start at 1, so slot 0 is refused like any number past the table. Bit 0x01 of flags
// marks a point in use, and callers get null for the rest.
ActionPoint* action_point_in_use(int number) {
  if (number < 1 || number >= kActionPointSlots) return nullptr;
  ActionPoint* ap = action_point_get(static_cast<uint32_t>(number));
  return (ap != nullptr && (ap->flags & 0x01)) ? ap : nullptr;
}

// Works in whole cells of 256 units. Range 0 asks for the very same cell; otherwise the distance
// must be strictly below the range in cells, so with range 1280 (5 cells) a creature 4 cells off
// is inside and one 5 cells off is not.
bool creature_inside(const Thing& creature, const ActionPoint& ap) {
  const int cx = creature.pos.x >> 8, cy = creature.pos.y >> 8;
  const int ax = ap.x >> 8, ay = ap.y >> 8;
  if (ap.range == 0) return cx == ax && cy == ay;
  return approx_distance_ints(cx, cy, ax, ay) < static_cast<uint32_t>(ap.range >> 8);
}

// Whether a creature of the list stands inside; the walk stops at the pool's size.
bool list_has_creature_inside(uint16_t first, const ActionPoint& ap) {
  // The list is linked through the person record, so a thing without one ends the walk. The step
  // count keeps a list that loops back on itself from hanging the turn.
  const Thing* t = thing_get(first);
  for (int n = 0; t != nullptr && n < kThingSlots; ++n) {
    if (creature_inside(*t, ap)) return true;
    const Person* person = person_of(*t);
    t = person ? thing_get(person->owner_list_next) : nullptr;
  }
  return false;
}


// A point on the circle of the range, never outside the map.
Coord3d point_on_range(const ActionPoint& ap) {
  const int32_t angle = static_cast<int32_t>(game_random(2048));
  // 64 bits, since a range of 32768 or more times a sine of 65536 would overflow 32.
  const int64_t range = ap.range;
  const int64_t dx = (range * angle_sin(angle)) >> 16;
  const int64_t dy = (-((range * angle_cos(angle)) >> 8)) >> 8;
  // Clamping comes before the narrowing to 16 bits; a negative sum would otherwise wrap round to
  // the far side of the map.
  return Coord3d{static_cast<uint16_t>(clamp_coord(ap.x + dx)), static_cast<uint16_t>(clamp_coord(ap.y + dy)), 0};
}

// Puts the thing at its standing height; one that meets solid map and finds no free
// place nearby (or may not look for one) is freed. Gives whether it stays.
bool settle_or_free(Thing& thing, bool may_move, int line, const char* failure) {
  // The height is stored before the collision test, so both the test and any search for a free
  // place start from the ground. After false the thing has been deleted and the caller must not
  // touch it again. A null failure text makes the removal silent.
  Coord3d pos = thing.pos;
  pos.z = static_cast<uint16_t>(get_thing_height_at(thing, pos));
  thing.pos.z = pos.z;
  if (thing_collides_with_map_at(thing, pos) && !(may_move && move_thing_to_valid_position(thing))) {
    if (failure != nullptr) report(line, failure);
    delete_thing(thing);
    return false;
  }
  return true;
}

// Call this after settling: flee_position copies the place where the thing stands now. A thing
// without a person record is left alone.
void set_arrival(Thing& thing) {
  Person* person = person_of(thing);
  if (person == nullptr) return;
  person->flee_position = thing.pos;
  set_hero_target_player(*person, 255);
}

// One time in four the newcomer carries a light of its own.
void maybe_add_light(Thing& thing, uint8_t intensity, uint8_t fourth_byte) {
  // The draw is made for every newcomer, lit or not. Two zero low bits out of four combinations
  // give the one in four.
  if ((game_random(0) & 3) != 0) return;
  LightDescription d{};
  d.radius = 2560;
  d.intensity = intensity;
  d.flicker = fourth_byte;
  d.x = thing.pos.x;
  d.y = thing.pos.y;
  d.z = thing.pos.z;
  d.dynamic = 1;
  const uint16_t light = light_create(d);
  // Running out of lights is reported but costs only the light; the newcomer stays.
  if (light == 0) {
    report(__LINE__, "Cannot allocate light to new hero");
    return;
  }
  thing.light = light;
  light_set_size_flag(light);
}

// Only creatures of the two models above are announced, with message 19 and then one of 118 to
// 125. The draw for the second message happens only for them.
void announce_arrival(const Thing& thing) {
  if (thing.thing_class != kThingCreature || (thing.model != kKnight && thing.model != kAvatar)) return;
  play_announcer_message(19, 0, 1);
  play_announcer_message(118 + static_cast<int>(game_random(8)), 0, 1);
}

// Sets bit 0x01 of hero_origin when the newcomer can reach the hero player's heart from where it
// stands, so it must follow settling. Without a hero heart the bit is left as it was.
void mark_path_to_hero_heart(Thing& thing) {
  Person* person = person_of(thing);
  const Dungeon* heroes = dungeon_get(game.player_numbers.hero_player_number);
  if (person == nullptr || heroes == nullptr || heroes->heart_thing == 0) return;
  const Coord3d heart{heroes->heart_position[0], heroes->heart_position[1], heroes->heart_position[2]};
  if (creature_has_path_to(thing, heart, 1)) person->hero_origin |= 0x01;
}

// Null covers both a player without a dungeon and a dungeon whose heart index is 0.
Thing* heart_of(int player) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr || d->heart_thing == 0) return nullptr;
  return thing_get(d->heart_thing);
}

}  // namespace

// ---- action points ----

int update_action_points() {
  for (int n = 1; n < kActionPointSlots; ++n) {
    const ActionPoint* ap = action_point_in_use(n);
    if (ap == nullptr) continue;
    // Adding the point's number spreads the scans over the turns: point 5 is looked at on turns
    // 27, 59 and so on. A creature that enters and leaves between two scans goes unnoticed.
    if (((game.game_turn + ap->number) % kLookPeriod) == 0) find_players_inside_action_point(n);
  }
  return 1;
}

// Bits are only ever added here. A player already recorded is skipped, so the bit stays after the
// creatures have left, and the lists are not walked again for that player.
void find_players_inside_action_point(int number) {
  ActionPoint* ap = action_point_in_use(number);
  if (ap == nullptr) return;
  for (int p = 0; p < kPlayerCount; ++p) {
    const uint8_t bit = static_cast<uint8_t>(1u << p);
    if (!(game.players[p].flags & kPlayerInUse) || (ap->players_inside & bit)) continue;
    const Dungeon& d = game.dungeons[p];
    // Imps hang on a list of their own, so both lists are searched; the second is walked only if
    // the first finds nobody.
    if (list_has_creature_inside(d.creature_list, *ap) || list_has_creature_inside(d.imp_list, *ap))
      ap->players_inside = static_cast<uint8_t>(ap->players_inside | bit);
  }
}

// A negative number is turned into 0 before the cast, which would otherwise make it a huge index.
// The in-use flag is not looked at.
uint32_t action_point_flags(int number) {
  const ActionPoint* ap = action_point_get(number < 0 ? 0u : static_cast<uint32_t>(number));
  return ap != nullptr ? ap->players_inside : 0;
}

// ---- creation ----

uint32_t create_hero_at_action_point(int number, int thing_class, int model, int owner, int random_spot) {
  const ActionPoint* ap = action_point_in_use(number);
  if (ap == nullptr) return 0;
  Coord3d pos{ap->x, ap->y, 0};
  // The exact centre is used, without a draw, when no random spot is wanted or the range is 0.
  if (random_spot && ap->range != 0) pos = point_on_range(*ap);
  Thing* thing = create_thing(pos, thing_class, model, owner, kNoParent);
  if (thing == nullptr) return 0;
  // May shift the thing to a free place nearby; if there is none, it is already freed and 0 goes
  // back without a report.
  if (!settle_or_free(*thing, true, __LINE__, nullptr)) return 0;
  mark_path_to_hero_heart(*thing);
  set_arrival(*thing);
  maybe_add_light(*thing, 48, 5);
  announce_arrival(*thing);
  return thing->index;
}

// Walks the object list and gives the first gate whose class_data[0] matches, so of two gates with
// one number the earlier in the list wins.
Thing* find_hero_gate_of_number(int gate) {
  const ThingList* list = thing_list_get(kListObjects);
  if (list == nullptr || gate < 1 || gate > 255) return nullptr;
  Thing* t = thing_get(static_cast<uint32_t>(list->head));
  for (int n = 0; t != nullptr && n < kThingSlots; ++n, t = thing_get(t->class_next))
    if (t->model == kModelHeroGate && t->class_data[0] == gate) return t;
  return nullptr;
}

uint32_t create_hero_at_hero_gate(int gate, int thing_class, int model, int owner, int push) {
  const Thing* door = find_hero_gate_of_number(gate);
  if (door == nullptr) {
    report(__LINE__, "Script error - could not find hero door");
    return 0;
  }
  // Starts one and a half cells above the gate's own height; settle_or_free then replaces this
  // with the standing height.
  const Coord3d pos{door->pos.x, door->pos.y, static_cast<uint16_t>(door->pos.z + 384)};
  Thing* thing = create_thing(pos, thing_class, model, owner, kNoParent);
  if (thing == nullptr) return 0;
  if (!settle_or_free(*thing, true, __LINE__, nullptr)) return 0;
  set_arrival(*thing);
  // Gate arrivals get bit 0x02 here, where arrivals at an action point may get 0x01 from the path
  // test.
  if (Person* person = person_of(*thing)) person->hero_origin |= 0x02;
  maybe_add_light(*thing, 36, 1);
  if (Person* person = person_of(*thing)) person->creature_flags |= 0x20;
  if (push) {
    // The cast to signed comes before the subtraction so that the push can go either way: x and y
    // run from -96 to 95, a remainder of 10 giving -86. The upward part is 80 to 175, never down.
    const int16_t x = static_cast<int16_t>(static_cast<int32_t>(game_random(0) % 192) - 96);
    const int16_t y = static_cast<int16_t>(static_cast<int32_t>(game_random(0) % 192) - 96);
    const int16_t z = static_cast<int16_t>(game_random(0) % 96 + 80);
    add_velocity(*thing, Velocity3{x, y, z});
  }
  thing->move_flags |= 0x04;
  announce_arrival(*thing);
  return thing->index;
}

// The heart is that of player, while the creature belongs to owner; the two may differ.
uint32_t create_creature_at_dungeon_heart(int model, int owner, int player) {
  const Thing* heart = heart_of(player);
  if (heart == nullptr) {
    char text[64];
    std::snprintf(text, sizeof text, "SCRIPT SUPPORT - Player %d has no dungeon heart", owner);
    report(__LINE__, text);
    return 0;
  }
  Thing* thing = create_creature(heart->pos, model, owner);
  if (thing == nullptr) return 0;
  // No search for a free place here: a creature that meets solid map at the heart is reported and
  // freed.
  if (!settle_or_free(*thing, false, __LINE__, "SCRIPT SUPPORT - Dungeon heart created thing in wall")) return 0;
  if (Person* person = person_of(*thing)) set_hero_target_player(*person, 255);
  maybe_add_light(*thing, 36, 1);
  announce_arrival(*thing);
  return thing->index;
}

// ---- tunnellers ----

int send_tunneller_to_action_point(Thing& creature, int number) {
  // Only the point's x and y are used; its range plays no part. An unused point gives 0 without a
  // report.
  const ActionPoint* ap = action_point_in_use(number);
  if (ap == nullptr) return 0;
  return hero_tunnel_to_position(creature, Coord3d{ap->x, ap->y, 0}) ? 1 : 0;
}

namespace {

// A random place of the player's realm; a realm with no such places yet (nothing
// listed for wandering) gives its heart, so that the tunneller still sets off.
Coord3d dungeon_target(int player, const Thing& heart) {
  Coord3d pos{};
  if (!get_random_dungeon_position(player, 1, pos)) pos = heart.pos;
  return pos;
}

}  // namespace

// The heart is required even though the target is usually another place, because dungeon_target
// falls back on it.
int send_tunneller_to_dungeon(Thing& creature, int player) {
  const Thing* heart = heart_of(player);
  if (heart == nullptr) {
    report(__LINE__, "SCRIPT SUPPORT - No Dungeon Heart to send tunneller to!");
    return 0;
  }
  return hero_tunnel_to_dungeon(creature, player, dungeon_target(player, *heart)) ? 1 : 0;
}

// Unlike send_tunneller_to_dungeon, the target is the heart itself and no random place is asked
// for.
int send_tunneller_to_dungeon_heart(Thing& creature, int player) {
  const Thing* heart = heart_of(player);
  if (heart == nullptr) {
    report(__LINE__, "SCRIPT SUPPORT - No Dungeon Heart to send tunneller to!");
    return 0;
  }
  return hero_tunnel_to_dungeon(creature, player, heart->pos) ? 1 : 0;
}

int send_tunneller_to_best_dungeon(Thing& creature) {
  const int player = choose_player_to_attack(creature);
  // A negative choice means no player was found, and is caught before it can be used as a dungeon
  // number.
  const Thing* heart = player < 0 ? nullptr : heart_of(player);
  Coord3d pos{};
  // A chosen player without a heart can still be a target if a random place of the realm is found;
  // only when that fails too is it reported.
  if (heart != nullptr) pos = dungeon_target(player, *heart);
  else if (player < 0 || !get_random_dungeon_position(player, 1, pos)) {
    report(__LINE__, "SCRIPT SUPPORT - Could not find appropriate dungeon to send tunneller to!");
    return 0;
  }
  return hero_tunnel_to_dungeon(creature, player, pos) ? 1 : 0;
}

// ---- computer players ----

int activate_computer_player(int player, int computer_type) {
  // Checked before anything is written, since player indexes the player table below.
  if (player < 0 || player > 3 || computer_type < 0 || computer_type >= kComputerTypes) {
    char text[64];
    std::snprintf(text, sizeof text, "Cannot make player %d a computer of type %d", player, computer_type);
    report(__LINE__, text);
    return 0;
  }
  Player& p = game.players[player];
  // A person's seat stays theirs; the level's choice only sets up the record their
  // assistant, or the computer that takes over when they leave, plays by.
  if (people_hold_seats && (p.flags & kPlayerInUse) && !(p.flags & kPlayerComputer)) {
    // Returns 1 with the seat's flags and kind untouched, so the result does not tell whether the
    // player became computer-controlled.
    setup_computer_player(player, computer_type);
    return 1;
  }
  // Reached for an empty seat, for one the computer already plays, and for any seat while
  // people_hold_seats is off.
  p.flags |= kPlayerInUse;
  p.player_number = static_cast<uint8_t>(player);
  p.kind = kPlayerKindGaoler;
  p.flags |= kPlayerComputer;
  find_player_dungeon_heart(player);
  setup_computer_player(player, computer_type);
  return 1;
}
