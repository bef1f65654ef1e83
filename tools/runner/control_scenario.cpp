// The scripts of kit levels 11 and 16. The tools script of level 11: each human Gaoler, in its own mirrored half of
// the map, uses the player's tools by packet in a cycle of 240 turns: tags earth for
// digging by click and by drag, builds a lair slab and sells it in turn, casts imp,
// sight, slap and speed, picks a creature up by packet and drops it, picks an imp up
// with the hand and drops it by the right button, and possesses its creature for a
// while. Everything it reads of the game is synchronised, so every machine writes the
// same packets.
#include <algorithm>

#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "kernel/player_actions.h"
#include "tools/runner/runner.h"

namespace runner {

namespace {

constexpr int kMapWidthSlabs = 26;  // of the level
constexpr uint32_t kCycle = 240;
constexpr int kPossessableKind = 14;
constexpr uint8_t kTargetSlab = 1 << 1;   // pointer target kinds in the flag byte
constexpr uint8_t kTargetThing = 3 << 1;
constexpr uint16_t kLairRoom = 14;

struct Slab {
  int x, y;
};

// Player 0's slab column, mirrored for player 1.
Slab own(int player, int sx, int sy) { return {player == 0 ? sx : kMapWidthSlabs - 1 - sx, sy}; }

void point_at_slab(Packet& packet, Slab s) {
  packet.pointer_x = static_cast<uint16_t>((3 * s.x + 1) * 256 + 128);
  packet.pointer_y = static_cast<uint16_t>((3 * s.y + 1) * 256 + 128);
}

// The player's first creature in use of that kind; null when it has none.
const Thing* own_creature(int player, int kind) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == player && t.model == kind) return &t;
  }
  return nullptr;
}

void point_at_thing(Packet& packet, const Thing* t) {
  if (t == nullptr) return;
  packet.pointer_x = t->pos.x;
  packet.pointer_y = t->pos.y;
}

void work_state(Packet& packet, uint16_t state, uint16_t argument = 0) {
  set_packet_action(packet, PCKT_SET_WORK_STATE, state, argument);
}

// Turns 10..16 of a round: a click on one earth slab, then a drag along four (the
// button counts as held from its press on, as the local input sends it).
void dig(uint32_t t, uint32_t round, int player, Packet& packet) {
  packet.flag_byte = kTargetSlab;
  if (t <= 11) {
    point_at_slab(packet, own(player, 9 + static_cast<int>(round % 4), 3 + static_cast<int>(round / 4 % 3)));
    packet.control_bits |= t == 10 ? kControlLeftDown : kControlLeftReleased;
    return;
  }
  const int step = static_cast<int>(t) - 12;  // 0 press, 1..3 held, 4 release
  point_at_slab(packet, own(player, 9 + std::min(step, 3), 7 + static_cast<int>(round % 3)));
  packet.control_bits |= step == 0 ? kControlLeftDown | kControlLeftHeld : step == 4 ? kControlLeftReleased : kControlLeftHeld;
}

// Turns 30..45: a lair slab on claimed floor in even rounds, sold again in odd ones.
void build_or_sell(uint32_t t, uint32_t round, int player, Packet& packet) {
  const bool build = round % 2 == 0;
  if (t == 30) work_state(packet, build ? 2 : 23, build ? kLairRoom : 0);
  point_at_slab(packet, own(player, 5 + static_cast<int>(round / 2 % 4), 1));
  if (t == 32) packet.control_bits |= kControlLeftDown;
  if (t == 33) packet.control_bits |= kControlLeftReleased;
}

