#pragma once
// Events: short-lived notices to one player, shown on its event bar of 12 slots. The
// records and the bars are synchronised state, so every change here (creation, the
// bar settling, expiry) runs inside the game turn on every machine; drawing only reads.
#include <cstdint>

#include "core/records/event.h"

inline constexpr int kEventKinds = 28;
inline constexpr int kEventBarFirst = 1;
inline constexpr int kEventBarLast = 12;
inline constexpr int32_t kEventNearbyRange = 1280;  // 5 map cells in position units
inline constexpr int kEventKindBattle = 2;
inline constexpr int kEventKindObjective = 3;
inline constexpr int kEventKindRoomAttacked = 19;

struct EventKind {
  uint16_t button_sprite;
  uint16_t zero;
  uint16_t tooltip_text;
  uint16_t message_text;
  int32_t lifetime;         // turns; -1 unlimited
  int32_t repeat_interval;  // turns; 0 none
};
extern const EventKind event_kinds[kEventKinds];

// The in-use event record 1..99, or none.
Event* event_get(int32_t index);
// Whether events of the kind follow a thing (their target is a thing index).
bool event_kind_follows_thing(int kind);

// The index of a new event, or 0: the neutral player, a bad kind, the repeat guard, no
// free record, or a bar full of events that never expire.
int create_event(int32_t x, int32_t y, int kind, int player, int32_t target);
// Renews an event of the same player and kind within 1280 units and gives minus its
// index; else creates one (its index, or 0).
int create_event_or_update_nearby(int32_t x, int32_t y, int kind, int player, int32_t target);
// Renews the highest-index event of the player and kind wherever it is (minus its
// index); else creates one.
int create_event_or_update_last(int32_t x, int32_t y, int kind, int player, int32_t target);
void kill_event(int player, int index);
void kill_player_events(int player);
// With no thing (0), removes every event whose kind does not follow a thing; kind 3
// is never removed this way.
void kill_events_targeting_thing(int32_t thing);
Event* find_event(int kind, int player);
void zoom_to_event(int player, int index);
// The event's kind, or 0 for a record not in use.
int event_kind(int index);

// Per turn: lifetimes and expiry; then positions and the bars.
void update_events();
void update_event_positions();
void clear_events();

// Moves each event down one slot toward slot 1 where the slot below is empty; a fresh
// event at rest plays the arrival sound for the local player and stops being fresh.
void settle_event_list(int player);
// Closes the player's open message when it is this event (the GUI's bars follow).
void close_event_message(int player, int index);
