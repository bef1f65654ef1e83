// Start-up and shutdown. Set-up runs its steps in one fixed order; a failing step
// makes it give 0, and the program then shuts down without playing.
#include "kernel/SETUP.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/records/person.h"
#include "gui/FRONTEND.h"
#include "gui/text_output.h"
#include "host/audio.h"
#include "host/clock.h"
#include "core/GameStructure.h"
#include "core/program_state.h"
#include "core/STRUCTS.h"
#include "kernel/UPDATE.h"
#include "core/report_error.h"
#include "core/install_config.h"
#include "core/settings.h"
#include "core/colour_tables.h"
#include "kernel/INITS.h"
#include "core/key_bindings.h"
#include "kernel/local_input.h"
#include "core/startup_report.h"
#include "platform/Kyerror.h"
#include "platform/Kyfile.h"
#include "platform/Kymem.h"
#include "platform/Kymouse.h"
#include "platform/Kymovie.h"
#include "platform/Kypal.h"
#include "platform/Kysprite.h"
#include "platform/Kysystem.h"
#include "platform/Sddsdk.h"
#include "render/LIGHT.h"
#include "render/palettes.h"
#include "render/frame_drawing.h"
#include "render/parchment_map.h"
#include "render/eyelens.h"
#include "render/graphics_heap.h"
#include "render/triangle_raster.h"
#include "sound/SNDHEAP.h"
#include "sound/SOUND3D.h"
#include "world/ceiling.h"

// init_sound_options copies the options byte for byte into the program values, so the two sizes
// must agree.
static_assert(sizeof(AudioOptions) == sizeof(ProgramValues::audio_options));

// The sprite sets of the current screen mode that the GUI draws from.
uint8_t *gui_table, *gui_table_end, *gui_data, *gui_data_end;
uint8_t *gui2_table, *gui2_table_end, *gui2_data, *gui2_data_end;
uint8_t *slab_data, *slab_data_end;
uint8_t *font_table, *font_table_end, *font_data, *font_data_end;
// The front end's four fonts. The minimal high-resolution list fills them, while the sets above
// come from the full list of a mode.
uint8_t* frontfont_table[4];
uint8_t* frontfont_table_end[4];

// The level list as loaded with the front end's files (gui/level_list.h reads it).
uint8_t* level_list = nullptr;
uint8_t* level_list_end = nullptr;

