// Puts synthetic shared map data into a GameStructure and builds levels from ASCII art.
#include "tools/datakit/map_builder.h"

#include <algorithm>
#include <random>

#include "core/GameStructure.h"
#include "core/player.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace datakit {

namespace {

bool slab_set_installed(const GameStructure& g) {
  for (const SlabSetEntry& e : g.map_drawing.slab_set)
    for (int j = 0; j < 9; ++j)
      if (e.refs[j] != 0) return true;
  return false;
}

// Kinds below kFirstAnimatingSlab own 28 entries each and the last is taken: earth, kind 2, gives
// 2 * 28 + 27 = 83. From there on kinds lie 8 entries apart and the first is taken.
int standard_entry(int kind) {
  return kind >= kFirstAnimatingSlab ? 840 + 8 * kind : kind * 28 + 27;
}

// The entry an ASCII slab draws: a temple's standard entry is its pool, so a plain
// temple slab takes another of its entries.
int ascii_entry(char c, int kind) {
  if (c == 'O') return kTemplePoolEntry;
  if (c == 'M') return kTemplePlainEntry;
  return standard_entry(kind);
}

}  // namespace

// Surplus cubes are dropped, and a short table leaves the later kinds as they were.
// init_cube_lookup takes no structure, so it runs only for the game's own.
void install_cube_table(GameStructure& g, const std::vector<CubeKind>& cubes) {
  const size_t n = std::min<size_t>(cubes.size(), kCubeKinds);
  std::copy_n(cubes.begin(), n, g.cube_kinds);
  if (&g == &game) init_cube_lookup();
}

// As the level loader does it: every referenced record becomes a permanent column.
void install_slab_set(GameStructure& g, const SlabSetData& set) {
  // Maps a record number to its column slot. 0 means none, so a record that gets no slot turns its
  // references into 0.
  std::vector<int16_t> index_of(set.columns.size(), 0);
  for (size_t k = 1; k < set.columns.size() && k < kColumnSlots; ++k) {
    Column c = set.columns[k];
    c.use_count = 0;
    column_update_solid_mask(c);
    // An equal column is shared before a new slot is taken. Neither call is told the structure, so
    // for any other g the index stays 0 and so do all references.
    uint16_t index = &g == &game ? find_matching_column(c) : 0;
    if (index == 0) index = &g == &game ? column_allocate(c) : 0;
    if (index == 0) continue;
    g.columns[index].height_bits = static_cast<uint8_t>(g.columns[index].height_bits | kColumnPermanent);
    index_of[k] = static_cast<int16_t>(index);
  }
  const size_t n = std::min<size_t>(set.entries.size(), kSlabSetEntries);
  for (size_t e = 0; e < n; ++e)
    for (int j = 0; j < 9; ++j) {
      const int16_t ref = set.entries[e].refs[j];
      // Reference -5 names record 5; if that record went to slot 12, the entry stores -12. A
      // positive reference becomes a huge k here, and the ref < 0 test below turns it into 0.
      const size_t k = static_cast<size_t>(-static_cast<int>(ref));
      g.map_drawing.slab_set[e].refs[j] =
          ref < 0 && k < index_of.size() ? static_cast<int16_t>(-index_of[k]) : 0;
    }
}

void install_slab_object_set(GameStructure& g, const SlabObjectSet& set) {
  g.map_drawing.slab_objects = set;
}

void install_shared_map_data(GameStructure& g, SlabSetMode mode) {
  install_shared_map_data(g, make_cube_table(), mode);
}

void install_shared_map_data(GameStructure& g, const std::vector<CubeKind>& cubes, SlabSetMode mode) {
  install_cube_table(g, cubes);
  install_slab_set(g, make_slab_set(mode, cubes));
  install_slab_object_set(g, make_slab_object_set());
}

// Rock is 0, so an unknown character has to be -1. 'M' and 'O' share kind 32 and part only in
// ascii_entry.
int slab_kind_for_char(char c) {
  switch (c) {
    case '#': return 0;
    case '$': return 1;
    case '.': return 2;
    case ':': return 3;
    case 'w': return 4;
    case 'W': return 6;
    case '_': return 10;
    case 'c': return 11;
    case '~': return kSlabWater;
    case '=': return kSlabLava;
    case 'E': return 14;
    case 'T': return 16;
    case 't': return 17;
    case 'R': return 18;
    case 'P': return 20;
    case 'X': return 22;
    case 'A': return 24;
    case 'H': return 26;
    case 'K': return 28;
    case 'S': return 30;
    case 'M': return 32;
    case 'O': return 32;
    case 'Y': return 34;
    case 'F': return 36;
    case 'L': return 38;
    case 'Q': return 40;
    case 'D': return 43;  // a wooden door between walls east and west, as the kit's doors stand
    case 'B': return 51;
    case 'g': return 52;
    case 'G': return 53;
    default: return -1;
  }
}

