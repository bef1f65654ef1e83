// Level 18: two Gaolers in mirrored realms for the hand and the views on a creature:
// a creature standing in a lava pocket to possess until it burns, a chicken in the
// hatchery to ride along in, a creature to pick up, drop and slap, a raised slab of
// claimed floor beside the rock so that one drop is under a ceiling two cubes up and
// another under the full height, and the prison, torture room, lair, treasury with gold and hatchery
// with food of a working realm.
#include "core/model_tables.h"
#include "core/thing.h"
#include "core/records/creature_stats.h"
#include "tools/datakit/kit_levels.h"
#include "tools/datakit/scripts.h"

#include <algorithm>

namespace datakit {

namespace {

constexpr uint8_t kHeart = 5;
constexpr uint8_t kChicken = 10;
constexpr uint8_t kBurning = 5;  // walks, and takes lava damage
constexpr uint8_t kHandled = 2;  // walks

// Player 0's half, x 0..14; player 1's is its mirror image.
const char* const kHalf[] = {
    "###############",
    "#cccccccccccc..",
    "#cHHHcLLLccccc.",
    "#cHHHcLLLccccc.",
    "#cHHHcLLLccccc.",
    "#ccccccccccccc.",
    "#cFFFcTTTc===c.",
    "#cFFFcTTTc===c.",
    "#cFFFcTTTc===c.",
    "#ccccccccccccc.",
    "#cPPPcXXXccccc.",
    "#cPPPcXXXccccc.",
    "#cPPPcXXXccccc.",
    "#ccccccccccccc.",
    "###############",
};

}  // namespace

KitLevel possession_and_hand() {
  KitLevel l;
  l.number = kPossessionAndHandLevel;
  l.name = "Possession and the hand";
  l.players = 2;
  for (const char* half : kHalf) {
    std::string row(half);
    std::string mirror(row.rbegin(), row.rend());
    l.rows.push_back(row + mirror);
  }
  const PossessionAndHandPlaces places;
  for (int p = 0; p < 2; ++p) {
    const auto owner = static_cast<uint8_t>(p);
    auto x = [&](int sx) { return p == 0 ? sx : kPossessionAndHandWidth - 1 - sx; };
    paint_owner(l.owners, std::min(x(1), x(13)), 1, std::max(x(1), x(13)), 13, char('0' + p));
    l.raised_floor.push_back({x(places.low_drop[0]), places.low_drop[1]});
    l.things.push_back(thing_on_slab(x(3), 3, kThingObject, kHeart, owner));
    l.things.push_back(thing_on_slab(x(7), 7, kThingObject, kModelGold800, owner));
    l.things.push_back(thing_on_slab(x(places.chicken[0]), places.chicken[1], kThingObject, kChicken, owner));
    l.things.push_back(thing_on_slab(x(2), 8, kThingObject, kChicken, owner));
    l.things.push_back(creature_on_slab(x(places.burning[0]), places.burning[1], kBurning, owner, 9));
    l.things.push_back(creature_on_slab(x(places.handled[0]), places.handled[1], kHandled, owner, 1));
    l.things.push_back(creature_on_slab(x(12), 12, kImpKind, owner, 0));
    l.lights.push_back(static_light(x(3), 3, 2048, 40));
    l.lights.push_back(static_light(x(11), 7, 1536, 36));
  }
  std::string script = "REM Gloomhold data kit: level 18, possession and the hand\r\n"
                       "START_MONEY(ALL_PLAYERS,20000)\r\n"
                       "MAX_CREATURES(ALL_PLAYERS,20)\r\n";
  for (const char* room : {"TREASURE", "LAIR", "GARDEN", "PRISON", "TORTURE"})
    script += std::string("ROOM_AVAILABLE(ALL_PLAYERS,") + room + ",1,1)\r\n";
  for (const char* power : {"POWER_HAND", "POWER_SLAP", "POWER_POSSESS"})
    script += std::string("MAGIC_AVAILABLE(ALL_PLAYERS,") + power + ",1,1)\r\n";
  script += rival_win_lines();
  l.script = script;
  return l;
}

}  // namespace datakit
