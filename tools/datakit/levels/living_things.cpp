// Level 19, "Living things": two Gaolers whose hearts stand in rings of claimed floor,
// with lava, water, a door, a treasury holding gold, effect generators, imps and
// fighters of both sides meeting in the open between them; two of player 0's stand beside
// player 1's heart and bring its dungeon down.
#include "core/model_tables.h"
#include "core/thing.h"
#include "core/records/creature_stats.h"
#include "tools/datakit/creature_text.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/scripts.h"

namespace datakit {

namespace {


}  // namespace

KitLevel living_things() {
  KitLevel l;
  l.number = kLivingThingsLevel;
  l.name = "Living things";
  l.players = 2;
  l.rows = {
      "###########################",
      "#ccccc_______________ccccc#",
      "#cHHHc___====________cHHHc#",
      "#cHHHcD_____~~~~____DcHHHc#",
      "#cHHHc______~~~~_____cHHHc#",
      "#ccccc_______________ccccc#",
      "#TTT$$_____::::______$$TTT#",
      "###########################",
  };
  paint_owner(l.owners, 1, 1, 6, 6, '0');
  paint_owner(l.owners, 20, 1, 25, 6, '1');
  l.things = {
      thing_on_slab(3, 3, kThingObject, kModelHeart, 0),
      thing_on_slab(23, 3, kThingObject, kModelHeart, 1),
      thing_on_slab(6, 3, kThingDoor, 1, 0),
      thing_on_slab(20, 3, kThingDoor, 1, 1),
      thing_on_slab(2, 6, kThingObject, 53, 0),  // gold in each treasury
      thing_on_slab(24, 6, kThingObject, 53, 1),
      thing_on_slab(13, 1, kThingEffectGenerator, 1, 5),
      thing_on_slab(13, 6, kThingEffectGenerator, 2, 5),
      creature_on_slab(4, 5, kImpKind, 0, 0),
      creature_on_slab(22, 5, kImpKind, 1, 0),
  };
  l.things[6].range = 2 * 256;
  l.things[7].range = 2 * 256;
  // Two veterans of player 0 already inside player 1's ring, beside its heart: they strike
  // it until the dungeon falls, whatever the fight in the open between the lava and the
  // water brings back to the ring.
  l.things.push_back(creature_on_slab(21, 2, kArenaMeleeKind, 0, 9));
  l.things.push_back(creature_on_slab(21, 4, kArenaMeleeKind, 0, 9));
  for (int i = 0; i < 3; ++i) {
    l.things.push_back(creature_on_slab(8 + i, 2 + i, i % 2 ? kArenaRangedKind : kArenaMeleeKind, 0, uint8_t(i)));
    l.things.push_back(creature_on_slab(18 - i, 2 + i, i % 2 ? kArenaMeleeKind : kArenaRangedKind, 1, uint8_t(i)));
  }
  l.lights = {static_light(3, 3, 2048, 40), static_light(23, 3, 2048, 40), static_light(13, 3, 2560, 36)};
  l.script =
      "REM Gloomhold data kit: level 19, living things\r\n"
      "START_MONEY(ALL_PLAYERS,3000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,10)\r\n"
      "ROOM_AVAILABLE(ALL_PLAYERS,TREASURE,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)\r\n"
      + dig_and_fight_powers() + rival_win_lines();
  return l;
}

}  // namespace datakit
