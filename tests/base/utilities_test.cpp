// The base build's library utilities on a temporary tree: file search, copy, move,
// delete, text search, directories and file records; the memory status; the line
// drawer's blending, the palette chart and the remapped sprite; the screen's box and
// emulation and the pointer's hiding, on the in-memory display; the mouse's acceleration.
#include "platform/Kyutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Kyfile.h"
#include "platform/Kymem.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "platform/platform_fixture.h"
#include "render/SSPRITE.h"
#include "support/temp_dir.h"
#include "tools/datakit/sprite_encoder.h"

namespace {

// Each test gets its own small tree and works from inside it, so the library is given relative
// names. The tree is written with forward slashes and the library is asked with backslashes, and
// at times in another case.
class Utilities : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.write("DATA/a.txt", "alpha");
    tree_.write("DATA/b.dat", std::vector<uint8_t>(3000, 7));
    tree_.write("DATA/c.txt", "gamma");
    tree_.write("DATA/SUB/d.txt", "delta");
    tree_.enter();
  }
  // Walks a search to its end and returns the names in the order found. The first close must
  // succeed even when nothing matched, and the second must fail.
  std::vector<std::string> found(const char* pattern, uint32_t mask) {
    std::vector<std::string> names;
    KyFileInfo info{};
    for (int r = KyFileFindFirst(pattern, &info, mask); r == 1; r = KyFileFindNext(&info)) names.push_back(info.name);
    EXPECT_EQ(KyFileFindClose(&info), 1);
    EXPECT_EQ(KyFileFindClose(&info), -1) << "closed twice";
    return names;
  }
  TempDir tree_;
};

// The lists are compared in order, so they also fix the sequence: SUB comes before a.txt, as in
// byte order, where capitals precede small letters. The mask picks the kinds wanted, so a
// directory-only search for *.TXT finds nothing although two files fit the pattern.
TEST_F(Utilities, FindMeetsThePatternAndTheAttributeMask) {
  struct Case {
    const char* pattern;
    uint32_t mask;
    std::vector<std::string> names;
  } const cases[] = {
      {"DATA\\*.TXT", kKyAttrNormal, {"a.txt", "c.txt"}},
      {"DATA\\*", kKyAttrDirectory, {"SUB"}},
      {"DATA\\*", kKyAttrNormal | kKyAttrDirectory, {"SUB", "a.txt", "b.dat", "c.txt"}},
      {"DATA\\*.TXT", kKyAttrDirectory, {}},
      {"NONE\\*", kKyAttrNormal, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.pattern, c.mask), c.names) << c.pattern << " " << c.mask;
  KyFileInfo info{};
  ASSERT_EQ(KyFileFindFirst("DATA\\b.dat", &info, kKyAttrNormal), 1);
  EXPECT_EQ(info.size, 3000u);
  // These two checks fit DOS file times, which count years from 1980 and seconds in steps of two.
  EXPECT_GE(info.modified.year, 1980);
  EXPECT_EQ(info.modified.seconds % 2, 0);
}

TEST_F(Utilities, CopyMoveAndDeleteKeepEveryByteAndRefuseToLoseOne) {
  EXPECT_EQ(KyFileCopy("DATA\\b.dat", "DATA\\copy.dat"), 1);
  EXPECT_EQ(tree_.read("DATA/copy.dat"), std::vector<uint8_t>(3000, 7)) << "three blocks and a part";
  // The two names differ only in case and mean one file. Opening the target for writing would
  // empty the source, so the size is checked again afterwards.
  EXPECT_EQ(KyFileCopy("DATA\\b.dat", "DATA\\B.DAT"), -1) << "onto itself";
  EXPECT_EQ(KyFileSize("DATA\\b.dat"), 3000);
  EXPECT_EQ(KyFileCopy("DATA\\none", "DATA\\x"), -1);
  // A copy whose source is missing must not leave an empty target behind.
  EXPECT_EQ(KyFileExists("DATA\\x"), 0);

  EXPECT_EQ(KyFileMove("DATA\\copy.dat", "DATA\\a.txt"), -1) << "a move replaces nothing";
  // Still the five bytes of "alpha", so the refused move did not touch the file in its way.
  EXPECT_EQ(tree_.read("DATA/a.txt").size(), 5u);
  EXPECT_EQ(KyFileMove("DATA\\copy.dat", "DATA\\SUB\\moved.dat"), 1);
  EXPECT_EQ(KyFileExists("DATA\\copy.dat"), 0);
  EXPECT_EQ(KyFileSize("DATA\\SUB\\moved.dat"), 3000);

  EXPECT_EQ(KyFileDelete("DATA\\SUB\\moved.dat"), 1);
  EXPECT_EQ(KyFileDelete("DATA\\SUB\\moved.dat"), -1);
  EXPECT_EQ(KyFileDelete("DATA\\SUB"), -1) << "not a file";
}

