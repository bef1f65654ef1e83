// Battles: members chained through battle_next and battle_prev of their control
// records, the rows counted and bounded by first and last.
#include "creatures/battle.h"

#include <cstdio>
#include <cstring>

#include "core/records/battle.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/report_error.h"
#include "creatures/player_instances.h"
#include "rooms/room_workers.h"
#include "rooms/EVENTS.h"

namespace {

// Keeps each battle as a doubly linked chain of creatures hanging off a row of game.battles.
// add_creature_to_battle takes a creature out of its old row, joins or claims one, links the
// fighters and raises events; the remove functions unlink, then let dissolve_if_quiet empty a row
// where nobody fights any more. The links, battle_index and member_count all describe the same
// membership, so unlink and link_at_end change them together. The player searches walk the rows to
// step from battle to battle.
constexpr const char* kModule = "battle";
// Row 0 is not used, so a battle_index of 0 can mean that the creature is in no battle.
constexpr int kFirstRow = 1;
constexpr int kLastRow = kBattleSlots - 1;  // 32
constexpr int kMemberLimit = 200;

Battle* battle_row(int row) { return (row >= kFirstRow && row <= kLastRow) ? &game.battles[row] : nullptr; }
bool in_use(const Battle& b) { return b.member_count != 0; }

Person* member_person(uint16_t index) {
  Thing* t = thing_get(index);
  return t ? person_of(*t) : nullptr;
}

int battle_of(const Thing& creature) {
  const Person* p = person_of(creature);
  return (p != nullptr && battle_row(p->battle_index) != nullptr) ? p->battle_index : 0;
}

// Calls `visit` for each member thing of a row, in order, at most 200; false when the
// walk met a broken link or ran into the limit.
template <typename Visit>
bool for_each_member(const Battle& b, Visit visit) {
  uint16_t index = b.first;
  for (int steps = 0; index != 0; ++steps) {
    if (steps >= kMemberLimit) return false;
    Thing* t = thing_get(index);
    Person* p = t ? person_of(*t) : nullptr;
    if (p == nullptr) return false;
    // Read before the visit, so a visitor may change the member's links.
    const uint16_t next = p->battle_next;
    // A visitor that stops early still gives true; false is kept for a broken or overlong chain.
    if (!visit(*t, *p)) return true;
    index = next;
  }
  return true;
}

void unlink(Thing& creature) {
  Person* p = person_of(creature);
  if (p == nullptr) return;
  if (creature.thing_class != kThingCreature) report_error(kModule, __LINE__, "Trying to remove a thing that is not a creature from a battle");
  Battle* b = battle_row(p->battle_index);
  if (b == nullptr) return;
  // A creature with no predecessor is the head, so the row's first moves on instead, and likewise
  // for last below. Taking 5 out of the chain 5, 8, 9 makes first 8 and clears the battle_prev of
  // 8.
  if (Person* prev = member_person(p->battle_prev)) prev->battle_next = p->battle_next;
  else b->first = p->battle_next;
  if (Person* next = member_person(p->battle_next)) next->battle_prev = p->battle_prev;
  else b->last = p->battle_prev;
  // Cleared only now, as the neighbours were joined up from these values.
  p->battle_next = 0;
  p->battle_prev = 0;
  p->battle_index = 0;
  if (b->member_count > 0) b->member_count -= 1;
}

// The creature must have a person record and be in no row, or its old chain would keep pointing at
// it; add_creature_to_battle sees to both.
void link_at_end(Thing& creature, int row) {
  Battle& b = game.battles[row];
  Person& p = *person_of(creature);
  p.battle_prev = b.last;
  p.battle_next = 0;
  if (Person* last = member_person(b.last)) last->battle_next = creature.index;
  // The first member of an empty row becomes both first and last.
  if (b.member_count == 0) b.first = creature.index;
  b.last = creature.index;
  b.member_count += 1;
  p.battle_index = uint8_t(row);
}

void dissolve_if_quiet(int row) {
  Battle* b = battle_row(row);
  if (b == nullptr) return;
  bool fighting = false;
  // One member with combat_flags set is enough to keep the row.
  for_each_member(*b, [&](Thing&, Person& p) {
    fighting = p.combat_flags != 0;
    return !fighting;
  });
  if (fighting) return;
  // Takes the head off again and again, as unlink moves first on. A broken chain stops the loop
  // with members still counted, which is reported below.
  for (int steps = 0; b->member_count > 0 && steps <= kMemberLimit; ++steps) {
    Thing* first = thing_get(b->first);
    if (first == nullptr || person_of(*first) == nullptr) break;
    unlink(*first);
  }
  if (b->member_count > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "Battle has %d members AFTER cleanup!", int(b->member_count));
    report_error(kModule, __LINE__, text);
  }
}