namespace {

constexpr uint32_t kMegabyte = 1048576;
constexpr int kLegalWidth = 640;
constexpr int kLegalHeight = 480;
constexpr uint32_t kLegalBytes = kLegalWidth * kLegalHeight;
// The legal screen lasts three seconds at most. With a 20 ms sleep after each frame that is no
// more than about 150 frames.
constexpr uint32_t kLegalScreenMs = 3000;
constexpr uint32_t kLegalFrameMs = 20;
constexpr int kLoadingWidth = 320;
constexpr int kLoadingHeight = 200;

constexpr uint8_t kScanSpace = 0x39;

void report(int line, const char* message) { report_error("SETUP", line, message); }

using startup_report::kSetUpFailed;

void tell_no_memory(const char* what, uint32_t bytes) {
  startup_report::fail(kSetUpFailed, "not enough memory for %s (%u bytes)", what, unsigned(bytes));
}

// A record's name, which need not end within its field.
std::string record_name(const LoadRecord& r) { return std::string(r.name, strnlen(r.name, sizeof r.name)); }

// A name that starts with a star stands for a plain memory block, so its failure means lack of
// memory; other named records are files. "*SCRATCH" is told as SCRATCH with its 65536 bytes,
// without the star.
void tell_record_failure(LoadRecord& r) {
  const std::string name = record_name(r);
  if (name.empty() || name[0] == '*')
    tell_no_memory(name.empty() ? "a data buffer" : name.c_str() + 1, r.size);
  else
    startup_report::fail_file(KyDataFileName(&r), "cannot be read or is not valid");
}

// The first record of a list that did not load.
void tell_list_failure(LoadRecord* list) {
  // Lists end at the record with no buffer address. A record whose buffer is still null did not
  // load, and the first such one is named.
  for (LoadRecord* r = list; r->buffer; ++r) {
    if (*r->buffer) continue;
    tell_record_failure(*r);
    return;
  }
}

void tell_install_failure() {
  // The extra room holds the separator, the file name and the ending zero after the longest
  // program directory.
  char name[kProgramDirectoryChars + 16];
  if (!program_file_name(name, sizeof name, "gaoler.cfg")) {
    startup_report::fail(kSetUpFailed, "the installation file's name is too long");
    return;
  }
  startup_report::fail_file(name, "names no INSTALL_PATH= or no known LANGUAGE=");
}

// While this is null the sound and graphics heaps come from the library's own memory. The choice
// also decides what game_shutdown has to free.
const HeapAllocator* heap_allocator = nullptr;

void* heap_alloc(uint32_t size) {
  return heap_allocator ? heap_allocator->allocate(size) : KyMemAlloc(size);
}
// Gives the block back to whichever allocator is set now, so the allocator must not change while a
// heap is held.
void heap_free(void* block) {
  if (!block) return;
  if (heap_allocator) {
    heap_allocator->release(block);
  } else {
    KyMemFree(block);
  }
}

// The sprite sets the lists load, by role; the two screen modes' sets share them.
uint8_t* pointer_data;
uint8_t* pointer_data_end;
uint8_t* pointer_table;
uint8_t* pointer_table_end;
uint8_t* frontfont_data[4];
uint8_t* frontfont_data_end[4];

// Builds a record for a file. The name is cut to fit its field and always ended; the end pointer
// is optional, for data whose length nobody needs later.
LoadRecord file(const char* name, uint8_t** buffer, uint8_t** end = nullptr) {
  LoadRecord r{};
  std::snprintf(r.name, sizeof r.name, "%s", name);
  r.buffer = buffer;
  r.end = end;
  return r;
}
// Builds a record for a block that is allocated and not read from a file, which is why the caller
// must give its size.
LoadRecord block(const char* name, uint8_t** buffer, uint32_t size, uint32_t flags = 0) {
  LoadRecord r = file(name, buffer);
  r.size = size;
  r.flags = flags;
  return r;
}
// The null buffer address in this empty record is what stops the loops over a list.
LoadRecord list_end() { return LoadRecord{}; }

LoadRecord low_pointer_files[] = {
    file("data\\lpointer.dat", &pointer_data, &pointer_data_end),
    file("data\\lpointer.tab", &pointer_table, &pointer_table_end), list_end()};
// The small pointer sets are for machines of memory class 8.
LoadRecord low_pointer_files_small[] = {
    file("data\\lpoints.dat", &pointer_data, &pointer_data_end),
    file("data\\lpoints.tab", &pointer_table, &pointer_table_end), list_end()};
LoadRecord high_pointer_files[] = {
    file("data\\hpointer.dat", &pointer_data, &pointer_data_end),
    file("data\\hpointer.tab", &pointer_table, &pointer_table_end), list_end()};
LoadRecord high_pointer_files_small[] = {
    file("data\\hpoints.dat", &pointer_data, &pointer_data_end),
    file("data\\hpoints.tab", &pointer_table, &pointer_table_end), list_end()};

// Loading and freeing both choose their list here, so memory_class must not change in between, or
// the wrong set would be freed. game_setup sets it before the first load.
LoadRecord* pointer_files(bool high) {
  bool small = memory_class <= 8;
  if (high) return small ? high_pointer_files_small : high_pointer_files;
  return small ? low_pointer_files_small : low_pointer_files;
}

// Holds the addresses of the set pointers, not the pointers, so the same table serves again after
// a mode switch has loaded other files.
const SpriteSetupEntry game_sprite_lists[] = {
    {&gui_table, &gui_table_end, &gui_data, &gui_data_end},
    {&gui2_table, &gui2_table_end, &gui2_data, &gui2_data_end},
    {&font_table, &font_table_end, &font_data, &font_data_end},
    {nullptr, nullptr, nullptr, nullptr}};

const SpriteSetupEntry frontend_sprite_lists[] = {
    {&frontfont_table[0], &frontfont_table_end[0], &frontfont_data[0], &frontfont_data_end[0]},
    {&frontfont_table[1], &frontfont_table_end[1], &frontfont_data[1], &frontfont_data_end[1]},
    {&frontfont_table[2], &frontfont_table_end[2], &frontfont_data[2], &frontfont_data_end[2]},
    {&frontfont_table[3], &frontfont_table_end[3], &frontfont_data[3], &frontfont_data_end[3]},
    {nullptr, nullptr, nullptr, nullptr}};

// Gives null when there is no table or not even one whole 6-byte record, so callers can pass the
// result on without looking at the table.
const Sprite* pointer_sprite() {
  if (!pointer_table || !pointer_table_end || pointer_table_end - pointer_table < 6) return nullptr;
  return reinterpret_cast<const Sprite*>(pointer_table);
}

void setup_pointer_sprites() {
  if (!pointer_sprite() || !pointer_data) return;
  // The count is in whole records: a table of 60 bytes holds 10 sprites.
  size_t count = size_t(pointer_table_end - pointer_table) / sizeof(Sprite);
  const auto* first = reinterpret_cast<const Sprite*>(pointer_table);
  KySpriteSetup(first, first + count, pointer_data, size_t(pointer_data_end - pointer_data));
}

void set_metrics(int32_t width, int32_t height, int32_t scale, int32_t a, int32_t b) {
  screen_metrics = {width, height, scale, a, b};
}

// In play, text is drawn in the game set's font.
void select_game_font() { set_text_font(reinterpret_cast<const Sprite*>(font_table)); }

// The windows are in scaled units: 640 x 400 at scale 2 gives 320 x 200. The metrics of the new
// mode must therefore be set before this is called.
void set_windows_from_metrics() {
  int32_t w = screen_metrics.width / screen_metrics.scale;
  int32_t h = screen_metrics.height / screen_metrics.scale;
  KySetGraphicsWindow(0, 0, w, h);
  set_text_window(0, 0, w, h);
}

void install_pointer() {
  KyMouseSetup(pointer_sprite());
  KyMouseSetPosition(0, 0);
}

void clear_and_show() {
  KyScreenClear(0);
  KyScreenSwap();
}

// Also blanks palette_buffer itself, because the next mode is opened with that palette and would
// otherwise show the old colours. The static palette serves while no buffer is loaded.
void black_palette() {
  if (palette_buffer) std::memset(palette_buffer, 0, kPaletteBytes);
  static const uint8_t black[kPaletteBytes] = {};
  KyPaletteSet(palette_buffer ? palette_buffer : black);
}

// Checks and clears the keys and click that end the legal screen early.
bool legal_screen_interrupted() {
  take_key_presses();
  bool hit = key_down_in_frame(scan::kEscape) || key_down_in_frame(scan::kEnter) || key_down_in_frame(kScanSpace) ||
             draw_state.left_pressed.load() != 0 || draw_state.right_pressed.load() != 0;
  // What ended the screen is marked as used, so the same key or click does not act on whatever is
  // shown next.
  if (hit) {
    mark_key_used(scan::kEscape);
    mark_key_used(scan::kEnter);
    mark_key_used(kScanSpace);
    draw_state.left_pressed = 0;
    draw_state.right_pressed = 0;
  }
  return hit;
}

// Copies a picture to the screen buffer at a given top row, optionally with each pixel as a 2 x 2
// block. The screen must be locked by the caller. Nothing is drawn when there is no buffer or a
// row would not fit in the pitch.
void copy_rows(const uint8_t* picture, int width, int height, int top, bool doubled) {
  uint8_t* screen = graphics_window.screen_buffer;
  int32_t pitch = graphics_window.pitch;
  int32_t rows = graphics_window.physical_height;
  if (!screen || pitch <= 0) return;
  int scale = doubled ? 2 : 1;
  if (pitch < width * scale) return;
  for (int y = 0; y < height; ++y) {
    for (int r = 0; r < scale; ++r) {
      // With doubling and top 40, picture row 10 goes to screen rows 60 and 61. Rows that fall
      // outside the screen are left out one by one, so a picture that is too tall is cut, not
      // refused.
      int dy = top + y * scale + r;
      if (dy < 0 || dy >= rows) continue;
      uint8_t* out = screen + int64_t(dy) * pitch;
      const uint8_t* in = picture + size_t(y) * size_t(width);
      if (!doubled) {
        std::memcpy(out, in, size_t(width));
      } else {
        for (int x = 0; x < width; ++x) out[2 * x] = out[2 * x + 1] = in[x];
      }
    }
  }
}

// The parchment map keeps one picture a mode and reads it only when the map is entered:
// a switch made while the map is shown needs the new mode's picture now.
void reload_shown_map_picture() {
  if (frame_state.map_background_loaded) load_map_picture();
}

// Sets the display for the game set of mode 13: 640 x 400 when offered.
int setup_high_display() {
  // Prefers 400 lines and takes 480 when the display does not offer them, so later code has to
  // accept either mode as the high one.
  int mode = KyVideoModeAvailable(MODE_640_400_8) ? MODE_640_400_8 : MODE_640_480_8;
  int height = mode == MODE_640_400_8 ? 400 : 480;
  return set_screen_mode(mode, 640, height, palette_buffer, 1, 0) == 1;
}

// Frees what the current mode holds. 0 for a mode the switches do not know.
int unload_current_mode(int new_mode, bool release_high_display_on_minimal) {
  // The mode and minimal_files_loaded together say which list is held; each of the branches below
  // frees exactly that one.
  int current = draw_state.mode_index;
  bool changed = new_mode != current;
  // Every sprite font lives in one of the sets freed below: none stays current past its set.
  set_text_font(nullptr);
  if (current == MODE_320_200_8) {
    if (minimal_files_loaded) {
      if (changed) KyScreenReset();
      KyDataFreeAll(mcga_load_files_minimal);
      // Said every time a movie's display is left: the way back, not a fault.
      report_note("SETUP", __LINE__, "MCGA Minimal not allowed");
      minimal_files_loaded = false;
    } else {
      // The users of the data go before the data: the lens, the creature file, the heap and the
      // mouse sprite are let go, then the pointer set and the mode's files are freed.
      eyelens_free_memory();
      close_creature_sprite_file();
      free_graphics_heap();
      KyMouseSetSpriteAndHotspot(nullptr, 0, 0);
      KyDataFreeAll(pointer_files(false));
      if (changed) KyScreenReset();
      KyDataFreeAll(mcga_load_files);
    }
    return 1;
  }
  // Both high modes share the same lists, so either one is unloaded here.
  if (current == MODE_640_400_8 || current == MODE_640_480_8) {
    if (minimal_files_loaded) {
      // The front end runs at 640 x 480, while play may use 640 x 400 under the same requested
      // mode. A caller going back to play therefore asks for the display to be released even when
      // the mode number is unchanged.
      if (changed || release_high_display_on_minimal) KyScreenReset();
      KyDataFreeAll(vres256_load_files_minimal);
      minimal_files_loaded = false;
    } else {
      eyelens_free_memory();
      close_creature_sprite_file();
      free_graphics_heap();
      KyMouseSetSpriteAndHotspot(nullptr, 0, 0);
      KyDataFreeAll(pointer_files(true));
      if (changed) KyScreenReset();
      KyDataFreeAll(vres256_load_files);
    }
    return 1;
  }
  report(__LINE__, "Unhandled Screen Mode (Reset)");
  return 0;
}

// The new moon n lunations after the one of January 1900, as a day and a fraction.
void new_moon(int n, int64_t* day, double* fraction) {
  const double rad = 3.14159265358979323846 / 180.0;
  double c = n;
  // Time in centuries, at 1236.85 lunations to a century.
  double t = c / 1236.85;
  double t2 = t * t;
  // The mean anomalies of the sun and the moon, in degrees; rad turns them into radians for the
  // sine terms below.
  double as = 359.2242 + 29.105356 * c;
  double am = 306.0253 + 385.816918 * c + 0.010730 * t2;
  // Holds the days beyond 28 for each lunation: 28 + 1.53058868 is the mean month of 29.53058868
  // days. Splitting off the whole 28 keeps the fraction more exact for a large n.
  double extra = 0.75933 + 1.53058868 * c + (1.178e-4 - 1.55e-7 * t) * t2;
  extra += (0.1734 - 3.93e-4 * t) * std::sin(rad * as) - 0.4068 * std::sin(rad * am);
  // Rounding down keeps the fraction from 0 up to 1. For n = 0 the sum is about 1.086, which gives
  // day 2415021 and a fraction of 0.086, shortly after noon on 1 January 1900.
  double whole = std::floor(extra);
  *day = 2415020 + 28 * int64_t(n) + int64_t(whole);
  *fraction = extra - whole;
}

// Turns a calendar date into its Julian day number. 1 January 2000 gives 2451558 from the first
// sum and 2451545 after the calendar correction.
int64_t julian_day(int year, int month, int day) {
  // The calendar has no year 0; such a date gives 0. Years before it are moved up by one, so that
  // the year before year 1 counts as 0.
  if (year == 0) return 0;
  int y = year < 0 ? year + 1 : year;
  int m;
  if (month > 2) {
    m = month + 1;
  } else {
    // January and February count as the last months of the year before, which puts the leap day at
    // the end of the counted year.
    --y;
    m = month + 13;
  }
  int64_t jd = int64_t(std::floor(365.25 * y)) + int64_t(std::floor(30.6001 * m)) + day + 1720995;
  // The limit is 15 October 1582 in the same form: 15 + 31 * (10 + 12 * 1582) = 588829. From that
  // day on the Gregorian rule for century years applies.
  if (day + 31 * (month + 12 * int64_t(year)) >= 588829) {
    int a = int(0.01 * y);
    jd += 2 - a + int(0.25 * a);
  }
  return jd;
}

}  // namespace

