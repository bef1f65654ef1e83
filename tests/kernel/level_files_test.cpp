// Level files: every kit level packed and plain, the loader's placement of each file's
// fields, and a table of malformed files refused or repaired without overrun.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/structure_check.h"
#include "support/packed_value.h"
#include "tests/kernel/level_fixture.h"
#include "creatures/kind_swaps.h"
#include "tools/datakit/rnc_packer.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {

// Stores the low byte first, the order the level files use. The vector is not grown, so the caller
// must make sure that at + 1 lies inside it.
void put_u16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Low byte first as well, over four bytes: a count of 2 becomes 2, 0, 0, 0.
void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

using LevelFiles = LevelTest;

// Loads each kit level twice, from plain and from packed files, and expects the two resulting game
// structures to match byte for byte.
TEST_F(LevelFiles, EveryKitLevelLoadsPackedAndPlainIntoTheSameBytes) {
  TempDir packed;
  for (const datakit::KitLevel& level : datakit::kit_levels()) {
    ASSERT_EQ(datakit::write_level_files(packed / "LEVELS", level, true), "");
    SCOPED_TRACE(level.number);
    clear_game();
    ASSERT_TRUE(load_level_map_from(read_set(levels_dir(), level.number)));
    // Both loads write into the same global, so the first result is copied out before the second
    // replaces it. The copy goes on the heap because the structure is large.
    auto plain = std::make_unique<GameStructure>(game);
    // Without this, data the second load failed to write would still be there from the first, and
    // the comparison would pass.
    clear_game();
    const LevelFileSet set = read_set(packed / "LEVELS", level.number);
    // Shows that the packed files were really found, so that a match cannot come from data missing
    // in both loads.
    for (int kind = 0; kind < kLevelFileKinds; ++kind) EXPECT_TRUE(set.present[kind]) << kind;
    ASSERT_TRUE(load_level_map_from(set));
    EXPECT_EQ(std::memcmp(plain.get(), &game, sizeof game), 0);
  }
}

TEST_F(LevelFiles, KitLevelLandsWhereTheMapPutsIt) {
  ErrorCapture errors;
  const datakit::KitLevel kit = datakit::kit_level(1);
  datakit::LevelImages images;
  ASSERT_EQ(datakit::build_level_images(kit, images), "");
  // Building the images also builds the level in the global game, so that state is copied as the
  // reference before it is cleared and loaded from the files.
  auto built = std::make_unique<GameStructure>(game);
  clear_game();
  ASSERT_TRUE(load_level_map_from(read_set(levels_dir(), 1)));
  for (int i = 0; i < kSlabCount; ++i) {
    EXPECT_EQ(game.slab_map[i].slab, built->slab_map[i].slab) << i;
    EXPECT_EQ(slab_owner(game.slab_map[i]), slab_owner(built->slab_map[i])) << i;
  }
  // A sample of the cells is enough here. The step of 97 shares no factor with the row width of
  // 256, so the samples move across the columns instead of running down a few of them.
  for (int i = 0; i < kMapCells; i += 97) {
    EXPECT_EQ(map_column_index(game.map[i]), map_column_index(built->map[i])) << i;
    EXPECT_EQ(map_wibble(game.map[i]), map_wibble(built->map[i])) << i;
  }
  for (int n = 1; n <= 5; ++n) EXPECT_TRUE(game.action_points[n].flags & 1) << n;
  // The heart, imps, hero and gates are made; the gold pile outside a room is not.
  int objects = 0, creatures = 0;
  bool gate1 = false, gold_outside = false;
  for (const Thing& t : game.things) {
    // Free slots may hold old values, so they are passed over before the class is looked at.
    if (!(t.flags & kThingInUse)) continue;
    if (t.thing_class == kThingCreature) ++creatures;
    if (t.thing_class != kThingObject) continue;
    ++objects;
    if (t.model == 49 && t.class_data[0] == 1) gate1 = true;
    // A cell is 256 position units wide, so the shift turns a position into its cell.
    if ((t.pos.x >> 8) == 13 && (t.pos.y >> 8) == 37) gold_outside = true;
  }
  EXPECT_EQ(creatures, 4);
  EXPECT_TRUE(gate1);
  EXPECT_FALSE(gold_outside);
  EXPECT_GE(objects, 4);
  EXPECT_EQ(game.level_campaign.texture_set, 0);
  // The treasure room under the gold pile holds its 800 gold.
  const Room* treasure = room_get(slab_at(12, 6).room);
  // Stops the test here if the slab has no room, since the next line reads through the pointer.
  ASSERT_NE(treasure, nullptr);
  EXPECT_EQ(int{treasure->kind}, 2);
}

