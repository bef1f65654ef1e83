#pragma once
// Start-up and shutdown of the game: the processor and memory facts, the legal and
// loading screens, the language text, the data-file sets of each screen mode, the
// graphics and sound heaps, and the screen-mode switches the front end and the
// in-game options call later.
#include <cstdint>

#include "host/system.h"
#include "platform/Kydata.h"
#include "programs/variant.h"

struct CpuInfo {
  uint32_t signature;  // the family is bits 8 to 11
  uint32_t features;
  uint32_t has_time_stamp_counter;
  char vendor[13];
};

inline constexpr int kTextStringCount = 952;
// The language text and the level list, each build under its own name.
inline constexpr const char* kLanguageTextFile = variant::kExpansion ? "DATA/XP1TEXT.DAT" : "DATA/TEXT.DAT";
inline constexpr const char* kLevelListFile = variant::kExpansion ? "LEVELS/XP1LEV.TXT" : "LEVELS/LEVELS.TXT";
inline constexpr uint32_t kHeapStep = 16384;
inline constexpr uint32_t kSmallestHeap = 524288;
inline constexpr int kSoundSampleFormat = 1622;

// --- program-wide values --------------------------------------------------------------

extern int32_t memory_class;  // 8, 16, 24 or 32 (MB)
extern float moon_phase;      // -1 new moon, 0 full moon, +1 next new moon
extern const char* text_strings[kTextStringCount];
extern uint8_t* text_buffer;
extern uint8_t* sound_heap;
extern uint32_t sound_heap_size;
extern uint8_t* graphics_heap;
// data\creature.tab as loaded with the game's files.
extern uint8_t* creature_table;
extern uint8_t* creature_table_end;
extern uint32_t graphics_heap_size_bytes;
extern bool minimal_files_loaded;

// The buffers the data-file lists fill.
extern uint8_t* palette_buffer;  // the current palette, 768 bytes
// The special palettes of the game's load list, 768 bytes each when loaded.
extern uint8_t* blue_palette;
extern uint8_t* red_palette;
extern uint8_t* lightning_palette;
extern uint8_t* dog_palette;
extern uint8_t* vampire_palette;
extern uint8_t* scratch_buffer;  // 65,536 bytes
extern uint8_t* texture_page;
extern uint8_t* front_end_backup_palette;
extern uint8_t* big_screen_buffer;  // "*B_SCREEN", 640 x 480
// The sprite sets of the current screen mode: the GUI set, the panel set, the panel
// font, and the front end's four fonts (table and data start and end of each).
extern uint8_t *gui_table, *gui_table_end, *gui_data, *gui_data_end;
extern uint8_t *gui2_table, *gui2_table_end, *gui2_data, *gui2_data_end;
extern uint8_t *font_table, *font_table_end, *font_data, *font_data_end;
// The slab picture of the screen mode: the 64 x 64 texture behind the GUI's boxes
// (start and end of what was read).
extern uint8_t *slab_data, *slab_data_end;
extern uint8_t* frontfont_table[4];
extern uint8_t* frontfont_table_end[4];

// Screen metrics set by the mode switches.
struct ScreenMetrics {
  int32_t width;
  int32_t height;
  int32_t scale;  // 2 in the 320 x 200 mode, 1 in the high modes
  int32_t text_metric_a;
  int32_t text_metric_b;
};
extern ScreenMetrics screen_metrics;

extern LoadRecord legal_load_files[];
extern LoadRecord game_load_files[];
extern LoadRecord mcga_load_files[];
extern LoadRecord vres256_load_files[];
extern LoadRecord vres256_load_files_minimal[];
extern LoadRecord mcga_load_files_minimal[];

// --- operations -------------------------------------------------------------------------

int game_setup();
void game_shutdown();

void detect_cpu(CpuInfo* info);

// The memory class of a machine with this much physical memory.
int32_t memory_class_for(uint64_t physical_bytes);
uint32_t graphics_heap_size(int32_t memory_class);

float get_moon_phase();
// The phase at a local date and time; the same rules as get_moon_phase.
float moon_phase_at(const host::LocalDateTime& when);

void init_sound_options();
int setup_heaps();
int setup_game_data();
int load_mcga_files();
void show_loading_screen();
// Shows the legal picture until its time is up or a key or click ends it; 0 when the
// picture or its palette cannot be loaded.
int show_legal_screen();
// Loads the language text into its buffer and fills text_strings; 0 when the file
// cannot be read (the strings are then all empty).
int load_text_strings();
void free_text_strings();
// Points text_strings at the NUL-terminated strings of text[0 .. length); the byte at
// text[length] must be 0 (it ends a last string without a terminator). Strings past
// the end are empty.
void fill_text_strings(const uint8_t* text, int32_t length);

int setup_screen_mode(int mode);
int setup_screen_mode_minimal(int mode);
// KyScreenSetupMode, and on success (1) the text window made the whole new screen.
int set_screen_mode(int mode, int width, int height, const uint8_t* palette, int buffers, int direct);

// The running marker is kept nowhere: nothing reads it.
void set_is_running_key();
void delete_is_running_key();

// Allocation of the heaps; tests replace it to see what is asked and to refuse.
struct HeapAllocator {
  void* (*allocate)(uint32_t size);
  void (*release)(void* block);
};
void set_heap_allocator(const HeapAllocator* allocator);  // null: the library heap

struct Sprite;
// Sprite n of the pointer set loaded with the screen mode, or none.
const Sprite* pointer_set_sprite(int n);