TEST_F(Utilities, DirectoriesAreMadeTestedEnteredAndRemoved) {
  EXPECT_EQ(KyDirectoryTest("DATA\\SUB"), 1);
  EXPECT_EQ(KyDirectoryTest("DATA\\a.txt"), 0);
  EXPECT_EQ(KyDirectoryCreate("NEW"), 1);
  EXPECT_EQ(KyDirectoryCreate("NEW"), -1);
  EXPECT_EQ(KyDirectoryRemove("DATA\\SUB"), -1) << "not empty";
  // From here names are resolved inside DATA, which is why plain a.txt is found on the next line.
  EXPECT_EQ(KyDirectorySet("DATA"), 1);
  EXPECT_EQ(KyFileExists("a.txt"), 1);
  EXPECT_EQ(KyDirectorySet(".."), -1) << "a name climbs no higher than where it starts";
  // Since ".." is refused, the way back is the tree's full path. It must come before NEW is
  // removed, because NEW lies in the root of the tree and not in DATA.
  EXPECT_EQ(KyDirectorySet(tree_.path().c_str()), 1);
  EXPECT_EQ(KyDirectoryRemove("NEW"), 1);
  EXPECT_EQ(KyDirectoryTest("NEW"), 0);
}

TEST_F(Utilities, FileRecordsCloseClearAndDeleteTheirFile) {
  KyFileRecord record;
  EXPECT_EQ(KyFileRecordClear(&record), -1) << "not open";
  ASSERT_EQ(KyFileRecordOpen(&record, "DATA\\a.txt", 1), 1);
  EXPECT_EQ(KyFileRecordOpen(&record, "DATA\\c.txt", 1), -1) << "already open";
  EXPECT_EQ(KyFileRecordSetPending(&record, 1), 1);
  EXPECT_EQ(record.pending, 1);
  EXPECT_EQ(KyFileRecordSetPending(&record, 0), 1);
  EXPECT_EQ(record.pending, 0);
  // Clearing sets the record's handle to -1, so the old value is kept here. Closing it later must
  // fail, which shows that the clear really closed the file and did not just forget it.
  const KyFileHandle handle = record.handle;
  EXPECT_EQ(KyFileRecordClear(&record), 1);
  EXPECT_EQ(record.handle, -1);
  EXPECT_EQ(record.name[0], '\0');
  EXPECT_EQ(KyFileClose(handle), -1) << "the record's file was closed";
  EXPECT_EQ(KyFileExists("DATA\\a.txt"), 1) << "clearing keeps the file";

  ASSERT_EQ(KyFileRecordOpen(&record, "DATA\\c.txt", 1), 1);
  EXPECT_EQ(KyFileRecordDelete(&record), 1) << "open: closed first";
  EXPECT_EQ(KyFileExists("DATA\\c.txt"), 0);
  EXPECT_EQ(record.handle, -1);
  // The first delete also emptied the record, so a second has no name to work on and cannot remove
  // anything else.
  EXPECT_EQ(KyFileRecordDelete(&record), -1) << "no file named";

  // With nothing open in the global record the close reports -1; once that same record has been
  // opened directly, the call closes it.
  EXPECT_EQ(KyFileRecordCloseGlobal(), -1);
  ASSERT_EQ(KyFileRecordOpen(&ky_global_file_record, "DATA\\a.txt", 2), 1);
  EXPECT_EQ(KyFileRecordCloseGlobal(), 1);
  EXPECT_EQ(ky_global_file_record.handle, -1);
}