bool row_has_player(const Battle& b, int player) {
  bool found = false;
  for_each_member(b, [&](Thing& t, Person&) {
    found = t.owner == player;
    return !found;
  });
  return found;
}

void raise_battle_events(int row) {
  const Battle& b = game.battles[row];
  bool owners[kPlayerCount] = {};
  Coord3d at{};
  for_each_member(b, [&](Thing& t, Person&) {
    if (t.owner >= 0 && t.owner < kPlayerCount) owners[t.owner] = true;
    // Overwritten by each member, so the events lie at the last member in the chain.
    at = t.pos;
    return true;
  });
  // Each of players 0 to 3 with a member in the row gets one event; other owners get none.
  for (int player = 0; player <= 3; ++player)
    if (owners[player]) create_event_or_update_last(at.x, at.y, kEventKindBattle, player, 0);
}

void refresh_battle_events() {
  for (int e = 0; e < kEventSlots; ++e) {
    Event* ev = event_get(e);
    if (ev == nullptr || ev->kind != kEventKindBattle) continue;
    bool any = false;
    for (int row = kFirstRow; row <= kLastRow && !any; ++row)
      any = in_use(game.battles[row]) && row_has_player(game.battles[row], ev->player);
    if (!any) {
      // The event itself stays in its slot; only its position is cleared once its player has no
      // creature left in a battle.
      ev->x = 0;
      ev->y = 0;
    }
  }
}

// The row a new fight between the two joins: one whose member fights either of them,
// else the first free row; 0 when none.
int find_battle_for(const Thing& fighter, const Thing& enemy) {
  int free_row = 0;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const Battle& b = game.battles[row];
    if (!in_use(b)) {
      // The first free row is only remembered, since a later row may hold a member already
      // fighting one of the two, and joining that comes first.
      if (free_row == 0) free_row = row;
      continue;
    }
    int joined = 0, steps = 0;
    uint16_t index = b.first;
    for (; index != 0 && steps < kMemberLimit; ++steps) {
      Thing* t = thing_get(index);
      Person* p = t ? person_of(*t) : nullptr;
      if (p == nullptr) {
        report_error(kModule, __LINE__, "Horrible 0 thing in battle.");
        break;
      }
      const uint16_t target = fight_target(*p);
      if (p->combat_flags != 0 && (target == fighter.index || target == enemy.index) && p->battle_index != 0) {
        joined = p->battle_index;
        break;
      }
      index = p->battle_next;
    }
    if (steps >= kMemberLimit) {
      report_error(kModule, __LINE__, "Infinite loop in battle add");
      // The caller treats -1 like 0, as no row found.
      return -1;
    }
    if (joined != 0) return joined;
  }
  return free_row;
}

// Steps from `from` by `step` (+1 or -1) through rows 1..32, wrapping once; the first
// row in use with a member of the player, or 0.
int search_rows(int player, int from, int step) {
  // The starting row comes last, at n = 32: from 5 upwards the order is 6 to 32, then 1 to 5. A
  // start of 0 going up begins at row 1.
  for (int n = 1; n <= kLastRow; ++n) {
    int row = from + step * n;
    while (row > kLastRow) row -= kLastRow;
    while (row < kFirstRow) row += kLastRow;
    const Battle& b = game.battles[row];
    if (!in_use(b)) continue;
    if (thing_get(b.first) == nullptr) {
      report_error(kModule, __LINE__, "Empty Battle");
      continue;
    }
    if (row_has_player(b, player)) return row;
  }
  return 0;
}

