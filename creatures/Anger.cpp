// Anger values: four reasons (4 the general one), the annoyed and very annoyed flags,
// and the owner's count of annoyed creatures.
#include "creatures/Anger.h"

#include <algorithm>

#include "creatures/creature_kinds.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/report_error.h"
#include "rooms/EVENTS.h"
#include "rooms/room_kind_common.h"
#include "rooms/room_workers.h"

namespace {

constexpr const char* kModule = "Anger";
constexpr int kGeneralReason = 4;
constexpr int kAnnoyedEvent = 16;
constexpr uint8_t kAnnoyed = 0x01;
constexpr uint8_t kVeryAnnoyed = 0x02;

int32_t annoy_level(const Thing& c) { return creature_stats_of(c.model).annoy_level; }
bool valid_reason(int reason) { return reason >= 1 && reason <= 4; }

// Moves the owner's count only when the annoyed flag changes, so a creature is counted once
// however often its anger is set. Owners outside 0 to 4 have no count here.
void update_annoyed_count(Thing& c, bool was, bool now) {
  if (was == now || c.owner < 0 || c.owner > 4) return;
  Dungeon* d = dungeon_get(c.owner);
  if (d == nullptr) return;
  if (now) {
    d->script_counters[0] = uint16_t(d->script_counters[0] + 1);
    create_event_or_update_nearby(c.pos.x, c.pos.y, kAnnoyedEvent, c.owner, c.index);
  } else if (d->script_counters[0] == 0) {
    // The counter is unsigned: taking 1 from 0 would leave 65535 annoyed creatures.
    report_error(kModule, __LINE__, "REMOVING ANNOYED CREATURE - NON TO Remove");
  } else {
    d->script_counters[0] = uint16_t(d->script_counters[0] - 1);
  }
}

// Rebuilds both flags from the four values. The old annoyed flag must be read before the flags are
// cleared, or the owner's count could not follow the change. With a level of 100, a value of 100
// sets annoyed and 200 sets both, after which no further reason can add anything.
void recompute_flags(Thing& c, Person& p) {
  const int32_t level = annoy_level(c);
  const bool was = p.anger_flags & kAnnoyed;
  p.anger_flags = 0;
  for (int reason = 1; reason <= 4; ++reason) {
    if (p.anger[reason] >= level) p.anger_flags |= kAnnoyed;
    if (p.anger[reason] >= 2 * level) {
      p.anger_flags |= kVeryAnnoyed;
      break;
    }
  }
  update_annoyed_count(c, was, p.anger_flags & kAnnoyed);
}

bool raise_barred(const Person& p) { return p.combat_flags != 0 || (p.creature_flags & kCreatureNoAnger); }

void change_by(Thing& c, int reason, int32_t amount) {
  const Person* p = person_of(c);
  if (p == nullptr || !valid_reason(reason)) return;
  // The sum is made in 64 bits so that a large amount cannot overflow before it is clamped.
  set_creature_anger(c, int32_t(std::clamp<int64_t>(int64_t(p->anger[reason]) + amount, 0, 65534)), reason);
}

constexpr int kAngerIncreases = 4779;  // a u32 statistic of the dungeon

void count_increase(int owner) {
  if (owner >= 0 && owner <= 4) add_dungeon_statistic(owner, kAngerIncreases, 1);
}

// The reason with the largest anger, the lowest reason winning ties.
int largest_reason(const Person& p) {
  int best = 1;
  for (int reason = 2; reason <= 4; ++reason)
    if (p.anger[reason] > p.anger[best]) best = reason;
  return best;
}

}  // namespace

// All anger changes in this file end here, which keeps the flags and the owner's count in step
// with the values. An annoy level of 0 marks a kind that takes no anger.
void set_creature_anger(Thing& c, int32_t value, int reason) {
  Person* p = person_of(c);
  if (p == nullptr || !valid_reason(reason) || annoy_level(c) == 0) return;
  p->anger[reason] = std::clamp<int32_t>(value, 0, 65534);
  recompute_flags(c, *p);
}

// One raise, skipped while the creature fights or takes no anger, and counted.
void add_creature_anger_counted(Thing& c, int32_t amount, int reason) {
  const Person* p = person_of(c);
  if (p == nullptr || !valid_reason(reason) || annoy_level(c) == 0 || raise_barred(*p)) return;
  change_by(c, reason, amount);
  // Counts calls, not amounts: a raise of 5 for reason 1 counts twice, although the general reason
  // gets only 5 / 8 = 0.
  count_increase(c.owner);
}

void set_creature_anger_all(Thing& c, int32_t value) {
  for (int reason = 1; reason <= 4; ++reason) set_creature_anger(c, value, reason);
}

// Raises and reductions spread in opposite directions. A raise of 80 for reason 2 also adds 10 to
// the general reason; a reduction of 80 for the general reason also takes 10 from each of the
// others, while a reduction for another reason stays there. Reductions go through change_by, so
// fighting does not bar them.
void add_creature_anger(Thing& c, int32_t amount, int reason) {
  if (annoy_level(c) == 0 || amount == 0 || !valid_reason(reason)) return;
  if (amount < 0) {
    change_by(c, reason, amount);
    if (reason == kGeneralReason)
      for (int other : {1, 3, 2}) change_by(c, other, amount / 8);
    return;
  }
  add_creature_anger_counted(c, amount, reason);
  if (reason != kGeneralReason) add_creature_anger_counted(c, amount / 8, kGeneralReason);
}

void add_creature_anger_all(Thing& c, int32_t amount) {
  if (annoy_level(c) == 0 || amount == 0) return;
  for (int reason : {4, 1, 3, 2}) {
    if (amount < 0) change_by(c, reason, amount);
    else add_creature_anger_counted(c, amount, reason);
  }
}

int creature_is_annoyed(const Thing& c) {
  const Person* p = person_of(c);
  return (p != nullptr && (p->anger_flags & kAnnoyed)) ? 1 : 0;
}

int creature_is_very_annoyed(const Thing& c) {
  const Person* p = person_of(c);
  return (p != nullptr && (p->anger_flags & kVeryAnnoyed)) ? 1 : 0;
}

int get_creature_anger_reason(const Thing& c) {
  const Person* p = person_of(c);
  if (p == nullptr || !creature_is_annoyed(c)) return 0;
  const int reason = largest_reason(*p);
  // The flag dates from the last change of anger, but the level is read now, so the largest value
  // is compared again.
  return p->anger[reason] >= annoy_level(c) ? reason : 0;
}

int get_creature_anger_reason_strength(const Thing& c, int& reason, int& strength) {
  reason = 0;
  strength = 0;
  const Person* p = person_of(c);
  const int32_t level = annoy_level(c);
  if (p == nullptr || level <= 0) return 0;
  const int best = largest_reason(*p);
  const int32_t anger = p->anger[best];
  if (anger <= 0) return 0;
  reason = best;
  // Scales to 0..256, with 256 at twice the level or more: level 100 and anger 150 give 150 * 256
  // / 200 = 192. The product is made in 64 bits.
  strength = int(int64_t(std::min<int32_t>(anger, 2 * level)) * 256 / (2 * level));
  return 1;
}

int set_creature_anger_if_not_annoyed(Thing& c, int reason) {
  if (annoy_level(c) == 0 || creature_is_annoyed(c)) return 0;
  // The level itself is the smallest value that sets the annoyed flag.
  set_creature_anger(c, annoy_level(c), reason);
  return 1;
}
