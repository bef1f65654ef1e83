// Level 21, "The last heart": two Gaolers in small realms and a party of strong heroes
// that the script sets down beside player 1's heart early on. The heart falls, its
// Gaoler loses and the other wins, so a game between two humans ends by itself.
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/scripts.h"

namespace datakit {

KitLevel last_heart() {
  // Level 3's realms, hearts and imps; only the raid and the script are its own.
  KitLevel l = two_realms();
  l.number = kLastHeartLevel;
  l.name = "The last heart";
  l.action_points = {action_point(kLastHeartRaid[0], kLastHeartRaid[1], 1)};
  l.script =
      "REM Gloomhold data kit: level 21, the last heart\r\n"
      "START_MONEY(ALL_PLAYERS,2000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,10)\r\n"
      "ROOM_AVAILABLE(ALL_PLAYERS,TREASURE,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)\r\n"
      + dig_and_fight_powers() +
      "CREATE_PARTY(RAIDERS)\r\n"
      "ADD_TO_PARTY(RAIDERS,KNIGHT,10,0,ATTACK_DUNGEON_HEART,0)\r\n"
      "ADD_TO_PARTY(RAIDERS,SAMURAI,10,0,ATTACK_DUNGEON_HEART,0)\r\n"
      "ADD_TO_PARTY(RAIDERS,BARBARIAN,10,0,ATTACK_DUNGEON_HEART,0)\r\n"
      "IF(PLAYER0,GAME_TURN,>=,100)\r\n"
      "    ADD_PARTY_TO_LEVEL(PLAYER_GOOD,RAIDERS,1,1)\r\n"
      "ENDIF\r\n"
      "IF(PLAYER0,ALL_DUNGEONS_DESTROYED,==,1)\r\n"
      "    WIN_GAME\r\n"
      "ENDIF\r\n";
  return l;
}

}  // namespace datakit