// --- program-wide values --------------------------------------------------------------

int32_t memory_class = 16;
float moon_phase = -1.0f;  // until set-up computes it: no full moon
const char* text_strings[kTextStringCount];
uint8_t* text_buffer = nullptr;
uint8_t* sound_heap = nullptr;
uint32_t sound_heap_size = 0;
uint8_t* graphics_heap = nullptr;
uint8_t* creature_table = nullptr;
uint8_t* creature_table_end = nullptr;
uint32_t graphics_heap_size_bytes = 0;
// Tells whether the current mode holds its minimal list or its full one. The switches use it to
// free the right files, so it has to follow each load.
bool minimal_files_loaded = false;
uint8_t* palette_buffer = nullptr;
uint8_t* blue_palette = nullptr;
uint8_t* red_palette = nullptr;
uint8_t* lightning_palette = nullptr;
uint8_t* dog_palette = nullptr;
uint8_t* vampire_palette = nullptr;
uint8_t* scratch_buffer = nullptr;
uint8_t* texture_page = nullptr;
uint8_t* front_end_backup_palette = nullptr;
uint8_t* big_screen_buffer = nullptr;
// Starts as the low mode has it: a 640 x 400 layout at scale 2, drawn as 320 x 200.
ScreenMetrics screen_metrics{640, 400, 2, 32, 8};

// Needed just for the opening screens. It fills the same palette and scratch pointers as
// game_load_files, so it must be freed before that list is loaded or its blocks would be lost.
LoadRecord legal_load_files[] = {block("*PALETTE", &palette_buffer, kPaletteBytes),
                                 block("*SCRATCH", &scratch_buffer, 65536, kLoadRecordAltAlloc),
                                 list_end()};

LoadRecord game_load_files[] = {block("*SCRATCH", &scratch_buffer, 65536),
                                block("*TEXTURE_PAGE", &texture_page, kTexturePageBytes + kTexturePagePadding),
                                file("data\\creature.tab", &creature_table, &creature_table_end),
                                file("data\\palette.dat", &palette_buffer),
                                file("data\\bluepal.dat", &blue_palette),
                                file("data\\redpall.dat", &red_palette),
                                file("data\\lightng.pal", &lightning_palette),
                                file("data\\dogpal.pal", &dog_palette),
                                file("data\\vampal.pal", &vampire_palette),
                                list_end()};

LoadRecord mcga_load_files[] = {file("data\\gui.dat", &gui_data, &gui_data_end),
                                file("data\\gui2-0-0.dat", &gui2_data, &gui2_data_end),
                                file("data\\gui.tab", &gui_table, &gui_table_end),
                                file("data\\font2-0.dat", &font_data, &font_data_end),
                                file("data\\font2-0.tab", &font_table, &font_table_end),
                                file("data\\slab0-0.dat", &slab_data, &slab_data_end),
                                file("data\\gui2-0-0.tab", &gui2_table, &gui2_table_end),
                                list_end()};

