// Level 9, the GUI level.
#include <string>

#include "core/model_tables.h"
#include "core/thing.h"
#include "core/player.h"
#include "core/records/creature_stats.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/scripts.h"

namespace datakit {

namespace {


}  // namespace

// Level 9, the GUI level: one Gaoler with every room, power, trap and door at hand,
// imps and seven other kinds, a prison, two doors, ground not yet seen, an objective,
// an information text and nine of its creatures fighting three heroes on a path beyond
// the locked door.
KitLevel gui_level() {
  KitLevel l;
  l.number = 9;
  l.name = "Panels";
  l.players = 1;
  l.rows = {
      "##############################",
      "#ccccccccccccc:::::::::::::::#",
      "#cHHHcTTTcPPPc:::::::::::::::#",
      "#cHHHcTTTcPPPD_______::::::::#",
      "#cHHHcTTTcPPPc_______::::::::#",
      "#cccccccccccDc_______::::::::#",
      "#............................#",
      "##############################",
  };
  paint_owner(l.owners, 1, 1, 13, 5, '0');
  l.things = {
      thing_on_slab(3, 3, kThingObject, kModelHeart, 0),
      creature_on_slab(2, 1, kImpKind, 0, 0),
      creature_on_slab(4, 1, kImpKind, 0, 0),
      thing_on_slab(13, 3, kThingDoor, 1, 0),
      thing_on_slab(12, 5, kThingDoor, 2, 0),
  };
  l.things[3].extra = 1;  // the wooden door is locked, the braced one open
  // Nine of the Gaoler's creatures of seven kinds against three heroes.
  constexpr uint8_t kKinds[9] = {14, 15, 16, 18, 19, 20, 22, 14, 15};
  for (int i = 0; i < 9; ++i) l.things.push_back(creature_on_slab(14 + i % 5, 3 + i / 5, kKinds[i], 0, 1));
  for (int i = 0; i < 3; ++i) l.things.push_back(creature_on_slab(15 + i, 4, uint8_t(1 + i), kHeroPlayer, 1));
  l.lights = {static_light(3, 3, 2048, 40), static_light(16, 4, 2048, 40)};
  std::string script = "REM Gloomhold data kit: level 9, panels\r\nSTART_MONEY(PLAYER0,50000)\r\nMAX_CREATURES(PLAYER0,30)\r\n";
  script += grant_everything("PLAYER0");
  script += "DISPLAY_OBJECTIVE(31,PLAYER0)\r\nDISPLAY_INFORMATION(32)\r\n";
  script += "IF(PLAYER0,GAME_TURN,>=,100000)\r\n    WIN_GAME\r\nENDIF\r\n";
  l.script = script;
  return l;
}

}  // namespace datakit
