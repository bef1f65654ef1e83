// Player 0 looks through a creature's eyes for most of the game while the other
// players keep the dungeon view: possession by packet, then walking and turning.
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "kernel/player_actions.h"
#include "rooms/MAGIC.h"
#include "tools/runner/runner.h"

namespace runner {

namespace {

constexpr uint8_t kPossessedInput = 2;  // the input mode of a possessing player

int16_t first_own_creature(int player) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == player) return static_cast<int16_t>(i);
  }
  return 0;
}

}  // namespace

void first_person_packet(uint32_t turn, int player, Packet& packet) {
  scripted_packet(turn, player, packet);
  if (player != 0) return;
  packet.action = PCKT_NONE;
  packet.param1 = packet.param2 = 0;
  packet.control_bits &= uint16_t(~(kControlRightDown | kControlRightHeld | kControlRightReleased));
  if (game.players[0].view_type != kPossessedInput && turn % 16 == 2)
    if (const int16_t creature = first_own_creature(0))
      set_packet_action(packet, PCKT_USE_POWER_ON_THING, kPowerPossess, static_cast<uint16_t>(creature));
}

}  // namespace runner
