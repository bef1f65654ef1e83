/*
 * Keeps the table of player events and, for each dungeon, the column of bar slots that shows them.
 * A slot holds the index of a record in game.events, with 0 meaning an empty slot, so record 0 is
 * not handed out. create_event takes a record and a slot, update_events ages the records, and
 * settle_event_list lets shown events fall towards kEventBarFirst. Apart from clear_events,
 * removal goes through remove_event, which keeps slots, open message and record in step.
 */
#include "rooms/EVENTS.h"

#include <cstring>

#include "creatures/player_instances.h"
#include "gui/event_bars.h"
#include "core/STRUCTS.h"
#include "core/distance.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "sound/SOUND.h"

namespace {

constexpr const char* kModule = "EVENTS";
constexpr int kArrivalSample = 175;

}  // namespace

// Indexed by event kind, so the row order is fixed: the payday event, kind 12 in DUNGEON.cpp, uses
// the thirteenth row.
const EventKind event_kinds[kEventKinds] = {
    {260, 0, 201, 201, 1, 1},      {260, 0, 698, 672, 300, 250},  {262, 0, 699, 673, -1, 0},
    {258, 0, 674, 201, -1, 0},     {260, 0, 701, 675, 300, 0},    {250, 0, 703, 677, 1200, 0},
    {256, 0, 706, 680, 1200, 0},   {252, 0, 702, 676, 1200, 0},   {254, 0, 704, 678, 1200, 0},
    {254, 0, 705, 679, 1200, 0},   {260, 0, 691, 665, 1200, 0},   {266, 0, 690, 664, 1200, 500},
    {266, 0, 692, 666, 1200, 0},   {266, 0, 695, 669, 1200, 0},   {266, 0, 693, 667, 1200, 0},
    {266, 0, 694, 668, 1200, 0},   {260, 0, 707, 681, 1200, 0},   {260, 0, 708, 682, 1200, 500},
    {260, 0, 709, 683, 300, 200},  {260, 0, 710, 684, 300, 250},  {260, 0, 711, 685, 300, 500},
    {268, 0, 696, 201, 1200, 0},   {260, 0, 697, 671, 1200, 0},   {260, 0, 712, 686, 300, 500},
    {266, 0, 713, 687, 300, 0},    {266, 0, 714, 688, 300, 0},    {266, 0, 715, 689, 300, 0},
    {268, 0, 696, 201, 1200, 0},
};

// Index 0 and free records both give null, so a slot's content can be passed in without testing it
// first.
Event* event_get(int32_t index) {
  if (index < 1 || index >= kEventSlots) return nullptr;
  Event& e = game.events[index];
  return (e.flags & kEventInUse) ? &e : nullptr;
}

// For these kinds the target is a thing index. For the others it may be any figure, such as
// payday's wage bill, and must not be looked up as a thing.
bool event_kind_follows_thing(int kind) {
  switch (kind) {
    case 3: case 6: case 10: case 14: case 16: case 17: case 24: case 25: case 26: return true;
    default: return false;
  }
}

int event_kind(int index) {
  const Event* e = event_get(index);
  return e ? e->kind : 0;
}

