// The synthetic shared map data: cube kinds, the slab set with its columns, the
// slab object set and the texture animation table.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/datakit/texture_art.h"
#include "core/records/slab_map.h"
#include "tools/datakit/map_builder.h"
#include "world/COLUMN.h"

namespace datakit {

namespace {

// Cube kinds the synthetic columns are built of.
constexpr uint16_t kRockCube = 1;
constexpr uint16_t kEarthCube = 2;
constexpr uint16_t kGoldCube = 3;
constexpr uint16_t kWallCube = 10;      // 10..18 by kind
constexpr uint16_t kFloorCube = 20;
constexpr uint16_t kWaterCube = 39;
constexpr uint16_t kLavaCube = 40;
constexpr uint16_t kRoomFloorCube = 100;  // + kind
constexpr uint16_t kDoorCube = 300;       // + kind
constexpr uint16_t kClaimedCube = 192;    // owner-coloured group 7
constexpr uint16_t kRoomWallCubes[4] = {160, 161, 162, 382};  // owner-coloured groups 1-4
constexpr uint16_t kPoolCube = 294;       // + cell of the slab: the temple pool

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

template <typename T>
void put_record(std::vector<uint8_t>& out, const T& record) {
  const auto* b = reinterpret_cast<const uint8_t*>(&record);
  out.insert(out.end(), b, b + sizeof record);
}

Column column_of(std::initializer_list<uint16_t> cubes, uint16_t floor_texture) {
  Column c{};
  int level = 0;
  for (uint16_t cube : cubes) c.cubes[level++] = cube;
  c.floor_texture = floor_texture;
  column_update_derived(c);
  return c;
}

// Slab kind that owns an entry, and the animation frame of an animating kind's entry.
int kind_of_entry(int entry) { return entry < 1176 ? entry / 28 : (entry - 840) / 8; }
int frame_of_entry(int entry) { return entry < 1176 ? 0 : (entry - 840) % 8; }

// A door's opening in 256ths of a cube level reaches 768 (frame 3) when fully open.
constexpr int kDoorOpenFrame = 3;

// The column of a kind at cell position j (0..8). Liquids have no cubes: their floor
// shows the top of their cube kind, which also tells the game what lies there.
Column plain_column(int kind, int frame, int j, const std::vector<CubeKind>& cubes) {
  if (kind == 0 || kind == 50 || kind >= 54) return column_of({kRockCube, kRockCube, kRockCube, kRockCube, kRockCube}, 1);
  if (kind == 1 || kind == 52) return column_of({kRockCube, kGoldCube, kGoldCube, kGoldCube, kGoldCube}, 1);
  if (kind == 2 || kind == 3) return column_of({kEarthCube, kEarthCube, kEarthCube, kEarthCube, kEarthCube}, 1);
  if (kind >= 4 && kind <= 9) {
    const uint16_t wall = static_cast<uint16_t>(kWallCube + kind - 4);
    return column_of({kRockCube, wall, wall, wall, kRoomWallCubes[3]}, 1);
  }
  if (kind == 10) return column_of({kFloorCube}, 1);
  if (kind == 11) return column_of({kClaimedCube}, 1);
  if (kind == kSlabWater) return column_of({}, cubes[kWaterCube].textures[4]);
  if (kind == kSlabLava) return column_of({}, cubes[kLavaCube].textures[4]);
  if (kind >= 14 && kind <= 41 && kind % 2 == 0)
    return column_of({static_cast<uint16_t>(kRoomFloorCube + kind)}, 1);
  if (kind >= 15 && kind <= 41)
    return column_of({kRockCube, kRoomWallCubes[0], kRoomWallCubes[1], kRoomWallCubes[2],
                      kRoomWallCubes[3]}, 1);
  if (kind >= 42 && kind <= 49) {
    // Closed doors stand in the middle row of the slab, open air above the frame. The
    // door stays whole (a solid door cell) until it is fully open, when only the floor
    // is left, so a creature waits at the door rather than walking round it.
    if (j >= 3 && j <= 5 && frame < kDoorOpenFrame) {
      const uint16_t door = static_cast<uint16_t>(kDoorCube + kind);
      return column_of({kFloorCube, door, door, door, door}, 1);
    }
    return column_of({kFloorCube}, 1);
  }
  return column_of({static_cast<uint16_t>(kRoomFloorCube + kind)}, 1);  // 51, 53
}

bool same_column(const Column& a, const Column& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Index of an equal record of the table, adding one when there is none.
int16_t column_record(std::vector<Column>& columns, const Column& c) {
  for (size_t k = 1; k < columns.size(); ++k)
    if (same_column(columns[k], c)) return static_cast<int16_t>(k);
  columns.push_back(c);
  return static_cast<int16_t>(columns.size() - 1);
}

std::string write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good() ? "" : "cannot write " + path.string();
}

}  // namespace

std::vector<CubeKind> make_cube_table() {
  std::vector<CubeKind> cubes(kCubeKinds);
  for (int k = 1; k < kCubeKinds; ++k)
    for (int face = 0; face < 9; ++face)
      cubes[k].textures[face] = static_cast<uint16_t>(face == 4 ? k : (k * 7 + face) % 544);
  return cubes;
}

namespace {

// A cube of one material on its sides and another on top; `variant` picks the blocks.
CubeKind material_cube(const char* sides, const char* top, int variant) {
  CubeKind c{};
  for (int face = 0; face < 4; ++face) c.textures[face] = material_texture(sides, variant + face);
  c.textures[4] = material_texture(top, variant);
  c.textures[5] = material_texture(sides, variant + 4);
  return c;
}

}  // namespace

std::vector<CubeKind> make_art_cube_table() {
  std::vector<CubeKind> cubes(kCubeKinds);
  for (int k = 1; k < kCubeKinds; ++k) cubes[k] = material_cube("rock fill", "rock fill", k);
  cubes[kRockCube] = material_cube("rock", "rock", 0);
  cubes[kEarthCube] = material_cube("earth", "earth", 0);
  cubes[kGoldCube] = material_cube("gold", "gold", 0);
  cubes[kFloorCube] = material_cube("earth", "earth", 3);
  cubes[kWaterCube] = material_cube("water", "water", 0);
  cubes[kLavaCube] = material_cube("lava", "lava", 0);
  constexpr int kPaleBlock = 4;  // the claimed materials' pale block
  for (int k = 0; k < 9; ++k) cubes[kWallCube + k] = material_cube("claimed wall", "rock", kPaleBlock);
  for (int kind = 0; kind < 64; ++kind) cubes[kRoomFloorCube + kind] = material_cube("earth", "room floors", kind / 2);
  for (int kind = 42; kind <= 49; ++kind) cubes[kDoorCube + kind] = material_cube("room floors", "room floors", 0);
  for (int j = 0; j < 9; ++j) cubes[kPoolCube + j] = material_cube("room floors", "water", j);
  // Owned cubes in their owner's colour: claimed floors, and walls with their capstones.
  for (int group = 1; group < kCubeColourGroups; ++group)
    for (int owner = 0; owner < 6; ++owner) {
      const bool floor = group == 7;
      CubeKind c{};
      for (int face = 0; face < 6; ++face) c.textures[face] = material_texture("claimed wall", owner);
      c.textures[4] = floor ? material_texture("claimed floor", owner) : material_texture("wall top", owner);
      cubes[owner_cube_table[group][owner]] = c;
    }
  return cubes;
}

SlabSetData make_slab_set(SlabSetMode mode, const std::vector<CubeKind>& cubes) {
  SlabSetData set;
  set.columns.resize(1);  // record 0 is not used
  set.entries.resize(kSlabSetEntries);
  for (int e = 0; e < kSlabSetEntries; ++e) {
    const int kind = kind_of_entry(e);
    for (int j = 0; j < 9; ++j) {
      Column c = e == kTemplePoolEntry ? column_of({static_cast<uint16_t>(kPoolCube + j)}, 1)
                                       : plain_column(kind, frame_of_entry(e), j, cubes);
      if (mode == SlabSetMode::kMarkers) c.floor_texture = static_cast<uint16_t>(kMarkerTextureBase + e);
      set.entries[e].refs[j] = static_cast<int16_t>(-column_record(set.columns, c));
    }
  }
  return set;
}

SlabObjectSet make_slab_object_set(std::vector<SlabObjectRecord> records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const SlabObjectRecord& a, const SlabObjectRecord& b) { return a.entry < b.entry; });
  if (records.size() > kSlabObjectRecords) records.resize(kSlabObjectRecords);
  SlabObjectSet set{};
  set.count = static_cast<uint16_t>(records.size());
  for (int e = 0; e < kSlabSetEntries; ++e) set.first_of_entry[e] = 0xFFFF;
  for (size_t i = 0; i < records.size(); ++i) {
    set.records[i] = records[i];
    const int e = records[i].entry;
    if (e >= 0 && e < kSlabSetEntries && set.first_of_entry[e] == 0xFFFF)
      set.first_of_entry[e] = static_cast<uint16_t>(i);
  }
  return set;
}

