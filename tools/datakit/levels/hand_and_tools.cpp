// Level 11: two Gaolers in mirrored realms for trying the player's tools by packet:
// earth to dig, gold seams, an own door in a wall, a treasure room with gold, claimed
// floor to build on, trap and door crates, imps and a creature to pick up or possess.
#include "core/model_tables.h"
#include "core/thing.h"
#include "core/records/creature_stats.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/scripts.h"

namespace datakit {

namespace {

constexpr uint8_t kHeart = 5;
constexpr uint8_t kTrapCrate = 94;
constexpr uint8_t kDoorCrate = 106;
constexpr uint8_t kPossessable = 14;
constexpr int kWidth = 26;

// The slab of player 1 that mirrors player 0's slab column sx.
int mirrored(int sx, int player) { return player == 0 ? sx : kWidth - 1 - sx; }

}  // namespace

KitLevel hand_and_tools() {
  KitLevel l;
  l.number = 11;
  l.name = "Hand and tools";
  l.players = 2;
  l.rows = {
      "##########################",
      "#cccccccc........cccccccc#",
      "#cHHHcTTT...$$...TTTcHHHc#",
      "#cHHHcTTT........TTTcHHHc#",
      "#cHHHcTTT...::...TTTcHHHc#",
      "#cccccccc...::...cccccccc#",
      "#WWWWDWWW........WWWDWWWW#",
      "#cccccccc........cccccccc#",
      "#........................#",
      "#...$$..............$$...#",
      "#........................#",
      "##########################",
  };
  paint_owner(l.owners, 1, 1, 8, 7, '0');
  paint_owner(l.owners, 17, 1, 24, 7, '1');
  for (int p = 0; p < 2; ++p) {
    const auto owner = static_cast<uint8_t>(p);
    auto at = [&](int sx, int sy, uint8_t cls, uint8_t model) { return thing_on_slab(mirrored(sx, p), sy, cls, model, owner); };
    l.things.push_back(at(3, 3, kThingObject, kHeart));
    l.things.push_back(at(7, 3, kThingObject, kModelGold800));
    l.things.push_back(at(5, 6, kThingDoor, 1));
    l.things.push_back(at(7, 7, kThingObject, kTrapCrate));
    l.things.push_back(at(6, 7, kThingObject, kDoorCrate));
    l.things.push_back(creature_on_slab(mirrored(2, p), 1, kImpKind, owner, 0));
    l.things.push_back(creature_on_slab(mirrored(4, p), 1, kImpKind, owner, 1));
    l.things.push_back(creature_on_slab(mirrored(2, p), 7, kPossessable, owner, 2));
    l.lights.push_back(static_light(mirrored(3, p), 3, 2048, 40));
    l.lights.push_back(static_light(mirrored(5, p), 7, 1536, 36));
  }
  std::string script = "REM Gloomhold data kit: level 11, hand and tools\r\n"
                       "START_MONEY(ALL_PLAYERS,30000)\r\n"
                       "MAX_CREATURES(ALL_PLAYERS,20)\r\n";
  for (const char* room : {"TREASURE", "LAIR", "WORKSHOP", "TRAINING"})
    script += std::string("ROOM_AVAILABLE(ALL_PLAYERS,") + room + ",1,1)\r\n";
  for (const char* power : {"POWER_HAND", "POWER_IMP", "POWER_SLAP", "POWER_SIGHT", "POWER_CALL_TO_ARMS",
                            "POWER_CAVE_IN", "POWER_SPEED", "POWER_POSSESS"})
    script += std::string("MAGIC_AVAILABLE(ALL_PLAYERS,") + power + ",1,1)\r\n";
  script += "TRAP_AVAILABLE(ALL_PLAYERS,BOULDER,1,1)\r\nDOOR_AVAILABLE(ALL_PLAYERS,WOOD,1,1)\r\n";
  script += rival_win_lines();
  l.script = script;
  return l;
}

}  // namespace datakit
