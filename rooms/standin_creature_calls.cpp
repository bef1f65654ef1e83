// STAND-INS for the room and dungeon services of the creatures (see the header).
#include "rooms/standin_creature_calls.h"

#include <cstring>

#include "creatures/person.h"
#include "kernel/GameStructure.h"
#include "kernel/STRUCTS.h"

namespace {
constexpr int kImpCountAt = 2328;
constexpr int kAnnoyedCountAt = 2767;
constexpr int kShownBattlesAt = 4468;

uint8_t* bytes(Dungeon& d) { return reinterpret_cast<uint8_t*>(&d); }
const uint8_t* bytes(const Dungeon& d) { return reinterpret_cast<const uint8_t*>(&d); }
}  // namespace

void remove_creature_from_room(Thing& creature) {
  if (Person* person = person_of(creature)) person->person_state_flags &= uint8_t(~kPersonInRoomList);
}
Room* find_nearest_room_of_kind(Thing&, int, int) { return nullptr; }
int setup_move_into_room(Thing&, Room&, int) { return 0; }

uint8_t& dungeon_imp_count(Dungeon& dungeon) { return bytes(dungeon)[kImpCountAt]; }
uint16_t dungeon_annoyed_count(const Dungeon& dungeon) {
  uint16_t count;
  std::memcpy(&count, bytes(dungeon) + kAnnoyedCountAt, sizeof count);
  return count;
}
void set_dungeon_annoyed_count(Dungeon& dungeon, uint16_t count) {
  std::memcpy(bytes(dungeon) + kAnnoyedCountAt, &count, sizeof count);
}
uint8_t dungeon_shown_battle(const Dungeon& dungeon, int i) {
  return (i < 0 || i > 2) ? 0 : bytes(dungeon)[kShownBattlesAt + i];
}
void set_dungeon_shown_battle(Dungeon& dungeon, int i, uint8_t battle) {
  if (i >= 0 && i <= 2) bytes(dungeon)[kShownBattlesAt + i] = battle;
}
