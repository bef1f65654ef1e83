// The power, hand, event, zoom and special-box actions of a player's packet: the input
// is a run of 5-byte actions {action index, param1 (2 bytes), param2 (2 bytes)} sent by
// player 0 or 1 (bit 7 of the first byte). Player 0 holds some powers, gold and a dead
// creature, player 1 none; a few creatures, an object, a trap, a door, two boxes and
// events give the parameters something to hit. Every action the checks refuse must
// leave the game structure byte for byte as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/fresh_game.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/packet_record.h"
#include "kernel/player_actions.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/thing_delete.h"
#include "rooms/EVENTS.h"
#include "rooms/MAGIC.h"

namespace {

constexpr uint8_t kActions[] = {PCKT_HOLD_AUDIENCE, PCKT_ZOOM_TO_EVENT, PCKT_CLOSE_EVENT, PCKT_TOGGLE_OBEY,
                                PCKT_ARMAGEDDON,    PCKT_CLOSE_SIGHT,   PCKT_SHOW_EVENT,  PCKT_CLOSE_SHOWN_EVENT,
                                PCKT_USE_POWER_ON_THING, PCKT_CALL_TO_ARMS_OFF, PCKT_ZOOM_TO_POWER,
                                PCKT_ZOOM_TO_TRAP, PCKT_ZOOM_TO_DOOR, PCKT_USE_SPECIAL_BOX, PCKT_RESURRECT_CHOICE,
                                PCKT_TRANSFER_CHOICE};

void quiet(const char*, int, const char*) {}

void add_thing(uint8_t thing_class, int owner, uint16_t x, uint16_t y, uint16_t model = 0) {
  Thing* t = alloc_thing();
  if (t == nullptr) return;
  t->thing_class = thing_class;
  t->model = model;
  t->owner = static_cast<int8_t>(owner);
  t->pos = {x, y, 0};
  add_thing_to_class_list(*t, thing_class_list(thing_class));
}

void reset_game() {
  fuzz::clear_game();
  free_all_structures();
  init_thing_tables();
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  local_player_number = 0;
  game.game_turn = 500;
  for (int i = 0; i < 2; ++i) {
    Player& p = game.players[i];
    p.flags = kPlayerInUse;
    p.kind = kPlayerKindGaoler;
    p.player_number = static_cast<uint8_t>(i);
    p.packet_slot = static_cast<uint8_t>(i);
    p.view_type = 1;
    game.dungeons[i].owner = static_cast<int8_t>(i);
  }
  for (int k : {kPowerObey, kPowerHeal, kPowerLightning, kPowerSpeed, kPowerHoldAudience, kPowerArmageddon, kPowerPossess})
    game.dungeons[0].power_count[k] = 1;
  game.dungeons[0].reserve_gold = game.dungeons[0].total_gold = 5000;
  add_thing(kThingCreature, 0, 0x1080, 0x1080);
  add_thing(kThingCreature, 1, 0x2080, 0x2080);
  add_thing(kThingObject, 0, 0x3080, 0x3080);
  add_thing(kThingTrap, 0, 0x3280, 0x3080, 1);
  add_thing(kThingDoor, 1, 0x3480, 0x3080, 1);
  add_thing(kThingObject, 5, 0x3680, 0x3080, 87);  // the resurrect and transfer boxes
  add_thing(kThingObject, 5, 0x3880, 0x3080, 88);
  game.dungeons[0].dead_count = 1;
  game.dungeons[0].dead_creatures[0] = 5 | 2 << 8;
  create_event(0, 0, 12, 0, 0);
  create_event(0, 0, 3, 1, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<GameStructure> before(new GameStructure);
  set_error_sink(quiet);
  reset_game();
  for (; size >= 5; data += 5, size -= 5) {
    const int player = data[0] >> 7;
    Packet& packet = game.packets[player];
    std::memset(&packet, 0, sizeof packet);
    packet.action = kActions[(data[0] & 0x7F) % sizeof kActions];
    packet.param1 = static_cast<int16_t>(data[1] | (data[2] << 8));
    packet.param2 = static_cast<int16_t>(data[3] | (data[4] << 8));
    const bool valid = packet_action_valid(player, packet) != 0;
    std::memcpy(before.get(), &game, sizeof game);
    if (process_global_packet_action(player) == 0) process_view_type_action(player, game.players[player].view_type);
    if (!valid && std::memcmp(before.get(), &game, sizeof game) != 0) std::abort();
  }
  set_error_sink(nullptr);
  return 0;
}