SlabObjectSet make_slab_object_set() {
  std::vector<SlabObjectRecord> records;
  auto add = [&](int entry, int position, int16_t z, int is_light, int thing_class, int model,
                 int range) {
    SlabObjectRecord r{};
    r.is_light = static_cast<uint8_t>(is_light);
    r.entry = static_cast<int16_t>(entry);
    r.position = static_cast<uint8_t>(position);
    r.x = 128;
    r.y = 128;
    r.z = z;
    r.thing_class = static_cast<uint8_t>(thing_class);
    r.model = static_cast<uint8_t>(model);
    r.range = static_cast<uint8_t>(range);
    records.push_back(r);
  };
  // A light over the middle of every heart and treasure-room floor.
  for (int v = 0; v < 28; ++v) {
    add(26 * 28 + v, 4, 768, 1, 0, 40, 6);
    add(16 * 28 + v, 4, 512, 1, 0, 30, 4);
  }
  // A torch on each face of the torch-bearing earth (3) and wall (5) kinds, which slab
  // placement puts every fifth slab beside claimed floor. Each light stands just in front
  // of its face, in the cell beyond the slab's edge, so only a face onto open floor gets
  // one and the wall behind it casts its shadow.
  struct Face {
    int position;
    int16_t x, y;
  };
  for (int kind : {3, 5})
    for (int v = 0; v < 28; ++v)
      for (Face f : {Face{1, 128, -64}, Face{3, -64, 128}, Face{5, 320, 128}, Face{7, 128, 320}}) {
        add(kind * 28 + v, f.position, 768, 1, 0, 44, 9);
        records.back().x = f.x;
        records.back().y = f.y;
      }
  // Wall decorations on the first plain wall kind's edge cells.
  for (int v = 0; v < 28; ++v)
    for (int position : {1, 3, 5, 7}) add(4 * 28 + v, position, 512, 0, 1, 27, 0);
  // A bubbling effect generator on lava.
  add(13 * 28 + 27, 4, 0, 0, 7, 1, 2);
  return make_slab_object_set(records);
}

