// Carrying out a turn's packets: the input is a run of turns, each 68 bytes of packet
// slots 0 to 3 as the exchange leaves them. The first byte sets up the players: bits
// 0-3 which of players 0 to 3 are humans in use, bits 4-5 the local player, bits 6-7
// the view type offset (view types 1 to 6). A small world (a trap, a door, an object, a creature, a
// room, four special boxes, one dead creature) gives the thing and room indices
// something to hit.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernel/GameStructure.h"
#include "kernel/PACKET.h"
#include "kernel/STRUCTS.h"
#include "kernel/program_state.h"
#include "kernel/level_start.h"

namespace {

Thing* add_thing(uint8_t thing_class, uint16_t x, uint16_t y) {
  Thing* t = alloc_thing(0);
  if (t == nullptr) return nullptr;
  t->thing_class = thing_class;
  t->pos = {x, y, 0};
  add_thing_to_class_list(*t, thing_class_list(thing_class));
  return t;
}

void reset_game(uint8_t setup) {
  std::memset(&game, 0, sizeof game);
  free_all_structures();
  init_thing_tables();
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  local_player_number = static_cast<uint8_t>((setup >> 4) & 3);
  leave_level = false;
  quit_game = false;
  game_kind = 2;
  for (int i = 0; i < 4; ++i) {
    if (!((setup >> i) & 1)) continue;
    Player& p = game.players[i];
    p.flags = kPlayerInUse;
    p.kind = kPlayerKindGaoler;
    p.player_number = static_cast<uint8_t>(i);
    p.packet_slot = static_cast<uint8_t>(i);
    p.view_type = static_cast<uint8_t>(1 + (i + (setup >> 6)) % 6);
    p.work_state = 1;
    p.pointer_light = 0;
    p.current_camera = kCameraIsometric;
  }
  add_thing(8, 0x1000, 0x1000);
  add_thing(9, 0x2000, 0x2000);
  add_thing(1, 0x3000, 0x3000);
  add_thing(5, 0x4000, 0x4000);
  for (uint8_t model : {86, 87, 88, 93}) {  // special boxes, things 5 to 8
    if (Thing* box = add_thing(1, 0x5000, 0x5000)) box->model = model;
  }
  game.dungeons[0].dead_creatures[0] = static_cast<uint16_t>(5 | 3 << 8);  // kind 5, level 3
  game.dungeons[0].dead_count = 1;
  game.rooms[1].flags = kRoomInUse;
  game.rooms[1].index = 1;
  game.rooms[1].kind = 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  reset_game(data[0]);
  ++data, --size;
  constexpr size_t kTurn = 4 * sizeof(Packet);
  for (int turns = 0; size >= kTurn && turns < 200; ++turns, data += kTurn, size -= kTurn) {
    std::memcpy(game.packets, data, kTurn);
    process_packets();
  }
  return 0;
}
