// Level 20, "Room kinds": one Gaoler's realm of 3 x 3 rooms, each walled on three sides
// and open onto a claimed path (the walls make them efficient enough for a party of
// three): heart, temple with its pool, torture room, prison, graveyard; scavenger
// room, barracks, training room and lair. Its creatures stand on the path, ready for
// the hand, and its script makes a party of two at the heart; the rival beyond the
// rock owns a creature of the scavenger's kind.
#include <string>

#include "core/model_tables.h"
#include "core/thing.h"
#include "core/records/creature_stats.h"
#include "tools/datakit/kit_levels.h"

namespace datakit {

namespace {


}  // namespace

KitLevel room_kinds_level() {
  const RoomKindsPlaces places;
  KitLevel l;
  l.number = kRoomKindsLevel;
  l.name = "Room kinds";
  l.players = 2;
  l.rows = {
      "###################################",
      "#WWWWWWWWWWWWWWWWWWWWW###ccccccccc#",
      "#WHHHWMMMWXXXWPPPWYYYW###ccHHHcccc#",
      "#WHHHWMOMWXXXWPPPWYYYW###ccHHHcccc#",
      "#WHHHWMMMWXXXWPPPWYYYW###ccHHHcccc#",
      "#ccccccccccccccccccccc###ccccccccc#",
      "#WSSSWQQQWAAAWLLLWcccc###.........#",
      "#WSSSWQQQWAAAWLLLWcccc###.........#",
      "#WSSSWQQQWAAAWLLLWcccc###.........#",
      "#WWWWWWWWWWWWWWWWWcccc###.........#",
      "###################################",
  };
  paint_owner(l.owners, 1, 1, 21, 9, '0');
  paint_owner(l.owners, 25, 1, 33, 5, '1');
  l.things = {
      thing_on_slab(3, 3, kThingObject, kModelHeart, 0),
      thing_on_slab(28, 3, kThingObject, kModelHeart, 1),
      creature_on_slab(19, 7, kImpKind, 0, 0),
      creature_on_slab(21, 9, kImpKind, 0, 0),
      creature_on_slab(places.rival[0], places.rival[1], uint8_t(places.scavenger_kind), 1, 0),
  };
  for (const RoomKindsPlaces::Creature& c : places.creatures)
    l.things.push_back(creature_on_slab(c.x, c.y, uint8_t(c.kind), 0, uint8_t(c.level)));
  l.lights = {static_light(3, 3, 2048, 40), static_light(11, 5, 2560, 36), static_light(19, 7, 2560, 36),
              static_light(28, 3, 2048, 40)};
  std::string script =
      "REM Gloomhold data kit: level 20, room kinds\r\n"
      "START_MONEY(ALL_PLAYERS,20000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,30)\r\n";
  for (const char* room : {"TEMPLE", "TORTURE", "PRISON", "GRAVEYARD", "SCAVENGER", "BARRACKS", "TRAINING", "LAIR"})
    script += std::string("ROOM_AVAILABLE(ALL_PLAYERS,") + room + ",1,1)\r\n";
  for (const char* power : {"POWER_HAND", "POWER_SLAP", "POWER_POSSESS"})
    script += std::string("MAGIC_AVAILABLE(ALL_PLAYERS,") + power + ",1,1)\r\n";
  script += "CREATE_PARTY(TRAINEES)\r\nADD_TO_PARTY(TRAINEES,ORC,3,0,ATTACK_ENEMIES,0)\r\n"
            "ADD_TO_PARTY(TRAINEES,TENTACLE,1,0,ATTACK_ENEMIES,0)\r\nADD_PARTY_TO_LEVEL(PLAYER0,TRAINEES,PLAYER0,1)\r\n";
  script += "IF(PLAYER0,GAME_TURN,>=,100000)\r\n    WIN_GAME\r\nENDIF\r\n";
  l.script = script;
  return l;
}

}  // namespace datakit
