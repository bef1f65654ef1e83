// The room kinds scenario of kit level 20 (gh_runner --kinds): player 0's hand drops
// two creatures into its temple's pool, one onto its rack, one into its prison, its
// scavenger into the scavenger room and three creatures into its barracks; it possesses
// the first creature of the barracks, walks it and leaves it. It slaps two creatures
// on the path to death, so that their bodies can be taken to the graveyard, and drops
// the leader of the script's party into the training room, and sells a lair slab
// under a creature's totem. Player 1 sends nothing.
// At the start it quickens hunger so that the prisoner starves within the run.
// Everything it reads of the game is synchronised, so every machine writes the same
// packets.
#include "tools/runner/runner.h"

#include <algorithm>
#include <cstdlib>

#include "core/records/person.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "core/STRUCTS.h"
#include "kernel/player_actions.h"
#include "rooms/MAGIC.h"
#include "rooms/ROOM.h"
#include "rooms/room_kinds.h"
#include "tools/datakit/kit_levels.h"

namespace runner {

namespace {

constexpr uint16_t kMoveForward = 0x0004;  // a possessed creature walks on
constexpr uint8_t kPointerOnThing = 3 << 1;  // pointer target kind in the flag byte
constexpr int kSlapEvery = 16;              // turns between two slaps of the script
constexpr uint8_t kPossessedView = 2;
constexpr int kWorkStateHand = 1, kWorkStateSell = 23;
// The kit's hunger is slow enough for a long game; the scenario's prisoner must starve
// within the run, so it plays with 5 health lost every 15 turns.
constexpr uint16_t kScenarioHungerLoss = 5, kScenarioHungerInterval = 15;

void set_game_u16(std::size_t xp_offset, uint16_t value) {
  uint8_t* p = reinterpret_cast<uint8_t*>(&game) + gs_offset(xp_offset);
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
}

// The first creature of the kind that player 0 owns, not in its hand; 0 none.
uint16_t own_creature(int kind) {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && !(t.flags & kThingInLimbo) && t.thing_class == kThingCreature && t.owner == 0 &&
        t.model == kind)
      return static_cast<uint16_t>(i);
  }
  return 0;
}

void drop_at(Packet& packet, const KindsScenarioDrop& d) {
  if (d.room_kind == kKindsScenarioPool) {
    const datakit::RoomKindsPlaces places;
    set_packet_action(packet, PCKT_DROP_THING_AT, static_cast<uint16_t>(3 * places.pool[0] + 1),
                      static_cast<uint16_t>(3 * places.pool[1] + 1));
  } else if (const Room* room = first_player_room_of_kind(0, d.room_kind)) {
    set_packet_action(packet, PCKT_DROP_THING_AT, room->centre_x, room->centre_y);
  }
}

bool slapped_kind(int kind) { return kind == kKindsScenarioSlapped[0] || kind == kKindsScenarioSlapped[1]; }

// A creature of a kind the script slaps to death, with no other creature near enough
// to take the slap instead; 0 none.
uint16_t creature_to_slap() {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse) || (t.flags & kThingInLimbo) || t.thing_class != kThingCreature || t.owner != 0 ||
        !slapped_kind(t.model))
      continue;
    bool alone = true;
    for (int j = 1; j < kThingSlots && alone; ++j) {
      const Thing& o = game.things[j];
      alone = j == i || !(o.flags & kThingInUse) || o.thing_class != kThingCreature ||
              std::max(std::abs(o.pos.x - t.pos.x), std::abs(o.pos.y - t.pos.y)) > 512;
    }
    if (alone) return static_cast<uint16_t>(i);
  }
  return 0;
}

// A right click of the empty hand on the thing: pressed and released in one packet.
void slap(Packet& packet, const Thing& t) {
  packet.pointer_x = t.pos.x;
  packet.pointer_y = t.pos.y;
  packet.flag_byte = kPointerOnThing;
  packet.control_bits |= kControlRightDown | kControlRightReleased;
}

}  // namespace

const int kKindsScenarioSlapped[2] = {datakit::RoomKindsPlaces{}.creatures[8].kind,
                                      datakit::RoomKindsPlaces{}.creatures[9].kind};
const KindsScenarioDrop kKindsScenarioDrops[kKindsScenarioDropCount] = {
    {4, 26, kKindsScenarioPool},     {8, 19, kKindsScenarioPool},   {12, 24, kRoomTorture},
    {16, 1, kRoomPrison},           {20, 6, kRoomScavenger},       {24, 2, kRoomBarracks},
    {28, 10, kRoomBarracks},         {32, 16, kRoomBarracks},
    {36, datakit::RoomKindsPlaces{}.party[0], kRoomTraining},
};
uint16_t kinds_lair_holder() {
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    const Person* p = (t.flags & kThingInUse) && t.thing_class == kThingCreature && t.owner == 0 ? person_of(t) : nullptr;
    if (p != nullptr && p->lair_room != 0 && p->lair_totem != 0) return static_cast<uint16_t>(i);
  }
  return 0;
}

void kinds_packet(uint32_t turn, int player, Packet& packet) {
  // Every machine runs the same script at the same turn, so the rule stays synchronised.
  if (turn == 0) {
    set_game_u16(1371055, kScenarioHungerLoss);
    set_game_u16(1371057, kScenarioHungerInterval);
  }
  const uint8_t checksum = packet.checksum;
  packet = Packet{};
  packet.checksum = checksum;
  packet.control_bits = kControlMapPosition;
  if (player != 0) return;
  for (const KindsScenarioDrop& d : kKindsScenarioDrops) {
    if (turn == d.turn) {
      if (const uint16_t creature = own_creature(d.creature_kind)) set_packet_action(packet, PCKT_PICK_UP_THING, creature, 0);
    } else if (turn == d.turn + 1) {
      drop_at(packet, d);
    }
  }
  const Player& p = game.players[0];
  if (turn == kKindsSellLair) {
    set_packet_action(packet, PCKT_SET_WORK_STATE, kWorkStateSell, 0);
  } else if (turn == kKindsSellLair + 1) {
    if (const uint16_t holder = kinds_lair_holder()) {
      const Thing& totem = game.things[person_of(game.things[holder])->lair_totem];
      packet.pointer_x = totem.pos.x;
      packet.pointer_y = totem.pos.y;
      packet.control_bits |= kControlLeftDown;
    }
  } else if (turn == kKindsSellLair + 2) {
    set_packet_action(packet, PCKT_SET_WORK_STATE, kWorkStateHand, 0);
  }
  const bool hand_busy = packet.action != PCKT_NONE || (turn >= kKindsPossess && turn <= kKindsLeavePossession) ||
                         (turn >= kKindsSellLair && turn <= kKindsSellLair + 2);
  if (!hand_busy && p.view_type != kPossessedView && game.dungeons[0].hand_count == 0 &&
      int64_t{turn} - game.dungeons[0].last_slap_turn > kSlapEvery)
    if (const uint16_t victim = creature_to_slap()) slap(packet, game.things[victim]);
  if (turn == kKindsPossess) {
    if (const uint16_t leader = own_creature(kKindsScenarioDrops[5].creature_kind))
      set_packet_action(packet, PCKT_USE_POWER_ON_THING, kPowerPossess, leader);
  } else if (turn > kKindsPossess && turn <= kKindsLeavePossession && p.view_type == kPossessedView) {
    packet.control_bits = turn < kKindsLeavePossession ? kMoveForward : 0;
    if (turn == kKindsLeavePossession) set_packet_action(packet, PCKT_LEAVE_POSSESSION, p.controlled_thing, 0);
  }
}

}  // namespace runner