TEST_F(Utilities, TextSearchFindsFromThePositionWithinItsLimitsAndKeepsThePosition) {
  std::string text = "first line\nSecond word\n";
  // The offsets follow from the text: "Second" starts at 11 and its "word" at 18. The dots run
  // from 23 to 622, so the last line starts at 624, beyond two fills of the 300-byte buffer.
  text += std::string(600, '.') + "\nword at a line start across blocks\n";
  tree_.write("DATA/t.txt", text);
  const size_t across = text.find("\nword") + 1;
  const KyFileHandle file = KyFileOpen("DATA\\t.txt", 2);
  ASSERT_NE(file, -1);
  uint8_t buffer[300];
  // One character over the longest text accepted here would be too many to search for: 129 gives
  // -4. It is a named string because the case table keeps only its pointer.
  const std::string too_long(129, 'x');
  struct Case {
    int32_t from;
    const char* text;
    uint32_t length, flags;
    // Offsets count from the start of the file and not from the starting position: a search from
    // 19 misses the "word" at 18 and gives 624. Of the failures, -2 is not found, -3 a buffer
    // length of 255 where 256 is accepted, and -4 a text too long.
    int32_t result;
  } const cases[] = {
      {0, "line", 300, 0, 6},
      {0, "second", 300, 0, -2},
      {0, "second", 300, kKySearchIgnoreCase, 11},
      {0, "word", 300, 0, 18},
      {0, "word", 300, kKySearchLineStart, int32_t(across)},
      {19, "word", 300, 0, int32_t(across)},
      {0, "start across", 256, 0, int32_t(text.find("start across"))},
      {0, "line", 255, 0, -3},
      {0, too_long.c_str(), 300, 0, -4},
  };
  for (const Case& c : cases) {
    KyFileSeek(file, c.from, 0);
    EXPECT_EQ(KyFileSearchText(file, c.text, buffer, c.length, c.flags), c.result) << c.text << " " << c.flags;
    // Holds for the failing cases too: the search puts the position back whatever its result.
    EXPECT_EQ(KyFileTell(file), c.from);
  }
  KyFileClose(file);
  // Here 1 means equal, unlike strncmp. Five letters match when case is ignored, the sixth sets r
  // against D, and without the flag the second letter already differs.
  EXPECT_EQ(KyTextCompare("Gaoler", "GAOLED", 5, 1), 1);
  EXPECT_EQ(KyTextCompare("Gaoler", "GAOLED", 6, 1), 0);
  EXPECT_EQ(KyTextCompare("Gaoler", "GAOLER", 3, 0), 0);
}

TEST(UtilitiesMemory, EveryFigureIsEightMegabytes) {
  ky_memory_status = {};
  EXPECT_EQ(KyMemoryStatusRead(), 1);
  // Reads six figures in a row from total_physical on, so those members must stay adjacent and of
  // type uint32_t. The status was zeroed first, so the values can only come from the read.
  const uint32_t* figures = &ky_memory_status.total_physical;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(figures[i], 8388608u) << i;
}

// A 6 x 4 surface: a line from outside to outside, clipped at the edges, drawn plain
// and through the blend table both ways round: flag 4 indexes by (screen, line colour),
// flag 8 by (line colour, screen).
TEST(UtilitiesLine, BlendFlagsChooseTheOrderOfTheBlendTable) {
  std::vector<uint8_t> ghost(65536);
  // Only two entries are not 0. With the screen at 1 and the line at 9, row 1 column 9 gives 60
  // and row 9 column 1 gives 50, so the colour drawn tells which value chose the row.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ghost[size_t(a) * 256 + b] = uint8_t(a == 9 && b == 1 ? 50 : a == 1 && b == 9 ? 60 : 0);
  struct Case {
    uint16_t flags;
    uint8_t expected;
  } const cases[] = {{0, 9}, {kDrawBlendNewOld, 60}, {kDrawBlendOldNew, 50}};
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(24, 1);
    graphics_window = GraphicsWindow{};
    graphics_window.screen_buffer = pixels.data();
    graphics_window.ghost_table = ghost.data();
    graphics_window.pitch = graphics_window.screen_width = 6;
    graphics_window.physical_height = graphics_window.screen_height = 4;
    KySetGraphicsWindow(0, 0, 6, 4);
    draw_state.draw_flags = c.flags;
    EXPECT_EQ(KyDrawLineAny(-2, -1, 7, 2, 9), 1);
    std::string rows;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) rows += pixels[size_t(y) * 6 + x] == c.expected ? '#' : '.';
      rows += '/';  // the steps outside are taken but not drawn
    }
    // The line falls one row for every three columns. Columns 0 to 2 round to row 0 and columns 3
    // to 5 to row 1; columns 6 and 7 would be on row 2 but lie right of the surface.
    EXPECT_EQ(rows, "###.../...###/....../....../") << c.flags;
    draw_state.draw_flags = 0;
    // The window is global and points into this round's pixels, so it is emptied before they are
    // freed.
    graphics_window = GraphicsWindow{};
  }
  // Each call returns the setting that held before it, so the second also puts the first one back.
  EXPECT_EQ(KyScreenBlendOldNew(1), 0);
  EXPECT_EQ(KyScreenBlendOldNew(0), 1);
}

