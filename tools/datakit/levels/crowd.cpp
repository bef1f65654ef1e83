// Level 13: a crowd of 200 of the first Gaoler's creatures around its heart, all in the
// isometric view at the start, for timing a full frame.
#include "tools/datakit/kit_levels.h"

namespace datakit {

KitLevel crowd() {
  KitLevel l;
  l.number = 13;
  l.name = "A crowd";
  l.players = 1;
  l.rows = {
      "####################",
      "#..................#",
      "#..................#",
      "#..................#",
      "#..................#",
      "#.......HHH........#",
      "#.......HHH........#",
      "#.......HHH........#",
      "#..................#",
      "#..................#",
      "#..................#",
      "#..................#",
      "####################",
  };
  l.owners.assign(l.rows.size(), std::string(l.rows[0].size(), ' '));
  for (size_t y = 1; y + 1 < l.rows.size(); ++y)
    for (size_t x = 1; x + 1 < l.rows[y].size(); ++x) l.owners[y][x] = '0';
  l.things = {thing_on_slab(9, 6, 1, 5, 0)};  // the heart
  for (int i = 0; i < 200; ++i) {
    const int slab = i % 100;
    KitThing t = thing_on_slab(4 + slab % 10, 2 + slab / 10, 5, static_cast<uint8_t>(1 + i % 29), 0,
                               static_cast<uint16_t>(256 + (i / 100) * 128));
    t.extra = static_cast<uint8_t>(i % 10);
    l.things.push_back(t);
  }
  l.script =
      "REM Gloomhold data kit: level 13, a crowd\r\n"
      "START_MONEY(ALL_PLAYERS,1000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,255)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)\r\n"
      "IF(PLAYER0,GAME_TURN,>=,100000)\r\n"
      "    WIN_GAME\r\n"
      "ENDIF\r\n";
  return l;
}

}  // namespace datakit