namespace {

bool is_local_player(int player) { return player == local_player_number; }

int free_event_index() {
  for (int i = 1; i < kEventSlots; ++i)
    if (!(game.events[i].flags & kEventInUse)) return i;
  return 0;
}

// Called at creation and again at removal, so the repeat interval runs from the later of the two.
void remember_event_turn(Dungeon& d, int kind) {
  if (kind >= 0 && kind < kEventKinds) d.last_event_turn[kind] = static_cast<int32_t>(game.game_turn);
}

// Empties every bar slot that shows the event, closing its message first.
void clear_event_slot(int player, Dungeon& d, int index) {
  for (uint8_t& slot : d.event_slots)
    if (slot == index) {
      close_event_message(player, index);
      slot = 0;
    }
}

// The slots are emptied before the record is freed; otherwise the next event to get this index
// would also appear in the old slot. The wipe comes last because it erases the player, kind and
// index needed here.
void remove_event(Event& e) {
  const int player = e.player;
  const int index = e.index;
  if (Dungeon* d = dungeon_get(player)) {
    remember_event_turn(*d, e.kind);
    clear_event_slot(player, *d, index);
  }
  std::memset(&e, 0, sizeof e);
}

// The shown event with the smallest non-negative lifetime, the highest slot winning a
// tie; 0 when every shown event lasts until removed.
int least_important_slot(const Dungeon& d) {
  int chosen = 0;
  int32_t best = 0;
  for (int s = kEventBarLast; s >= kEventBarFirst; --s) {
    const Event* e = event_get(d.event_slots[s]);
    if (e == nullptr || e->lifetime < 0) continue;
    if (chosen == 0 || e->lifetime < best) {
      chosen = s;
      best = e->lifetime;
    }
  }
  return chosen;
}

// Searches from the top, so a new event enters high and falls through settle_event_list.
int empty_bar_slot(const Dungeon& d) {
  for (int s = kEventBarLast; s >= kEventBarFirst; --s)
    if (d.event_slots[s] == 0) return s;
  return 0;
}

// The last blocked turn is last + repeat: with 1000 and 250, turn 1250 is refused and 1251
// allowed. A last turn of 0 counts as never. The kind must already be range-checked, as it indexes
// both arrays.
bool repeat_guard_holds(const Dungeon& d, int kind) {
  const int32_t last = d.last_event_turn[kind];
  const int32_t repeat = event_kinds[kind].repeat_interval;
  return last != 0 && repeat != 0 &&
         static_cast<int64_t>(last) + repeat >= static_cast<int64_t>(game.game_turn);
}

// Leaves flags and index alone, so refreshing a live event keeps its record and slot while
// restarting its lifetime.
void fill_event(Event& e, int32_t x, int32_t y, int kind, int player, int32_t target) {
  e.x = x;
  e.y = y;
  e.kind = static_cast<uint8_t>(kind);
  e.player = static_cast<uint8_t>(player);
  e.target = target;
  e.lifetime = event_kinds[kind].lifetime;
  e.fresh = 1;
}

}  // namespace

int create_event(int32_t x, int32_t y, int kind, int player, int32_t target) {
  Dungeon* d = player >= 0 && player < kPlayerCount ? dungeon_get(player) : nullptr;
  if (d == nullptr) return 0;
  if (kind < 0 || kind >= kEventKinds) {
    report_error(kModule, __LINE__, "Illegal Event number created");
    return 0;
  }
  if (repeat_guard_holds(*d, kind)) return 0;
  int slot = empty_bar_slot(*d);
  // A bar of events that never expire refuses the newcomer before it takes a record.
  const int replaced = slot == 0 ? least_important_slot(*d) : 0;
  if (slot == 0 && replaced == 0) return 0;
  // Taken while the event to be replaced still holds its record, so a full table refuses the
  // newcomer and nothing shown is lost.
  const int index = free_event_index();
  if (index == 0) return 0;
  Event& e = game.events[index];
  e.flags = kEventInUse;
  e.index = static_cast<uint8_t>(index);
  fill_event(e, x, y, kind, player, target);
  remember_event_turn(*d, kind);
  if (d->owner != player) report_error(kModule, __LINE__, "ILLEGAL MY_EVENT PLAYER ALLOCATION");
  if (slot == 0) {
    Event& old = game.events[d->event_slots[replaced]];
    // The bar is full here, so one settling pass moves everything above the gap down by one and
    // leaves kEventBarLast free for the newcomer.
    remove_event(old);
    settle_event_list(player);
    slot = kEventBarLast;
  }
  d->event_slots[slot] = static_cast<uint8_t>(index);
  return index;
}

// Returns the negated index of a refreshed event, or create_event's result. A refresh skips the
// repeat guard. Payday reports at 0,0 each time, so it renews its live event with the new bill.
int create_event_or_update_nearby(int32_t x, int32_t y, int kind, int player, int32_t target) {
  if (kind >= 0 && kind < kEventKinds) {
    for (int i = 1; i < kEventSlots; ++i) {
      Event* e = event_get(i);
      if (e == nullptr || e->player != player || e->kind != kind) continue;
      if (approx_distance_ints(e->x, e->y, x, y) >= static_cast<uint32_t>(kEventNearbyRange)) continue;
      fill_event(*e, x, y, kind, player, target);
      return -i;
    }
  }
  return create_event(x, y, kind, player, target);
}

int create_event_or_update_last(int32_t x, int32_t y, int kind, int player, int32_t target) {
  if (kind >= 0 && kind < kEventKinds) {
    // The highest matching index wins, which need not be the newest event, since low records are
    // reused first.
    for (int i = kEventSlots - 1; i >= 1; --i) {
      Event* e = event_get(i);
      if (e == nullptr || e->player != player || e->kind != kind) continue;
      fill_event(*e, x, y, kind, player, target);
      return -i;
    }
  }
  return create_event(x, y, kind, player, target);
}

