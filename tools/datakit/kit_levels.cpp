// The kit's levels and the writer of their files.
#include "tools/datakit/kit_levels.h"

#include "core/model_tables.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "kernel/level_files.h"
#include "tools/datakit/map_builder.h"
#include "tools/datakit/rnc_packer.h"
#include "tools/datakit/scripts.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace datakit {

namespace {


// Lays out game levels as rows of slab characters with owners, things, lights, action points and
// script text, and turns them into the files the game loads. The level functions fill a KitLevel
// in slab coordinates, and small helpers turn these into map positions. build_level_images then
// builds the map in the global game structure and reads it back as one byte image per file kind,
// which write_level_files packs and writes. Since the build overwrites game, its callers here copy
// the structure first and put it back afterwards. Errors travel as strings, an empty one meaning
// success.
void put_u16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low byte first, like put_u16: 1000 goes out as E8 03 00 00.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Level 1, the demo level: one Gaoler against the heroes on a small map.
KitLevel first_steps() {
  KitLevel l;
  l.number = 1;
  l.name = "First steps";
  l.players = 1;
  l.rows = {
      "############################",
      "#..........$$$.............#",
      "#..HHH.....$$$.....~~~~....#",
      "#..HHH.............~~~~....#",
      "#..HHH....ccccc....~~~~....#",
      "#.........cTTTc............#",
      "#.........cTTTc.....===....#",
      "#.........cTTTc.....===....#",
      "#.........cwDwc............#",
      "#..........c_c.............#",
      "#..........___.....___.....#",
      "#..................___.....#",
      "#...__.............___.....#",
      "#..........................#",
      "#..............LLL.........#",
      "#.....__.......LLL....HHH..#",
      "#..............LLL....HHH..#",
      "#.....................HHH..#",
      "############################",
  };
  // Earth round the level's rock walls to the map's edge: unrevealed, it leaves the
  // parchment map's parchment round the realm rather than a field of revealed rock.
  for (std::string& row : l.rows) row += std::string(84 - row.size(), '.') + "#";
  while (l.rows.size() < 84) l.rows.push_back("#" + std::string(83, '.') + "#");
  // The loop stops at 84 rows, so this is the 85th and closes the map's lower edge. The drawn rows
  // must stay at 84 characters or fewer, or the padding length above would wrap round.
  l.rows.push_back(std::string(85, '#'));
  // The corners are inclusive slab numbers: columns 3 to 5 and rows 2 to 4 are the H block drawn
  // above, with the heart at its middle slab, 4, 3.
  paint_owner(l.owners, 3, 2, 5, 4, '0');
  paint_owner(l.owners, 10, 4, 14, 9, '0');  // the treasury's door stands between two walls
  paint_owner(l.owners, 22, 15, 24, 17, '4');
  l.things = {
      thing_on_slab(4, 3, kThingObject, kModelHeart, 0),
      thing_on_slab(23, 16, kThingObject, kModelHeart, kHeroPlayer),
      creature_on_slab(6, 3, kImpKind, 0, 0),
      creature_on_slab(6, 4, kImpKind, 0, 1),
      creature_on_slab(7, 3, kImpKind, 0, 0),
      creature_on_slab(21, 15, 1, kHeroPlayer, 2),
      thing_on_slab(12, 6, kThingObject, 53, 0),   // 800 gold into the treasure room
      thing_on_slab(4, 12, kThingObject, 52, 5),   // outside any room: goes again
      hero_gate(20, 11, 1),
      hero_gate(6, 15, 2),
      thing_on_slab(12, 8, kThingDoor, 1, 0),
      thing_on_slab(12, 10, kThingTrap, 1, 0),
      thing_on_slab(21, 6, kThingEffectGenerator, 1, 5),
  };
  // Applies to the effect generator, which must therefore stay last in the list above. The range
  // is in 256ths of a map cell, so this is three cells, or one slab.
  l.things.back().range = 3 * 256;
  l.action_points = {action_point(8, 12, 1), action_point(19, 11, 2), action_point(12, 12, 3),
                     action_point(16, 2, 4), action_point(24, 10, 5)};
  // The heart room, the treasury and the heroes' heart; over the earth between them,
  // dimmer, so that the realm to dig out can be seen from the start.
  l.lights = {static_light(4, 3, 2560, 40),  static_light(12, 6, 1536, 36), static_light(23, 16, 2560, 40),
              static_light(8, 3, 4096, 26),  static_light(4, 8, 4096, 26),  static_light(9, 11, 4096, 26),
              static_light(16, 3, 4096, 26), static_light(17, 10, 4096, 26)};
  l.script = level_script_text(1);
  return l;
}

// Level 2, the kit's largest: the whole 85 x 85 map, two Gaolers and the heroes.
KitLevel a_rival() {
  KitLevel l;
  l.number = 2;
  l.name = "A rival";
  l.players = 2;
  l.texture_set = 1;
  // The first test that matches decides the slab, so the edge wins over gold, and gold over
  // everything after it. Slab 2, 19 is gold because 14 + 247 = 261 = 9 * 29. The band of '~' is
  // therefore broken here and there by '$' and ':', and crossed by 'B' on rows 27, 36, 45 and 54.
  for (int y = 0; y < 85; ++y) {
    std::string row(85, '.');
    for (int x = 0; x < 85; ++x) {
      if (x == 0 || y == 0 || x == 84 || y == 84) row[x] = '#';
      else if ((x * 7 + y * 13) % 29 == 0) row[x] = '$';
      else if ((x + 2 * y) % 31 == 0) row[x] = ':';
      else if (x > 30 && x < 38 && y > 20 && y < 60) row[x] = y % 9 == 0 ? 'B' : '~';
      else if (y > 40 && y < 44 && x > 45 && x < 80) row[x] = '=';
      else if ((x * 3 + y * 5) % 47 == 0) row[x] = '#';
    }
    l.rows.push_back(row);
  }
  // Draws a square room and gives it to its owner in one step, so that slabs and owners can't
  // drift apart. It writes into rows that must already exist, and so runs after the loop above. A
  // size of 3 from 9, 9 covers 9 to 11, which puts the heart at 10, 10 in the middle.
  auto room = [&](int x0, int y0, int size, char kind, char owner) {
    for (int y = y0; y < y0 + size; ++y)
      for (int x = x0; x < x0 + size; ++x) l.rows[y][x] = kind;
    paint_owner(l.owners, x0, y0, x0 + size - 1, y0 + size - 1, owner);
  };
  room(9, 9, 3, 'H', '0');
  room(14, 9, 3, 'T', '0');
  room(9, 14, 4, 'L', '0');
  room(73, 73, 3, 'H', '1');
  room(68, 73, 3, 'T', '1');
  room(73, 10, 3, 'H', '4');
  room(60, 60, 2, 'P', '1');
  room(40, 70, 2, 'G', '1');
  // Two upright strips beside the heart room, at columns 8 and 13. The second fills part of the
  // gap between that room, which ends at column 11, and the treasury, which starts at 14.
  for (int y = 8; y <= 13; ++y) {
    l.rows[y][8] = 'c';
    l.rows[y][13] = 'c';
  }
  paint_owner(l.owners, 8, 8, 8, 13, '0');
  paint_owner(l.owners, 13, 8, 13, 13, '0');
  // Claimed floor below the treasury, where the imps start: room to build on.
  for (int y = 12; y <= 13; ++y)
    for (int x = 14; x <= 19; ++x) l.rows[y][x] = 'c';
  paint_owner(l.owners, 14, 12, 19, 13, '0');
  l.things = {
      thing_on_slab(10, 10, kThingObject, kModelHeart, 0),
      thing_on_slab(74, 74, kThingObject, kModelHeart, 1),
      thing_on_slab(74, 11, kThingObject, kModelHeart, kHeroPlayer),
      thing_on_slab(15, 10, kThingObject, 56, 0),  // 2,000 gold
      thing_on_slab(69, 74, kThingObject, 54, 1),
      hero_gate(42, 20, 1),
      hero_gate(10, 74, 2),
      thing_on_slab(50, 42, kThingEffectGenerator, 1, 5),
  };
  // Must come before the loops below, while the effect generator is still the last thing in the
  // list.
  l.things.back().range = 5 * 256;
  // Eight imps for each Gaoler in two rows of four: i = 5 gives slab 17, 13 for player 0 and 67,
  // 71 for player 1. Levels go round 0, 1, 2.
  for (int i = 0; i < 8; ++i) {
    l.things.push_back(creature_on_slab(16 + i % 4, 12 + i / 4, kImpKind, 0, static_cast<uint8_t>(i % 3)));
    l.things.push_back(creature_on_slab(66 + i % 4, 70 + i / 4, kImpKind, 1, static_cast<uint8_t>(i % 3)));
  }
  // Six heroes, one each of creature kinds 1 to 6, in two rows of three from slab 70, 14.
  for (int i = 0; i < 6; ++i)
    l.things.push_back(creature_on_slab(70 + i % 3, 14 + i / 3, static_cast<uint8_t>(1 + i), kHeroPlayer, 3));
  l.action_points = {action_point(20, 40, 1), action_point(42, 10, 2), action_point(60, 30, 3),
                     action_point(25, 70, 4), action_point(42, 78, 5)};
  // A cave of path round every place where the script or a gate makes creatures: one
  // made inside earth finds no floor to stand on.
  for (auto [gx, gy] : {std::pair{42, 20}, {10, 74}, {20, 40}, {42, 10}, {60, 30}, {25, 70}, {42, 78}})
    for (int y = gy - 1; y <= gy + 1; ++y)
      for (int x = gx - 1; x <= gx + 1; ++x) l.rows[y][x] = '_';
  // Spreads 40 lights over slabs 5 to 79 without a random source, so each build gives the same
  // file. Neither 17 nor 29 shares a factor with 75, so no column and no row is used twice; i = 5
  // lands on 15, 75.
  for (int i = 0; i < 40; ++i)
    l.lights.push_back(static_light(5 + (i * 17) % 75, 5 + (i * 29) % 75, 2048, 32));
  l.script = level_script_text(2);
  return l;
}

// Level 4: two Gaolers with every power, treasure gold, creatures and heroes among walls
// and earth, for trying each power by packet.
KitLevel powers() {
  KitLevel l;
  l.number = 4;
  l.name = "Powers";
  l.players = 2;
  l.rows = {
      "######################",
      "#::::::$$::::::$$::::#",
      "#.HHH.TT::::::::.HHH.#",
      "#.HHH.TT.:WW:....HHH.#",
      "#.HHH.....::.....HHH.#",
      "#.........::.........#",
      "#::::...........:::::#",
      "######################",
  };
  // The two realms stop at columns 10 and 12, so column 11 between them belongs to neither Gaoler.
  paint_owner(l.owners, 1, 2, 10, 6, '0');
  paint_owner(l.owners, 12, 2, 20, 6, '1');
  l.things = {
      thing_on_slab(3, 3, kThingObject, kModelHeart, 0),
      thing_on_slab(18, 3, kThingObject, kModelHeart, 1),
      thing_on_slab(6, 2, kThingObject, 56, 0),  // treasure gold
      creature_on_slab(5, 4, kImpKind, 0, 0),
      creature_on_slab(16, 4, kImpKind, 1, 0),
      creature_on_slab(8, 5, 3, 0, 2),
      creature_on_slab(14, 5, 4, 1, 2),
      creature_on_slab(11, 5, 1, kHeroPlayer, 3),
      creature_on_slab(10, 6, 2, kHeroPlayer, 3),
  };
  l.lights = {static_light(3, 3, 2048, 40), static_light(18, 3, 2048, 40)};
  // The adjacent literals join into one before the + is applied, so rival_win_lines has to give a
  // std::string for this to compile.
  l.script =
      "REM Gloomhold data kit: level 4, powers\r\n"
      "START_MONEY(ALL_PLAYERS,20000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,10)\r\n"
      "ROOM_AVAILABLE(ALL_PLAYERS,TREASURE,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_IMP,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_OBEY,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_SLAP,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_SIGHT,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_CALL_TO_ARMS,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_CAVE_IN,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HEAL_CREATURE,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HOLD_AUDIENCE,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_LIGHTNING,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_SPEED,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_PROTECT,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_CONCEAL,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_DISEASE,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_CHICKEN,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_DESTROY_WALLS,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_POSSESS,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_ARMAGEDDON,1,1)\r\n"
      + rival_win_lines();
  return l;
}

// Level 5: one Gaoler and the heroes, whose script plays itself: an objective, a hero
// party at an action point, a tunneller from the gate, and a win that comes in time.
// Open path leads from the gate to the realm: a tunneller takes one health point from a
// slab a blow, so each earth slab would hold it up for some two thousand turns.
KitLevel arrivals() {
  KitLevel l;
  l.number = 5;
  l.name = "Arrivals";
  l.players = 1;
  l.rows = {
      "########################",
      "#.....$$...............#",
      "#.HHH______________....#",
      "#.HHH_cc___________....#",
      "#.HHH______________....#",
      "#......................#",
      "########################",
  };
  paint_owner(l.owners, 2, 2, 4, 4, '0');
  // The two 'c' slabs on the path are the player's own floor; action point 2 lies on the first of
  // them.
  paint_owner(l.owners, 6, 3, 7, 3, '0');
  l.things = {
      thing_on_slab(3, 3, kThingObject, kModelHeart, 0),
      hero_gate(11, 3, 1),
  };
  l.action_points = {action_point(15, 3, 1), action_point(6, 3, 2)};
  l.lights = {static_light(3, 3, 2048, 40), static_light(11, 3, 2048, 36)};
  l.script = level_script_text(5);
  return l;
}

// The flag places of the level list's map: the campaign's first three levels where its
// picture has them, every other level in rows across the map's upper left. The list ends
// at the first line without a place, so every level needs one.
const int kCampaignFlags[3][2] = {{792, 546}, {911, 524}, {950, 704}};

// others_before counts the levels outside 1 to 3 that come earlier in the list, and six fit in a
// row. With 7 before it, a level gets x = 150 + 1 * 100 = 250 and y = 150 + 1 * 150 = 300.
std::pair<int, int> flag_place(int number, int others_before) {
  if (number >= 1 && number <= 3) return {kCampaignFlags[number - 1][0], kCampaignFlags[number - 1][1]};
  return {150 + others_before % 6 * 100, 150 + others_before / 6 * 150};
}

// Replaces any file already there; empty bytes leave a file of length zero. The directory must
// exist, as a stream doesn't create one. A failed open leaves the stream in a failed state, so the
// one test after the write reports that too.
std::string write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? "" : "cannot write " + path;
}

