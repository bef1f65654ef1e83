// Level 10, "Rooms": every room kind for four Gaolers and the heroes, each realm a block
// of fifteen 3 x 3 rooms on claimed paths, player 0's with a wide lair below them.
// Player 0's block is ringed by its own walls, player 1's by earth, player 2's by walls
// of player 3; beside them a 1 x 3 room, two lairs a slab apart, a bridge over water,
// neutral entrances and a neutral prison; a neutral barracks slab lies on player 0's
// paths. Books and crates lie in player 0's library and workshop and on its paths, gold
// in its treasuries and on a path; its creatures stand on the paths, and more come
// through its entrance; a neutral creature beside its heart joins it.
#include <string>

#include "core/model_tables.h"
#include "core/thing.h"
#include "core/player.h"
#include "core/records/creature_stats.h"
#include "tools/datakit/kit_levels.h"

namespace datakit {

namespace {

constexpr int kWidth = 70, kHeight = 35;
constexpr int kBlockWidth = 21, kBlockHeight = 13;

// The room kinds of a block, row by row: heart, entrance, treasure, library, prison;
// torture, training, workshop, scavenger, temple; graveyard, barracks, hatchery, lair,
// guard post.
constexpr char kBlockRooms[3][6] = {"HETRP", "XAKSM", "YQFLG"};

struct Block {
  int x, y;
  char owner;
  char rim;        // the slab kind around the block
  char rim_owner;  // and its owner
  bool big_lair;   // a fourth row: one lair as wide as the block
};

// Slab (sx, sy) of room slot (i, j) of a block, offset (dx, dy) from the room's corner.
int room_x(const Block& b, int i, int dx = 0) { return b.x + 1 + 4 * i + dx; }
int room_y(const Block& b, int j, int dy = 0) { return b.y + 1 + 4 * j + dy; }

void fill(KitLevel& l, int x0, int y0, int x1, int y1, char kind, char owner) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) l.rows[size_t(y)][size_t(x)] = kind;
  paint_owner(l.owners, x0, y0, x1, y1, owner);
}

void build_block(KitLevel& l, const Block& b) {
  const int height = kBlockHeight + (b.big_lair ? 4 : 0);
  fill(l, b.x, b.y, b.x + kBlockWidth - 1, b.y + height - 1, b.rim, b.rim_owner);
  fill(l, b.x + 1, b.y + 1, b.x + kBlockWidth - 2, b.y + height - 2, 'c', b.owner);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 5; ++i)
      fill(l, room_x(b, i), room_y(b, j), room_x(b, i, 2), room_y(b, j, 2), kBlockRooms[j][i], b.owner);
  if (b.big_lair) fill(l, room_x(b, 0), room_y(b, 3), room_x(b, 4, 2), room_y(b, 3, 2), 'L', b.owner);
  l.things.push_back(thing_on_slab(room_x(b, 0, 1), room_y(b, 0, 1), kThingObject, kModelHeart, uint8_t(b.owner - '0')));
}

}  // namespace

