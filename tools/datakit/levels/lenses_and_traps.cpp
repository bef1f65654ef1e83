// Level 12: a picture of most things a frame shows. Two Gaolers' realms with rooms, gold,
// traps of both sides, lights, and under the first Gaoler's camera its creatures,
// among them the six kinds that see through a lens.
#include "core/model_tables.h"
#include "core/thing.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/scripts.h"

namespace datakit {

namespace {


// The level travels in the thing's extra field, set after thing_on_slab has filled in the rest.
KitThing creature(int sx, int sy, uint8_t kind, uint8_t owner, uint8_t level) {
  KitThing t = thing_on_slab(sx, sy, kThingCreature, kind, owner);
  t.extra = level;
  return t;
}

// Coordinates count 256 to a subtile and three subtiles to a slab, so the light sits at the centre
// of the slab's middle subtile: slab 3 gives (9 + 1) * 256 + 128 = 2688. A slab index above 84
// would no longer fit the 16 bits.
LightDescription light(int sx, int sy) {
  LightDescription d{};
  d.radius = 2048;
  d.intensity = 40;
  d.x = static_cast<uint16_t>((3 * sx + 1) * 256 + 128);
  d.y = static_cast<uint16_t>((3 * sy + 1) * 256 + 128);
  d.z = 4 * 256;
  return d;
}

}  // namespace

KitLevel lenses_and_traps() {
  KitLevel l;
  l.number = 12;
  l.name = "Lenses and traps";
  l.players = 2;
  l.rows = {
      "##########################",
      "#$$......::::::......$$..#",
      "#cHHHcTTTccc:....TTTcHHHc#",
      "#cHHHcTTTcccc....TTTcHHHc#",
      "#cHHHcTTTcLLL....TTTcHHHc#",
      "#cccccccccLLL....cccccccc#",
      "#cccccccccLLL...___cccccc#",
      "#cc~~~ccccccc...___cc==cc#",
      "#cc~~~ccccccc....Dccc==cc#",
      "##########################",
  };
  // Row and column match l.rows: columns 1 to 12 go to player 0, 17 to 24 to player 1, and a space
  // leaves a slab unowned.
  l.owners = {
      "                          ",
      "                          ",
      " 000000000000    11111111 ",
      " 000000000000    11111111 ",
      " 000000000000    11111111 ",
      " 000000000000    11111111 ",
      " 000000000000    11111111 ",
      " 000000000000    11111111 ",
      " 000000000000    11111111 ",
  };
  // This assignment replaces the whole list, so the loop that appends creatures has to come after
  // it.
  l.things = {
      thing_on_slab(3, 3, kThingObject, kModelHeart, 0),
      thing_on_slab(22, 3, kThingObject, kModelHeart, 1),
      thing_on_slab(7, 3, kThingObject, 56, 0),  // treasure gold
      thing_on_slab(18, 3, kThingObject, 54, 1),
      thing_on_slab(2, 5, kThingObject, 52, 5),  // loose gold
      thing_on_slab(7, 8, kThingTrap, 1, 0),
      thing_on_slab(8, 8, kThingTrap, 3, 0),
      thing_on_slab(19, 6, kThingTrap, 2, 1),
      thing_on_slab(20, 7, kThingTrap, 4, 1),
      thing_on_slab(17, 8, kThingDoor, 1, 1),
      creature(4, 5, 23, 0, 0),  // an imp
      creature(19, 5, 23, 1, 0),
  };
  // Kinds 24 to 29 stand in columns 3 to 8, alternating between rows 5 and 6; row 5 gets only odd
  // columns, which keeps the imp's slab (4, 5) free.
  for (int i = 0; i < 6; ++i) l.things.push_back(creature(3 + i, 5 + i % 2, static_cast<uint8_t>(24 + i), 0, 2));
  l.lights = {light(3, 3), light(22, 3), light(11, 5), light(6, 7)};
  // The literals join into one before the + appends the shared lines, and the last \r\n makes
  // those start on a line of their own.
  l.script =
      "REM Gloomhold data kit: level 12, lenses and traps\r\n"
      "START_MONEY(ALL_PLAYERS,5000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,20)\r\n"
      "ROOM_AVAILABLE(ALL_PLAYERS,TREASURE,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_POSSESS,1,1)\r\n"
      + rival_win_lines();
  return l;
}

}  // namespace datakit