std::string file_name(int kind, int number) {
  const std::string full = level_file_name("", kind, number);
  return full.substr(1);  // without the leading separator
}

}  // namespace

// Level 3: two Gaolers in small realms, each to destroy the other's heart.
KitLevel two_realms() {
  KitLevel l;
  l.number = 3;
  l.name = "Two realms";
  l.players = 2;
  l.rows = {
      "######################",
      "#....$$.......$$.....#",
      "#.HHH............HHH.#",
      "#.HHH....~~~~....HHH.#",
      "#.HHH....~~~~....HHH.#",
      "#........====........#",
      "#....................#",
      "######################",
  };
  // The rooms, hearts and imps of the two sides mirror each other: column x on the left matches 21
  // - x on the right, as heart 3 with 18 and imp 5 with 16.
  paint_owner(l.owners, 2, 2, 4, 4, '0');
  paint_owner(l.owners, 17, 2, 19, 4, '1');
  l.things = {
      thing_on_slab(3, 3, kThingObject, kModelHeart, 0),
      thing_on_slab(18, 3, kThingObject, kModelHeart, 1),
      creature_on_slab(5, 3, kImpKind, 0, 0),
      creature_on_slab(16, 3, kImpKind, 1, 0),
  };
  l.action_points = {action_point(11, 6, 1)};
  l.lights = {static_light(3, 3, 2048, 40), static_light(18, 3, 2048, 40)};
  // Adds to the shared winning lines a way to lose: the level is lost once player 0's own dungeon
  // is destroyed.
  l.script =
      "REM Gloomhold data kit: level 3, two realms\r\n"
      "START_MONEY(ALL_PLAYERS,2000)\r\n"
      "MAX_CREATURES(ALL_PLAYERS,10)\r\n"
      "ROOM_AVAILABLE(ALL_PLAYERS,TREASURE,1,1)\r\n"
      "MAGIC_AVAILABLE(ALL_PLAYERS,POWER_HAND,1,1)\r\n"
      + dig_and_fight_powers() + rival_win_lines() +
      "IF(PLAYER0,DUNGEON_DESTROYED,==,1)\r\n"
      "    LOSE_GAME\r\n"
      "ENDIF\r\n";
  return l;
}