void kill_event(int player, int index) {
  Event* e = event_get(index);
  if (e == nullptr || e->player != player) return;
  remove_event(*e);
}

void kill_player_events(int player) {
  for (int i = 1; i < kEventSlots; ++i)
    if (Event* e = event_get(i); e && e->player == player) remove_event(*e);
}

// Thing 0 is a special case: it removes the events that follow no thing. Objectives survive either
// way.
void kill_events_targeting_thing(int32_t thing) {
  for (int i = 1; i < kEventSlots; ++i) {
    Event* e = event_get(i);
    if (e == nullptr || e->kind == kEventKindObjective) continue;
    const bool follows = event_kind_follows_thing(e->kind);
    if ((follows && thing != 0 && e->target == thing) || (!follows && thing == 0)) remove_event(*e);
  }
}

Event* find_event(int kind, int player) {
  for (int i = 1; i < kEventSlots; ++i)
    if (Event* e = event_get(i); e && e->kind == kind && e->player == player) return e;
  return nullptr;
}

void zoom_to_event(int player, int index) {
  Player* p = player_get(player);
  const Event* e = event_get(index);
  if (p == nullptr || e == nullptr) return;
  p->zoom_target_x = static_cast<uint16_t>(e->x);
  p->zoom_target_y = static_cast<uint16_t>(e->y);
  set_player_instance(*p, kPlayerInstanceZoomToPosition, 0);
}

void update_events() {
  for (int i = 1; i < kEventSlots; ++i) {
    Event* e = event_get(i);
    if (e == nullptr) continue;
    // A negative lifetime skips both tests and never expires. A lifetime of 1 reaches 0 and is
    // removed in the same call.
    if (e->lifetime > 0) --e->lifetime;
    if (e->lifetime != 0) continue;
    const Dungeon* d = dungeon_get(e->player);
    if (d != nullptr && d->open_event == i) continue;  // kept while its message is open
    remove_event(*e);
  }
}

namespace {

void follow_target(Event& e) {
  if (!event_kind_follows_thing(e.kind) || e.target == 0) return;
  const Thing* t = thing_get(static_cast<uint32_t>(e.target));
  // A target no longer in use leaves the event at its last known position.
  if (t == nullptr || !(t->flags & kThingInUse)) return;
  const bool hidden = t->thing_class == kThingCreature && (t->flags & kThingInLimbo) != 0;
  // The event itself stays, and takes up the position again if the thing returns to view and to
  // this owner.
  if (hidden || t->owner != e.player) {
    e.x = 0;
    e.y = 0;
  } else {
    e.x = t->pos.x;
    e.y = t->pos.y;
  }
}

}  // namespace

void update_event_positions() {
  for (int i = 1; i < kEventSlots; ++i)
    if (Event* e = event_get(i)) follow_target(*e);
  for (int p = 0; p < kPlayerCount; ++p)
    if (game.players[p].flags & kPlayerInUse) settle_event_list(p);
}

// Wipes records and slots directly, so no message is closed and no repeat turn is stamped.
void clear_events() {
  std::memset(game.events, 0, sizeof game.events);
  for (Dungeon& d : game.dungeons) std::memset(d.event_slots, 0, sizeof d.event_slots);
}

void settle_event_list(int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return;
  // Going upwards moves each event at most one slot per call. With slots 3 and 4 filled above an
  // empty 2, 3 drops to 2, then 4 to the vacated 3.
  for (int s = kEventBarFirst; s <= kEventBarLast; ++s) {
    if (d->event_slots[s] == 0) continue;
    // Only an event that drops lands: one written above a full column makes no sound.
    if (s == kEventBarFirst || d->event_slots[s - 1] != 0) continue;
    const int at = s - 1;
    d->event_slots[at] = d->event_slots[s];
    d->event_slots[s] = 0;
    Event* e = event_get(d->event_slots[at]);
    // The slot below has already had its move, so this tells whether the event has landed or will
    // fall further next time.
    const bool at_rest = at == kEventBarFirst || d->event_slots[at - 1] != 0;
    if (e == nullptr || e->fresh == 0 || !at_rest) continue;
    e->fresh = 0;
    if (is_local_player(player)) play_non_3d_sample(kArrivalSample);
  }
}

// Does nothing unless this very event is open. Clearing open_event also lets update_events remove
// an expired event it was holding back.
void close_event_message(int player, int index) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || index == 0 || d->open_event != index) return;
  d->open_event = 0;
  if (is_local_player(player)) close_event_message_bars(player);
}