std::vector<uint16_t> make_texture_animation() {
  std::vector<uint16_t> table(48 * 8);
  for (int row = 0; row < 48; ++row)
    for (int frame = 0; frame < 8; ++frame)
      table[row * 8 + frame] = static_cast<uint16_t>((row * 8 + frame) % 544);
  return table;
}

std::vector<uint8_t> cube_file(const std::vector<CubeKind>& cubes) {
  std::vector<uint8_t> out;
  put_u32(out, static_cast<uint32_t>(cubes.size()));
  for (const CubeKind& c : cubes) put_record(out, c);
  return out;
}

std::vector<uint8_t> slab_set_file(const SlabSetData& set) {
  std::vector<uint8_t> out;
  put_u16(out, static_cast<uint16_t>(set.entries.size()));
  for (const SlabSetEntry& e : set.entries) put_record(out, e);
  return out;
}

std::vector<uint8_t> slab_columns_file(const SlabSetData& set) {
  std::vector<uint8_t> out;
  put_u32(out, static_cast<uint32_t>(set.columns.size()));
  for (const Column& c : set.columns) put_record(out, c);
  return out;
}

std::vector<uint8_t> slab_object_file(const SlabObjectSet& set) {
  std::vector<uint8_t> out;
  put_u16(out, set.count);
  for (uint16_t first : set.first_of_entry) put_u16(out, first);
  for (int i = 0; i < set.count && i < kSlabObjectRecords; ++i) put_record(out, set.records[i]);
  return out;
}

std::vector<uint8_t> texture_animation_file(const std::vector<uint16_t>& table) {
  std::vector<uint8_t> out;
  for (uint16_t v : table) put_u16(out, v);
  return out;
}

std::string write_shared_map_data(const std::string& dir, SlabSetMode mode) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot create " + dir + ": " + ec.message();
  const std::filesystem::path base(dir);
  const std::vector<CubeKind> cubes = make_art_cube_table();
  const SlabSetData set = make_slab_set(mode, cubes);
  const std::pair<const char*, std::vector<uint8_t>> files[] = {
      {"Cube.dat", cube_file(cubes)},
      {"tmapanim.dat", texture_animation_file(make_texture_animation())},
      {"SLABS.DAT", slab_set_file(set)},
      {"SLABS.CLM", slab_columns_file(set)},
      {"SLABS.TNG", slab_object_file(make_slab_object_set())},
      {"TMAPA009.dat", coded_texture_page()},
  };
  for (const auto& [name, bytes] : files)
    if (std::string error = write_file(base / name, bytes); !error.empty()) return error;
  return "";
}

}  // namespace datakit