// Sets the owner digit of every slab in the rectangle.
void paint_owner(std::vector<std::string>& owners, int x0, int y0, int x1, int y1, char owner) {
  // Rows and columns grow only as far as the rectangle needs, so owners may be shorter than the
  // map and ragged. Painting 3, 2 to 5, 4 on an empty list leaves rows 0 and 1 empty and makes row
  // 2 three spaces and "000". Where rectangles overlap, the later one wins. Coordinates must not
  // be negative, since they are cast to size_t.
  for (int y = y0; y <= y1; ++y) {
    if (owners.size() <= static_cast<size_t>(y)) owners.resize(static_cast<size_t>(y) + 1);
    std::string& row = owners[static_cast<size_t>(y)];
    // New cells up to the rectangle are spaces, which keeps them apart from the digit '0' of
    // player 0.
    if (row.size() <= static_cast<size_t>(x1)) row.resize(static_cast<size_t>(x1) + 1, ' ');
    for (int x = x0; x <= x1; ++x) row[static_cast<size_t>(x)] = owner;
  }
}

// A slab is 3 cells wide and a cell 256 units, so 3 * sx + 1 picks the middle cell and 128 its
// centre: slab 8 gives 25 * 256 + 128 = 6528. Slab 84, the last, gives 64896 and still fits 16
// bits; 85 would wrap. The range is one slab's width.
KitActionPoint action_point(int sx, int sy, int number) {
  return {static_cast<uint16_t>((3 * sx + 1) * 256 + 128), static_cast<uint16_t>((3 * sy + 1) * 256 + 128),
          3 * 256, static_cast<uint16_t>(number)};
}