TEST(UtilitiesCounters, TotalsBelowTheAmountStay) {
  int32_t totals[5] = {10, 3, 7, 2, 9};
  const KyCounterRange ranges[] = {{0, 2, 5}, {3, 9, 2}};
  // Both ends of a range count, and an end past the array is cut to it: 3..9 covers only entries 3
  // and 4. In the first range 10 and 7 lose 5 while 3 stays; in the second, 2 equals the amount
  // and drops to 0.
  EXPECT_EQ(KyCountersLower(totals, 5, ranges, 2), 1);
  EXPECT_EQ(std::vector<int32_t>(totals, totals + 5), (std::vector<int32_t>{5, 3, 2, 0, 7}));
}

}  // namespace

namespace {

// Without a display the assertion goes to standard error and the log, and the program
// goes on.
TEST(UtilitiesAssert, WithoutADisplayTheTextGoesToStandardErrorAndTheProgramGoesOn) {
  ASSERT_EQ(current_screen(), nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(KyAssertBox("heap broken", "Kymem.cpp", 42), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Anvil 7 ASSERT\nWarning a library assertion occured:\n\nheap broken\n\nIn   : Kymem.cpp\nline : 42"),
            std::string::npos)
      << err;
  // With no screen set up there is nothing to shut down, and the result is 0.
  EXPECT_EQ(KyScreenShutDown(), 0);
}

TEST(UtilitiesChart, EachColourFillsItsCellOfTheSixteenBySixteenGrid) {
  std::vector<uint8_t> pixels(32 * 32, 0);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = pixels.data();
  graphics_window.pitch = graphics_window.screen_width = 32;
  graphics_window.physical_height = graphics_window.screen_height = 32;
  KySetGraphicsWindow(0, 0, 32, 32);
  draw_state.draw_flags = 0;
  EXPECT_EQ(KyDrawPaletteChart(0, 0, 2, 2, 0), 1);
  for (int colour : {0, 1, 17, 200, 255}) {
    // Colour 200 is in column 8 of row 12, so its 2 x 2 cell starts at (16, 24). The check reads
    // the far corner, (17, 25), which a cell drawn too small would miss.
    const int x = (colour % 16) * 2, y = (colour / 16) * 2;
    EXPECT_EQ(pixels[size_t(y + 1) * 32 + x + 1], colour);
  }
  graphics_window = GraphicsWindow{};
}

// With numbers: cell 1's "1" in the colour byte (a 3 x 5 digit from its corner + 1),
// and cell 10's "10" a digit and a gap wider.
TEST(UtilitiesChart, NumbersAreWrittenInTheColourByteInsideTheirCells) {
  std::vector<uint8_t> pixels(16 * 12 * 16 * 8, 0);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = pixels.data();
  graphics_window.pitch = graphics_window.screen_width = 16 * 12;
  graphics_window.physical_height = graphics_window.screen_height = 16 * 8;
  KySetGraphicsWindow(0, 0, 16 * 12, 16 * 8);
  draw_state.draw_flags = 0;
  draw_state.line_colour = 250;
  EXPECT_EQ(KyDrawPaletteChart(0, 0, 12, 8, 1), 1);
  // Draws part of a cell as text, starting one pixel in from its corner: '#' is the digit colour,
  // '.' the cell's own colour and '?' a pixel that should be neither.
  auto shape = [&](int cell, int width) {
    std::string rows;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t p = pixels[size_t((cell / 16) * 8 + 1 + y) * (16 * 12) + (cell % 16) * 12 + 1 + x];
        rows += p == 250 ? '#' : p == cell ? '.' : '?';
      }
      rows += '/';
    }
    return rows;
  };
  EXPECT_EQ(shape(1, 4), ".#../##../.#../.#../###./..../");
  // The second digit starts four columns after the first, three for the digit and one for the gap.
  // The sixth row is below the digits and shows the cell's colour again.
  EXPECT_EQ(shape(10, 8), ".#..###./##..#.#./.#..#.#./.#..#.#./###.###./......../");
  draw_state.line_colour = 0;
  graphics_window = GraphicsWindow{};
}