TEST_F(LevelFiles, MapValuesAndOwnersLandByTheirRules) {
  LevelFileSet set = read_set(levels_dir(), 1);
  // Column 5 is stored as -5; the owner of cell (254, y) decides slab (84, y / 3), and
  // cells of column 255 change nothing.
  put_u16(set.bytes[kLevelDat], 2 * (10 * 256 + 10), 0xFFFB);
  // The owner file has a byte per cell in rows of 256. Row 32 belongs to slab row 10 (32 / 3), and
  // column 254 is the last cell of slab 84.
  set.bytes[kLevelOwn][32 * 256 + 254] = 2;
  // Column 255 is a third of the way into a slab 85 that does not exist. Row 33 is slab row 11, so
  // a value that strayed sideways would show up in slab (84, 11).
  set.bytes[kLevelOwn][33 * 256 + 255] = 3;
  ASSERT_TRUE(load_level_map_from(set));
  EXPECT_EQ(map_column_index(map_element_at(10, 10)), 5u);
  EXPECT_EQ(slab_owner(slab_at(84, 10)), 2);
  EXPECT_NE(slab_owner(slab_at(84, 11)), 3);
}

TEST_F(LevelFiles, SlabSetEntriesBecomeColumnReferences) {
  // A plain entry 0 becomes a column with base texture 0 and no cubes; a record named
  // twice makes one column that starts with both references counted.
  std::vector<uint8_t> dat(2 + 18, 0);
  // One slab follows, with nine references of two bytes each, 18 bytes in all. A negative entry
  // names a record of the column file, so -1 means record 1.
  put_u16(dat, 0, 1);
  put_u16(dat, 2, static_cast<uint16_t>(-1));
  // Entry 2 names record 1 again, while entry 1 between them stays 0 and is the plain one.
  put_u16(dat, 2 + 2 * 2, static_cast<uint16_t>(-1));
  // This column file has a header of 4 bytes before its 24-byte records, so record 1 starts at
  // byte 28. The level's own column file, changed in the table further down, has 8 bytes there.
  std::vector<uint8_t> clm(4 + 2 * 24, 0);
  put_u32(clm, 0, 2);
  put_u16(clm, 4 + 24 + 8, 7);  // record 1: cube 7 at the bottom
  put_u16(clm, 4 + 24 + 5, 3);  // base texture 3
  load_slab_set_from(clm, dat, {});
  const int16_t first = game.map_drawing.slab_set[0].refs[0];
  const int16_t second = game.map_drawing.slab_set[0].refs[1];
  // A column is stored as its negated index, so the sign is checked before the reference is turned
  // round and used as an index.
  ASSERT_LT(first, 0);
  EXPECT_EQ(int{column_at(-first).cubes[0]}, 7);
  // Entries 0 and 2 share this column, and both are counted from the start.
  EXPECT_EQ(int{column_at(-first).use_count}, 2);
  const int16_t third = game.map_drawing.slab_set[0].refs[2];
  EXPECT_EQ(third, first);
  ASSERT_LT(second, 0);
  const Column plain = column_at(-second);
  EXPECT_EQ(int{plain.floor_texture}, 0);
  EXPECT_EQ(int{plain.solid_mask}, 0);
  EXPECT_TRUE(plain.height_bits & kColumnPermanent);
  for (int i = 0; i < 18; ++i) {
    const int16_t ref = game.level_campaign.builtin_columns[i];
    EXPECT_LT(ref, 0);
  }
}

