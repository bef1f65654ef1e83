// STAND-INS for the facts the GUI's buttons show (see the header).
#include "rooms/standin_gui_dungeon.h"

#include <cstddef>

// Starts zeroed, which makes the availability answers false and the prices and stocks 0.
StandinGuiDungeon standin_gui_dungeon{};

namespace {
// An index outside the table gives a zero value, so an unknown kind reads as unavailable or as 0.
// The sign is tested before the cast, since a negative index would turn into a huge size_t.
template <typename T, size_t N>
T at(const T (&table)[N], int i) {
  return i >= 0 && size_t(i) < N ? table[i] : T{};
}
}  // namespace

// The player is ignored here and in the functions below: all players share one set of figures.
int32_t dungeon_gold(int) { return standin_gui_dungeon.gold; }
bool room_kind_available(int, int kind) { return at(standin_gui_dungeon.room_available, kind) != 0; }
int32_t room_kind_price(int kind) { return at(standin_gui_dungeon.room_price, kind); }
// Does not use at(), because a bad kind must give -1 for unknown, while 0 is a real fraction.
int32_t room_used_fraction(int, int kind) {
  return kind >= 0 && kind < 17 ? standin_gui_dungeon.room_used_fraction[kind] : -1;
}
bool power_available(int, int power) { return at(standin_gui_dungeon.power_available, power) != 0; }
int32_t power_first_price(int, int power) { return at(standin_gui_dungeon.power_price, power); }
bool power_in_effect(int, int power) { return at(standin_gui_dungeon.power_in_effect, power) != 0; }
// Doors and traps have tables of different length: model 10 is a valid trap index but lies past
// the 8 doors.
bool trap_model_available(int, int model, bool door) {
  return (door ? at(standin_gui_dungeon.door_available, model) : at(standin_gui_dungeon.trap_available, model)) != 0;
}
int32_t trap_model_stock(int, int model, bool door) {
  return door ? at(standin_gui_dungeon.door_stock, model) : at(standin_gui_dungeon.trap_stock, model);
}
int32_t trap_model_placed(int, int model, bool door) {
  return door ? at(standin_gui_dungeon.door_placed, model) : at(standin_gui_dungeon.trap_placed, model);
}
bool power_work_state_targets_thing(int, int, uint16_t) { return false; }
int dungeon_greeting_counter(int) { return standin_gui_dungeon.greeting_counter; }
int32_t payday_interval() { return standin_gui_dungeon.payday_interval; }
int32_t turns_since_payday() { return standin_gui_dungeon.turns_since_payday; }
int32_t payday_total(int) { return standin_gui_dungeon.payday_total; }
// Both outputs are written even when the result is false; a true result means that the cost is not
// zero.
bool research_under_way(int, int32_t* progress, int32_t* cost) {
  *progress = standin_gui_dungeon.research_progress;
  *cost = standin_gui_dungeon.research_cost;
  return *cost != 0;
}
bool manufacture_under_way(int, int32_t* progress, int32_t* cost) {
  *progress = standin_gui_dungeon.manufacture_progress;
  *cost = standin_gui_dungeon.manufacture_cost;
  return *cost != 0;
}