std::string build_ascii_map(GameStructure& g, const std::vector<std::string>& rows,
                            const std::vector<std::string>& owner_rows) {
  // slab_at, map_element_at and column_at are given no structure, so another g would not be the
  // one written. Every refusal comes before the first write to the map, which a bad set of rows
  // therefore leaves as it was.
  if (&g != &game) return "the map builder works on the game structure only";
  if (rows.size() > static_cast<size_t>(kSlabsPerSide)) return "more than 85 rows";
  for (size_t y = 0; y < rows.size(); ++y) {
    if (rows[y].size() > static_cast<size_t>(kSlabsPerSide))
      return "row " + std::to_string(y) + " is longer than 85 slabs";
    for (char c : rows[y])
      if (slab_kind_for_char(c) < 0)
        return "row " + std::to_string(y) + " has an unknown slab '" + std::string(1, c) + "'";
  }
  // The cells below take their columns from this set; with an empty one each would get column 0.
  if (!slab_set_installed(g)) install_shared_map_data(g);

  for (int sy = 0; sy < kSlabsPerSide; ++sy)
    for (int sx = 0; sx < kSlabsPerSide; ++sx) {
      const size_t y = static_cast<size_t>(sy);
      const size_t x = static_cast<size_t>(sx);
      const char c = y < rows.size() && x < rows[y].size() ? rows[y][x] : '#';
      const int kind = slab_kind_for_char(c);
      int owner = kNeutralPlayer;
      // A short or absent owner row is no error: its slabs stay neutral, as they do for a
      // character outside '0' to '5'.
      if (y < owner_rows.size() && x < owner_rows[y].size() && owner_rows[y][x] >= '0' &&
          owner_rows[y][x] <= '5')
        owner = owner_rows[y][x] - '0';
      SlabMap& s = slab_at(sx, sy);
      s.slab = static_cast<uint8_t>(kind);
      s.owner = static_cast<uint8_t>(owner);
      s.room = 0;
      s.next_slab = 0;
      s.health = slab_health_for_kind(kind);
      const SlabAttributes& attr = slab_kind_attributes(kind);
      const SlabSetEntry& entry = g.map_drawing.slab_set[ascii_entry(c, kind)];
      for (int j = 0; j < 9; ++j) {
        // j counts cells row by row: j = 5 in slab (2, 1) is cell (8, 4).
        const int cx = 3 * sx + j % 3;
        const int cy = 3 * sy + j / 3;
        const uint32_t index = static_cast<uint32_t>(-entry.refs[j]) & 0x7FF;
        MapElement& m = map_element_at(cx, cy);
        // The old column must be found before the cell is pointed elsewhere. Releasing it here and
        // counting the new one below keeps the counts right when one map is built over another;
        // the test stops a count of 0 from wrapping to 65535.
        Column& old = column_at(map_column_index(m));
        if (old.use_count > 0) old.use_count = static_cast<uint16_t>(old.use_count - 1);
        map_set_column_index(m, index);
        Column& c = column_at(index);
        c.use_count = static_cast<uint16_t>(c.use_count + 1);
        const bool tall = column_first_empty_level(c) > attr.tall_threshold;
        m.flags = static_cast<uint8_t>((tall ? attr.tall_flags : attr.low_flags) & 0xFF);
        map_set_wibble(m, attr.wibble);
      }
    }
  return "";
}

