// Level 14, the arena: two hostile Gaolers whose creatures meet in closed pits, one for
// each kind of fight, beside the ground the fights read (water, lava, a door, gold of
// three owners, a guard post, a prison and the enemy's heart).
#include "core/model_tables.h"
#include "core/thing.h"
#include "tools/datakit/creature_text.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/scripts.h"

namespace datakit {

namespace {


}  // namespace

KitLevel arena() {
  const ArenaPlaces a;
  KitLevel l;
  l.number = kArenaLevel;
  l.name = "Arena";
  l.players = 2;
  l.rows = {
      "##############################",
      "#$$cccccW___________Wcccccc$$#",
      "#cHHHcccW#####_#####WcccHHHcc#",
      "#cHHHcccW#___#_#___#WcccHHHcc#",
      "#cHHHcccW#___#_#___#WcccHHHcc#",
      "#cccccccW#####_#####Wcccccccc#",
      "#PPcGGccD___________Dcccccccc#",
      "#PPcGGccW_~~~~_===__Wcccccccc#",
      "#cccccccW___________Wcc$$$ccc#",
      "##############################",
      "#______~~~~______#___________#",
      "##############################",
  };
  paint_owner(l.owners, 1, 1, 7, 8, '0');
  paint_owner(l.owners, 21, 1, 28, 8, '1');
  paint_owner(l.owners, 23, 8, 25, 8, '5');  // gold of three owners: both Gaolers' and neutral
  l.things = {
      thing_on_slab(3, 3, kThingObject, kModelHeart, 0),
      thing_on_slab(25, 3, kThingObject, kModelHeart, 1),
      thing_on_slab(8, 6, kThingDoor, 1, 0),
      thing_on_slab(20, 6, kThingDoor, 1, 1),
      // The melee pit: the stronger of two blades belongs to the Gaoler with no prison.
      creature_on_slab(a.melee_pit[0], a.melee_pit[1], kArenaMeleeKind, 0, 0),
      creature_on_slab(a.melee_pit[0] + 1, a.melee_pit[1], kArenaMeleeKind, 1, 4),
      // The knock-out pit: the stronger blade belongs to the Gaoler with the prison.
      creature_on_slab(a.knockout_pit[0], a.knockout_pit[1], kArenaMeleeKind, 0, 4),
      creature_on_slab(a.knockout_pit[0] + 1, a.knockout_pit[1], kArenaMeleeKind, 1, 0),
      // The long hall: two casters shoot at each other across the water.
      creature_on_slab(a.ranged_hall[0], a.ranged_hall[1], kArenaRangedKind, 0, 0),
      creature_on_slab(a.ranged_hall[2], a.ranged_hall[3], kArenaRangedKind, 1, 3),
      // The open ground: a caster meets a blade and runs.
      creature_on_slab(a.flee_ground[0], a.flee_ground[1], kArenaRangedKind, 0, 0),
      creature_on_slab(a.flee_ground[2], a.flee_ground[3], kArenaMeleeKind, 1, 2),
  };
  l.lights = {static_light(3, 3, 2048, 40), static_light(25, 3, 2048, 40), static_light(14, 7, 2048, 36)};
  l.script =
      "REM Gloomhold data kit: level 14, arena\r\n"
      "START_MONEY(ALL_PLAYERS,1000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,10)\r\n"
      "ROOM_AVAILABLE(ALL_PLAYERS,PRISON,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)\r\n"
      + dig_and_fight_powers() + rival_win_lines();
  return l;
}

}  // namespace datakit
