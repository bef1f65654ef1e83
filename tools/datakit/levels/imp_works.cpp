// Kit level 6, "Imp works": one Gaoler's claimed pocket with a room of every kind the
// imps serve, and everything they fetch, dig, claim and carry lying around it. The
// runner's imps scenario tags the earth and gold by packet and watches the work done.
#include "tools/datakit/creature_text.h"
#include "core/thing.h"
#include "core/player.h"
#include "core/records/creature_stats.h"
#include "tools/datakit/kit_levels.h"

namespace datakit {

namespace {


KitThing creature_at(int sx, int sy, uint8_t kind, uint8_t owner, uint8_t level) {
  KitThing t = thing_on_slab(sx, sy, kThingCreature, kind, owner);
  t.extra = level;
  return t;
}

}  // namespace

KitLevel imp_works() {
  KitLevel l;
  l.number = 6;
  l.name = "Imp works";
  // One Gaoler's level: the rival has fighters but no heart, no realm and nothing to build,
  // so the network map does not offer it to two players.
  l.players = 1;
  // H heart, T treasure, R library, P prison, Y graveyard, M temple, K workshop; the
  // paths (_) wait to be claimed, the floor at the right belongs to player 1.
  l.rows = {
      "##########################",
      "#....$$$g.....#..........#",
      "#....:::::....#..........#",
      "#.cccccccccccc__cc.......#",
      "#.cHHHcTTTcRRRc__c.......#",
      "#.cHHHcTTTcRRRc..c.......#",
      "#.cHHHcTTTcRRRcccc.......#",
      "#.cccccccccccccKKK.......#",
      "#.cPPPcYYYcMMMcKKK.......#",
      "#.cPPPcYYYcMMMcKKK.......#",
      "#.cPPPcYYYcMMMccccccc....#",
      "#.cccccccccccccc.........#",
      "##########################",
  };
  l.owners = {
      "",
      "",
      "",
      "  000000000000  00",
      "  0000000000000  0",
      "  0000000000000  0",
      "  0000000000000000",
      "  0000000000000000",
      "  0000000000000000",
      "  0000000000000000",
      "  000000000000000000111",
      "  00000000000000",
  };
  l.things = {
      thing_on_slab(4, 5, kThingObject, 5, 0),              // the heart
      creature_at(2, 3, kImpKind, 0, 0),
      creature_at(2, 7, kImpKind, 0, 0),
      creature_at(2, 11, kImpKind, 0, 1),
      creature_at(6, 7, kImpKind, 0, 1),
      thing_on_slab(6, 11, kThingTrap, 2, 0),  // armed as the level starts
      thing_on_slab(16, 8, kThingObject, 95, 0),            // a crate of its kind in the workshop
      thing_on_slab(10, 11, kThingObject, 106, kNeutralPlayer),   // a door crate outside the workshop
      thing_on_slab(2, 9, kThingObject, 12, kNeutralPlayer),      // a spellbook on the own floor
      // Two seasoned fighters face two of the rival's: the green one falls first and
      // leaves a body, the other is knocked out once its Gaoler imprisons.
      creature_at(16, 10, kArenaMeleeKind, 0, 8),
      creature_at(17, 10, kArenaMeleeKind, 0, 8),
      creature_at(19, 10, kArenaMeleeKind, 1, 0),
      creature_at(20, 10, kArenaMeleeKind, 1, 5),
  };
  l.script =
      "REM Gloomhold data kit: level 6, imp works\r\n"
      "START_MONEY(PLAYER0,1000)\r\n"
      "MAX_CREATURES(PLAYER0,20)\r\n"
      "ROOM_AVAILABLE(PLAYER0,TREASURE,1,1)\r\n"
      "ROOM_AVAILABLE(PLAYER0,WORKSHOP,1,1)\r\n"
      "TRAP_AVAILABLE(PLAYER0,ALARM,1,0)\r\n"
      "DOOR_AVAILABLE(PLAYER0,WOOD,1,0)\r\n"
      "IF(PLAYER0,GAME_TURN,>=,100000)\r\n"
      "    WIN_GAME\r\n"
      "ENDIF\r\n";
  return l;
}

}  // namespace datakit
