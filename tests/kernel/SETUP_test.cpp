/*
 * Runs the game's start-up in a demo directory with in-memory display, input and audio, and checks
 * what each stage leaves in the global state. The stages build on each other: the memory class
 * picks the heap sizes, the data files bring palette, text and pictures, and the screen mode is
 * set with that palette. Heap tests place FakeHeap behind the allocator to limit memory and record
 * the sizes asked for. The mode-switch tests call game_setup() first and go on from its state,
 * while the failure cases run game_main() whole. Since the state is global, a replaced allocator
 * or audio device has to be put back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "gui/text_output.h"
#include "kernel/SETUP.h"
#include "platform/Kypal.h"
#include "tools/datakit/creature_text.h"
#include "kernel/creature_data.h"
#include "core/colour_tables.h"
#include "kernel/PACKET.h"
#include "kernel/player_actions.h"
#include "core/settings.h"
#include "core/startup_report.h"
#include "host/null/display_null.h"
#include "host/audio.h"
#include "host/null/audio_null.h"
#include "host/null/input_null.h"
#include "platform/Kyerror.h"
#include "sound/SNDHEAP.h"
#include "sound/SOUND3D.h"
#include "platform/Kydata.h"
#include "platform/Kykeybd.h"
#include "platform/Kyfile.h"
#include "render/frame_drawing.h"
#include "render/parchment_map.h"
#include "startup_fixture.h"
#include "support/error_capture.h"
#include "tools/datakit/startup_files.h"

namespace {

constexpr uint32_t kMB = 1048576;

// Each limit belongs to the smaller class: exactly 8 MB is class 8, and one byte more is class 16.
// The sizes are 64-bit because the 16 GB case does not fit in 32 bits.
TEST(MemoryClass, FromPhysicalMemoryAndHeapSizes) {
  struct Case {
    uint64_t bytes;
    int32_t memory_class;
    uint32_t heap;
  } cases[] = {
      {4 * uint64_t(kMB), 8, 1 * kMB},      {8 * uint64_t(kMB), 8, 1 * kMB},
      {8 * uint64_t(kMB) + 1, 16, 2 * kMB}, {16 * uint64_t(kMB), 16, 2 * kMB},
      {16 * uint64_t(kMB) + 1, 24, 5 * kMB}, {24 * uint64_t(kMB), 24, 5 * kMB},
      {24 * uint64_t(kMB) + 1, 32, 8 * kMB}, {uint64_t(16) << 30, 32, 8 * kMB},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(memory_class_for(c.bytes), c.memory_class) << c.bytes;
    EXPECT_EQ(graphics_heap_size(c.memory_class), c.heap) << c.memory_class;
  }
  ErrorCapture errors;
  // A class outside the table gives a size of 0 and a report, not the nearest known size.
  EXPECT_EQ(graphics_heap_size(12), 0u);
  EXPECT_TRUE(errors.saw("Unhandled PhysicalMemory"));
}

host::LocalDateTime at(int year, int month, int day, int hour, int minute = 0) {
  return host::LocalDateTime{year, month, day, 0, hour, minute, 0};
}

// The phase is 0 at full moon and runs from -1 just after a new moon up to +1 just before the
// next, so it jumps from one end to the other at the new moon itself.
TEST(MoonPhase, FullAndNewMoonsAndOutsideTheTable) {
  // Full moons: 25 January 2024 about 18:00, 17 October 2024 about 11:30.
  for (auto when : {at(2024, 1, 25, 18), at(2024, 10, 17, 11, 30), at(2024, 10, 17, 3)}) {
    float phase = moon_phase_at(when);
    EXPECT_GT(phase, -0.05f) << when.month;
    EXPECT_LT(phase, 0.05f) << when.month;
  }
  // New moons: 11 January 2024 about 12:00 (just after it, so near -1) and just
  // before the one of 10 February 2024 (near +1).
  EXPECT_LT(moon_phase_at(at(2024, 1, 11, 14)), -0.95f);
  EXPECT_GT(moon_phase_at(at(2024, 2, 9, 12)), 0.9f);
  // Waxing in between: half way from new to full.
  float quarter = moon_phase_at(at(2024, 1, 18, 4));
  // From the dates above, about 6.67 of the 14.25 days between new and full moon have passed. On a
  // straight line that is about -0.53, which the tolerance of 0.08 allows for.
  EXPECT_NEAR(quarter, -0.5f, 0.08f);

  ErrorCapture errors;
  // Dates the table does not cover must still end the search, with a report, and must not come out
  // as a full moon.
  for (auto when : {at(1850, 6, 1, 12), at(0, 1, 1, 12), at(3000, 1, 1, 12)}) {
    float phase = moon_phase_at(when);
    EXPECT_FALSE(phase > -0.05f && phase < 0.05f) << when.year;
  }
  EXPECT_TRUE(errors.saw("POM - Too many iterations\n"));
}

// A heap that holds a fixed number of bytes; the sizes asked are noted.
struct FakeHeap {
  // The state is static because HeapAllocator holds plain function pointers, which cannot carry an
  // object with them.
  static inline uint32_t budget = 0;
  static inline std::vector<uint32_t> asked;
  static inline std::map<void*, uint32_t> held;
  static void* allocate(uint32_t size) {
    // Noted before the budget is checked, so refused sizes are in the list too; the tests read the
    // order of attempts from it.
    asked.push_back(size);
    if (size > budget) return nullptr;
    budget -= size;
    // Real memory: opening the sound banks clears the sound heap's area first.
    void* p = std::malloc(size);
    held[p] = size;
    return p;
  }
  static void release(void* p) {
    auto it = held.find(p);
    // A pointer that was not handed out here, or was already released, fails the test before
    // anything is freed.
    ASSERT_NE(it, held.end());
    budget += it->second;
    held.erase(it);
    std::free(p);
  }
  // Gives nothing back to the budget; the next use() sets it anew.
  static void release_all() {
    for (auto& [p, size] : held) std::free(p);
    held.clear();
  }
  // Starts a new budget and list of sizes but keeps the blocks still held, so they can be released
  // later.
  static void use(uint32_t bytes) {
    budget = bytes;
    asked.clear();
    // Static because its address is handed over and the table has to outlive this call.
    static const HeapAllocator ops{&FakeHeap::allocate, &FakeHeap::release};
    set_heap_allocator(&ops);
  }
};

class HeapTest : public StartupTest {
 protected:
  void use_fake_heap(uint32_t budget) { FakeHeap::use(budget); }
  void TearDown() override {
    // The normal allocator comes back first, then the fake blocks are freed and the global
    // pointers cleared. The base TearDown therefore never meets a heap pointer to freed memory.
    set_heap_allocator(nullptr);
    FakeHeap::release_all();
    sound_heap = graphics_heap = nullptr;
    StartupTest::TearDown();
  }
};

// With sound off only the graphics heap is asked for, so the list shows its steps alone. In class
// 32 with 6 MB to give, 8 MB is refused and 5 MB fits.
TEST_F(HeapTest, SizesStepDownByMemoryClass) {
  struct Case {
    int32_t memory_class;
    uint32_t budget;
    std::vector<uint32_t> asked;
    uint32_t size;
  } cases[] = {
      {32, 100 * kMB, {8 * kMB}, 8 * kMB},
      {32, 6 * kMB, {8 * kMB, 5 * kMB}, 5 * kMB},
      {24, 3 * kMB, {5 * kMB, 2 * kMB}, 2 * kMB},
      {16, 2 * kMB, {2 * kMB}, 2 * kMB},
      {8, 100 * kMB, {1 * kMB}, 1 * kMB},
  };
  for (const auto& c : cases) {
    sound_off = true;
    memory_class = c.memory_class;
    use_fake_heap(c.budget);
    ASSERT_EQ(setup_heaps(), 1) << c.memory_class;
    EXPECT_EQ(FakeHeap::asked, c.asked) << c.memory_class;
    EXPECT_EQ(graphics_heap_size_bytes, c.size);
    EXPECT_EQ(sound_heap, nullptr);
    // Releasing through the global pointer also checks that setup_heaps() stored the very block it
    // was given.
    FakeHeap::release(graphics_heap);
    graphics_heap = nullptr;
  }
}

TEST_F(HeapTest, BothHeapsShrinkIn16KbStepsUntilTheyFit) {
  // Class 32 tries 8, 5 and 2 MB for each heap; with 1.5 MB in all both then shrink
  // together from 2 MB until two of them fit.
  memory_class = 32;
  // Half of 1.5 MB is 768 KB, so each heap has to come down from 2 MB by 1280 KB, which is 80
  // steps of 16 KB.
  use_fake_heap(3 * kMB / 2);
  std::filesystem::remove(dir_ / "SOUND/SOUND.DAT");
  ErrorCapture errors;
  ASSERT_EQ(setup_heaps(), 1);
  EXPECT_EQ(graphics_heap_size_bytes, 768u * 1024);
  EXPECT_NE(graphics_heap, nullptr);
  // Without its sample bank the game goes on silent.
  EXPECT_TRUE(errors.saw("Unable to initialise sound heap"));
  EXPECT_TRUE(sound_off);
  EXPECT_EQ(sound_heap, nullptr);
  // Only the first six sizes are compared, as the shared shrinking adds many more after them. They
  // show that one heap goes through all its sizes before the other is tried.
  std::vector<uint32_t> first(FakeHeap::asked.begin(), FakeHeap::asked.begin() + 6);
  EXPECT_EQ(first, (std::vector<uint32_t>{8 * kMB, 5 * kMB, 2 * kMB, 8 * kMB, 5 * kMB, 2 * kMB}));
}

// Uses the normal allocator, not FakeHeap, so both banks are really read; class 16 gives a sound
// heap of 2 MB.
TEST_F(StartupTest, TheKitsSampleBanksOpenInTheSoundHeap) {
  memory_class = 16;
  ErrorCapture errors;
  ASSERT_EQ(setup_heaps(), 1);
  EXPECT_FALSE(errors.saw("Unable to initialise sound heap"));
  EXPECT_FALSE(sound_off);
  EXPECT_EQ(sound_heap_size, 2 * kMB);
  EXPECT_EQ(sound_bank_count(0), 900u);
  EXPECT_EQ(sound_bank_count(1), 126u);
  close_sound_bank();
}

TEST_F(HeapTest, BelowHalfAMegabyteSetUpFails) {
  memory_class = 16;
  // Two equal heaps of at least 512 KB need 1 MB, so 900 KB is too little, although it would do
  // for one heap alone. After the failure both pointers must be null, with no half-made set-up
  // left.
  use_fake_heap(900 * 1024);
  ErrorCapture errors;
  EXPECT_EQ(setup_heaps(), 0);
  EXPECT_TRUE(errors.saw("Unable to allocate heaps (small_mem)"));
  EXPECT_EQ(sound_heap, nullptr);
  EXPECT_EQ(graphics_heap, nullptr);
  // Sound off: only the graphics heap shrinks, down to what fits.
  sound_off = true;
  use_fake_heap(600 * 1024);
  EXPECT_EQ(setup_heaps(), 1);
  // After 90 steps of 16 KB the size is 608 KB, still over the 600 KB budget; step 91 gives 592
  // KB, which fits.
  EXPECT_EQ(graphics_heap_size_bytes, 2 * kMB - 91 * 16384u);
}

// Strings that the file does not supply must read as empty, not point past the data. The cases go
// from a full table over one of three strings and one without a terminator to an empty file.
TEST_F(StartupTest, TextTableKeepsEveryStringInsideItsBuffer) {
  struct Case {
    std::vector<uint8_t> file;
    const char* first;
    const char* last;
  } cases[] = {
      {datakit::make_text_table(), "This realm is yours. Your foes are no more.", "Text 951"},
      {datakit::make_text_table(3), "This realm is yours. Your foes are no more.", ""},
      {{'a', 'b', 'c'}, "abc", ""},  // no terminator at all
      {{}, "", ""},
  };
  for (const auto& c : cases) {
    dir_.write("DATA/XP1TEXT.DAT", c.file);
    load_text_strings();
    EXPECT_STREQ(text_strings[0], c.first);
    EXPECT_STREQ(text_strings[kTextStringCount - 1], c.last);
    // Only the full table is longer than 1000 bytes; the others end before string 3.
    EXPECT_STREQ(text_strings[3], c.file.size() > 1000 ? "Two realms" : "");  // level 3's name
  }
  // A missing file is no error for the caller: every string can still be read, as an empty one.
  std::filesystem::remove(dir_ / "DATA/XP1TEXT.DAT");
  load_text_strings();
  EXPECT_STREQ(text_strings[10], "");
  free_text_strings();
  EXPECT_EQ(text_buffer, nullptr);
}

// The files have to be loaded before the mode is set, because set_screen_mode() is given the
// palette they fill.
class LegalScreenTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_EQ(KyDataLoadAll(legal_load_files), 0);
    ASSERT_EQ(set_screen_mode(MODE_640_480_8, 640, 480, palette_buffer, 1, 0), 1);
  }
};

TEST_F(LegalScreenTest, EndsAfterThreeSecondsOrOnAKeyOrClick) {
  struct Case {
    const char* name;
    std::optional<host::WindowMessage> input;
  } cases[] = {
      {"time", std::nullopt},
      {"escape", host::null::key_message(0x01, false, false)},
      {"enter", host::null::key_message(0x1C, false, false)},
      {"space", host::null::key_message(0x39, false, false)},
      {"click", host::null::mouse_message(host::kMsgLButtonDown, 10, 10)},
      {"right click", host::null::mouse_message(host::kMsgRButtonDown, 10, 10)},
  };
  for (const auto& c : cases) {
    uint32_t shown = host::null::display_frames_shown();
    // The input is due two frames after the count at the start, so it arrives while the screen is
    // up and not before it.
    if (c.input) host::null::input_script(shown + 2, *c.input);
    uint32_t start = host::null::fake_clock_now();
    ASSERT_EQ(show_legal_screen(), 1) << c.name;
    uint32_t took = host::null::fake_clock_now() - start;
    if (c.input) {
      EXPECT_LT(took, 3000u) << c.name;
      // The Escape key and the mouse buttons must be used up on return, or the press that ended
      // this screen would also act on whatever comes next.
      EXPECT_EQ(keyboard_state.key_down[0x01].load(), 0) << c.name;
      EXPECT_EQ(draw_state.left_pressed.load(), 0) << c.name;
      EXPECT_EQ(draw_state.right_pressed.load(), 0) << c.name;
      // Cleared by hand between cases, so a key still held from this one cannot end the next
      // screen early.
      keyboard_state.key_down[0x01] = keyboard_state.key_down[0x1C] = keyboard_state.key_down[0x39] = 0;
    } else {
      EXPECT_GE(took, 3000u);
      EXPECT_LT(took, 3100u);
    }
    const auto* frame = host::null::display_frame();
    ASSERT_NE(frame, nullptr);
    auto picture = datakit::make_legal_picture();
    // Compares as many bytes as the picture has, from the start of the last frame shown.
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), frame->pixels.begin())) << c.name;
  }
}

// Set-up failures: game_main gives the set-up failure status, plays nothing and still
// shuts down.
TEST_F(StartupTest, EverySetUpFailureShutsDownWithoutPlaying) {
  // Each case spoils one thing in an otherwise complete directory, so the reported message belongs
  // to that fault. The picture is 80 rows too short for 640 x 480, and 700 bytes are fewer than
  // the 768 of a 256-colour palette. A null report means that only the status and the shutdown are
  // checked.
  struct Case {
    const char* name;
    std::function<void(TempDir&)> spoil;
    const char* report;
  } cases[] = {
      {"no installation file", [](TempDir& d) { std::filesystem::remove(d / "gaoler.cfg"); }, nullptr},
      {"legal picture of the wrong size",
       [](TempDir& d) { d.write("DATA/LEGAL.RAW", std::vector<uint8_t>(640 * 400, 1)); },
       "Unable to open Legal Screen"},
      {"short legal palette", [](TempDir& d) { d.write("DATA/LEGAL.PAL", std::vector<uint8_t>(700, 1)); },
       "Unable to open Legal Palette"},
      {"game data missing", [](TempDir& d) { std::filesystem::remove(d / "DATA/palette.dat"); },
       "Unable to load game_load_files"},
      {"heaps below 512 KB",
       [](TempDir&) { FakeHeap::use(400 * 1024); },
       "Unable to allocate heaps (small_mem)"},
  };
  for (const auto& c : cases) {
    // A new directory for each case keeps one case's damage out of the next.
    TempDir fresh;
    ASSERT_EQ(datakit::write_demo_directory(fresh.path()), "");
    fresh.enter();
    c.spoil(fresh);
    ErrorCapture errors;
    // The strings are kept in the fixture because argv holds pointers into them, which must stay
    // valid while game_main() runs.
    words_ = {fresh.path() + "/gloomhold_xp", "-nointro"};
    std::vector<char*> argv{words_[0].data(), words_[1].data()};
    EXPECT_EQ(game_main(2, argv.data()), startup_report::kSetUpFailed) << c.name;
    if (c.report) {
      EXPECT_TRUE(errors.saw(c.report)) << c.name;
    }
    EXPECT_EQ(frontend_state, kFrontNone) << c.name;
    // shut down: display released, library heap empty, text gone
    EXPECT_FALSE(host::null::display_is_exclusive()) << c.name;
    // The count of recorded blocks must return to zero, so memory taken before the failure is
    // given back as well.
    EXPECT_EQ(KyMemRecordedCount(), 0u) << c.name;
    EXPECT_EQ(text_buffer, nullptr) << c.name;
    // The last case installs FakeHeap, so the normal allocator has to be restored here; this
    // fixture does not do it as HeapTest does.
    set_heap_allocator(nullptr);
    sound_heap = graphics_heap = nullptr;
    // Goes back to the fixture's own directory before the temporary one is destroyed at the end of
    // the loop body.
    dir_.enter();
  }
}

TEST_F(StartupTest, SetUpLoadsEverythingAndEndsInTheLowMode) {
  ErrorCapture errors;
  sound_off = true;
  game.program_values.no_intro = 1;
  // On failure the last captured error is printed, which names the stage that stopped the set-up.
  ASSERT_EQ(game_setup(), 1) << (errors.all().empty() ? "" : errors.all().back().message);
  EXPECT_EQ(draw_state.mode_index, MODE_320_200_8);
  EXPECT_EQ(host::null::display_current_mode().width, 320);
  EXPECT_STREQ(text_strings[951], "Text 951");
  ASSERT_NE(palette_buffer, nullptr);
  EXPECT_NE(texture_page, nullptr);
  EXPECT_NE(graphics_heap, nullptr);
  EXPECT_EQ(screen_metrics.scale, 2);
  EXPECT_NE(draw_state.draw_flags & 0x40, 0);
  EXPECT_TRUE(KyMouseIsInstalled());
  EXPECT_FALSE(errors.saw("Unable to load pointer files"));
  EXPECT_FALSE(errors.saw("Unable to load LOADING palette"));
  // the loading picture is the last frame shown, in the low mode (with the pointer
  // in its top-left corner)
  const auto* frame = host::null::display_frame();
  ASSERT_NE(frame, nullptr);
  auto loading = datakit::make_loading_picture();
  EXPECT_EQ(frame->width, 320);
  // Starts at row 40, 320 * 40 = 12800 bytes in, to leave out the rows the pointer may cover.
  EXPECT_TRUE(std::equal(loading.begin() + 320 * 40, loading.end(), frame->pixels.begin() + 320 * 40));
  // every colour table is made from the loaded palette and kept for the next start
  for (const char* table : {"colours.col", "redpal.col", "whitepal.col", "tables.dat", "alpha.col"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir_.path()) / "DATA" / table)) << table;
  // translucent sprites are drawn through the blend table of tables.dat
  EXPECT_EQ(graphics_window.ghost_table, blend_table());
  // The red table maps a colour to the nearest one with 20 more red and 10 less green and blue,
  // kept within 0 to 63. A colour of (50, 5, 30) would look for (63, 0, 20).
  EXPECT_EQ(red_remap[0], KyPaletteFindNearest(palette_buffer, std::min(palette_buffer[0] + 20, 63),
                                               std::max(palette_buffer[1] - 10, 0),
                                               std::max(palette_buffer[2] - 10, 0)));
  for (int n : {0, 1, 300, 591}) EXPECT_EQ(ceiling_table[n], datakit::ceiling_table_value(n)) << n;
}

// Doubling 320 x 200 gives 640 x 400, which leaves 80 of the 480 rows: 40 above and 40 below. Rows
// 39 and 440 are therefore the black rows next to the picture.
TEST_F(StartupTest, LoadingScreenIsDoubledAndCentredInTheHighMode) {
  ASSERT_EQ(KyDataLoadAll(legal_load_files), 0);
  ASSERT_EQ(set_screen_mode(MODE_640_480_8, 640, 480, palette_buffer, 1, 0), 1);
  show_loading_screen();
  const auto* frame = host::null::display_frame();
  ASSERT_NE(frame, nullptr);
  auto loading = datakit::make_loading_picture();
  auto at = [&](int x, int y) { return frame->pixels[size_t(y) * 640 + size_t(x)]; };
  EXPECT_EQ(at(0, 39), 0);
  // Each source pixel covers a block of 2 x 2, checked at its first and last corner: (159, 99)
  // must appear at (318, 238) and (319, 239).
  for (auto [x, y] : {std::pair{0, 0}, {159, 99}, {319, 199}, {77, 150}}) {
    uint8_t want = loading[size_t(y) * 320 + size_t(x)];
    EXPECT_EQ(at(2 * x, 40 + 2 * y), want);
    EXPECT_EQ(at(2 * x + 1, 41 + 2 * y), want);
  }
  EXPECT_EQ(at(5, 440), 0);
}

TEST_F(StartupTest, ScreenModeSwitchesLoadEachModesSet) {
  sound_off = true;
  game.program_values.no_intro = 1;
  ASSERT_EQ(game_setup(), 1);
  ErrorCapture errors;
  ASSERT_EQ(setup_screen_mode_minimal(MODE_640_480_8), 1);
  EXPECT_TRUE(minimal_files_loaded);
  EXPECT_EQ(host::null::display_current_mode().height, 480);
  // Makes the current font point into the front-end set, so the switch below, which drops that
  // set, has to replace the pointer.
  set_text_font(reinterpret_cast<const Sprite*>(frontfont_table[0]));  // as a front-end screen does
  EXPECT_NE(front_end_backup_palette, nullptr);
  // Asking for the mode already in place counts as success.
  EXPECT_EQ(setup_screen_mode_minimal(MODE_640_480_8), 1);  // nothing to do
  // Going from the minimal set to the full one is a real switch even though the mode number is the
  // same.
  ASSERT_EQ(setup_screen_mode(MODE_640_480_8), 1);
  EXPECT_FALSE(minimal_files_loaded);
  // The front-end font went with its set: play draws in the game set's font.
  ASSERT_NE(font_table, nullptr);
  EXPECT_EQ(text_font, reinterpret_cast<const Sprite*>(font_table));
  EXPECT_NE(big_screen_buffer, nullptr);
  EXPECT_EQ(draw_state.mode_index, MODE_640_400_8);  // offered by the in-memory display
  EXPECT_EQ(screen_metrics.scale, 1);
  EXPECT_EQ(graphics_window.window_width, 640);
  ASSERT_EQ(setup_screen_mode(MODE_320_200_8), 1);
  EXPECT_EQ(host::null::display_current_mode().width, 320);
  EXPECT_EQ(graphics_window.window_width, 320);
  EXPECT_EQ(text_font, reinterpret_cast<const Sprite*>(font_table));
  // An unknown mode number is refused with a return of 0 and a report.
  EXPECT_EQ(setup_screen_mode(7), 0);
  EXPECT_TRUE(errors.saw("Unhandled Screen Mode (Setup)"));
  EXPECT_FALSE(errors.saw("Unable to load vres256_load_files"));
}

// A switch made while the parchment map is shown reads the new mode's map picture at once:
// the map is drawn from that mode's buffer on the next frame without being entered again.
TEST_F(StartupTest, ScreenModeSwitchOnTheMapReadsTheNewModesPicture) {
  sound_off = true;
  game.program_values.no_intro = 1;
  ASSERT_EQ(game_setup(), 1);
  struct Case {
    int mode, other;
    const char* file;
    uint32_t bytes;
  };
  for (const Case& c : {Case{MODE_640_480_8, MODE_320_200_8, "DATA\\gmaphi.raw", 307200},
                        Case{MODE_320_200_8, MODE_640_480_8, "DATA\\gmap.raw", 64000}}) {
    // The flag is off for this first switch, which only brings in the mode whose buffer
    // map_picture() then gives.
    frame_state.map_background_loaded = false;
    ASSERT_EQ(setup_screen_mode(c.mode), 1);
    std::vector<uint8_t> want(c.bytes);
    ASSERT_EQ(KyFileLoad(c.file, want.data(), c.bytes), int32_t(c.bytes));
    // The marker bytes make sure that a match at the end comes from a new read of the file, not
    // from what the buffer held before.
    std::memset(const_cast<uint8_t*>(map_picture()), 0xEE, c.bytes);  // a stale picture
    ASSERT_EQ(setup_screen_mode(c.other), 1);
    // With the flag on, the switch back must fill the buffer itself. The expected bytes were read
    // straight from the file.
    frame_state.map_background_loaded = true;  // the map is shown
    ASSERT_EQ(setup_screen_mode(c.mode), 1);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), map_picture())) << c.file;
  }
}

// The screen-mode key in play, both ways: the 3D view keeps the whole play screen, 640 x
// 400 screen units in either mode (at 320 x 200 every pixel, not the top-left quarter).
TEST_F(StartupTest, ScreenModeToggleKeepsTheWholeScreenForTheView) {
  sound_off = true;
  game.program_values.no_intro = 1;
  ASSERT_EQ(game_setup(), 1);
  // game_setup() ends in the low mode, but the setting is put to high so that the first toggle
  // goes to low. The loop then covers low, high and low again.
  settings.screen_mode = kScreenModeHigh;
  const Player& p = game.players[local_player_number];
  for (uint32_t mode : {kScreenModeLow, kScreenModeHigh, kScreenModeLow}) {
    Packet* packet = player_packet(p);
    ASSERT_NE(packet, nullptr);
    // The packet is filled anew each time round, because the action is processed directly here and
    // not through a whole turn.
    set_packet_action(*packet, PCKT_TOGGLE_SCREEN_MODE, 0, 0);
    EXPECT_EQ(process_global_packet_action(local_player_number), 1);
    ASSERT_EQ(+settings.screen_mode, mode);
    EXPECT_EQ(host::null::display_current_mode().width, mode == kScreenModeLow ? 320 : 640);
    EXPECT_EQ(+p.view_x, 0) << mode;
    EXPECT_EQ(+p.view_y, 0) << mode;
    // The view is measured in screen units, not pixels: at 320 x 200 with a scale of 2 it is still
    // 640 x 400.
    EXPECT_EQ(+p.view_width, 640) << mode;
    EXPECT_EQ(+p.view_height, 400) << mode;
  }
  EXPECT_FALSE(quit_game);
}

// The high mode cannot be had when one of its files is refused: the key leaves the game in
// the low mode it came from, and play goes on.
TEST_F(StartupTest, ScreenModeToggleFallsBackToTheLowModeWhenAHighFileIsRefused) {
  sound_off = true;
  game.program_values.no_intro = 1;
  ASSERT_EQ(game_setup(), 1);
  settings.screen_mode = kScreenModeHigh;
  Packet* packet = player_packet(game.players[local_player_number]);
  ASSERT_NE(packet, nullptr);
  set_packet_action(*packet, PCKT_TOGGLE_SCREEN_MODE, 0, 0);
  ASSERT_EQ(process_global_packet_action(local_player_number), 1);
  ASSERT_EQ(+settings.screen_mode, kScreenModeLow);
  // remove() returns true only if the file was there, so a wrong name cannot turn this into a test
  // of an undamaged directory.
  ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(dir_.path()) / "DATA" / "guihi.dat"));
  ErrorCapture errors;
  set_packet_action(*packet, PCKT_TOGGLE_SCREEN_MODE, 0, 0);
  EXPECT_EQ(process_global_packet_action(local_player_number), 1);
  EXPECT_TRUE(errors.saw("Unable to load vres256_load_files"));
  // Both the setting and the display have to be back at the low mode; if they differed, the next
  // toggle would start from a mode that is not on screen.
  EXPECT_EQ(+settings.screen_mode, kScreenModeLow);
  EXPECT_EQ(host::null::display_current_mode().width, 320);
  EXPECT_FALSE(quit_game);
}

}  // namespace

namespace {

// Looks through the call names noted since audio_clear_calls(), whatever their order or number.
bool called(const char* name) {
  for (const auto& n : host::null::audio_call_names())
    if (n == name) return true;
  return false;
}

TEST_F(StartupTest, SoundOptionsAreSentOnlyWhileSoundIsOn) {
  host::null::audio_clear_calls();
  // With sound off not one call may reach the audio layer, not even to set defaults.
  sound_off = true;
  init_sound_options();
  EXPECT_TRUE(host::null::audio_calls().empty());

  sound_off = false;
  memory_class = 8;
  game.header.flags14 |= kUserSoundFont;  // "usersfont"
  init_sound_options();
  EXPECT_TRUE(called("SetupAudioOptionDefaults"));
  EXPECT_TRUE(called("InitAudio"));
  EXPECT_FALSE(sound_off);
  AudioOptions o;
  // The options are stored as raw bytes in the game state, so they are copied into a proper
  // structure before their fields are read.
  std::memcpy(&o, game.program_values.audio_options, sizeof o);
  EXPECT_EQ(o.sample_format, 1622);
  EXPECT_EQ(o.output_channels, 3);
  EXPECT_EQ(o.max_samples, 16);  // 1 MB is not under 1 MB
  EXPECT_EQ(o.user_soundfont, 1);
  EXPECT_EQ(o.use_redbook, 1);
  EXPECT_EQ(sound3d_max_samples(), 16);
  EXPECT_EQ(sound3d_hearing_distance(), 5120);
  // Closes the audio opened above, so that the next init_sound_options() starts afresh.
  FreeAudio();

  // no sound card: the game runs silent
  host::null::audio_set_available(false);
  // Here sound_off is still false, so the function does try to open the device. The failure is not
  // passed on but turns sound off.
  init_sound_options();
  EXPECT_TRUE(sound_off);
  // The device belongs to the whole test program, so it is made available again for the tests that
  // follow.
  host::null::audio_set_available(true);
  FreeAudio();
}

TEST_F(HeapTest, WithoutSoundOnlyTheGraphicsHeapIsLogged) {
  // The result is not checked, because the log may be open already; either way the last line can
  // be read below.
  KyErrorLogOpen(nullptr, nullptr, 1);  // already open when game_main ran first
  sound_off = true;
  memory_class = 16;
  use_fake_heap(100 * kMB);
  ASSERT_EQ(setup_heaps(), 1);
  // Class 16 asks for 2 MB, which is 2 * 1048576 = 2097152 bytes. As this is the last line, no
  // line about a sound heap came after it.
  EXPECT_STREQ(KyErrorLogLastLine(), "GraphicsHeap Size 2097152\n");
  EXPECT_EQ(FakeHeap::asked.size(), 1u);
}

}  // namespace
