#pragma once
// Level files: the map, columns, slab kinds and owners, lights, action points, things,
// texture set, floor variants and script of one level, and the shared map data (cube
// table, texture animation, slab set) that turns slab kinds into columns. Every file
// may be packed. Nothing read from a file is trusted: counts are clamped to their
// tables, every index is range-checked, a bad record is skipped with a report, and no
// read passes the end of the data read.
#include <cstdint>
#include <string>
#include <vector>

// The files of one level, in the order the loader reads them.
enum LevelFileKind : int {
  kLevelDat,  // cell columns, 65,536 s16
  kLevelFlg,  // cell flags, 65,536 u16
  kLevelClm,  // columns
  kLevelLgt,  // lights
  kLevelOwn,  // slab owners, one byte per cell
  kLevelWib,  // wibble classes, one byte per cell
  kLevelInf,  // texture set number, one byte
  kLevelApt,  // action points
  kLevelSlb,  // slab kinds, 7,225 u16
  kLevelTng,  // things
  kLevelTxt,  // the script
  kLevelWlb,  // floor variants, 7,225 bytes
  kLevelFileKinds
};

inline constexpr uint32_t kLevelDatBytes = 65536 * 2;
inline constexpr uint32_t kLevelCellBytes = 65536;
inline constexpr uint32_t kLevelSlbBytes = 7225 * 2;
inline constexpr uint32_t kLevelWlbBytes = 7225;
inline constexpr uint32_t kLevelClmRecord = 24;
inline constexpr uint32_t kLevelLgtRecord = 20;
inline constexpr uint32_t kLevelAptRecord = 8;
inline constexpr uint32_t kLevelTngRecord = 21;
inline constexpr int kLevelMaxLights = 399;
inline constexpr int kLevelMaxActionPoints = 31;
inline constexpr int kLevelMaxThings = 2046;
inline constexpr int kSlabSetColumns = 2048;
inline constexpr int kSlabSetVariants = 1304;
// The longest level file read; the scripts and record files of real levels are far
// shorter.
inline constexpr uint32_t kLevelFileMaxBytes = 1u << 20;

// The bytes of a level's files as read (unpacked), with which of them were there.
struct LevelFileSet {
  int32_t level = 0;
  bool present[kLevelFileKinds] = {};
  std::vector<uint8_t> bytes[kLevelFileKinds];
};

// "MAP%05d.dat" and so on (the slab, script and floor-variant files in lower case).
std::string level_file_name(const std::string& directory, int kind, int32_t level);
// The LEVELS directory under the installation path.
std::string level_directory();
// The DATA directory under the program directory.
std::string shared_data_directory();

// Reads every file of the level that exists (through KyFileLoad, so packed or plain).
// A file that exists but cannot be read or unpacked is reported and left absent.
void read_level_file_set(const std::string& directory, int32_t level, LevelFileSet& set);
// True when the level can start: the map, columns, slab kinds, things and script are
// there and the files of fixed size have their size. Each fault is reported.
bool level_file_set_usable(const LevelFileSet& set);

// The level loader over files already read: true when the map was loaded. The level
// start reads and checks the whole set first (kernel/level_start.h), so a level that
// cannot start is refused before anything of the running game is torn down.
bool load_level_map_from(const LevelFileSet& set);

// The steps of the loader, each over the bytes of its file.
void load_map_cells(const std::vector<uint8_t>& dat);
void load_cell_flags(const std::vector<uint8_t>& flg);
void load_columns(const std::vector<uint8_t>& clm);
void load_lights(const std::vector<uint8_t>& lgt);
void load_slab_owners(const std::vector<uint8_t>& own);
void load_wibble(const std::vector<uint8_t>& wib);
int load_action_points(const std::vector<uint8_t>& apt);
void load_slab_kinds(const std::vector<uint8_t>& slb, const LevelFileSet* set);
void load_things(const std::vector<uint8_t>& tng);

// The shared map data of the DATA directory.
int load_cube_data();
int load_texture_animation();
// The texture set's attribute file for the level's texture set; 1 when read.
int load_texture_set_file();
// SLABS.CLM, SLABS.DAT and SLABS.TNG: read with every level.
void load_slab_set();
// The slab set over bytes in memory (an empty vector stands for a missing file).
void load_slab_set_from(const std::vector<uint8_t>& clm, const std::vector<uint8_t>& dat,
                        const std::vector<uint8_t>& tng);

// The level script: 1 when it was read (also with reported faults), 0 when it cannot
// be read. A shared game (network, recorded or replayed) seeds the script's RANDOM
// from the level number.
int load_level_script_from(const std::vector<uint8_t>* text, int32_t level, bool shared_game);
// Applies the script's SWAP_CREATURE lines before anything else of the level is set up.
void prescan_script_swap_creature_from(const std::vector<uint8_t>& text);

// The texture set number of the level (saved with games).
uint8_t level_texture_set();

// Reads a whole file, packed or plain, of at most max_bytes unpacked bytes; false when
// it is missing, too long or cannot be unpacked.
bool read_whole_file(const std::string& name, uint32_t max_bytes, std::vector<uint8_t>& out);