// Fields not set here stay zero. The height starts at four cells, and build_level_images lifts it
// where the column below is taller.
LightDescription static_light(int sx, int sy, uint16_t radius, uint8_t intensity) {
  LightDescription d{};
  d.radius = radius;
  d.intensity = intensity;
  d.x = static_cast<uint16_t>((3 * sx + 1) * 256 + 128);
  d.y = static_cast<uint16_t>((3 * sy + 1) * 256 + 128);
  d.z = 4 * 256;
  return d;
}

// The level travels in extra, the same byte that holds the gate's number for a hero gate, so its
// meaning depends on the thing's class and model.
KitThing creature_on_slab(int sx, int sy, uint8_t kind, uint8_t owner, uint8_t level) {
  KitThing t = thing_on_slab(sx, sy, kThingCreature, kind, owner);
  t.extra = level;
  return t;
}

// Gates always belong to the hero player; number goes into extra.
KitThing hero_gate(int sx, int sy, uint8_t number) {
  KitThing t = thing_on_slab(sx, sy, kThingObject, kModelHeroGate, kHeroPlayer);
  t.extra = number;
  return t;
}

// Puts the thing at the centre of the slab's middle cell. Range, value, orientation and extra
// start at zero, and callers fill in those they need afterwards.
KitThing thing_on_slab(int sx, int sy, uint8_t thing_class, uint8_t model, uint8_t owner, uint16_t z) {
  KitThing t{};
  t.x = static_cast<uint16_t>((3 * sx + 1) * 256 + 128);
  t.y = static_cast<uint16_t>((3 * sy + 1) * 256 + 128);
  t.z = z;
  t.thing_class = thing_class;
  t.model = model;
  t.owner = owner;
  return t;
}

