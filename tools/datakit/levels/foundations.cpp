// Level 17, "Foundations": two Gaolers whose fighters meet in the open between their
// hearts, a neutral creature that joins the side that sees it first, and a hero party
// that comes in later and walks in formation; a lava strip and a one-cube wall stand on
// the way, one to see across and one to see over.
#include "core/model_tables.h"
#include "core/thing.h"
#include "core/player.h"
#include "tools/datakit/creature_text.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/scripts.h"

namespace datakit {

namespace {


}  // namespace

KitLevel foundations() {
  const FoundationsPlaces places;
  KitLevel l;
  l.number = kFoundationsLevel;
  l.name = "Foundations";
  l.players = 2;
  l.rows = {
      "##############################",
      "#ccccc__________________ccccc#",
      "#cHHHc__________________cHHHc#",
      "#cHHHc__________________cHHHc#",
      "#cHHHc______======______cHHHc#",
      "#ccccc______======______ccccc#",
      "#____________________________#",
      "#____________________________#",
      "#____________________________#",
      "##############################",
  };
  paint_owner(l.owners, 1, 1, 5, 5, '0');
  paint_owner(l.owners, 24, 1, 28, 5, '1');
  l.low_wall = {{places.low_wall_x, 1}, {places.low_wall_x, 2}};
  l.things = {
      thing_on_slab(3, 3, kThingObject, kModelHeart, 0),
      thing_on_slab(26, 3, kThingObject, kModelHeart, 1),
      creature_on_slab(places.neutral[0], places.neutral[1], kArenaMeleeKind, kNeutralPlayer, 1),
  };
  for (int i = 0; i < 3; ++i) {
    l.things.push_back(creature_on_slab(6 + i, 6 + i, i % 2 ? kArenaRangedKind : kArenaMeleeKind, 0, uint8_t(i)));
    l.things.push_back(creature_on_slab(21 - i, 6 + i, i % 2 ? kArenaMeleeKind : kArenaRangedKind, 1, uint8_t(i)));
  }
  l.action_points = {action_point(15, 8, 1)};
  l.lights = {static_light(3, 3, 2048, 40), static_light(26, 3, 2048, 40), static_light(15, 6, 2560, 36)};
  l.script =
      "REM Gloomhold data kit: level 17, foundations\r\n"
      "START_MONEY(ALL_PLAYERS,3000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,10)\r\n"
      "ROOM_AVAILABLE(ALL_PLAYERS,TREASURE,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)\r\n"
      + dig_and_fight_powers() +
      "CREATE_PARTY(PATROL)\r\n"
      "ADD_TO_PARTY(PATROL,KNIGHT,2,0,ATTACK_DUNGEON_HEART,0)\r\n"
      "ADD_TO_PARTY(PATROL,ARCHER,1,0,ATTACK_DUNGEON_HEART,0)\r\n"
      "ADD_TO_PARTY(PATROL,ARCHER,1,0,ATTACK_DUNGEON_HEART,0)\r\n"
      "IF(PLAYER0,GAME_TURN,>=,200)\r\n"
      "    ADD_PARTY_TO_LEVEL(PLAYER_GOOD,PATROL,1,1)\r\n"
      "ENDIF\r\n"
      "IF(PLAYER0,DUNGEON_DESTROYED,==,1)\r\n"
      "    LOSE_GAME\r\n"
      "ENDIF\r\n"
      "IF(PLAYER0,GAME_TURN,>=,100000)\r\n"
      "    WIN_GAME\r\n"
      "ENDIF\r\n";
  return l;
}

}  // namespace datakit
