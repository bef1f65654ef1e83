// The imps scenario on kit level 6: the Gaoler allies one way with its rival, tags the
// level's earth, gold seam and gem slab by hand clicks, and turns to imprisoning once
// the first foe is dead; from then on the imps do everything by themselves.
#include <cstdint>

#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "kernel/player_actions.h"
#include "tools/runner/runner.h"

namespace runner {

namespace {

// The slabs the scenario tags, in order: the first lies beyond the revealed ground, the
// last three are the gold seam (the gem beside it stays untagged: imps would mine it
// for ever).
struct Slab {
  uint8_t x, y;
};
constexpr Slab kTagged[] = {{3, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2},
                            {9, 2}, {5, 1}, {6, 1}, {7, 1}};
constexpr uint32_t kFirstTagTurn = 4;
constexpr uint8_t kPointerOnSlab = 1 << 1;  // the pointer's target kind: a slab
constexpr uint8_t kImprison = 0x01;  // the dungeon's tendency bit

void click_slab(const Slab& s, uint16_t control, Packet& packet) {
  packet.pointer_x = static_cast<uint16_t>((3 * s.x + 1) * 256 + 128);
  packet.pointer_y = static_cast<uint16_t>((3 * s.y + 1) * 256 + 128);
  packet.control_bits = static_cast<uint16_t>(kControlMapPosition | control);
  packet.flag_byte = kPointerOnSlab;
}

// The Gaoler turns to imprisoning once the first foe lies dead, so that the fight leaves
// a body and then a captive. Read from the game alone, as every machine sees it alike.
bool imprison_now() {
  if (game.dungeons[0].tendencies & kImprison) return false;
  const ThingList* bodies = thing_list_get(kListDeadCreatures);
  return bodies != nullptr && bodies->head != 0;
}

}  // namespace

void imp_works_packet(uint32_t turn, int player, Packet& packet) {
  const uint8_t checksum = packet.checksum;
  packet = Packet{};
  packet.checksum = checksum;
  if (player != 0) return;
  if (imprison_now()) set_packet_action(packet, PCKT_TOGGLE_TENDENCY, 1, 0);
  if (turn == 2) set_packet_action(packet, PCKT_TOGGLE_ALLY, 1, 0);
  const uint32_t step = turn - kFirstTagTurn;
  if (turn >= kFirstTagTurn && step / 2 < sizeof kTagged / sizeof kTagged[0])
    click_slab(kTagged[step / 2], step % 2 == 0 ? kControlLeftDown : kControlLeftReleased, packet);
}

}  // namespace runner