// Builds each level afresh on every call. The order matters for the level list: it sets the order
// of its lines and the flag places of levels other than 1 to 3.
std::vector<KitLevel> kit_levels() {
  return {
      first_steps(),
      a_rival(),
      two_realms(),
      powers(),
      arrivals(),
      imp_works(),
      creature_life_level(),
      four_realms(),
      gui_level(),
      rooms_level(),
      lenses_and_traps(),
      crowd(),
      hand_and_tools(),
      the_ford(),
      two_entrances(),
      arena(),
      living_things(),
      possession_and_hand(),
      foundations(),
      room_kinds_level(),
      last_heart(),
  };
}

// Builds the whole kit to find one level. An unknown number gives level 1 rather than an error, so
// a caller that must know has to compare the number of the level it gets back.
KitLevel kit_level(int number) {
  for (KitLevel& l : kit_levels())
    if (l.number == number) return l;
  return first_steps();
}

// Leaves game holding the built map, so a caller that needs the old contents must save them first.
// If the map can't be built, it returns the reason before touching images, which then still hold
// whatever they held before.
std::string build_level_images(const KitLevel& level, LevelImages& images) {
  // Starts from an all-zero structure, so that nothing of an earlier level or a running game
  // reaches the files.
  std::memset(&game, 0, sizeof game);
  install_shared_map_data(game, make_art_cube_table());
  if (std::string e = build_ascii_map(game, level.rows, level.owners); !e.empty()) return e;
  // The heights must change before the loops below read the columns, or the files would hold the
  // flat floor.
  raise_floor_slabs(level.raised_floor, 2);
  raise_floor_slabs(level.low_wall, 1);

  // The code below mostly appends, so an images object used a second time would otherwise hold two
  // levels end to end.
  for (auto& f : images.files) f.clear();
  auto& dat = images.files[kLevelDat];
  auto& flg = images.files[kLevelFlg];
  auto& own = images.files[kLevelOwn];
  auto& wib = images.files[kLevelWib];
  for (int i = 0; i < kMapCells; ++i) {
    const MapElement& m = game.map[i];
    // The column number is stored negated in 16 bits: column 5 becomes 0xFFFB, written FB FF, and
    // column 0 stays 0.
    put_u16(dat, static_cast<uint16_t>(-static_cast<int32_t>(map_column_index(m))));
    put_u16(flg, m.flags);
    const int x = i % 256;
    const int y = i / 256;
    // 85 slabs of 3 cells cover cells 0 to 254, while the map is 256 wide. The last row and column
    // lie on no slab and get owner 0 instead of a lookup past the slab map.
    own.push_back(x < 255 && y < 255 ? slab_owner(slab_at(x / 3, y / 3)) : 0);
    wib.push_back(static_cast<uint8_t>(map_wibble(m)));
  }
  auto& clm = images.files[kLevelClm];
  // An eight-byte header, the count and a zero word, comes before the columns. All slots are
  // written, used or not, as raw memory, so a change to Column's layout changes the file format.
  put_u32(clm, kColumnSlots);
  put_u32(clm, 0);
  for (const Column& c : game.columns) {
    const auto* b = reinterpret_cast<const uint8_t*>(&c);
    clm.insert(clm.end(), b, b + sizeof c);
  }
  auto& slb = images.files[kLevelSlb];
  auto& wlb = images.files[kLevelWlb];
  for (const SlabMap& s : game.slab_map) {
    put_u16(slb, s.slab);
    // Keeps the two low bits of the slab kind's code, then lets them through only where they suit
    // the slab: 0 and 3 anywhere, 1 on lava or bridge, 2 on water or bridge. A water slab with
    // code 1 is written as 0, with code 2 as 2.
    uint8_t v = slab_kind_attributes(s.slab).floor_variant_code & 3;
    const bool fits = v == 0 || v == 3 || (v == 1 && (s.slab == kSlabLava || s.slab == kSlabBridge)) ||
                      (v == 2 && (s.slab == kSlabWater || s.slab == kSlabBridge));
    wlb.push_back(fits ? v : 0);
  }
  images.files[kLevelInf] = {level.texture_set};
  auto& apt = images.files[kLevelApt];
  // A 32-bit count, then eight bytes a point; the number is at byte 6 of its record.
  put_u32(apt, static_cast<uint32_t>(level.action_points.size()));
  for (const KitActionPoint& a : level.action_points) {
    put_u16(apt, a.x);
    put_u16(apt, a.y);
    put_u16(apt, a.range);
    put_u16(apt, a.number);
  }
  auto& lgt = images.files[kLevelLgt];
  put_u32(lgt, static_cast<uint32_t>(level.lights.size()));
  // Taken by value because the height may be changed for the file while the level itself stays as
  // it was.
  for (LightDescription d : level.lights) {
    // A light set inside a column (earth, rock, a wall) would light nothing: it goes on
    // the column's top, where it lights the tops around it.
    const Column& under = column_at(map_column_index(map_element_at(d.x >> 8, d.y >> 8)));
    // The upper bits of height_bits hold the column's height in cells. With the usual z of 1024,
    // which is 4 cells, a column of 5 lifts the light to 1280, and one of 4 leaves it alone.
    const int top = under.height_bits >> 4;
    if (top > d.z >> 8) d.z = static_cast<uint16_t>(top * 256);
    const auto* b = reinterpret_cast<const uint8_t*>(&d);
    lgt.insert(lgt.end(), b, b + sizeof d);
  }
  auto& tng = images.files[kLevelTng];
  // The count has only 16 bits here, unlike the 32 for lights and action points. Each thing then
  // takes 21 bytes: 15 of fields and 6 of zero padding. The order of the writes is the file's
  // format.
  put_u16(tng, static_cast<uint32_t>(level.things.size()));
  for (const KitThing& t : level.things) {
    put_u16(tng, t.x);
    put_u16(tng, t.y);
    put_u16(tng, t.z);
    tng.push_back(t.thing_class);
    tng.push_back(t.model);
    tng.push_back(t.owner);
    put_u16(tng, t.range);
    put_u16(tng, t.value);
    tng.push_back(t.orientation);
    tng.push_back(t.extra);
    tng.insert(tng.end(), 6, 0);
  }
  // The script goes in as plain bytes, with no length and no closing zero.
  images.files[kLevelTxt].assign(level.script.begin(), level.script.end());
  return "";
}

