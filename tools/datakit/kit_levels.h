#pragma once
// The data kit's levels: small maps drawn in ASCII art (a heart per player, earth,
// gold, rock, water, lava, hero gates, action points, lights and things) turned into
// the level files the game reads, with their scripts, floor variants and the level list.
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "kernel/level_files.h"
#include "core/records/light_records.h"

namespace datakit {

// One record of a level's thing file.
struct KitThing {
  uint16_t x, y, z;  // map position, 256 units to a cell
  uint8_t thing_class;
  uint8_t model;
  uint8_t owner;
  uint16_t range = 0;
  uint16_t value = 0;
  uint8_t orientation = 0;
  uint8_t extra = 0;  // creature level, door lock, hero gate number
};

struct KitActionPoint {
  uint16_t x, y, range, number;
};

struct KitLevel {
  int number = 0;
  std::string name;
  int players = 1;  // the level list's player count
  std::vector<std::string> rows;    // slabs, see slab_kind_for_char
  std::vector<std::string> owners;  // digits 0..5 per slab, else neutral
  std::vector<KitThing> things;
  std::vector<KitActionPoint> action_points;
  std::vector<LightDescription> lights;
  uint8_t texture_set = 0;
  std::string script;
  // Floor slabs {x, y} raised to three cubes: beside a wall their ceiling is only two
  // cubes above the floor.
  std::vector<std::pair<int, int>> raised_floor;
  // Floor slabs {x, y} raised by one cube: a wall low enough to see over.
  std::vector<std::pair<int, int>> low_wall;
};

// Levels in their own files (levels/).
KitLevel rooms_level();       // 10, every room kind for four Gaolers and the heroes
KitLevel lenses_and_traps();  // 12
KitLevel crowd();             // 13

// Level 14, "Arena": two hostile Gaolers whose creatures are set against each other in
// closed pits (levels/arena.cpp); the slabs the duellists start on.
inline constexpr int kArenaLevel = 14;
struct ArenaPlaces {
  int melee_pit[2] = {10, 3};             // a weak blade of player 0 beside a strong one of player 1
  int knockout_pit[2] = {16, 3};          // a strong blade of player 0 beside a weak one of player 1
  int ranged_hall[4] = {3, 10, 13, 10};   // casters of players 0 and 1, water between them
  int flee_ground[4] = {19, 10, 27, 10};  // a caster of player 0 and a blade of player 1
};
KitLevel arena();

// Level 19, "Living things": two hearts in claimed rings, lava, water, doors, treasuries
// with gold, effect generators, imps and fighters of both sides (levels/living_things.cpp).
inline constexpr int kLivingThingsLevel = 19;
KitLevel living_things();

// Level 18, "Possession and the hand" (levels/possession_and_hand.cpp): player 0's slabs,
// mirrored for player 1 (x becomes kPossessionAndHandWidth - 1 - x).
inline constexpr int kPossessionAndHandLevel = 18;
inline constexpr int kPossessionAndHandWidth = 30;
struct PossessionAndHandPlaces {
  int burning[2] = {11, 7};   // a creature in the middle of a lava pocket
  int handled[2] = {12, 4};   // a creature to pick up, drop and slap
  int chicken[2] = {3, 7};    // food in the hatchery, to ride along in
  int low_drop[2] = {11, 1};  // raised floor: its north row under the rock has the low ceiling
  int high_drop[2] = {12, 11};
};
KitLevel possession_and_hand();

// Level 3, "Two realms": two Gaolers in small realms, each to destroy the other's heart.
KitLevel two_realms();

// Level 21, "The last heart" (levels/last_heart.cpp): kit level 3's two realms, and a
// hero party that the script sets down at the raid slab beside player 1's heart.
inline constexpr int kLastHeartLevel = 21;
inline constexpr int kLastHeartRaid[2] = {16, 5};
KitLevel last_heart();

// The kit's levels, the first of them the demo level.
std::vector<KitLevel> kit_levels();

// Kit level 7: the creatures' rooms, a reserve for one pay day and a hero gate.
KitLevel creature_life_level();

// Level 17, "Foundations" (levels/foundations.cpp): two Gaolers' fighters meet in the
// open, a neutral creature waits to be found, a hero party walks in formation; a lava
// strip and a one-cube wall stand between the hearts.
inline constexpr int kFoundationsLevel = 17;
struct FoundationsPlaces {
  int neutral[2] = {9, 7};          // the creature that joins whoever sees it first
  int low_wall_x = 14;              // column of one-cube floor, rows 1 and 2
  int lava[4] = {12, 4, 17, 5};     // the lava strip, x0 y0 x1 y1
};
KitLevel foundations();

// Level 20, "Room kinds" (levels/room_kinds.cpp): player 0's rooms of the creatures'
// kinds at work, a 3 x 3 temple whose middle slab is its pool, and its creatures on the
// path; player 1 beyond the rock owns one creature of the scavenger's kind.
inline constexpr int kRoomKindsLevel = 20;
struct RoomKindsPlaces {
  int pool[2] = {7, 3};  // the temple's middle slab
  int scavenger_kind = 6;
  int rival[2] = {32, 3};  // player 1's creature of that kind
  struct Creature {
    int kind, level, x, y;
  };
  // Player 0's creatures on the path: two to sacrifice (kinds 26 then 19 make a kind
  // 21), a victim for the rack, a prisoner that starves, the scavenger, three for the
  // barracks (the first leads), and two that the hand slaps to death so that their
  // bodies go to the graveyard (kinds that two or three slaps kill).
  Creature creatures[10] = {{26, 1, 2, 5},  {19, 1, 4, 5},  {24, 0, 6, 5},  {1, 0, 8, 5},  {6, 2, 14, 5},
                            {2, 1, 16, 5},  {10, 1, 18, 5}, {16, 1, 20, 5}, {20, 0, 18, 8}, {18, 0, 20, 8}};
  // A party of player 0 that the level's script makes at its heart: the first kind, at
  // the higher level, leads the second.
  int party[2] = {30, 29};
};
KitLevel room_kinds_level();

// Level 6, "Imp works": everything the imps dig, claim, fetch and carry around one pocket.
KitLevel imp_works();

// The kit level of that number; the first when there is none.
KitLevel kit_level(int number);

// The centre of a slab's middle cell, as a thing position at the given height.
KitThing thing_on_slab(int sx, int sy, uint8_t thing_class, uint8_t model, uint8_t owner,
                       uint16_t z = 256);

// Helpers of the level builders: a creature of that experience level on a slab, a static
// light over a slab, the owner digit set over a rectangle of slabs, an action point on a
// slab, a hero gate of a number.
KitThing creature_on_slab(int sx, int sy, uint8_t kind, uint8_t owner, uint8_t level);
LightDescription static_light(int sx, int sy, uint16_t radius, uint8_t intensity);
void paint_owner(std::vector<std::string>& owners, int x0, int y0, int x1, int y1, char owner);
KitActionPoint action_point(int sx, int sy, int number);
KitThing hero_gate(int sx, int sy, uint8_t number);

// The levels that live in levels/, one file each.
KitLevel four_realms();  // 8, four computer players on the whole map
KitLevel the_ford();     // 15, four computer players on a map not shaped for them
KitLevel gui_level();  // 9, every panel and button of the in-game GUI
KitLevel hand_and_tools();  // 11: two Gaolers' tools by packet
KitLevel two_entrances();   // 16: generation, traps, doors, workshop and research
// Level 16's hero arrives on the WORD_OF_POWER trap's slab in the trap corridor at this
// turn, the traps armed since the level started.
inline constexpr int kTrapHeroSlab[2] = {6, 11};
inline constexpr int kTrapHeroTurn = 1000;

// The files of a level as the game reads them (index: LevelFileKind). Builds the map
// in the game structure, which it leaves holding that map.
struct LevelImages {
  std::vector<uint8_t> files[kLevelFileKinds];
};
std::string build_level_images(const KitLevel& level, LevelImages& images);

// Writes the level's files into dir (the LEVELS directory), each packed when packed is
// set; the game structure is left as it was. Returns an empty string on success, else
// what failed.
std::string write_level_files(const std::string& dir, const KitLevel& level, bool packed = false);

// The level list text: "number,players,flag x,flag y,name" lines.
std::string level_list_text(const std::vector<KitLevel>& levels);

// Writes every kit level and the level list into install_dir/LEVELS.
std::string write_kit_levels(const std::string& install_dir);

// Inputs of the level fuzz harness, named: byte 0 is the file kind to change (bit 7
// set: the rest patches it with {u32 offset, u8 length, bytes} records; clear: the rest
// replaces it whole).
struct LevelFuzzSeed {
  std::string name;
  std::vector<uint8_t> bytes;
};
std::vector<LevelFuzzSeed> level_fuzz_seeds();

}  // namespace datakit
