// What the room kinds at work share.
#include "rooms/room_kind_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/player.h"
#include "creatures/creature_states.h"
#include "creatures/damage_and_death.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "creatures/effects.h"
#include "rooms/room_kind_fields.h"
#include "core/report_error.h"
#include "kernel/objects.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "rooms/ROOM.h"
#include "core/records/dungeon_record.h"
#include "creatures/creature_kinds.h"
#include "world/MAPWHO.h"

// The text is cut to 159 characters plus the terminator. Both a and b are passed whatever the
// format uses, so a format may hold at most two conversions, each for an int.
void room_kind_report(const char* module, int line, const char* format, int a, int b) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  report_error(module, line, text);
}

bool player_is_local(int player) { return player == local_player_number; }

Room* room_here_of_kind(const Thing& creature, int kind) {
  Room* room = room_at_thing_position(creature);
  return room != nullptr && room->kind == kind ? room : nullptr;
}

Room* own_room_here(const Thing& creature, int kind) {
  Room* room = room_here_of_kind(creature, kind);
  return room != nullptr && room->owner == creature.owner ? room : nullptr;
}

// The match is by room index, so standing in another room of the same kind gives none, as does a
// creature without a control record.
Room* work_room_here(const Thing& creature, int kind) {
  const Person* person = person_of(creature);
  Room* room = room_here_of_kind(creature, kind);
  return person != nullptr && room != nullptr && room->index == person->work_room ? room : nullptr;
}

// The index in the control record can still match when the room's owner differs from the
// creature's; this form then gives none.
Room* own_work_room_here(const Thing& creature, int kind) {
  Room* room = work_room_here(creature, kind);
  return room != nullptr && room->owner == creature.owner ? room : nullptr;
}

namespace {
// Offsets are given for the expansion build and translated by dungeon_layout::at to this record's
// layout. The result is a plain byte pointer that need not be aligned (4751 is no multiple of
// four), so the callers copy through memcpy instead of dereferencing a wider pointer.
uint8_t* statistic_at(int player, int xp_offset) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return nullptr;
  return reinterpret_cast<uint8_t*>(d) + dungeon_layout::at(std::size_t(xp_offset));
}
}  // namespace

void add_dungeon_statistic(int player, int xp_offset, int32_t n) {
  uint8_t* p = statistic_at(player, xp_offset);
  if (p == nullptr) return;
  uint32_t v;
  std::memcpy(&v, p, 4);
  // Unsigned addition keeps wrapping defined and still allows lowering: n = -1 adds 4294967295,
  // which takes 1 off.
  v += uint32_t(n);
  std::memcpy(p, &v, 4);
}

void set_dungeon_statistic(int player, int xp_offset, int32_t value) {
  if (uint8_t* p = statistic_at(player, xp_offset)) std::memcpy(p, &value, 4);
}