std::string write_level_files(const std::string& dir, const KitLevel& level, bool packed) {
  // The map is built in the game structure; whatever it held is put back afterwards.
  const auto saved = std::make_unique<GameStructure>(game);
  LevelImages images;
  std::string built = build_level_images(level, images);
  // Put back before the result is looked at, so that a failed build restores the game as well.
  game = *saved;
  if (!built.empty()) return "level " + std::to_string(level.number) + ": " + built;
  std::error_code ec;
  // Makes missing parent directories too, and a directory already there is no error.
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot create " + dir + ": " + ec.message();
  // Stops at the first failure, and files written before it stay on disk.
  for (int kind = 0; kind < kLevelFileKinds; ++kind) {
    std::vector<uint8_t> bytes = images.files[kind];
    // An empty image is written as it is, since an empty result from rnc_pack is taken to mean
    // that packing failed.
    if (packed && !bytes.empty()) {
      std::vector<uint8_t> p = rnc_pack(bytes);
      if (p.empty()) return "cannot pack " + file_name(kind, level.number);
      bytes = std::move(p);
    }
    if (std::string e = write_file(dir + "/" + file_name(kind, level.number), bytes); !e.empty())
      return e;
  }
  return "";
}

std::string level_list_text(const std::vector<KitLevel>& levels) {
  std::string text;
  int others = 0;
  for (const KitLevel& l : levels) {
    // others must be raised after the place is taken, so that the first level outside 1 to 3 gets
    // place 0, at 150, 150.
    const auto [x, y] = flag_place(l.number, others);
    if (l.number < 1 || l.number > 3) ++others;
    char line[128];
    // Level 4 gives "4,2,150,150,Powers". The buffer holds 127 characters; a longer line would be
    // cut and lose its line end, running into the next, so names must stay short.
    std::snprintf(line, sizeof line, "%d,%d,%d,%d,%s\r\n", l.number, l.players, x, y, l.name.c_str());
    text += line;
  }
  return text + "\r\n";  // the reader wants a blank line after the last level
}