KitLevel rooms_level() {
  KitLevel l;
  l.number = 10;
  l.name = "Rooms";
  l.players = 4;
  for (int y = 0; y < kHeight; ++y) {
    std::string row(kWidth, '.');
    if (y == 0 || y == kHeight - 1) row.assign(kWidth, '#');
    row.front() = row.back() = '#';
    l.rows.push_back(row);
  }
  const Block blocks[5] = {
      {1, 1, '0', 'W', '0', true}, {24, 1, '1', '.', ' ', false}, {47, 1, '4', 'c', '4', false},
      {1, 21, '2', 'W', '3', false}, {24, 21, '3', 'c', '3', false},
  };
  for (const Block& b : blocks) build_block(l, b);

  // Beside the blocks, player 0's odd rooms and the neutral ones.
  fill(l, 48, 22, 50, 22, 'T', '0');  // 1 x 3
  fill(l, 48, 24, 49, 25, 'L', '0');  // two lairs a slab apart
  fill(l, 51, 24, 52, 25, 'L', '0');
  fill(l, 50, 24, 50, 25, 'c', '0');
  fill(l, 47, 28, 66, 28, '~', ' ');  // water with a bridge
  fill(l, 50, 28, 52, 28, 'B', '0');
  fill(l, 55, 22, 57, 24, 'E', ' ');  // neutral entrances and a neutral prison
  fill(l, 63, 22, 65, 24, 'E', ' ');
  fill(l, 59, 30, 61, 32, 'P', ' ');

  // A neutral barracks slab on the crossing of player 0's paths below its imps, to claim.
  fill(l, 5, 5, 5, 5, 'Q', ' ');

  const Block& own = blocks[0];
  auto on_path = [&](int i, int j) {  // the claimed path right of room slot (i, j)
    return std::pair<int, int>{room_x(own, i, 3), room_y(own, j, 1)};
  };
  // A book in the library and one outside, a crate in the workshop and one outside, gold
  // in both treasuries and on a path.
  l.things.push_back(thing_on_slab(room_x(own, 3), room_y(own, 0), kThingObject, 11, 0));
  const auto [bx, by] = on_path(3, 0);
  l.things.push_back(thing_on_slab(bx, by, kThingObject, 12, 0));  // a book outside, for the imps
  l.things.push_back(thing_on_slab(room_x(own, 2), room_y(own, 1), kThingObject, 94, 0));
  const auto [cx, cy] = on_path(1, 0);
  l.things.push_back(thing_on_slab(cx, cy, kThingObject, 106, 0));  // a crate outside the workshop
  l.things.push_back(thing_on_slab(room_x(own, 2, 1), room_y(own, 0, 1), kThingObject, 56, 0));
  l.things.push_back(thing_on_slab(49, 22, kThingObject, 53, 0));
  const auto [gx, gy] = on_path(0, 2);
  l.things.push_back(thing_on_slab(gx, gy, kThingObject, 3, 0));
  // Player 0's creatures on the paths between its rooms, two imps beside the heart.
  l.things.push_back(creature_on_slab(room_x(own, 0, 3), room_y(own, 0), kImpKind, 0, 0));
  l.things.push_back(creature_on_slab(room_x(own, 0, 3), room_y(own, 0, 2), kImpKind, 0, 0));
  constexpr uint8_t kKinds[8] = {19, 24, 30, 16, 20, 25, 15, 18};
  for (int n = 0; n < 8; ++n) {
    const auto [x, y] = on_path(n % 4, n / 4 + 1);
    l.things.push_back(creature_on_slab(x, y, kKinds[n], 0, uint8_t(1 + n % 3)));
  }
  // A neutral creature on the path beside the heart: it joins player 0.
  l.things.push_back(creature_on_slab(room_x(own, 0, 3), room_y(own, 0, 1), 25, 5, 1));
  for (int p = 1; p < 4; ++p) {
    const Block& b = blocks[p == 1 ? 1 : p + 1];
    l.things.push_back(creature_on_slab(room_x(b, 0, 3), room_y(b, 0, 1), kImpKind, uint8_t(p), 0));
    l.things.push_back(creature_on_slab(room_x(b, 1, 3), room_y(b, 1, 1), kKinds[p], uint8_t(p), 1));
  }
  for (int n = 0; n < 3; ++n)
    l.things.push_back(creature_on_slab(room_x(blocks[2], n, 3), room_y(blocks[2], 1, 1), uint8_t(1 + 2 * n), kHeroPlayer, 2));

  std::string script =
      "REM Gloomhold data kit: level 10, rooms\r\n"
      "SET_GENERATE_SPEED(20)\r\n"
      "START_MONEY(ALL_PLAYERS,20000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,24)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_POSSESS,1,1)\r\n"
      "ADD_CREATURE_TO_POOL(FLY,8)\r\n"
      "ADD_CREATURE_TO_POOL(BUG,8)\r\n"
      "ADD_CREATURE_TO_POOL(ORC,4)\r\n"
      "CREATURE_AVAILABLE(ALL_PLAYERS,FLY,1,1)\r\n"
      "CREATURE_AVAILABLE(ALL_PLAYERS,BUG,1,1)\r\n"
      "CREATURE_AVAILABLE(ALL_PLAYERS,ORC,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_SPEED,1,0)\r\n"
      "RESEARCH(ALL_PLAYERS,MAGIC,POWER_SPEED,4000)\r\n";
  for (const char* room : {"TREASURE", "RESEARCH", "PRISON", "TORTURE", "TRAINING", "WORKSHOP", "SCAVENGER",
                           "TEMPLE", "GRAVEYARD", "BARRACKS", "GARDEN", "LAIR", "BRIDGE", "GUARD_POST"})
    script += std::string("ROOM_AVAILABLE(ALL_PLAYERS,") + room + ",1,1)\r\n";
  script += "IF(PLAYER_GOOD,DUNGEON_DESTROYED,==,1)\r\n    WIN_GAME\r\nENDIF\r\n";
  l.script = script;
  return l;
}

}  // namespace datakit