// Fills the same pointers as the low mode's list, so one of the two must be freed before the other
// is loaded. The big screen buffer of 307200 bytes is 640 x 480 and exists in this mode alone.
LoadRecord vres256_load_files[] = {file("data\\guihi.dat", &gui_data, &gui_data_end),
                                   file("data\\guihi.tab", &gui_table, &gui_table_end),
                                   file("data\\font2-1.dat", &font_data, &font_data_end),
                                   file("data\\font2-1.tab", &font_table, &font_table_end),
                                   file("data\\slab0-1.dat", &slab_data, &slab_data_end),
                                   file("data\\gui2-0-1.dat", &gui2_data, &gui2_data_end),
                                   file("data\\gui2-0-1.tab", &gui2_table, &gui2_table_end),
                                   block("*B_SCREEN", &big_screen_buffer, 307200),
                                   list_end()};

LoadRecord vres256_load_files_minimal[] = {
    file("LDATA\\FRONTFT1.DAT", &frontfont_data[0], &frontfont_data_end[0]),
    file("LDATA\\FRONTFT1.TAB", &frontfont_table[0], &frontfont_table_end[0]),
    file("LDATA\\FRONTFT2.DAT", &frontfont_data[1], &frontfont_data_end[1]),
    file("LDATA\\FRONTFT2.TAB", &frontfont_table[1], &frontfont_table_end[1]),
    file("LDATA\\FRONTFT3.DAT", &frontfont_data[2], &frontfont_data_end[2]),
    file("LDATA\\FRONTFT3.TAB", &frontfont_table[2], &frontfont_table_end[2]),
    file("LDATA\\FRONTFT4.DAT", &frontfont_data[3], &frontfont_data_end[3]),
    file("LDATA\\FRONTFT4.TAB", &frontfont_table[3], &frontfont_table_end[3]),
    file(kLevelListFile, &level_list, &level_list_end),
    block("*FE_BACKUP_PAL", &front_end_backup_palette, kPaletteBytes),
    list_end()};

// The low mode needs no files of its own here; the empty list lets it follow the same path as the
// high mode.
LoadRecord mcga_load_files_minimal[] = {list_end()};

void set_heap_allocator(const HeapAllocator* allocator) { heap_allocator = allocator; }

// --- processor and memory -------------------------------------------------------------

