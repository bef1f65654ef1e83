// Kit level 7: one Gaoler's realm with every room its creatures live by (entrance,
// lairs, hatchery, treasury, training room, temple) and a hero gate down a path. The
// reserve pays one pay day; after that the creatures go unpaid, grow angry and leave,
// and a hero party comes out of the gate for the heart.
#include "core/model_tables.h"
#include "core/thing.h"
#include "core/player.h"
#include "tools/datakit/kit_levels.h"

namespace datakit {

namespace {


// One line a command, each ended as the game's scripts are.
std::string script_lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) (text += line) += "\r\n";
  return text;
}

}  // namespace

KitLevel creature_life_level() {
  KitLevel l;
  l.number = 7;
  l.name = "Lairs and wages";
  l.players = 1;
  l.rows = {
      "################################",
      "#ccccccccccccccccccccccccc_____#",
      "#cEEcLLLLLLcFFFFcAAAcMMMcc_____#",
      "#cEEcLLLLLLcFFFFcAAAcMMMcc_____#",
      "#ccccLLLLLLcFFFFcAAAcMMMcc_____#",
      "#ccccLLLLLLccccccccccccccc_____#",
      "#ccHHHccTTTccccccccccccccc_____#",
      "#ccHHHccTTTccccccccccccccc_____#",
      "#ccHHHccTTTccccccccccccccc_____#",
      "#ccccccccccccccccccccccccc_____#",
      "################################",
  };
  l.owners.assign(l.rows.size(), std::string());
  for (size_t y = 1; y + 1 < l.rows.size(); ++y) l.owners[y] = " " + std::string(24, '0');
  l.things.push_back(thing_on_slab(3, 7, kThingObject, kModelHeart, 0));
  for (int i = 0; i < 2; ++i) {  // two demon spawns are there from the start
    KitThing t = thing_on_slab(12 + i, 9, kThingCreature, 18, 0);
    t.extra = 1;
    l.things.push_back(t);
  }
  KitThing gate = thing_on_slab(28, 5, kThingObject, kModelHeroGate, kHeroPlayer);
  gate.extra = 1;
  l.things.push_back(gate);
  l.script = script_lines({
      "REM Gloomhold data kit: level 7, lairs and wages",
      "SET_GENERATE_SPEED(200)",
      "START_MONEY(PLAYER0,100)",
      "MAX_CREATURES(PLAYER0,8)",
      "CREATURE_AVAILABLE(PLAYER0,DEMONSPAWN,1,1)",
      "ADD_CREATURE_TO_POOL(DEMONSPAWN,2)",
      "CREATE_PARTY(RAIDERS)",
      "ADD_TO_PARTY(RAIDERS,KNIGHT,3,0,ATTACK_DUNGEON_HEART,0)",
      "ADD_TO_PARTY(RAIDERS,ARCHER,2,0,ATTACK_DUNGEON_HEART,0)",
      "IF(PLAYER0,GAME_TURN,>=,1800)",
      "    ADD_PARTY_TO_LEVEL(PLAYER_GOOD,RAIDERS,-1,1)",
      "ENDIF",
      "IF(PLAYER0,GAME_TURN,>=,20000)",
      "    WIN_GAME",
      "ENDIF",
      "IF(PLAYER0,DUNGEON_DESTROYED,==,1)",
      "    LOSE_GAME",
      "ENDIF",
      "IF(PLAYER0,GAME_TURN,>=,100000)",
      "    WIN_GAME",
      "ENDIF",
  });
  return l;
}

}  // namespace datakit