// The list goes in install_dir itself and is written last, once every level's files are there. By
// then write_level_files has created LEVELS and with it install_dir.
std::string write_kit_levels(const std::string& install_dir) {
  const std::string dir = install_dir + "/LEVELS";
  const std::vector<KitLevel> levels = kit_levels();
  for (const KitLevel& l : levels)
    if (std::string e = write_level_files(dir, l); !e.empty()) return e;
  const std::string list = level_list_text(levels);
  const std::vector<uint8_t> bytes(list.begin(), list.end());
  return write_file(install_dir + "/" + kLevelListFile, bytes);
}

// Seeds come in two forms, told apart by the top bit of the first byte: clear, the low bits name
// the file kind and the whole file follows; set, a patch follows as a 32-bit offset, a length byte
// and the bytes. The first demo level is the base for both.
std::vector<LevelFuzzSeed> level_fuzz_seeds() {
  const auto saved = std::make_unique<GameStructure>(game);
  LevelImages images;
  build_level_images(first_steps(), images);
  game = *saved;
  std::vector<LevelFuzzSeed> seeds;
  auto whole = [&](const char* name, int kind, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), static_cast<uint8_t>(kind));
    seeds.push_back({name, std::move(bytes)});
  };
  // The length is a single byte, so a patch holds at most 255 bytes. For "thing_count" the seed is
  // the kind with 0x80 set, four zero bytes of offset, 02, FF FF.
  auto patch = [&](const char* name, int kind, uint32_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> in{static_cast<uint8_t>(0x80 | kind)};
    put_u32(in, at);
    in.push_back(static_cast<uint8_t>(bytes.size()));
    in.insert(in.end(), bytes.begin(), bytes.end());
    seeds.push_back({name, std::move(in)});
  };
  whole("things", kLevelTng, images.files[kLevelTng]);
  whole("action_points", kLevelApt, images.files[kLevelApt]);
  whole("lights", kLevelLgt, images.files[kLevelLgt]);
  whole("texture_set", kLevelInf, images.files[kLevelInf]);
  whole("script", kLevelTxt, images.files[kLevelTxt]);
  whole("floor_variants", kLevelWlb, images.files[kLevelWlb]);
  whole("no_things", kLevelTng, {});
  // Skips the 2-byte count and the 6 bytes of x, y and z, so the first thing gets class 3, model
  // 200 and owner 9.
  patch("thing_owner_and_class", kLevelTng, 2 + 6, {3, 200, 9});
  patch("thing_count", kLevelTng, 0, {0xFF, 0xFF});
  patch("column_count", kLevelClm, 0, {0xFF, 0xFF, 0xFF, 0x7F});
  // Past the 8-byte header and column 0's 24 bytes, then 8 bytes into column 1. The offset must
  // follow any change to Column's layout.
  patch("column_cube", kLevelClm, 8 + 24 + 8, {0xFF, 0xFF});
  // Two bytes a cell and 256 cells a row: cell 10, 10 is at byte 5140 and gets 0x8001.
  patch("map_column", kLevelDat, 2 * (10 * 256 + 10), {0x01, 0x80});
  // Slab 100 is column 15 of row 1 on a map 85 slabs wide; its kind becomes 0x01C8, or 456.
  patch("slab_kind", kLevelSlb, 2 * 100, {0xC8, 0x01});
  patch("owners", kLevelOwn, 40 * 256 + 40, {7, 6, 255});
  patch("light_count", kLevelLgt, 0, {0xE8, 0x03});
  patch("action_point_number", kLevelApt, 4 + 6, {40, 0});
  // The first 300 bytes hold 150 cells, not even the whole first row. The copy needs a map image
  // at least that long, so it relies on the build above having succeeded.
  whole("map_cut_short", kLevelDat, std::vector<uint8_t>(images.files[kLevelDat].begin(), images.files[kLevelDat].begin() + 300));
  return seeds;
}

}  // namespace datakit