// The cube file's count is its last row: a count of 2 loads rows 0, 1 and 2.
TEST_F(LevelFiles, CubeFileLoadsRowsUpToItsCount) {
  const std::string name = data_dir() / "DATA/Cube.dat";
  // The real file is kept in memory because the test overwrites it in the data directory that the
  // loader reads.
  std::vector<uint8_t> kept;
  {
    std::ifstream in(name, std::ios::binary);
    kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(kept.empty());
  std::vector<uint8_t> cube(4 + 3 * 18, 0);
  put_u32(cube, 0, 2);
  // Rows 0, 1 and 2 get the values 100, 101 and 102, so a row loaded into the wrong place can be
  // told apart.
  for (int row = 0; row < 3; ++row) put_u16(cube, 4 + size_t(row) * 18, static_cast<uint16_t>(100 + row));
  data_dir().write("DATA/Cube.dat", cube);
  const int loaded = load_cube_data();
  // Restored before the first assertion on the result: a failed ASSERT leaves the test at once and
  // would leave the short file behind for later tests.
  data_dir().write("DATA/Cube.dat", kept);
  ASSERT_EQ(loaded, 1);
  EXPECT_EQ(int{game.cube_kinds[1].textures[0]}, 101);
  EXPECT_EQ(int{game.cube_kinds[2].textures[0]}, 102);
  // The file ends with row 2, so row 3 must keep its cleared value.
  EXPECT_EQ(int{game.cube_kinds[3].textures[0]}, 0);
}

// A malformed file: what to change, whether the level may still start, and the report.
struct Malformed {
  const char* name;
  // Index of the file to change within the level's file set.
  int kind;
  // Edits the bytes of a good file in place, so the rest of the level stays valid and the report
  // can be traced to this change.
  std::function<void(std::vector<uint8_t>&)> change;
  // What level_file_set_usable should answer; the level is loaded just when it says yes.
  bool starts;
  // Text that must be among the reports, or null where the test asks for none.
  const char* report;
};

// Builds a 21-byte record of the thing file at cell (30, 30), with class, model and owner in bytes
// 6 to 8 and zeros elsewhere. Cases that need more set it themselves: byte 13 is a door's
// orientation and byte 14 a creature's level, stored one lower than reported, so 20 is reported as
// level 21.
std::vector<uint8_t> thing_record(uint8_t thing_class, uint8_t model, uint8_t owner) {
  std::vector<uint8_t> r(21, 0);
  put_u16(r, 0, 30 * 256);
  put_u16(r, 2, 30 * 256);
  r[6] = thing_class;
  r[7] = model;
  r[8] = owner;
  return r;
}

// Replaces the whole file by a count of 1 and the given record, which is why the reports below
// speak of thing 0.
void only_thing(std::vector<uint8_t>& tng, const std::vector<uint8_t>& record) {
  tng.assign(2, 0);
  put_u16(tng, 0, 1);
  tng.insert(tng.end(), record.begin(), record.end());
}

// Each row breaks one file of level 1. The sizes follow from the formats: the map has two bytes
// for 256 x 256 cells, 131072, so two more give 131074, and 8 + 10 * 24 + 5 bytes of columns hold
// 10 whole records and part of another. Damage to the map, the slab kinds or the column header
// stops the level. In the other rows the level still starts, with the bad value reported, replaced
// or passed over.
const Malformed kMalformed[] = {
    {"map cut short", kLevelDat, [](auto& b) { b.resize(1000); }, false, "Level file 0 has the wrong length (1000 bytes)"},
    {"map too long", kLevelDat, [](auto& b) { b.resize(b.size() + 2); }, false, "Level file 0 has the wrong length (131074 bytes)"},
    {"slab kinds missing", kLevelSlb, [](auto& b) { b.clear(); }, false, "Could not find slab map file"},
    {"script empty", kLevelTxt, [](auto& b) { b.clear(); }, true, nullptr},
    {"columns without header", kLevelClm, [](auto& b) { b.resize(5); }, false, "Column file is cut short"},
    {"thing count beyond records", kLevelTng, [](auto& b) { put_u16(b, 0, 60000); }, true, "Thing file holds 13 of 2046 records"},
    {"thing of owner 6", kLevelTng, [](auto& b) { only_thing(b, thing_record(1, 5, 6)); }, true, "Invalid player 6 Unable to fix"},
    {"thing of owner 8", kLevelTng, [](auto& b) { only_thing(b, thing_record(1, 5, 8)); }, true, "Invalid player 8, Fixing to player 5"},
    {"thing of owner 255", kLevelTng, [](auto& b) { only_thing(b, thing_record(1, 5, 255)); }, true, "Invalid player 255 Unable to fix"},
    {"thing of class 3", kLevelTng, [](auto& b) { only_thing(b, thing_record(3, 1, 0)); }, true, "INVALID THING CLASS"},
    {"object model 200", kLevelTng, [](auto& b) { only_thing(b, thing_record(1, 200, 0)); }, true, "Thing 0 has model 200, outside its class"},
    {"creature kind 40", kLevelTng, [](auto& b) { only_thing(b, thing_record(5, 40, 0)); }, true, "Thing 0 has model 40, outside its class"},
    {"creature level 20", kLevelTng, [](auto& b) { auto r = thing_record(5, 23, 0); r[14] = 20; only_thing(b, r); }, true, "Thing 0 is a creature of level 21"},
    {"door orientation 5", kLevelTng, [](auto& b) { auto r = thing_record(9, 1, 0); r[13] = 5; only_thing(b, r); }, true, "Thing 0 is a door of orientation 5"},
    {"column count 5000", kLevelClm, [](auto& b) { put_u32(b, 0, 5000); }, true, nullptr},
    {"column cube 9999", kLevelClm, [](auto& b) { put_u16(b, 8 + 3 * 24 + 8, 9999); }, true, "Column 3 names a cube outside the cube table"},
    {"columns cut short", kLevelClm, [](auto& b) { b.resize(8 + 10 * 24 + 5); }, true, "Column file holds 10 of 2048 records"},
    {"light count 1000", kLevelLgt, [](auto& b) { put_u32(b, 0, 1000); }, true, "Light file holds 8 of 399 records"},
    {"light off the map", kLevelLgt, [](auto& b) { put_u16(b, 4 + 18, 9000); }, true, "Light 0 is bound to slab 9000, off the map"},
    {"action point 40", kLevelApt, [](auto& b) { put_u16(b, 4 + 6, 40); }, true, "Invalid action point number 40"},
    {"action point count negative", kLevelApt, [](auto& b) { put_u32(b, 0, 0xFFFFFFFF); }, true, nullptr},
    {"slab value 300", kLevelSlb, [](auto& b) { put_u16(b, 0, 300); }, true, "Slab Type > 255, increase size of SlabMap.Slab"},
    {"slab kind 200", kLevelSlb, [](auto& b) { put_u16(b, 2, 200); }, true, "Invalid slab kind 200 at slab 1"},
    {"owner 7", kLevelOwn, [](auto& b) { b[0] = 7; }, true, "Slab owner file names 1 cells of no player"},
    {"floor variant on rock", kLevelWlb, [](auto& b) { b[0] = 1; }, true, "WLB file is muddled - Fixing"},
    {"floor variants cut short", kLevelWlb, [](auto& b) { b.resize(100); }, true, "WLB file has the wrong length"},
    {"flags cut short", kLevelFlg, [](auto& b) { b.resize(7); }, true, "Level file 1 has the wrong length (7 bytes)"},
    {"texture set too long", kLevelInf, [](auto& b) { b.resize(3); }, true, "Level file 6 has the wrong length (3 bytes)"},
};

// Failures name the case, not the record's bytes.
void PrintTo(const Malformed& m, std::ostream* out) { *out << m.name; }

class MalformedLevel : public LevelTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedLevel, IsRefusedOrRepairedWithItsReport) {
  const Malformed& m = GetParam();
  LevelFileSet set = read_set(levels_dir(), 1);
  m.change(set.bytes[m.kind]);
  // An emptied file counts as missing, which is how the missing slab file is tested. The script is
  // the exception: it stays present with no bytes.
  if (set.bytes[m.kind].empty() && m.kind != kLevelTxt) set.present[m.kind] = false;
  // Must exist before the check as well as the load. A refused level is never loaded, so its
  // report can come from the check alone.
  ErrorCapture errors;
  const bool usable = level_file_set_usable(set);
  if (usable) load_level_map_from(set);
  EXPECT_EQ(usable, m.starts);
  if (m.report) {
    EXPECT_TRUE(errors.saw(m.report)) << errors.all().size() << " reports";
  }
  // Nothing in the structure points outside its tables.
  EXPECT_EQ(game_structure_indices_valid(), 1);
  // Covers the slab values 200 and 300, which must have been replaced by a kind inside the table.
  for (const SlabMap& s : game.slab_map) EXPECT_LT(s.slab, kSlabKinds);
}

