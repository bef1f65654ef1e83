#pragma once
// Synthetic shared map data (cube table, slab set, slab object set, texture
// animation) and an ASCII-art map builder that writes a level's slabs, cells and
// columns straight into a GameStructure.
#include <string>
#include <utility>
#include <vector>

#include "core/GameStructure.h"

namespace datakit {

// Marker columns carry kMarkerTextureBase + entry as their floor texture.
inline constexpr int kMarkerTextureBase = 1000;

// The temple's slab-set entry for a slab with temple all around: its pool, one pool
// cube on each cell. The ASCII maps draw the plain temple floor with 'M' and the pool
// with 'O'.
inline constexpr int kTemplePoolEntry = 32 * 28 + 27;
inline constexpr int kTemplePlainEntry = 32 * 28;

enum class SlabSetMode {
  kPlain,    // one column per kind and cell row, shared between entries
  kMarkers,  // every entry has its own column, so a cell tells the entry it received
};

struct SlabSetData {
  std::vector<Column> columns;         // SLABS.CLM records; record 0 unused
  std::vector<SlabSetEntry> entries;   // SLABS.DAT: -k names record k
};

// The tests' cube table: cube k has top texture k, its sides codes of k.
std::vector<CubeKind> make_cube_table();
// The demo's: every cube drawn in its material's blocks of the kit's texture pages.
std::vector<CubeKind> make_art_cube_table();
// Liquid floors take the top texture of their cube kind in `cubes`.
SlabSetData make_slab_set(SlabSetMode mode, const std::vector<CubeKind>& cubes);
SlabObjectSet make_slab_object_set();
// Sorts records by entry and fills the per-entry first-record index.
SlabObjectSet make_slab_object_set(std::vector<SlabObjectRecord> records);
std::vector<uint16_t> make_texture_animation();

// The file images as the game reads them.
std::vector<uint8_t> cube_file(const std::vector<CubeKind>& cubes);
std::vector<uint8_t> slab_set_file(const SlabSetData& set);     // SLABS.DAT
std::vector<uint8_t> slab_columns_file(const SlabSetData& set); // SLABS.CLM
std::vector<uint8_t> slab_object_file(const SlabObjectSet& set); // SLABS.TNG
std::vector<uint8_t> texture_animation_file(const std::vector<uint16_t>& table);

// Writes the demo's Cube.dat, tmapanim.dat, SLABS.DAT, SLABS.CLM and SLABS.TNG into dir.
// Returns an empty string on success, else what failed.
std::string write_shared_map_data(const std::string& dir, SlabSetMode mode = SlabSetMode::kPlain);

// Puts the tables into the structure the way the loaders leave them: the cube table
// and its lookup, the slab set's columns as permanent columns with the entries
// pointing at them, and the object set.
void install_cube_table(GameStructure& g, const std::vector<CubeKind>& cubes);
void install_slab_set(GameStructure& g, const SlabSetData& set);
void install_slab_object_set(GameStructure& g, const SlabObjectSet& set);
// All of the above with the default content.
void install_shared_map_data(GameStructure& g, SlabSetMode mode = SlabSetMode::kPlain);
// The same over a given cube table: a level written beside the demo's Cube.dat must
// build its liquid floors from that table, or the game reads no lava or water there.
void install_shared_map_data(GameStructure& g, const std::vector<CubeKind>& cubes,
                             SlabSetMode mode = SlabSetMode::kPlain);

// Slab kind of an ASCII map character, or -1.
//   #  rock 0      $ gold 1       . earth 2      : earth 3      w wall 4
//   W  wall 6      _ dug floor 10 c claimed 11   ~ water 13     = lava 12
//   E  entrance 14 T treasure 16  t its wall 17  R library 18  P prison 20
//   X  torture 22  A training 24  H heart 26     K workshop 28  S scavenger 30
//   M  temple 32   O its pool 32  Y graveyard 34 F hatchery 36
//   L  lair 38     Q barracks 40  D door 43      B bridge 51    g gold 52
//   G  guard post 53
int slab_kind_for_char(char c);

// Writes the slab kinds and owners (digits 0..5 in owner_rows, anything else
// neutral) from the top-left slab on, every cell's column from the kind's own
// slab-set entry (k*28+27, or the first frame of an animating kind) with use counts,
// the cell flags, wibble and slab health. Slabs the rows do not cover are rock.
// Installs the default shared data first when the slab set is empty.
// Returns an empty string on success, else what was wrong with the rows.
std::string build_ascii_map(GameStructure& g, const std::vector<std::string>& rows,
                            const std::vector<std::string>& owner_rows = {});

// Stacks `cubes` more of each slab's floor cube on it ({x, y} slabs of the map in the
// structure): one cube makes a wall low enough to see over, two a floor whose ceiling
// beside a wall is low.
void raise_floor_slabs(const std::vector<std::pair<int, int>>& slabs, int cubes);

// A busy full-size level for stress runs: rock border, earth with gold seams, claimed
// floor, treasure rooms and walls; and owner rows that give each quarter of the map
// to one of players 0 to 3.
std::vector<std::string> busy_level_rows();
std::vector<std::string> quartered_owner_rows();

// The slab-set entry a cell received, read back from a marker column; -1 otherwise.
int slab_set_entry_of_cell(const GameStructure& g, int x, int y);

// Seed inputs of the slab placement fuzzer: {name, bytes}. Each is a patch count,
// patches of {region, u16 offset, value} and placements of {kind, x, y, owner, extra}.
std::vector<std::pair<std::string, std::vector<uint8_t>>> slab_placement_fuzz_seeds();

}  // namespace datakit