// Turns 60..99: imp, sight, slap and speed.
void cast(uint32_t t, uint32_t round, int player, Packet& packet) {
  switch (t) {
    case 60: work_state(packet, 24); break;
    case 62: point_at_slab(packet, own(player, 3, 5)); packet.control_bits |= kControlLeftReleased; break;
    case 70: work_state(packet, 8); break;
    case 71: case 72: point_at_slab(packet, own(player, 12, 9)); packet.control_bits |= kControlLeftHeld; break;
    case 73: point_at_slab(packet, own(player, 12, 9)); packet.control_bits |= kControlLeftReleased; break;
    case 80: work_state(packet, 1); break;
    case 82: case 83:
      point_at_thing(packet, own_creature(player, round % 2 ? kImpKind : kPossessableKind));
      packet.flag_byte = kTargetThing;
      packet.control_bits |= t == 82 ? kControlRightDown : kControlRightReleased;
      break;
    case 90: work_state(packet, 19); break;
    case 92: point_at_thing(packet, own_creature(player, kPossessableKind)); packet.control_bits |= kControlLeftReleased; break;
    default: break;
  }
}

// Turns 120..159: a creature by packet, then an imp by the hand.
void pick_up_and_drop(uint32_t t, uint32_t round, int player, Packet& packet) {
  const Slab drop = own(player, 2 + static_cast<int>(round % 5), 7);
  switch (t) {
    case 120:
      if (const Thing* c = own_creature(player, kPossessableKind)) set_packet_action(packet, PCKT_PICK_UP_THING, c->index, 0);
      break;
    case 130: set_packet_action(packet, PCKT_DROP_THING_AT, static_cast<uint16_t>(3 * drop.x + 1), static_cast<uint16_t>(3 * drop.y + 1)); break;
    case 140: work_state(packet, 1); break;
    case 142: case 143:
      point_at_thing(packet, own_creature(player, kImpKind));
      packet.flag_byte = kTargetThing;
      packet.control_bits |= t == 142 ? kControlLeftDown : kControlLeftReleased;
      break;
    case 150: case 151:
      point_at_slab(packet, drop);
      packet.control_bits |= t == 150 ? kControlRightDown : kControlRightReleased;
      break;
    default: break;
  }
}

// Turns 180..229: possess the creature, leave it 40 turns later.
void possess(uint32_t t, int player, Packet& packet) {
  if (t == 180) work_state(packet, 11);
  if (t == 182 || t == 183) {
    point_at_thing(packet, own_creature(player, kPossessableKind));
    packet.control_bits |= t == 182 ? kControlLeftDown : kControlLeftReleased;
  }
  if (t == 225) {
    const Player& p = game.players[player];
    if (p.view_type == 2) set_packet_action(packet, PCKT_LEAVE_POSSESSION, p.controlled_thing, 0);
  }
  if (t == 229) work_state(packet, 1);
}

}  // namespace

void tools_packet(uint32_t turn, int player, Packet& packet) {
  set_packet_action(packet, PCKT_NONE, 0, 0);
  packet.flag_byte = 0;
  const uint32_t t = turn % kCycle;
  const uint32_t round = turn / kCycle;
  if (game.players[player].view_type == 2) {  // possessing: look straight ahead
    packet.control_bits = 0;
    packet.pointer_x = packet.pointer_y = 127;
    if (t >= 180 && t < 230) possess(t, player, packet);
    return;
  }
  packet.control_bits = kControlMapPosition;
  point_at_slab(packet, own(player, 3, 5));
  if (t == 2) work_state(packet, 1);
  else if (t >= 10 && t < 17) dig(t, round, player, packet);
  else if (t >= 30 && t < 46) build_or_sell(t, round, player, packet);
  else if (t >= 60 && t < 100) cast(t, round, player, packet);
  else if (t >= 120 && t < 160) pick_up_and_drop(t, round, player, packet);
  else if (t >= 180 && t < 230) possess(t, player, packet);
}

void last_heart_packet(uint32_t turn, int player, Packet& packet) {
  scripted_packet(turn, player, packet);
  const Player* p = player_get(player);
  // Space on the end screen: every machine sees the victory states change on the same turn.
  if (p != nullptr && p->victory_state != kVictoryNone) set_packet_action(packet, PCKT_FINISH_LEVEL, 0, 0);
}

void quiet_packet(uint32_t, int, Packet& packet) {
  set_packet_action(packet, PCKT_NONE, 0, 0);
  packet.control_bits = 0;
  packet.flag_byte = 0;
  packet.pointer_x = packet.pointer_y = 0;
}

}  // namespace runner