// x and y are cells, wrapped to 0..255. A floor texture of 1083 gives entry 83, while 999 lies
// below the base and gives -1.
int slab_set_entry_of_cell(const GameStructure& g, int x, int y) {
  const MapElement& m = g.map[((y & 0xFF) << 8) | (x & 0xFF)];
  const int texture = g.columns[m.data & 0x7FF].floor_texture;
  const int entry = texture - kMarkerTextureBase;
  return entry >= 0 && entry < kSlabSetEntries ? entry : -1;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> slab_placement_fuzz_seeds() {
  using Bytes = std::vector<uint8_t>;
  auto place = [](Bytes& b, int kind, int x, int y, int owner, int extra) {
    for (int v : {kind, x, y, owner, extra}) b.push_back(static_cast<uint8_t>(v));
  };
  std::vector<std::pair<std::string, Bytes>> seeds;
  Bytes plain{0};
  place(plain, 11, 6, 6, 0, 0);
  place(plain, 2, 9, 6, 5, 0);
  place(plain, 16, 3, 3, 0, 0);
  seeds.emplace_back("place_plain", plain);
  Bytes animating{0};
  place(animating, 51, 6, 3, 0, 0);
  place(animating, 44, 6, 6, 0, 3);
  place(animating, 20, 1, 1, 0, 0);
  seeds.emplace_back("place_animating", animating);
  // A positive and a far negative column reference, and a slab kind of 99.
  Bytes bad_set{3, 0, 0x3E, 0x00, 0x05, 0, 0x3F, 0x00, 0x80, 1, 0x2C, 0x00, 0x63};
  place(bad_set, 10, 6, 6, 5, 0);
  place(bad_set, 11, 9, 6, 0, 0);
  seeds.emplace_back("bad_slab_set", bad_set);
  // The object set's record count raised past its records.
  Bytes bad_objects{2, 0, 0xB0, 0x5B, 0x07, 0, 0xB1, 0x5B, 0x00};
  place(bad_objects, 26, 6, 3, 0, 0);
  place(bad_objects, 10, 6, 6, 0, 0);
  seeds.emplace_back("bad_objects", bad_objects);
  // Positions at the limit of a byte and in the first corner, with an owner of 7, above the 0 to 5
  // that owner rows use.
  Bytes edges{0};
  place(edges, 11, 255, 255, 7, 0);
  place(edges, 4, 0, 0, 0, 1);
  place(edges, 53, 254, 2, 0, 8);
  seeds.emplace_back("edges", edges);
  return seeds;
}

std::vector<std::string> busy_level_rows() {
  std::vector<std::string> rows(kSlabsPerSide, std::string(kSlabsPerSide, '.'));
  // A fixed seed, with an engine whose output the C++ standard fixes, gives the same level on each
  // run.
  std::mt19937 rng(7);
  for (int y = 0; y < kSlabsPerSide; ++y)
    for (int x = 0; x < kSlabsPerSide; ++x) {
      char& c = rows[y][x];
      // The order decides: border, then gold, then blocks of 6 x 6 slabs. A block with x / 6 + y /
      // 6 = 6 meets both block tests and becomes a walled room, as that test comes first.
      if (x == 0 || y == 0 || x == 84 || y == 84) c = '#';
      else if (rng() % 11 == 0) c = '$';
      else if ((x / 6 + y / 6) % 3 == 0) c = (x % 6 == 0 || y % 6 == 0) ? 'w' : 'c';
      else if ((x / 6 + y / 6) % 5 == 1) c = 'T';
    }
  return rows;
}

std::vector<std::string> quartered_owner_rows() {
  std::vector<std::string> rows(kSlabsPerSide, std::string(kSlabsPerSide, '5'));
  // 85 does not halve evenly: columns 0 to 42 give 0 and 43 to 84 give 1, and rows likewise, so
  // slab (50, 60) gets 1 + 2 = '3'.
  for (int y = 0; y < kSlabsPerSide; ++y)
    for (int x = 0; x < kSlabsPerSide; ++x) rows[y][x] = static_cast<char>('0' + (x / 43) + 2 * (y / 43));
  return rows;
}

void raise_floor_slabs(const std::vector<std::pair<int, int>>& slabs, int cubes) {
  for (const auto& [sx, sy] : slabs)
    for (int j = 0; j < 9; ++j) {
      const int x = 3 * sx + j % 3;
      const int y = 3 * sy + j / 3;
      // Works on a copy, since other cells may share the column. Clearing use_count and
      // height_bits drops what belonged to the old column, its permanent mark included, before the
      // derived fields are worked out again.
      Column raised = column_at(map_column_index(map_element_at(x, y)));
      raised.use_count = 0;
      raised.height_bits = 0;
      // With cubes = 2, levels 1 and 2 repeat the cube of level 0 and higher levels stay as they
      // were. cubes must be a valid index into the column's cubes.
      for (int level = 1; level <= cubes; ++level) raised.cubes[level] = raised.cubes[0];
      column_update_derived(raised);
      set_cell_column(raised, x, y);
    }
}

}  // namespace datakit
