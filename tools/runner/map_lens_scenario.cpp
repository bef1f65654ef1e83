// Player 0 cycles through the views that the map fades and the creature lenses draw:
// fade into the parchment map, fade back out, possess a creature (one with a lens
// when there is one) and leave it again, every 240 turns, all by packet.
#include "creatures/creature_kinds.h"
#include "core/records/creature_stats.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "kernel/player_actions.h"
#include "rooms/MAGIC.h"
#include "tools/runner/runner.h"

namespace runner {

namespace {

// Player 0's first creature with a lens, else its first creature; 0 none.
uint16_t lens_creature() {
  uint16_t any = 0;
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse) || t.thing_class != kThingCreature || t.owner != 0) continue;
    if (creature_stats_of(t.model).lens_effect != 0) return static_cast<uint16_t>(i);
    if (any == 0) any = static_cast<uint16_t>(i);
  }
  return any;
}

}  // namespace

void map_and_lens_packet(uint32_t turn, int player, Packet& packet) {
  scripted_packet(turn, player, packet);
  if (player != 0) return;
  packet.action = PCKT_NONE;
  packet.param1 = packet.param2 = 0;
  packet.control_bits &= uint16_t(~(kControlRightDown | kControlRightHeld | kControlRightReleased));
  const Player& p = game.players[0];
  switch (turn % 240) {
    case 10: set_packet_action(packet, PCKT_SET_VIEW_TYPE, 5, 0); break;  // fade into the map
    case 80: set_packet_action(packet, PCKT_SET_VIEW_TYPE, 6, 0); break;  // and out of it
    case 140:
      if (const uint16_t creature = lens_creature())
        set_packet_action(packet, PCKT_USE_POWER_ON_THING, kPowerPossess, creature);
      break;
    case 220:
      if (p.view_type == 2) set_packet_action(packet, PCKT_LEAVE_POSSESSION, p.controlled_thing, 0);
      break;
    default: break;
  }
}

}  // namespace runner
