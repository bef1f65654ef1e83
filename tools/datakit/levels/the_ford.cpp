// Level 15, "The ford": four Gaolers on the whole map as a level writer might leave it,
// with nothing shaped for the computer players. Each realm is a heart on a patch of
// claimed floor with eight imps, at the middle of an edge but none at the same place on
// its edge; a lava river runs straight across the map from west to east with one ford
// of earth, so two realms share each bank, and no bridge may be built: the ford is the
// only way over; gold lies in seams of different sizes 5 to 9 slabs from each heart and
// in a field on each bank by the ford; a rock wall from the edge to the river parts the
// realms of each bank; a neutral entrance in each realm's part, long unclaimed
// corridors, rock outcrops, a pond of water and a gem seam. The script names the computers' types
// and the rooms, creatures and start money of an ordinary level, and no SET_COMPUTER line.
#include <cstdlib>
#include <string>

#include "core/model_tables.h"
#include "core/thing.h"
#include "core/records/creature_stats.h"
#include "tools/datakit/kit_levels.h"

namespace datakit {

namespace {

constexpr int kSide = 85;
constexpr char kNeutralDigit = '5';

struct Canvas {
  KitLevel& level;
  void rect(int x0, int y0, int x1, int y1, char kind, char owner = kNeutralDigit) const {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) level.rows[y][x] = kind;
    paint_owner(level.owners, x0, y0, x1, y1, owner);
  }
};

struct Realm {
  int heart[2];
  int gold[4];   // a seam x0 y0 x1 y1 near the heart
  int money;
  int type;
};

// The hearts sit off the middle of their edges; each realm's seam has its own size and
// place. The north seam keeps clear of the ground just east of the heart's floor, where
// that realm's first rooms go: a gold slab inside a planned room holds the room back
// until the imps happen to mine it.
constexpr Realm kRealms[4] = {
    {{36, 7}, {45, 3, 48, 7}, 7000, 0},      // north: a 4 x 5 seam 9 slabs east
    {{77, 49}, {70, 56, 72, 59}, 6000, 1},   // east: a 3 x 4 seam 7 slabs south-west
    {{50, 77}, {38, 72, 41, 74}, 9000, 2},   // south: a 4 x 3 seam 9 slabs west
    {{7, 31}, {12, 24, 13, 27}, 8000, 4},    // west: a 2 x 4 seam 5 slabs north-east
};

const char* const kRooms[] = {"TREASURE", "LAIR", "GARDEN", "RESEARCH", "TRAINING", "WORKSHOP",
                              "GUARD_POST", "PRISON", "BARRACKS"};
const char* const kPowers[] = {"POWER_HAND", "POWER_IMP", "POWER_SLAP", "POWER_SIGHT", "POWER_CALL_TO_ARMS",
                               "POWER_HEAL_CREATURE", "POWER_SPEED"};
const struct {
  const char* name;
  int count;
} kPool[] = {{"FLY", 10}, {"BUG", 10}, {"ORC", 8}, {"TROLL", 8}, {"DEMONSPAWN", 8},
             {"SPIDER", 6}, {"SORCEROR", 6}, {"BILE_DEMON", 4}, {"DARK_MISTRESS", 4}};

std::string the_ford_script() {
  std::string s = "REM Gloomhold data kit: level 15, the ford\r\n";
  for (int p = 0; p < 4; ++p) {
    const std::string player = "PLAYER" + std::to_string(p);
    s += "COMPUTER_PLAYER(" + player + "," + std::to_string(kRealms[p].type) + ")\r\n";
    s += "START_MONEY(" + player + "," + std::to_string(kRealms[p].money) + ")\r\n";
  }
  s += "MAX_CREATURES(ALL_PLAYERS,12)\r\n";
  for (const char* room : kRooms) s += std::string("ROOM_AVAILABLE(ALL_PLAYERS,") + room + ",1,1)\r\n";
  for (const char* power : kPowers) s += std::string("MAGIC_AVAILABLE(ALL_PLAYERS,") + power + ",1,1)\r\n";
  for (const auto& kind : kPool) {
    s += std::string("CREATURE_AVAILABLE(ALL_PLAYERS,") + kind.name + ",1,1)\r\n";
    s += std::string("ADD_CREATURE_TO_POOL(") + kind.name + "," + std::to_string(kind.count) + ")\r\n";
  }
  s += "IF(PLAYER0,ALL_DUNGEONS_DESTROYED,==,1)\r\n"
       "    WIN_GAME\r\n"
       "ENDIF\r\n";
  return s;
}

// The river's middle row: a straight bank has no steps for a dig to turn about in.
constexpr int kRiverRow = 42;

void draw_river(const Canvas& c) {
  for (int x = 1; x < kSide - 1; ++x) {
    const int y = kRiverRow;
    const bool ford = x >= 40 && x <= 43;
    c.rect(x, y - 1, x, y + 1, ford ? '.' : '=');
  }
}

void draw_realm(const Canvas& c, int p) {
  const Realm& r = kRealms[p];
  const char owner = static_cast<char>('0' + p);
  const int hx = r.heart[0], hy = r.heart[1];
  c.rect(hx - 3, hy - 3, hx + 3, hy + 3, 'c', owner);
  c.rect(hx - 1, hy - 1, hx + 1, hy + 1, 'H', owner);
  c.rect(r.gold[0], r.gold[1], r.gold[2], r.gold[3], '$');
}

}  // namespace

