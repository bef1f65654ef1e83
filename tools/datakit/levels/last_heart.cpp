// Level 21, "The last heart": two Gaolers in small realms and a party of strong heroes
// that the script sets down beside player 1's heart early on. The heart falls, its
// Gaoler loses and the other wins, so a game between two humans ends by itself.
#include "tools/datakit/kit_levels.h"

namespace datakit {

namespace {

constexpr uint8_t kObject = 1;
constexpr uint8_t kHeart = 5;
constexpr uint8_t kImp = 23;

}  // namespace

KitLevel last_heart() {
  KitLevel l;
  l.number = kLastHeartLevel;
  l.name = "The last heart";
  l.players = 2;
  l.rows = {
      "######################",
      "#....$$.......$$.....#",
      "#.HHH............HHH.#",
      "#.HHH....~~~~....HHH.#",
      "#.HHH....~~~~....HHH.#",
      "#........====........#",
      "#....................#",
      "######################",
  };
  paint_owner(l.owners, 2, 2, 4, 4, '0');
  paint_owner(l.owners, 17, 2, 19, 4, '1');
  l.things = {
      thing_on_slab(3, 3, kObject, kHeart, 0),
      thing_on_slab(18, 3, kObject, kHeart, 1),
      creature_on_slab(5, 3, kImp, 0, 0),
      creature_on_slab(16, 3, kImp, 1, 0),
  };
  l.action_points = {action_point(kLastHeartRaid[0], kLastHeartRaid[1], 1)};
  l.lights = {static_light(3, 3, 2048, 40), static_light(18, 3, 2048, 40)};
  l.script =
      "REM Gloomhold data kit: level 21, the last heart\r\n"
      "START_MONEY(ALL_PLAYERS,2000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,10)\r\n"
      "ROOM_AVAILABLE(ALL_PLAYERS,TREASURE,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)\r\n"
      "CREATE_PARTY(RAIDERS)\r\n"
      "ADD_TO_PARTY(RAIDERS,KNIGHT,10,0,ATTACK_DUNGEON_HEART,0)\r\n"
      "ADD_TO_PARTY(RAIDERS,SAMURAI,10,0,ATTACK_DUNGEON_HEART,0)\r\n"
      "ADD_TO_PARTY(RAIDERS,BARBARIAN,10,0,ATTACK_DUNGEON_HEART,0)\r\n"
      "IF(PLAYER0,GAME_TURN,>=,100)\r\n"
      "    ADD_PARTY_TO_LEVEL(PLAYER_GOOD,RAIDERS,1,1)\r\n"
      "ENDIF\r\n";
  return l;
}

}  // namespace datakit