// A player without a record reads as 0, which the caller cannot tell from a statistic that is 0.
int32_t dungeon_statistic(int player, int xp_offset) {
  const uint8_t* p = statistic_at(player, xp_offset);
  if (p == nullptr) return 0;
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int to_default_state(Thing& creature) {
  initialise_creature_state(creature);
  return 1;
}

void clear_target_room(Thing& creature) {
  if (Person* person = person_of(creature)) person->target_room = 0;
}

int owner_lair_effect(int owner) {
  return owner >= 0 && owner < 4 ? kOwnerColourEffect[owner] : 0;
}

// Owners 4 and 5 share effect 64; an owner outside the table gives 0, so 2 gives 62 and 6 gives 0.
int owner_change_effect(int owner) {
  static constexpr int kEffects[6] = {60, 61, 62, 63, 64, 64};
  return owner >= 0 && owner < 6 ? kEffects[owner] : 0;
}

// The kind's own setting comes first; the censorship switch then hides blood for kinds 1 to 13
// only.
bool blood_shown_for(int kind) {
  const CreatureStats& stats = creature_stats_of(kind);
  if (stats.bleeds == 0) return false;
  return !(kind >= 1 && kind <= 13 && hero_gore_censored());
}

bool cell_has_solid_column(int cx, int cy) {
  // Cells off the map count as solid, which also keeps the lookup below inside 0..255.
  if (cx < 0 || cy < 0 || cx > 255 || cy > 255) return true;
  return (map_element_at(uint32_t(cx), uint32_t(cy)).flags & kCellSolid) != 0;
}

// Height is ignored. Widening to signed before subtracting keeps the differences right in either
// direction: 300 along x and -500 along y give 500.
int32_t chebyshev(const Coord3d& a, const Coord3d& b) {
  const int32_t dx = std::abs(int32_t(a.x) - int32_t(b.x));
  const int32_t dy = std::abs(int32_t(a.y) - int32_t(b.y));
  return dx > dy ? dx : dy;
}

void set_held_flag(Thing& creature, bool held) {
  Person* person = person_of(creature);
  if (person == nullptr) return;
  if (held) person->person_state_flags |= kPersonCaptive;
  else person->person_state_flags &= uint8_t(~kPersonCaptive);
}

// With an interval of 100 and a counter from 0, old values 0 to 100 only count. Old value 101 pays
// and leaves 101 - 100 + 1 = 2, so the next payment comes 100 calls later. The comparison is made
// in 64 bits so that a negative interval is not turned into a huge unsigned one.
void pay_room_fee(Thing& creature, uint32_t& counter, int32_t interval, int32_t fee) {
  const uint32_t old = counter;
  counter = old + 1;
  if (int64_t(old) <= int64_t(interval)) return;
  // The counter falls back before the money is taken, so a failed payment also waits for a new
  // interval and is not retried on the next call.
  counter = uint32_t(int64_t(old) - interval + 1);
  if (take_money_from_dungeon(creature.owner, fee, 1) < 0) {
    report_error("ROOM", __LINE__, "CANNOT TAKE MONEY I AM SUPPOSED TO BE ABLE TO AFFORD FROM DUNGEON");
    return;
  }
  // The fee is already taken here; if no element can be created, only the display is lost.
  if (Thing* element = create_effect_element(creature.pos, 41, creature.owner)) set_thing_gold(*element, fee);
}

namespace {
// Checks range only, not whether the slot is in use or holds the right class; an index of 0
// passes.
bool creature_fields_valid(const Thing& t, const Person& p) {
  if (p.lair_room >= kRoomSlots || p.lair_totem >= kThingSlots) return false;
  // The role bytes are the current state's own: a creature walking to a room, or just
  // arrived, still holds whatever its last role left there until its start state clears it.
  if ((t.state == kStateBeingTortured || t.state == kStateTorturedOwn) && kTortureDevice(p) >= kThingSlots)
    return false;
  // The partner's bytes overlap the torture damage turn (offsets 8 to 9 within 7 to 10), so they
  // mean a thing index only while the creature trains.
  return !(t.state == kStateTrain && kPartner(p) >= kThingSlots);
}
}  // namespace

// Stops at the first index out of range and returns 0; it changes nothing. Slot 0 of the things is
// skipped.
int room_kind_indices_valid() {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse)) continue;
    // These objects keep a thing index in the first two bytes of their data.
    if (t.thing_class == kThingObject && (object_is_lair(t.model) || t.model == 125) &&
        thing_data_u16(t, 0) >= kThingSlots)
      return 0;
    // A person index of 0 or beyond the table is passed over, not reported; the test must come
    // before the table is read below.
    if (t.thing_class != kThingCreature || t.person == 0 || t.person >= kPersonSlots) continue;
    if (!creature_fields_valid(t, game.persons[t.person])) return 0;
  }
  for (int d = 0; d < kPlayerCount; ++d)
    for (int k = 0; k < 32; ++k)
      if (uint16_t(game.dungeons[d].scavenge_target[k]) >= kThingSlots) return 0;
  // The cast to unsigned lets one comparison cover both ends, since a negative target would read
  // as 32768 or more.
  return 1;
}