void detect_cpu(CpuInfo* info) {
  // On other processors the made-up vendor name stays and the signature remains 0, which
  // game_setup takes as unknown.
  std::memset(info, 0, sizeof *info);
  std::snprintf(info->vendor, sizeof info->vendor, "%s", "AnonymousCPU");
#if defined(__x86_64__) || defined(__i386__)
  uint32_t a, b, c, d;
  __asm__ volatile("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(0), "c"(0));
  // The vendor name comes in the registers b, d, c, in that order, four letters each, and has no
  // ending zero of its own.
  std::memcpy(info->vendor, &b, 4);
  std::memcpy(info->vendor + 4, &d, 4);
  std::memcpy(info->vendor + 8, &c, 4);
  info->vendor[12] = 0;
  // Register a holds the highest question the processor answers, so the second one is asked only
  // when it is known.
  if (a >= 1) {
    __asm__ volatile("cpuid" : "=a"(a), "=b"(b), "=c"(c), "=d"(d) : "a"(1), "c"(0));
    info->signature = a;
    info->features = d;
    // The family is in bits 8 to 11: a signature of 0x6F0 gives family 6. Bit 4 of the features,
    // 0x10, tells of the time stamp counter.
    uint32_t family = (a >> 8) & 0xF;
    info->has_time_stamp_counter = (a != 0 && family >= 5 && (d & 0x10) != 0) ? 1 : 0;
  }
#endif
}

// The limits belong to the lower class: exactly 24 megabytes gives 24 and one byte more gives 32,
// while 12 megabytes gives 16.
int32_t memory_class_for(uint64_t physical_bytes) {
  if (physical_bytes > 24ull * kMegabyte) return 32;
  if (physical_bytes > 16ull * kMegabyte) return 24;
  if (physical_bytes <= 8ull * kMegabyte) return 8;
  return 16;
}

uint32_t graphics_heap_size(int32_t memory_class_value) {
  switch (memory_class_value) {
    case 8: return 1 * kMegabyte;
    case 16: return 2 * kMegabyte;
    case 24: return 5 * kMegabyte;
    case 32: return 8 * kMegabyte;
    default:
      // A class outside the four gets size 0, and allocate_by_class then makes no attempt to
      // allocate it.
      report(__LINE__, "Unhandled PhysicalMemory");
      return 0;
  }
}

// --- moon phase -------------------------------------------------------------------------

float moon_phase_at(const host::LocalDateTime& when) {
  // Gives the place in the moon's cycle from -1 at a new moon through 0 at the full moon towards 1
  // at the next new moon.
  int64_t jd = julian_day(when.year, when.month, when.day);
  double seconds = when.minute * 60.0 + when.second;
  double frac;
  // Julian days begin at noon. 18:00 is 0.25 of its own day, while 06:00 is 0.75 of the day
  // before, hence the step back in the other branch.
  if (when.hour >= 12) {
    frac = ((when.hour - 12) * 3600.0 + seconds) / 86400.0;
  } else {
    frac = ((when.hour + 12) * 3600.0 + seconds) / 86400.0;
    jd -= 1;
  }
  const double moment = double(jd) + frac;
  // Looks for the two new moons around the moment, one after the other from the first. 10000
  // lunations reach some 808 years past 1900; an earlier or later date ends in the report below.
  for (int k = 1; k <= 10000; ++k) {
    int64_t jd1, jd2;
    double f1, f2;
    new_moon(k, &jd1, &f1);
    new_moon(k + 1, &jd2, &f2);
    if (double(jd1) + f1 <= moment && moment < double(jd2) + f2) {
      // The share of this lunation that has passed, from 0 to 1, taken between two true new moons
      // and not from a mean length. Half way, 0.5, becomes 0 in the result.
      double phase = ((frac - f1) + double(jd - jd1)) / ((f2 - f1) + double(jd2 - jd1));
      return float(phase * 2.0 - 1.0);
    }
  }
  report(__LINE__, "POM - Too many iterations\n");
  // Outside the table of new moons: a new moon, so that no full moon is claimed.
  return -1.0f;
}

float get_moon_phase() { return moon_phase_at(host::local_date_time()); }

// --- sound ---------------------------------------------------------------------------------

void init_sound_options() {
  if (sound_off) return;
  AudioOptions o;
  SetupAudioOptionDefaults(&o);
  // The directory-name words are slots the library does not read: its files live
  // under "SOUND" (kAudioDirectory).
  o.sound_directory = 0;
  o.stream_directory = 0;
  o.sample_format = kSoundSampleFormat;
  o.output_channels = 3;
  o.max_samples = graphics_heap_size(memory_class) < kMegabyte ? 10 : 16;
  o.stereo = 1;
  o.sixteen_bit = 1;
  o.use_midi = 0;
  o.use_samples = 1;
  o.use_cd_rom = 0;
  o.user_soundfont = (game.header.flags14 & kUserSoundFont) ? 1 : 0;
  o.reserved_23 = 0;
  o.use_streams = 1;
  o.use_redbook = 1;
  // The options as they were asked for are kept with the program values before the library sees
  // them.
  std::memcpy(game.program_values.audio_options, &o, sizeof o);
  InitAudio(&o);
  LoadMusic(0);
  if (GetSoundInstalled() == 0) {
    sound_off = true;
    startup_report::notice("no sound device: the game plays silent");
    return;
  }
  // Reached only with a working device; the 3D sound takes its voice limit from the options above.
  sound3d_reset();
  sound3d_set_max_samples(o.max_samples);
  sound3d_set_max_distance(5120);
}

// --- heaps -----------------------------------------------------------------------------------

namespace {

int32_t next_lower_class(int32_t c) {
  switch (c) {
    case 32: return 24;
    case 24: return 16;
    default: return 8;
  }
}

// Tries the class's size, stepping the class down after each failure; the last try
// is the one made before the class reaches 8 (or the one try of class 8).
uint8_t* allocate_by_class(uint32_t* size) {
  // Class 32 tries 8, 5 and 2 megabytes and then gives up. The caller's size is left at the last
  // one tried, and setup_heaps shrinks on from there.
  int32_t c = memory_class;
  for (;;) {
    *size = graphics_heap_size(c);
    // A size of 0 counts as a failure without asking the allocator.
    auto* p = static_cast<uint8_t*>(*size ? heap_alloc(*size) : nullptr);
    if (p) return p;
    int32_t lower = next_lower_class(c);
    if (c == 8 || lower == 8) return nullptr;
    c = lower;
  }
}

void free_sound_heap() {
  heap_free(sound_heap);
  sound_heap = nullptr;
}
void free_graphics_heap_block() {
  heap_free(graphics_heap);
  graphics_heap = nullptr;
}

}  // namespace

int setup_heaps() {
  // The open bank uses the sound heap, so the samples are stopped and the bank closed before the
  // heap beneath them is freed.
  if (!sound_off) {
    StopAllSamples();
    close_sound_bank();
    free_sound_heap();
  }
  if (graphics_heap) {
    report(__LINE__, "Graphics heap already allocated");
    free_graphics_heap_block();
  }
  uint32_t sound_size = 0;
  if (!sound_off) sound_heap = allocate_by_class(&sound_size);
  uint32_t graphics_size = 0;
  graphics_heap = allocate_by_class(&graphics_size);
  // Shrinks the wishes until both heaps fit. The larger one gives way first, and once they are
  // equal both shrink together. With sound at 5 megabytes and graphics at 2, sound comes down to 2
  // before graphics loses anything.
  while ((!sound_off && !sound_heap) || !graphics_heap) {
    if (sound_off || graphics_size > sound_size) {
      graphics_size -= kHeapStep;
    } else if (sound_size > graphics_size) {
      sound_size -= kHeapStep;
    } else {
      graphics_size -= kHeapStep;
      sound_size -= kHeapStep;
    }
    // Below the smallest useful size the search ends. One of the two may have been allocated, so
    // both are freed before failing.
    if (graphics_size < kSmallestHeap || (!sound_off && sound_size < kSmallestHeap)) {
      report(__LINE__, "Unable to allocate heaps (small_mem)");
      startup_report::fail(kSetUpFailed, "not enough memory for the game's heaps (%u bytes at least)",
                           unsigned(kSmallestHeap));
      free_sound_heap();
      free_graphics_heap_block();
      return 0;
    }
    // Both are given back before the next try, even the one that succeeded, so that the two new
    // sizes can be fitted into the whole of the free memory.
    free_sound_heap();
    free_graphics_heap_block();
    if (!sound_off) sound_heap = static_cast<uint8_t*>(heap_alloc(sound_size));
    graphics_heap = static_cast<uint8_t*>(heap_alloc(graphics_size));
  }
  sound_heap_size = sound_off ? 0 : sound_size;
  graphics_heap_size_bytes = graphics_size;
  KyErrorLogPrintf("GraphicsHeap Size %d", int(graphics_size));
  if (!sound_off) {
    KyErrorLogPrintf("SoundHeap Size %d", int(sound_size));
    char sound_bank[32], speech_bank[32];
    std::snprintf(sound_bank, sizeof sound_bank, "%s\\SOUND.DAT", "SOUND");
    std::snprintf(speech_bank, sizeof speech_bank, "%s\\SPEECH.DAT", "SOUND");
    // A bank that cannot be opened costs the sound, not the game: its heap is released, sound is
    // turned off and set-up still succeeds.
    if (!open_sound_bank(sound_heap, sound_size, sound_bank, speech_bank, kSoundSampleFormat)) {
      free_sound_heap();
      sound_heap_size = 0;
      sound_off = true;
      report(__LINE__, "Unable to initialise sound heap");
    }
  }
  return 1;
}

// --- data files -----------------------------------------------------------------------------

namespace {

// The name the list's file that fills `buffer` was opened under, or null when the list
// loads none into it.
const char* loaded_name(LoadRecord* list, uint8_t* const* buffer) {
  // Compares the address of the pointer, not what it points to, so the record is found whether or
  // not its buffer has been filled.
  for (LoadRecord* r = list; r->buffer; ++r)
    if (r->buffer == buffer) return KyDataFileName(r);
  return nullptr;
}

// Every sprite set or font of `sets` that the list loaded is checked before it is taken: a
// table of part records, or a sprite outside its data, is told with the file's name.
bool loaded_sprite_sets_whole(const SpriteSetupEntry* sets, LoadRecord* list) {
  for (; sets->table; ++sets) {
    // the hook may give every name in one buffer: each is kept before the next is asked
    const char* name = loaded_name(list, sets->table);
    const std::string table_name = name ? name : "";
    name = loaded_name(list, sets->data);
    const std::string data_name = name ? name : "";
    // A set that this list does not fill has no name and is passed over, so one table of sets can
    // be checked against different lists.
    if (table_name.empty() || data_name.empty() || !*sets->table) continue;
    const size_t table_bytes = size_t(*sets->table_end - *sets->table);
    const size_t data_bytes = *sets->data ? size_t(*sets->data_end - *sets->data) : 0;
    // A table of 62 bytes leaves 2 over after ten records and is refused. The division must come
    // out even before the sprites can be checked one by one.
    if (table_bytes % sizeof(Sprite) != 0) {
      startup_report::fail_file(table_name.c_str(), "is not whole 6-byte sprite records");
      return false;
    }
    if (!KySpriteSetWhole(*sets->table, table_bytes, *sets->data, data_bytes)) {
      const std::string why = "has sprites outside " + data_name;
      startup_report::fail_file(table_name.c_str(), why.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int load_mcga_files() {
  // Frees an earlier load first, so calling this again does not lose the old buffers.
  KyDataFreeAll(mcga_load_files);
  // This block is held while the files load and released afterwards, so the loads cannot use up
  // that much memory. Loading goes on without it if it cannot be had.
  void* hold = KyMemAllocAlt(65536);
  int result = 1;
  for (LoadRecord* r = mcga_load_files; r->buffer; ++r) {
    r->flags = 0;
    int got = KyDataLoadOne(r);
    // -100 means no memory and -101 a file that could not be loaded. Either one stops the loop,
    // and the block held above is still freed on the way out.
    if (got == -100) {
      report(__LINE__, "No memory for MCGA files");
      tell_record_failure(*r);
      result = 0;
      break;
    }
    if (got == -101) {
      char message[80];
      std::snprintf(message, sizeof message, "Unable to load file, '%s'", r->name);
      report(__LINE__, message);
      tell_record_failure(*r);
      result = 0;
      break;
    }
  }
  if (hold) KyMemFree(hold);
  // The sets are checked only when the whole list loaded, since the check reads both tables and
  // data.
  return result && loaded_sprite_sets_whole(game_sprite_lists, mcga_load_files);
}

// Loads what play needs and sets up the low mode's sprites, font, pointer and windows. The display
// must already be at 320 x 200, for no mode is set here.
int setup_game_data() {
  if (KyDataLoadAll(game_load_files) != 0) {
    report(__LINE__, "Unable to load game_load_files");
    tell_list_failure(game_load_files);
    return 0;
  }
  if (!load_mcga_files()) return 0;
  // A missing pointer is reported but does not stop the game; the mouse is then set up without a
  // sprite.
  if (KyDataLoadAll(pointer_files(false)) != 0) report(__LINE__, "Unable to load pointer files");
  setup_pointer_sprites();
  set_metrics(640, 400, 2, 32, 8);
  // Runs after the files are loaded, because it works on the pointers they filled. The font is
  // chosen from one of these sets afterwards.
  KySpriteSetupAll(game_sprite_lists);
  select_game_font();
  install_pointer();
  KySetGraphicsWindow(0, 0, 320, 200);
  set_text_window(0, 0, 320, 200);
  light_reset_all();
  ceiling_setup(12, 4, 1);
  draw_state.draw_flags |= 0x40;
  return 1;
}

// --- screens --------------------------------------------------------------------------------

int show_legal_screen() {
  // The picture has a buffer of its own, but the palette goes into palette_buffer, so
  // legal_load_files must be loaded already.
  auto* picture = static_cast<uint8_t*>(KyMemAlloc(kLegalBytes));
  if (!picture) {
    tell_no_memory("the legal screen", kLegalBytes);
    return 0;
  }
  bool ok = true;
  // The file must fill the buffer exactly, 640 * 480 = 307200 bytes; a shorter one counts as
  // damaged.
  if (KyFileLoad("DATA\\LEGAL.RAW", picture, kLegalBytes) != int32_t(kLegalBytes)) {
    report(__LINE__, "Unable to open Legal Screen");
    startup_report::fail_file("DATA\\LEGAL.RAW", "is not a 640 x 480 picture");
    ok = false;
  } else if (!palette_buffer ||
             KyFileLoad("DATA\\LEGAL.PAL", palette_buffer, kPaletteBytes) != int32_t(kPaletteBytes)) {
    report(__LINE__, "Unable to open Legal Palette");
    startup_report::fail_file("DATA\\LEGAL.PAL", "is not a 768-byte palette");
    ok = false;
  }
  if (!ok) {
    KyMemFree(picture);
    // On failure the opening list is freed here as well, since game_setup returns at once after
    // it.
    KyDataFreeAll(legal_load_files);
    return 0;
  }
  KyPaletteSet(palette_buffer);
  uint32_t start = host::clock_ms();
  // The unsigned difference stays right when the millisecond clock wraps round to 0 during the
  // wait.
  while (host::clock_ms() - start < kLegalScreenMs) {
    KyAppIsRunning();
    // When the screen cannot be locked the frame is left out. The picture is drawn anew in each
    // pass, so the next one makes up for it.
    if (KyScreenLock() == 1) {
      copy_rows(picture, kLegalWidth, kLegalHeight, 0, false);
      KyScreenUnlock();
      KyScreenSwap();
    }
    if (legal_screen_interrupted()) break;
    host::sleep_ms(kLegalFrameMs);
  }
  KyMemFree(picture);
  return 1;
}

void show_loading_screen() {
  static const uint8_t black[kPaletteBytes] = {};
  // Black first, so the picture can be drawn unseen and then brought up by the fade at the end.
  KyPaletteSet(black);
  char name[32];
  std::snprintf(name, sizeof name, "%s\\%s", "DATA", "LOADING.RAW");
  constexpr int32_t kLoadingBytes = kLoadingWidth * kLoadingHeight;
  // The picture is optional: without the scratch buffer, or when the file is not exactly 320 * 200
  // = 64000 bytes, the screen stays blank and the start goes on.
  bool picture = scratch_buffer && KyFileLoad(name, scratch_buffer, 65536) == kLoadingBytes;
  uint8_t palette[kPaletteBytes];
  std::snprintf(name, sizeof name, "%s\\%s", "DATA", "LOADING.PAL");
  if (KyFileLoad(name, palette, kPaletteBytes) != int32_t(kPaletteBytes)) {
    report(__LINE__, "Unable to load LOADING palette");
    // With no palette file the current game palette is used, or else the one the display has now,
    // so the fade has a target in any case.
    if (palette_buffer) {
      std::memcpy(palette, palette_buffer, kPaletteBytes);
    } else {
      KyPaletteGet(palette);
    }
  }
  KyScreenClear(0);
  if (KyScreenLock() == 1) {
    if (picture) {
      switch (draw_state.mode_index) {
        // The doubled picture is 400 rows high; starting at row 40 centres it in 480. At 400 rows
        // it fills the screen, and in other modes it is drawn at its own size.
        case MODE_640_480_8: copy_rows(scratch_buffer, kLoadingWidth, kLoadingHeight, 40, true); break;
        case MODE_640_400_8: copy_rows(scratch_buffer, kLoadingWidth, kLoadingHeight, 0, true); break;
        default: copy_rows(scratch_buffer, kLoadingWidth, kLoadingHeight, 0, false); break;
      }
    }
    KyScreenUnlock();
    KyScreenSwap();
  }
  // A fade still running would work against the one started next.
  KyPaletteFadeStop();
  frontend_fade_palette(palette, 64, 1);
}

// --- language text ----------------------------------------------------------------------------

namespace {
const char kNoText[] = "";
// Until the language text is loaded every string is empty.
struct EmptyTexts {
  EmptyTexts() {
    // Runs before the program proper, so code that asks for a text early gets an empty string and
    // not a null pointer.
    for (auto& s : text_strings) s = kNoText;
  }
} empty_texts;
}  // namespace

void free_text_strings() {
  if (text_buffer) KyMemFree(text_buffer);
  text_buffer = nullptr;
  // The strings point into the buffer just freed, so they all go back to the empty text at once.
  for (auto& s : text_strings) s = kNoText;
}

// Loads the language file and points the strings into it. Gives 0 when there is no text, and then
// the strings stay empty; lack of memory ends the program instead.
int load_text_strings() {
  free_text_strings();
  int32_t length = KyFileUnpackedLength(kLanguageTextFile);
  // A negative length, for a file that cannot be measured, counts as 0, so the block is at least
  // 256 bytes and the load below decides the outcome.
  uint32_t size = uint32_t(length < 0 ? 0 : length) + 256;
  text_buffer = static_cast<uint8_t*>(KyMemAlloc(size));
  if (!text_buffer) {
    tell_no_memory("the language text", size);
    std::exit(1);
  }
  int32_t got = KyFileLoad(kLanguageTextFile, text_buffer, size);
  if (got <= 0) return 0;
  // The buffer keeps at least 256 zero bytes past the data.
  fill_text_strings(text_buffer, got);
  return 1;
}

// Splits a block of zero-ended strings in order. "Yes" and "No" in 7 bytes give string 0 at offset
// 0 and string 1 at offset 4; the remaining strings are empty. The strings are not copied, so the
// block must outlive them.
void fill_text_strings(const uint8_t* text, int32_t length) {
  for (auto& s : text_strings) s = kNoText;
  const char* p = reinterpret_cast<const char*>(text);
  const char* end = p + (length > 0 ? length : 0);
  for (int n = 0; n < kTextStringCount && p < end; ++n) {
    text_strings[n] = p;
    // The search stops at the end of the data. A last string without its zero needs a zero byte
    // after the given length, because readers go on until they meet one.
    p += strnlen(p, size_t(end - p)) + 1;
  }
}

// --- the running marker ----------------------------------------------------------------------

void set_is_running_key() {}
void delete_is_running_key() {}

// --- set-up and shutdown ---------------------------------------------------------------------

int game_setup() {
  CpuInfo cpu;
  detect_cpu(&cpu);
  // Decided first, since the pointer files and the heap sizes depend on it.
  memory_class = memory_class_for(host::physical_memory_bytes());
  KyErrorLogPrintf("PhysicalMemory %d", int(memory_class));
  moon_phase = get_moon_phase();
  // A band of 0.05 on either side of full is about 0.74 days, so the flag is set for roughly a day
  // and a half each month.
  game.gui_values.full_moon = (moon_phase > -0.05f && moon_phase < 0.05f) ? 1 : 0;
  if (!load_install_config()) {
    tell_install_failure();
    return 0;
  }
  KySetupStub();
  if (KyDataLoadAll(legal_load_files) != 0) {
    tell_list_failure(legal_load_files);
    return 0;
  }
  // The palette buffer was allocated just above, and the display is opened with it, so it has to
  // be black before that.
  black_palette();
  if (set_screen_mode(MODE_640_480_8, 640, 480, palette_buffer, 1, 0) != 1) {
    startup_report::fail(kSetUpFailed, "cannot open a 640 x 480 display");
    return 0;
  }
  clear_and_show();
  // Comes before the movie, which is played without sound when sound_off is set.
  init_sound_options();
  if (!show_legal_screen()) return 0;
  black_palette();
  clear_and_show();
  if (set_screen_mode(MODE_320_200_8, 320, 200, palette_buffer, 2, 0) != 1) {
    KyDataFreeAll(legal_load_files);
    startup_report::fail(kSetUpFailed, "cannot set the display to 320 x 200");
    return 0;
  }
  clear_and_show();
  if (!game.program_values.no_intro) {
    char directory[kInstallPathChars + 8];
    std::snprintf(directory, sizeof directory, "%s\\%s", install_path, "LDATA");
    char movie[sizeof directory + 16];
    std::snprintf(movie, sizeof movie, "%s\\INTROMIX.SMK", directory);
    // A movie that cannot be played is reported and skipped. The display is made black again
    // whether or not it played.
    if (KyPlaySmackerFile(movie, 0, uint32_t(kMovieGameFlag) | (sound_off ? uint32_t(kMovieNoSound) : 0u)) == 0)
      report(__LINE__, "Smacker error");
    black_palette();
    clear_and_show();
  }
  // The mode number is set to the low mode for this one call, which makes the loading picture draw
  // at single size, and is then put back.
  uint16_t mode = draw_state.mode_index;
  draw_state.mode_index = MODE_320_200_8;
  show_loading_screen();
  draw_state.mode_index = mode;
  // Must come before setup_game_data, which loads new blocks into the same palette and scratch
  // pointers.
  KyDataFreeAll(legal_load_files);
  load_text_strings();
  set_is_running_key();
  if (!setup_game_data()) return 0;
  // The processor family and memory class are handed over before the settings are loaded, so that
  // load_settings can take them into account.
  settings_cpu_family = int32_t((cpu.signature >> 8) & 0xF);
  settings_memory_class = memory_class;
  load_settings();
  if (!setup_heaps()) return 0;
  init_game();
  check_key_bindings();
  // The family test needs a known processor; a signature of 0 keeps the routines already chosen.
  if (cpu.signature != 0 && ((cpu.signature >> 8) & 0xF) >= 6) select_triangle_routines(1);
  // From here on the steps use the settings, and the colour tables need both the chosen palette
  // and the texture page, so they are built after it.
  load_palette_file(settings.palette_choice, 0);
  SetRedbookVolume(settings.music_volume);
  SetSoundMasterVolume(settings.sound_volume);
  SetMusicMasterVolume(settings.sound_volume);
  init_random_offsets();
  setup_colour_tables(palette_buffer, texture_page);
  init_thing_tables();
  return 1;
}

// Undoes set-up, also one that stopped half way: the frees tolerate what was not loaded, and all
// pointers end up null so that set-up can run again.
void game_shutdown() {
  delete_is_running_key();
  KyMouseRemove();
  KyShutdownStub();
  KyScreenReset();
  set_text_font(nullptr);
  KyDataFreeAll(game_load_files);
  // The blocks pointed into the texture page just freed; a frame drawn before the
  // next set-up reads the blank page instead.
  for (uint8_t*& block : texture_blocks) block = nullptr;
  free_text_strings();
  // The audio library is closed while the sound heap still exists, because the open bank lies in
  // it.
  FreeAudio();
  // Gives up the whole library heap at once, which is why the lists below only have their pointers
  // cleared and are not freed record by record.
  KyMemReset();
  // Every block of the library heap is gone now; forget them.
  for (LoadRecord* list : {legal_load_files, game_load_files, mcga_load_files, vres256_load_files,
                           vres256_load_files_minimal, low_pointer_files, low_pointer_files_small,
                           high_pointer_files, high_pointer_files_small}) {
    for (LoadRecord* r = list; r->buffer; ++r) {
      *r->buffer = nullptr;
      if (r->end) *r->end = nullptr;
    }
  }
  // Heaps from a separate allocator are not part of the library heap and need freeing here.
  // Without one they are already gone, and freeing them again would release memory twice.
  if (heap_allocator) {
    free_sound_heap();
    free_graphics_heap_block();
  }
  sound_heap = nullptr;
  graphics_heap = nullptr;
  minimal_files_loaded = false;
}

// --- screen-mode switches -------------------------------------------------------------------

int set_screen_mode(int mode, int width, int height, const uint8_t* palette, int buffers, int direct) {
  const int result = KyScreenSetupMode(mode, width, height, palette, buffers, direct);
  // The text window follows the real size of the new screen, and keeps its old one when the mode
  // could not be set.
  if (result == 1) set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
  return result;
}

// Switches to the full game set of a mode: unload, load files, set the display, then rebuild the
// lens, sprites, font, pointer, windows and heap. After a failure the old set is already gone, so
// the caller cannot simply play on.
int setup_screen_mode(int mode) {
  int current = draw_state.mode_index;
  if (mode == current && !minimal_files_loaded) return 1;
  // The drawing flags are saved here and put back near the end, so the steps between cannot change
  // them for the player.
  uint16_t flags = draw_state.draw_flags;
  KyMouseSetSpriteAndHotspot(nullptr, 0, 0);
  // Read before the unloading, which clears it; the high display below needs to know whether the
  // front end was shown.
  bool was_minimal = minimal_files_loaded;
  bool changed = mode != current;
  if (!unload_current_mode(mode, true)) return 0;
  if (mode == MODE_320_200_8) {
    if (!load_mcga_files()) {
      report(__LINE__, "Load Mcga failed");
      return 0;
    }
    if (changed && set_screen_mode(MODE_320_200_8, 320, 200, palette_buffer, 2, 0) != 1) return 0;
    if (KyDataLoadAll(pointer_files(false)) != 0) report(__LINE__, "Unable to load pointer files");
    setup_pointer_sprites();
    set_metrics(640, 400, 2, 32, 8);
    reload_shown_map_picture();
  } else if (mode == MODE_640_480_8) {
    if (KyDataLoadAll(vres256_load_files) != 0) {
      report(__LINE__, "Unable to load vres256_load_files");
      tell_list_failure(vres256_load_files);
      return 0;
    }
    if (!loaded_sprite_sets_whole(game_sprite_lists, vres256_load_files)) return 0;
    // Coming from the front end the display is set even under the same mode number, since that
    // screen had 480 lines and play prefers 400.
    if ((changed || was_minimal) && !setup_high_display()) return 0;
    if (KyDataLoadAll(pointer_files(true)) != 0) report(__LINE__, "Unable to load pointer files");
    setup_pointer_sprites();
    set_metrics(640, 400, 1, 16, 16);
    reload_shown_map_picture();
  } else {
    report(__LINE__, "Unhandled Screen Mode (Setup)");
    return 0;
  }
  clear_and_show();
  eyelens_reinit(game.header.lens_kind_in_use);
  KySpriteSetupAll(game_sprite_lists);
  select_game_font();
  install_pointer();
  set_windows_from_metrics();
  // The pointer was just placed in the corner; this moves it to the middle, in scaled units: 640 /
  // 2 / 2 = 160 and 400 / 2 / 2 = 100 in the low mode, 320 and 200 in the high one.
  KyMouseSetPosition(screen_metrics.width / screen_metrics.scale / 2,
                     screen_metrics.height / screen_metrics.scale / 2);
  draw_state.draw_flags = flags;
  // The unloading freed the graphics heap, so a full mode needs a new one before anything is drawn
  // from it.
  if (!allocate_graphics_heap()) return 0;
  open_gaoler_data_file();
  return 1;
}

// Switches to the small set used outside play. It neither allocates a graphics heap nor opens the
// creature data, so play needs setup_screen_mode first.
int setup_screen_mode_minimal(int mode) {
  int current = draw_state.mode_index;
  if (mode == current && minimal_files_loaded) return 1;
  uint16_t flags = draw_state.draw_flags;
  bool changed = mode != current;
  if (!unload_current_mode(mode, false)) return 0;
  if (mode == MODE_320_200_8) {
    // Set before the load, so that after a failed or partial one the next switch frees this list
    // and not the full one.
    minimal_files_loaded = true;
    if (KyDataLoadAll(mcga_load_files_minimal) != 0) {
      report(__LINE__, "Unable to load mcga_load_files_minimal");
      return 0;
    }
    if (changed && set_screen_mode(MODE_320_200_8, 320, 200, palette_buffer, 2, 0) != 1) {
      report(__LINE__, "Unable to setup screen resolution");
      return 0;
    }
    set_metrics(640, 400, 2, 32, 8);
  } else if (mode == MODE_640_480_8) {
    minimal_files_loaded = true;
    // These files are read under the installation path. The setting stays until the failures have
    // been told, so the messages name the files as they were opened, and is then undone on success
    // and failure alike.
    use_install_path_for_files();
    const int failed = KyDataLoadAll(vres256_load_files_minimal);
    // the files are named as they were opened, under the installation path
    if (failed != 0) tell_list_failure(vres256_load_files_minimal);
    const bool whole = failed == 0 && loaded_sprite_sets_whole(frontend_sprite_lists, vres256_load_files_minimal);
    use_plain_file_names();
    if (failed != 0) report(__LINE__, "Unable to load vres256_load_files_minimal");
    // Stops before the display is touched when a font is missing or damaged.
    if (!whole) return 0;
    if (changed && set_screen_mode(MODE_640_480_8, 640, 480, palette_buffer, 1, 0) != 1) return 0;
    set_metrics(640, 480, 1, 16, 16);
    KySpriteSetupAll(frontend_sprite_lists);
  } else {
    report(__LINE__, "Unhandled Screen Mode (Setup)");
    return 0;
  }
  clear_and_show();
  install_pointer();
  set_windows_from_metrics();
  draw_state.draw_flags = flags;
  return 1;
}

// Gives the nth pointer sprite, or null when no set is loaded or n is outside it: a table of 60
// bytes accepts 0 to 9. The result points into the loaded table and is stale after the next mode
// switch.
const Sprite* pointer_set_sprite(int n) {
  if (!pointer_table || !pointer_table_end || n < 0) return nullptr;
  const int64_t count = (pointer_table_end - pointer_table) / int64_t(sizeof(Sprite));
  return n < count ? reinterpret_cast<const Sprite*>(pointer_table) + n : nullptr;
}