// A sprite drawn at its own size and at twice it, every pixel through the table (and
// not blended, though the blend flag is set); the draw flags and the renderer's table
// are as they were afterwards.
TEST(UtilitiesSprite, RemapFlagSendsEveryPixelThroughTheTable) {
  const datakit::SpriteSetFiles files = datakit::encode_sprite_set({datakit::id_sprite(1, 4, 4)});
  // The encoded table is read in place as Sprite records, so the files must outlive every use of
  // the pointer. With one sprite in the set, sprite + 1 is the end of the table.
  const auto* sprite = reinterpret_cast<const Sprite*>(files.tab.data());
  sprite_forget_all();
  KySpriteSetup(sprite, sprite + 1, files.dat.data(), files.dat.size());
  uint8_t remap[256];
  // The sprite's own colour becomes 77 and every other index 5, so a 5 on the surface would mean
  // that some other value had been looked up.
  for (int i = 0; i < 256; ++i) remap[i] = uint8_t(i == datakit::id_colour(1) ? 77 : 5);
  for (int size : {4, 8}) {
    std::vector<uint8_t> pixels(16 * 16, 0);
    graphics_window = GraphicsWindow{};
    graphics_window.screen_buffer = pixels.data();
    graphics_window.pitch = graphics_window.screen_width = 16;
    graphics_window.physical_height = graphics_window.screen_height = 16;
    KySetGraphicsWindow(0, 0, 16, 16);
    draw_state.draw_flags = kDrawBlendNewOld;
    EXPECT_EQ(KyDrawSpriteRemapFlag(2, 3, sprite, remap, size, size), 1);
    EXPECT_EQ(draw_state.draw_flags, kDrawBlendNewOld);
    EXPECT_EQ(sprite_remap_table, nullptr);
    const auto count = [&](uint8_t colour) { return int(std::count(pixels.begin(), pixels.end(), colour)); };
    // At least 12 of 16 pixels at size 4, and 56 of 64 at size 8.
    EXPECT_GE(count(77), size * size - size) << size;  // all but the cut corner
    // Nothing but 77 and the untouched 0 may appear, which rules out pixels that were blended or
    // skipped the table.
    EXPECT_EQ(count(77) + count(0), 16 * 16) << size;
  }
  draw_state.draw_flags = 0;
  graphics_window = GraphicsWindow{};
  sprite_forget_all();
}

TEST(UtilitiesMouse, AccelerationFollowsTheLargerThresholdUpToFour) {
  struct Case {
    int32_t first, second;
    int level;
  } const cases[] = {{1, 3, 3}, {2, 0, 2}, {9, 7, 4}, {-4, -1, 0}};
  // The larger of the two is held to 0..4: 9 and 7 give 4, and -4 and -1 give 0. The level is read
  // back from the in-memory input, which is reset afterwards.
  for (const Case& c : cases) {
    EXPECT_EQ(KyMouseAcceleration(c.first, c.second), 1);
    EXPECT_EQ(host::null::mouse_acceleration(), c.level) << c.first << " " << c.second;
  }
  host::null::input_reset();
}

// On the in-memory display in 640 x 480.
class UtilitiesScreen : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Kept in a member because pointer_sprite_ points into its bytes, and the mouse pointer is
    // drawn from them during the tests.
    files_ = datakit::encode_sprite_set({datakit::id_sprite(1, 8, 8)});
    pointer_sprite_ = reinterpret_cast<const Sprite*>(files_.tab.data());
    KySpriteSetup(pointer_sprite_, pointer_sprite_ + 1, files_.dat.data(), files_.dat.size());
    ASSERT_EQ(KyScreenSetupMode(MODE_640_480_8, 0, 0, nullptr, 1, 0), 1);
  }
  // Pixels of the colour on the visible surface.
  static int shown(uint8_t colour) {
    // Counts over the whole visible frame, so a stray pixel anywhere changes the result.
    const auto& px = host::null::display_frame()->pixels;
    return int(std::count(px.begin(), px.end(), colour));
  }
  datakit::SpriteSetFiles files_;
  const Sprite* pointer_sprite_ = nullptr;
};