bool shown_in_list(int player, int row) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr) return false;
  for (int i = 0; i < 3; ++i)
    if (d->battle_panel_state[i] == row) return true;
  return false;
}

int step_battles(int player, int row, int step) {
  // A row outside 1 to 32 means starting from the end: 0 going up, so row 1 is looked at first, or
  // 33 going down, so row 32 is.
  const int start = row < kFirstRow || row > kLastRow ? (step > 0 ? 0 : kBattleSlots) : row;
  const int first_found = search_rows(player, start, step);
  int found = first_found;
  // Battles already in the three panel entries are skipped. Coming back to the first one found
  // means they are all shown, which gives 0.
  while (found != 0 && shown_in_list(player, found)) {
    found = search_rows(player, found, step);
    if (found == first_found) return 0;
  }
  return found;
}

}  // namespace

// Only the rows are cleared; battle_index and the links in the person records are not touched
// here.
void clear_battles() { std::memset(game.battles, 0, sizeof game.battles); }

void add_creature_to_battle(Thing& creature, Thing* enemy) {
  if (enemy == nullptr) {
    report_error(kModule, __LINE__, "Attempt to create battle with null target!");
    return;
  }
  if (person_of(creature) == nullptr || person_of(*enemy) == nullptr) return;
  if (battle_of(creature) != 0) unlink(creature);
  if (battle_of(creature) != 0) return;
  // The enemy's own battle comes first; the search runs only if the enemy is in none.
  int row = battle_of(*enemy);
  if (row == 0) row = find_battle_for(creature, *enemy);
  if (row <= 0) {
    report_error(kModule, __LINE__, "No free battle structures");
    return;
  }
  link_at_end(creature, row);
  if (battle_of(*enemy) == 0) link_at_end(*enemy, row);
  // Done after both are linked, so the owners of both fighters are told.
  raise_battle_events(row);
  // A row where no member has combat_flags set is emptied again at once, so at least one fighter
  // must have them before this function is called.
  dissolve_if_quiet(row);
}

void remove_creature_from_battle(Thing& creature) {
  // The row is noted first, because unlink clears battle_index and the row still has to be checked
  // afterwards.
  const int row = battle_of(creature);
  if (row == 0) {
    report_error(kModule, __LINE__, "Hmmm... Attempt to remove creature from battle when he isn't in one");
  } else {
    unlink(creature);
    dissolve_if_quiet(row);
  }
  refresh_battle_events();
}

void remove_creature_from_battle_quiet(Thing& creature) {
  const int row = battle_of(creature);
  // Unlike remove_creature_from_battle, a creature in no battle is passed over without a report,
  // and the events are not refreshed.
  if (row == 0) return;
  unlink(creature);
  dissolve_if_quiet(row);
  refresh_battle_events();
}

int battle_find_first_for_player(int player) {
  for (int row = kFirstRow; row <= kLastRow; ++row)
    if (in_use(game.battles[row]) && row_has_player(game.battles[row], player)) return row;
  return 0;
}

int battle_next_for_player(int player, int battle) { return step_battles(player, battle, +1); }
int battle_prev_for_player(int player, int battle) { return step_battles(player, battle, -1); }

// Gives 1 whether or not there was a battle to go to, so the result does not tell the caller if
// the view will move.
int zoom_to_battle(int player, int battle) {
  Player* p = player_get(player);
  const Battle* b = battle_row(battle);
  Thing* first = b ? thing_get(b->first) : nullptr;
  if (p == nullptr || first == nullptr) return 1;
  p->zoom_target_x = first->pos.x;
  p->zoom_target_y = first->pos.y;
  set_player_instance(*p, kPlayerInstanceZoomToPosition, 0);
  return 1;
}
