// Level 16: one Gaoler with two entrances, two lairs, a 20-slab workshop, a research room
// and a treasure room; a doorway between walls leads south to a corridor holding a trap
// of every kind, armed as the level starts (a crate of each kind in the workshop); a hero
// comes into that corridor later; heroes of kinds 6 and 7 wait in a sealed cave. The special boxes 86..93 lie on the claimed floor. The script fills the pool, makes the rooms, powers,
// traps and doors available and lists research.
#include "core/model_tables.h"
#include "core/thing.h"
#include "core/player.h"
#include "core/records/creature_stats.h"
#include "tools/datakit/kit_levels.h"

namespace datakit {

namespace {

constexpr uint8_t kHeart = 5;
constexpr uint8_t kResearcher = 16;    // research is its main job
constexpr uint8_t kManufacturer = 18;  // manufacture is its main job

}  // namespace

KitLevel two_entrances() {
  KitLevel l;
  l.number = 16;
  l.name = "Two entrances";
  l.players = 1;
  l.rows = {
      "##############################",
      "#cccccccccccccccccccccc......#",
      "#cHHHcLLLcKKKKKcccLLLLc......#",
      "#cHHHcLLLcKKKKKcEcLLLLc......#",
      "#cHHHcLLLcKKKKKcccLLLLc......#",
      "#cccccccccKKKKKcccLLLLc......#",
      "#cRRRcccccccccccc............#",
      "#cRRRcTTTcccccccc............#",
      "#cRRRcTTTcccccccE............#",
      "#cccccTTTcccccccc............#",
      "#WWWWWWWDWWWWWWWW............#",
      "#cccccccccccc................#",
      "#____________........#####...#",
      "#____________........#___#...#",
      "#....................#####...#",
      "##############################",
  };
  paint_owner(l.owners, 1, 1, 16, 10, '0');
  paint_owner(l.owners, 17, 1, 22, 5, '0');
  paint_owner(l.owners, 1, 11, 12, 11, '0');
  l.things = {
      thing_on_slab(3, 3, kThingObject, kHeart, 0),
      thing_on_slab(7, 8, kThingObject, kModelGold800, 0),
      thing_on_slab(8, 10, kThingDoor, 1, 0),
      creature_on_slab(1, 1, kImpKind, 0, 0),
      creature_on_slab(2, 1, kImpKind, 0, 1),
      creature_on_slab(3, 7, kResearcher, 0, 2),
      creature_on_slab(12, 3, kManufacturer, 0, 2),
      creature_on_slab(10, 11, kManufacturer, 0, 1),  // south of the door: walks in through it
      creature_on_slab(22, 13, 6, kHeroPlayer, 1),  // kinds 6 and 7 kept apart in a sealed cave
      creature_on_slab(24, 13, 7, kHeroPlayer, 1),
  };
  // The hero arrives on the trap's slab itself, whatever the random angle of its arrival.
  KitActionPoint hero_point = action_point(kTrapHeroSlab[0], kTrapHeroSlab[1], 1);
  hero_point.range = 0;
  l.action_points = {hero_point};
  for (uint8_t kind = 1; kind <= 6; ++kind) {
    l.things.push_back(thing_on_slab(1 + kind, 11, kThingTrap, kind, 0));  // armed as the level starts
    l.things.push_back(thing_on_slab(9 + kind % 5, 2 + kind / 5, kThingObject, 93 + kind, 0));  // a crate of its kind
  }
  for (uint8_t model = 86; model <= 93; ++model) l.things.push_back(thing_on_slab(model - 85, 5, kThingObject, model, 0));
  l.lights = {static_light(3, 3, 2048, 40), static_light(12, 3, 2048, 40), static_light(5, 11, 2048, 36)};
  std::string script = "REM Gloomhold data kit: level 16, two entrances\r\n"
                       "START_MONEY(PLAYER0,50000)\r\n"
                       "MAX_CREATURES(PLAYER0,30)\r\n";
  for (const char* kind : {"TROLL", "DEMONSPAWN", "FLY", "BUG", "GHOST", "TENTACLE"}) {
    script += std::string("ADD_CREATURE_TO_POOL(") + kind + ",4)\r\n";
    script += std::string("CREATURE_AVAILABLE(PLAYER0,") + kind + ",1,1)\r\n";
  }
  for (const char* room : {"TREASURE", "LAIR", "WORKSHOP", "RESEARCH"})
    script += std::string("ROOM_AVAILABLE(PLAYER0,") + room + ",1,1)\r\n";
  script += "ROOM_AVAILABLE(PLAYER0,TRAINING,1,0)\r\nROOM_AVAILABLE(PLAYER0,TEMPLE,1,0)\r\n";
  for (const char* trap : {"BOULDER", "ALARM", "POISON_GAS", "LIGHTNING", "WORD_OF_POWER", "LAVA"})
    script += std::string("TRAP_AVAILABLE(PLAYER0,") + trap + ",1,0)\r\n";
  for (const char* door : {"WOOD", "BRACED", "STEEL", "MAGIC"})
    script += std::string("DOOR_AVAILABLE(PLAYER0,") + door + ",1,0)\r\n";
  script += "MAGIC_AVAILABLE(PLAYER0,POWER_HAND,1,1)\r\nMAGIC_AVAILABLE(PLAYER0,POWER_IMP,1,1)\r\n";
  script += "RESEARCH(PLAYER0,MAGIC,POWER_SIGHT,200)\r\n"
            "RESEARCH(PLAYER0,ROOM,TRAINING,300)\r\n"
            "RESEARCH(PLAYER0,MAGIC,POWER_SPEED,400)\r\n"
            "RESEARCH(PLAYER0,ROOM,TEMPLE,600)\r\n"
            "MAGIC_AVAILABLE(PLAYER0,POWER_SIGHT,1,0)\r\n"
            "MAGIC_AVAILABLE(PLAYER0,POWER_SPEED,1,0)\r\n"
            "IF(PLAYER0,GAME_TURN,>=," + std::to_string(kTrapHeroTurn) +
                ")\r\n    ADD_CREATURE_TO_LEVEL(PLAYER_GOOD,WIZARD,1,1,1,0)\r\nENDIF\r\n"
            "IF(PLAYER0,GAME_TURN,>=,100000)\r\n    WIN_GAME\r\nENDIF\r\n";
  l.script = script;
  return l;
}

}  // namespace datakit