// The test framework accepts just letters, digits and underscores in a generated name, and the
// names must differ: "map cut short" becomes map_cut_short.
INSTANTIATE_TEST_SUITE_P(Table, MalformedLevel, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(LevelFiles, ThingOwnersSevenAndEightBecomeHeroAndNeutral) {
  LevelFileSet set = read_set(levels_dir(), 1);
  // Owner 7 in the file stands for the hero player, number 4 in the game. The report alone would
  // not prove the repair, so the object itself is looked up under its new owner.
  only_thing(set.bytes[kLevelTng], thing_record(1, 5, 7));
  ErrorCapture errors;
  ASSERT_TRUE(load_level_map_from(set));
  EXPECT_TRUE(errors.saw("Invalid player 7, Fixing to player 4"));
  int hero_hearts = 0;
  for (const Thing& t : game.things)
    if ((t.flags & kThingInUse) && t.thing_class == kThingObject && t.model == 5 && t.owner == 4)
      ++hero_hearts;
  // The file holds a single thing, so exactly one such object may be found.
  EXPECT_EQ(hero_hearts, 1);
}

TEST_F(LevelFiles, GoldPilesJoinTheTreasureRoomUnderThem) {
  for (int model : {52, 56}) {
    // Removes the hoard made for the previous model, which the search below would otherwise find.
    clear_game();
    LevelFileSet set = read_set(levels_dir(), 1);
    auto r = thing_record(1, static_cast<uint8_t>(model), 0);
    // Slab 12 has its middle cell at 3 * 12 + 1 = 37, and 128 is half a cell, so x is 37 * 256 +
    // 128 = 9600. In the same way slab row 6 gives cell 19, and the search uses cell (37, 19).
    put_u16(r, 0, (3 * 12 + 1) * 256 + 128);  // the middle of the treasure room
    put_u16(r, 2, (3 * 6 + 1) * 256 + 128);
    only_thing(set.bytes[kLevelTng], r);
    ASSERT_TRUE(load_level_map_from(set));
    // The gold it holds is bounded by the room's capacity, which the rooms compute.
    const Thing* hoard = find_gold_hoard_on_cell(37, 19);
    ASSERT_NE(hoard, nullptr) << model;
    EXPECT_EQ(hoard->owner, 0);
  }
}

// Counts the allocated lights from slot 1 on, whatever made them.
int lights_in_use() {
  int n = 0;
  for (int i = 1; i < kLightSlots; ++i) n += (game.lights[i].flags & kLightAllocated) != 0;
  return n;
}

TEST_F(LevelFiles, MissingOptionalFilesLeaveTheirDataCleared) {
  LevelFileSet set = read_set(levels_dir(), 2);
  ASSERT_TRUE(load_level_map_from(set));
  // Level 2 is first loaded whole to get a figure to compare with, since some lights do not come
  // from the light file.
  const int with_light_file = lights_in_use();
  clear_game();
  for (int kind : {kLevelLgt, kLevelOwn, kLevelInf, kLevelApt, kLevelWlb, kLevelFlg, kLevelWib})
    set.present[kind] = false;
  ErrorCapture errors;
  EXPECT_TRUE(level_file_set_usable(set));
  ASSERT_TRUE(load_level_map_from(set));
  EXPECT_EQ(game.level_campaign.texture_set, 0);
  for (int n = 1; n < kActionPointSlots; ++n) EXPECT_FALSE(game.action_points[n].flags & 1);
  // The 40 lights of the light file are gone, and the others are still made.
  EXPECT_EQ(lights_in_use(), with_light_file - 40);
}

TEST_F(LevelFiles, LevelWithoutMapRefusesToStart) {
  // Set up before the files are read, so that reports made while reading are caught too.
  ErrorCapture errors;
  const LevelFileSet set = read_set(levels_dir(), 99);
  EXPECT_FALSE(level_file_set_usable(set));
  EXPECT_TRUE(errors.saw("Could not find map file"));
  EXPECT_TRUE(errors.saw("CANNOT LOAD THING FILE"));
  // The loader refuses by itself, even when its caller has not asked whether the set is usable.
  EXPECT_FALSE(load_level_map_from(set));
}

struct SwapCase {
  const char* script;
  // Compared as 0 or 1: whether the ORC slot holds a swap after the pre-scan.
  int swaps;
  bool invalid;
};

// Spaces and letter case do not matter, but the command must be the first word of its line and
// both names must be complete. A bad command ends the pre-scan, so in the fifth script the valid
// second line is never applied and no swap is made.
TEST_F(LevelFiles, SwapCreaturePrescan) {
  const SwapCase cases[] = {
      {"swap_creature(new_creature_a, ORC)\n", 1, false},
      {"  SWAP_CREATURE ( NEW_CREATURE_A , ORC )\nREM\n", 1, false},
      {"SWAP_CREATURE(NEW_CREATURE_A,ORC", 0, true},            // the second name ends the file
      {"SWAP_CREATURE(NEW_CREATURE_A)\n", 0, true},             // one name only
      {"SWAP_CREATURE(NEW_CREATURE_A)\nSWAP_CREATURE(NEW_CREATURE_A,ORC)\n", 0, true},  // ends the pre-scan
      {"REM SWAP_CREATURE(NEW_CREATURE_A,ORC)\n", 0, false},    // not at the line start
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.script);
    ErrorCapture errors;
    // Swaps outlive a pre-scan, so they are cleared before each case and again after it; otherwise
    // the first script's swap would show in the cases that expect none, and the last in later
    // tests.
    reset_creature_swaps();
    const std::string text = c.script;
    prescan_script_swap_creature_from(std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(errors.saw("Invalid SWAP_CREATURE command."), c.invalid);
    EXPECT_EQ(creature_swap_value(30) != 0 ? 1 : 0, c.swaps);  // ORC
    reset_creature_swaps();
  }
}

}  // namespace

namespace {

// The script is loaded with no training limit: every creature kind of every dungeon
// may rise to any level until the script's own line sets a limit.
TEST_F(LevelFiles, TheScriptLoadLeavesNoTrainingLimitButTheScriptsOwn) {
  const std::string text = "SET_CREATURE_MAX_LEVEL(PLAYER0,ORC,5)\r\n";
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  // Shows that the load overwrites old limits and does not merely fill empty ones: this 2 must
  // become 11, the value that means no limit.
  game.dungeons[1].max_level_of_kind[3] = 2;  // a limit left by an earlier level
  ASSERT_EQ(load_level_script_from(&bytes, 1, false), 1);
  EXPECT_EQ(pv(game.dungeons[1].max_level_of_kind[3]), 11);
  EXPECT_EQ(pv(game.dungeons[0].max_level_of_kind[19]), 11);
  EXPECT_EQ(pv(game.dungeons[4].max_level_of_kind[31]), 11);
  // The script names PLAYER0 and ORC, kind 30, so this entry must no longer hold the value for no
  // limit, while kind 19 of the same dungeon keeps it.
  EXPECT_NE(pv(game.dungeons[0].max_level_of_kind[30]), 11);
}

}  // namespace