TEST_F(UtilitiesScreen, SwapBoxShowsOnlyItsBoxAndRefusesTheFlag) {
  ASSERT_EQ(KyScreenClear(9), 1);
  // A first argument other than 0 is refused with -2. The later count of 150 pixels comes from the
  // accepted call alone.
  EXPECT_EQ(KyScreenSwapBox(1, 10, 20, 30, 5), -2);
  EXPECT_EQ(KyScreenSwapBox(0, 10, 20, 30, 5), 1);
  EXPECT_EQ(shown(9), 30 * 5);
  EXPECT_EQ(host::null::display_frame()->pixels[size_t(20) * 640 + 10], 9);
  EXPECT_EQ(host::null::display_frame()->pixels[size_t(19) * 640 + 10], 0);
  EXPECT_EQ(KyScreenSwapAndClear(3), 1);
  // The frame shown is still all 9, so the swap comes before the clear, and 3 only fills the
  // surface for the next frame.
  EXPECT_EQ(shown(9), 640 * 480) << "the whole frame";
}

TEST_F(UtilitiesScreen, EmulationGivesA320By200WindowAndTakesItBack) {
  EXPECT_EQ(KyScreenEmulate320x200(1), 1);
  EXPECT_EQ(graphics_window.screen_width, 320);
  EXPECT_EQ(graphics_window.screen_height, 200);
  EXPECT_EQ(KyScreenEmulate320x200(0), 1);
  EXPECT_EQ(graphics_window.screen_width, 640);
  EXPECT_EQ(graphics_window.screen_height, 480);
}

TEST_F(UtilitiesScreen, HiddenPointerLeavesTheScreenAndTheFramesUntilShown) {
  EXPECT_EQ(KyPointerHide(), -1) << "no pointer yet";
  ASSERT_EQ(KyMouseSetup(pointer_sprite_), 1);
  const uint8_t colour = datakit::id_colour(1);
  const int sprite_pixels = shown(colour);
  // A count of 0 would let the later comparisons pass without a pointer, so the test stops here in
  // that case.
  ASSERT_GT(sprite_pixels, 0);
  EXPECT_EQ(KyPointerHide(), 1);
  EXPECT_EQ(shown(colour), 0);
  ASSERT_EQ(KyScreenSwap(), 1);
  EXPECT_EQ(shown(colour), 0) << "nor drawn into a frame";
  // Hiding is a state and not a count: after two hides, one show brings the pointer back.
  EXPECT_EQ(KyPointerHide(), 1) << "twice";
  EXPECT_EQ(KyPointerShow(), 1);
  EXPECT_EQ(shown(colour), sprite_pixels);
  EXPECT_EQ(KyScreenSwapAndClear(0), 1);
  EXPECT_EQ(shown(colour), sprite_pixels) << "hidden while swapping, then back";
  EXPECT_EQ(KyPointerRemove(), 1);
  EXPECT_EQ(KyPointerShow(), -1);
}

}  // namespace

namespace {

// A block grows with its bytes kept and the new ones zero; the recording form notes the
// new size in the table, and either form keeps the table's entry on the block.
const KyMemBlockRecord* table_entry(const void* block) {
  // Searches the whole table by address. The result points into the table itself, so it has to be
  // read before the block is freed.
  for (int i = 0; i < kKyMemTableSize; ++i)
    if (KyMemTable()[i].block == block) return &KyMemTable()[i];
  return nullptr;
}

TEST(UtilitiesHeap, ReallocateKeepsTheBytesZeroesTheNewOnesAndFollowsTheBlock) {
  for (bool recorded : {false, true}) {
    SCOPED_TRACE(recorded);
    void* block = KyMemAlloc(6);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 8);
    ASSERT_EQ(recorded ? KyMemReallocRecorded(&block, 4000) : KyMemRealloc(&block, 4000), 1);
    const auto* bytes = static_cast<const uint8_t*>(block);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(8, 0xAB));
    EXPECT_EQ(std::vector<uint8_t>(bytes + 8, bytes + 4000), std::vector<uint8_t>(3992, 0));
    const KyMemBlockRecord* entry = table_entry(block);
    ASSERT_NE(entry, nullptr);
    // Both forms move the entry to the block's new address, but the plain one leaves the size
    // first asked for, 6, in it.
    EXPECT_EQ(entry->size, recorded ? 4000u : 6u);
    const uint32_t count = KyMemRecordedCount();
    EXPECT_EQ(KyMemFree(block), 1);
    EXPECT_EQ(KyMemRecordedCount(), count - 1);
  }
  int outside = 0;
  // An address that the allocator did not hand out is refused, and the caller's pointer stays as
  // it was.
  void* foreign = &outside;
  EXPECT_EQ(KyMemRealloc(&foreign, 8), -1);
  EXPECT_EQ(foreign, &outside);
}

}  // namespace