KitLevel the_ford() {
  KitLevel l;
  l.number = 15;
  l.name = "The ford";
  l.players = 4;
  l.texture_set = 2;
  for (int y = 0; y < kSide; ++y) {
    std::string row(kSide, '.');
    row.front() = row.back() = '#';
    l.rows.push_back(y == 0 || y == kSide - 1 ? std::string(kSide, '#') : row);
  }
  l.owners.assign(kSide, std::string(kSide, ' '));
  const Canvas c{l};
  draw_river(c);
  // Rock outcrops no imp can dig, a pond and a gem seam.
  c.rect(20, 12, 23, 19, '#');
  c.rect(58, 30, 66, 32, '#');
  c.rect(60, 64, 62, 72, '#');
  c.rect(14, 52, 19, 54, '#');
  c.rect(26, 36, 30, 39, '~');
  c.rect(66, 8, 67, 9, 'g');
  // The gold field by the ford, on both banks, and two lone seams far out.
  c.rect(35, 37, 38, 39, '$');
  c.rect(46, 45, 49, 47, '$');
  c.rect(4, 74, 7, 78, '$');
  c.rect(76, 4, 79, 7, '$');
  // Long corridors of unclaimed path: along the north bank and the south bank toward the
  // ford, and down the west side.
  c.rect(10, 15, 34, 15, '_');
  c.rect(48, 60, 70, 60, '_');
  c.rect(4, 18, 4, 38, '_');
  // Rock walls from the edge to the river part the two realms of each bank, so that
  // a realm's rivals are the ones across the ford.
  c.rect(20, 1, 21, 40, '#');
  c.rect(62, 44, 63, 83, '#');
  // A neutral entrance in each realm's part.
  c.rect(26, 22, 27, 23, 'E');
  c.rect(70, 46, 71, 47, 'E');
  c.rect(10, 36, 11, 37, 'E');
  c.rect(46, 68, 47, 69, 'E');
  for (int p = 0; p < 4; ++p) draw_realm(c, p);

  for (int p = 0; p < 4; ++p) {
    const Realm& r = kRealms[p];
    const uint8_t owner = static_cast<uint8_t>(p);
    l.things.push_back(thing_on_slab(r.heart[0], r.heart[1], kThingObject, kModelHeart, owner));
    for (int i = 0; i < 8; ++i)
      l.things.push_back(creature_on_slab(r.heart[0] - 2 + i % 5, r.heart[1] + (i < 5 ? 2 : -2), kImpKind, owner,
                                          static_cast<uint8_t>(i % 2)));
    l.lights.push_back(static_light(r.heart[0], r.heart[1], 2560, 40));
  }
  l.script = the_ford_script();
  return l;
}

}  // namespace datakit
