// Level files and the shared map data: each reader takes the bytes of its file and
// lands them in the game structure, checking every count against its table and every
// index against its range before it is used.
#include "kernel/level_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/GameStructure.h"
#include "core/player.h"
#include "core/records/person.h"
#include "creatures/damage_and_death.h"
#include "kernel/INITS.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "kernel/UPDATE.h"
#include "core/colour_tables.h"
#include "core/install_config.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"
#include "platform/Kyfile.h"
#include "render/LIGHT.h"
#include "gui/NEWGUI.h"
#include "core/model_tables.h"
#include "rooms/ROOM.h"
#include "script/COMMAND.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"
#include "world/ceiling.h"

namespace {

constexpr const char* kModule = "FILE";

constexpr int kFirstGoldPileModel = 52;
constexpr int kLastGoldPileModel = 56;
// Levels are stored from 0, so 0 to 9 stand for levels 1 to 10.
constexpr int kMaxCreatureLevel = 9;

// The format may use at most two %d, matching a and b; text arguments don't fit, which is why
// records_to_read builds its own message.
void report(int line, const char* format, int a = 0, int b = 0) {
  char message[160];
  std::snprintf(message, sizeof message, format, a, b);
  report_error(kModule, line, message);
}

// Little-endian, and without a bounds check: the caller must know that at + 1 lies inside the
// data.
uint16_t u16_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Each byte is widened to unsigned before the shift, since a top byte of 128 or more shifted by 24
// would not fit a signed int. The caller guarantees four bytes.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The number of records a file's count promises, clamped to 0..limit and to the records
// the data holds; a file that holds fewer than promised is reported.
int records_to_read(const std::vector<uint8_t>& b, size_t header, uint32_t record, int64_t count,
                    int64_t limit, const char* what) {
  // The clamp turns a negative count into 0 records.
  const int64_t wanted = std::clamp<int64_t>(count, 0, limit);
  // The size test keeps the unsigned subtraction from wrapping on a file shorter than its header.
  // The division drops a partial last record: 100 bytes with an 8-byte header and 24-byte records
  // hold 92 / 24 = 3.
  const int64_t held = b.size() < header ? 0 : static_cast<int64_t>((b.size() - header) / record);
  if (held < wanted) {
    char message[120];
    std::snprintf(message, sizeof message, "%s holds %d of %d records", what,
                  static_cast<int>(held), static_cast<int>(wanted));
    report_error(kModule, __LINE__, message);
    return static_cast<int>(held);
  }
  return static_cast<int>(wanted);
}

// Cube numbers index the cube table, so a column has to pass this before it reaches the game's
// columns.
bool cubes_in_range(const Column& c) {
  for (uint16_t cube : c.cubes)
    if (cube >= kCubeKinds) return false;
  return true;
}

// Copied rather than cast, because a record may start at an address unsuited to a Column. The
// caller bounds the offset, normally through records_to_read.
Column column_record(const std::vector<uint8_t>& b, size_t at) {
  Column c;
  std::memcpy(&c, b.data() + at, sizeof c);
  return c;
}

// Adds the permanent bit and keeps the rest of height_bits. Callers skip index 0, which
// find_or_allocate_column uses for a full table.
Column& mark_permanent(uint16_t index) {
  Column& c = column_at(index);
  c.height_bits = static_cast<uint8_t>(c.height_bits | kColumnPermanent);
  return c;
}

// The column equal to the template, or a new one; 0 when the table is full.
uint16_t find_or_allocate_column(const Column& column_template) {
  uint16_t index = find_matching_column(column_template);
  if (index == 0) index = column_allocate(column_template);
  return index;
}

// Indexed by file kind, so the order must follow the kind constants and the table of lengths
// below. Level 12 with the third pattern gives MAP00012.clm.
const char* const kLevelFilePatterns[kLevelFileKinds] = {
    "MAP%05d.dat", "MAP%05d.flg", "MAP%05d.clm", "MAP%05d.lgt", "MAP%05d.own", "MAP%05d.wib",
    "MAP%05d.inf", "MAP%05d.apt", "map%05d.slb", "MAP%05d.tng", "map%05d.txt", "map%05d.wlb",
};

// Exact lengths of the files of fixed size (0: any length).
const uint32_t kLevelFileLengths[kLevelFileKinds] = {
    kLevelDatBytes, kLevelDatBytes, 0, 0, kLevelCellBytes, kLevelCellBytes, 1, 0,
    kLevelSlbBytes, 0,              0, kLevelWlbBytes,
};

// Without one of these five the set is unusable; the other kinds may be absent and their loading
// is skipped or falls back.
bool level_file_required(int kind) {
  return kind == kLevelDat || kind == kLevelClm || kind == kLevelSlb || kind == kLevelTng ||
         kind == kLevelTxt;
}

bool fixed_length_ok(const LevelFileSet& set, int kind) {
  return kLevelFileLengths[kind] == 0 || set.bytes[kind].size() == kLevelFileLengths[kind];
}

// A present file of fixed size must have that size to be used; the floor variants of a
// wrong-length .wlb fall back to the slab kinds' own.
const std::vector<uint8_t>* usable_file(const LevelFileSet& set, int kind) {
  if (!set.present[kind] || !fixed_length_ok(set, kind)) return nullptr;
  return &set.bytes[kind];
}

}  // namespace

// ---- file names and reading ----

std::string level_file_name(const std::string& directory, int kind, int32_t level) {
  if (kind < 0 || kind >= kLevelFileKinds) return {};
  char name[32];
  std::snprintf(name, sizeof name, kLevelFilePatterns[kind], static_cast<int>(level));
  return directory + "\\" + name;
}

std::string level_directory() { return std::string(install_path) + "\\LEVELS"; }

// If the program's own directory can't be worked out, the relative name DATA is used.
std::string shared_data_directory() {
  char name[kProgramDirectoryChars + 8];
  if (!program_file_name(name, sizeof name, "DATA")) return "DATA";
  return name;
}

// On failure the output is empty, so a caller may ignore the result and test the size instead. A
// load of zero bytes still counts as success.
bool read_whole_file(const std::string& name, uint32_t max_bytes, std::vector<uint8_t>& out) {
  out.clear();
  if (!KyFileExists(name.c_str())) return false;
  const int32_t unpacked = KyFileUnpackedLength(name.c_str());
  const int32_t stored = KyFileSize(name.c_str());
  // The limit is applied before the buffer is sized, so a stored length far above it never drives
  // the allocation. It is applied again to the length actually loaded.
  if (unpacked < 0 || stored < 0 || static_cast<uint32_t>(unpacked) > max_bytes) return false;
  // A packed file is read whole and unpacked in place: room for the larger of the two,
  // and for the leeway the unpacker may need above the unpacked data.
  const uint32_t capacity = static_cast<uint32_t>(std::max(unpacked, stored)) + 256;
  out.resize(capacity);
  const int32_t got = KyFileLoad(name.c_str(), out.data(), capacity);
  if (got < 0 || static_cast<uint32_t>(got) > max_bytes) {
    out.clear();
    return false;
  }
  // Cuts off the leeway, since the readers take the vector's size as the length of the file.
  out.resize(static_cast<size_t>(got));
  return true;
}

// Each kind is reset before it is read, so a set can be reused for another level without keeping
// old bytes.
void read_level_file_set(const std::string& directory, int32_t level, LevelFileSet& set) {
  set.level = level;
  for (int kind = 0; kind < kLevelFileKinds; ++kind) {
    const std::string name = level_file_name(directory, kind, level);
    set.present[kind] = false;
    set.bytes[kind].clear();
    // read_whole_file also refuses a missing file; testing here separates an absent file, which is
    // passed over quietly, from one that exists but can't be read, which is reported.
    if (!KyFileExists(name.c_str())) continue;
    if (read_whole_file(name, kLevelFileMaxBytes, set.bytes[kind]))
      set.present[kind] = true;
    else
      report(__LINE__, "Cannot read level file %d of level %d", kind, level);
  }
}

// Goes through all the checks instead of stopping at the first failure, so one run reports
// everything wrong with the level. An optional file of the wrong length is reported but doesn't
// spoil the set, as usable_file later ignores it.
bool level_file_set_usable(const LevelFileSet& set) {
  bool usable = true;
  if (!set.present[kLevelDat]) report(__LINE__, "Could not find map file");
  if (!set.present[kLevelSlb]) report(__LINE__, "Could not find slab map file");
  if (!set.present[kLevelTng]) report(__LINE__, "CANNOT LOAD THING FILE");
  if (!set.present[kLevelClm]) report(__LINE__, "Could not find column file");
  // An empty script is a level without script commands, not a broken file.
  if (!set.present[kLevelTxt]) report(__LINE__, "Cannot load SCRIPT file");
  for (int kind = 0; kind < kLevelFileKinds; ++kind) {
    if (level_file_required(kind) && !set.present[kind]) usable = false;
    if (set.present[kind] && !fixed_length_ok(set, kind)) {
      report(__LINE__, "Level file %d has the wrong length (%d bytes)", kind,
             static_cast<int>(set.bytes[kind].size()));
      if (level_file_required(kind)) usable = false;
    }
  }
  // Eight bytes are the header load_columns skips before the first record.
  if (set.present[kLevelClm] && set.bytes[kLevelClm].size() < 8) {
    report(__LINE__, "Column file is cut short");
    usable = false;
  }
  // Two bytes hold the count of things.
  if (set.present[kLevelTng] && set.bytes[kLevelTng].size() < 2) {
    report(__LINE__, "Thing file is cut short");
    usable = false;
  }
  return usable;
}

// ---- the level map ----

void load_map_cells(const std::vector<uint8_t>& dat) {
  // Raised by each loader here that rewrites cells, flags or columns.
  ++map_shape_writes;
  // Cells keep only their column here; flags and wibble come from their own files.
  for (uint32_t i = 0; i < kMapCells && 2 * i + 1 < dat.size(); ++i) {
    // The file stores column numbers negated: the bytes FB FF read as −5 and give column 5. The
    // mask keeps the number within 0 to 2047.
    const int32_t value = static_cast<int16_t>(u16_at(dat, 2 * i));
    MapElement& m = game.map[i];
    m.flags = 0;
    m.data = static_cast<uint32_t>(-value) & 0x7FF;
    game.cell_light_map[i] = 32;
  }
}

// Takes the low byte of each two-byte entry. It must run after load_map_cells, which sets every
// flag it reaches to 0.
void load_cell_flags(const std::vector<uint8_t>& flg) {
  ++map_shape_writes;
  for (uint32_t i = 0; i < kMapCells && 2 * i + 1 < flg.size(); ++i)
    game.map[i].flags = flg[2 * i];
}

void load_columns(const std::vector<uint8_t>& clm) {
  ++map_shape_writes;
  clear_columns();
  if (clm.size() < 8) return;
  const int32_t count = static_cast<int32_t>(u32_at(clm, 0));
  // Records 0..count, all 2048 for a larger count, record 0 alone for a negative one.
  const int64_t wanted = count < 0 ? 1 : std::min<int64_t>(count, kColumnSlots - 1) + 1;
  // The stored count is the last index, not the number of records: 3 asks for records 0 to 3, four
  // in all.
  const int n = records_to_read(clm, 8, kLevelClmRecord, wanted, kColumnSlots, "Column file");
  for (int i = 0; i < n; ++i) {
    const Column c = column_record(clm, 8 + static_cast<size_t>(i) * kLevelClmRecord);
    // A bad record is skipped but the index moves on, because cells refer to columns by number and
    // the later ones must keep their places.
    if (!cubes_in_range(c)) {
      report(__LINE__, "Column %d names a cube outside the cube table", i);
      continue;
    }
    Column& dst = game.columns[i];
    dst = c;
    // The low four bits stay as stored and the height in the upper four is worked out from the
    // cubes, so the two can't disagree. With low bits 3 and first empty level 5 the byte becomes
    // 0x53.
    dst.height_bits = static_cast<uint8_t>((dst.height_bits & 0x0F) |
                                           (column_first_empty_level(dst) << 4));
  }
}

// The reset comes before the length check, so a short file leaves the level without lights rather
// than with those of the level before.
void load_lights(const std::vector<uint8_t>& lgt) {
  light_reset_all();
  if (lgt.size() < 4) {
    report(__LINE__, "Light file is cut short");
    return;
  }
  const int32_t count = static_cast<int32_t>(u32_at(lgt, 0));
  const int n = records_to_read(lgt, 4, kLevelLgtRecord, count, kLevelMaxLights, "Light file");
  for (int i = 0; i < n; ++i) {
    LightDescription d;
    std::memcpy(&d, lgt.data() + 4 + static_cast<size_t>(i) * kLevelLgtRecord, sizeof d);
    // A light bound to a slab outside the map is dropped before light_create sees it.
    if (d.slab >= kSlabCount) {
      report(__LINE__, "Light %d is bound to slab %d, off the map", i, d.slab);
      continue;
    }
    // Any non-zero byte becomes 1.
    d.dynamic = d.dynamic ? 1 : 0;
    if (light_create(d) == 0) report(__LINE__, "Cannot create light %d of the light file", i);
  }
}

void load_slab_owners(const std::vector<uint8_t>& own) {
  int bad = 0;
  for (uint32_t y = 0; y < 255; ++y)
    for (uint32_t x = 0; x < 255; ++x) {
      // Rows are 256 bytes wide though only 255 cells of each are used. Nine cells fall on each
      // slab and the last valid one read, towards the bottom right, decides its owner.
      const uint32_t i = y * 256 + x;
      // Cells beyond a short file leave the slab's owner as it was.
      if (i >= own.size()) continue;
      // Three bits can still name a number above the neutral player. Such cells are counted and
      // reported once at the end, not one by one.
      const uint32_t owner = own[i] & 7u;
      if (owner > static_cast<uint32_t>(kNeutralPlayer)) {
        ++bad;
        continue;
      }
      slab_set_owner(slab_at(x / 3, y / 3), owner);
    }
  if (bad) report(__LINE__, "Slab owner file names %d cells of no player", bad);
}

// Only the low two bits count, giving 0 to 3; cells beyond a short file stay unchanged.
void load_wibble(const std::vector<uint8_t>& wib) {
  for (uint32_t i = 0; i < kMapCells && i < wib.size(); ++i)
    map_set_wibble(game.map[i], wib[i] & 3u);
}

// A record holds x, y, range and number, two bytes each. A bad number skips that record, while a
// failed allocation ends the load with 0 and keeps the points already made.
int load_action_points(const std::vector<uint8_t>& apt) {
  if (apt.size() < 4) {
    report(__LINE__, "Action point file is cut short");
    return 0;
  }
  const int32_t count = static_cast<int32_t>(u32_at(apt, 0));
  const int n =
      records_to_read(apt, 4, kLevelAptRecord, count, kLevelMaxActionPoints, "Action point file");
  for (int i = 0; i < n; ++i) {
    const size_t at = 4 + static_cast<size_t>(i) * kLevelAptRecord;
    const uint16_t number = u16_at(apt, at + 6);
    // Numbers start at 1 and are checked before the allocation uses them.
    if (number < 1 || number > kLevelMaxActionPoints) {
      report(__LINE__, "Invalid action point number %d", number);
      continue;
    }
    ActionPoint* ap = alloc_action_point(number);
    if (!ap) {
      report(__LINE__, "Cannot allocate action point during load");
      return 0;
    }
    ap->x = u16_at(apt, at);
    ap->y = u16_at(apt, at + 2);
    ap->range = u16_at(apt, at + 4);
  }
  return 1;
}

// Stores the slab kinds, then prepares what depends on them. The set may be null, in which case
// the floor variants come from the slab kinds alone.
void load_slab_kinds(const std::vector<uint8_t>& slb, const LevelFileSet* set) {
  if (slb.size() != kLevelSlbBytes) {
    report(__LINE__, "Could not find slab map file");
    return;
  }
  for (int i = 0; i < kSlabCount; ++i) {
    const uint16_t value = u16_at(slb, 2 * static_cast<size_t>(i));
    if (value > 255) report(__LINE__, "Slab Type > 255, increase size of SlabMap.Slab");
    // A value above 255 is reported and then cut to its low byte: 259 is taken as kind 3.
    const uint8_t kind = static_cast<uint8_t>(value);
    if (kind >= kSlabKinds) {
      report(__LINE__, "Invalid slab kind %d at slab %d", kind, i);
      // An unknown kind becomes 0, so nothing later indexes the slab tables with it.
      game.slab_map[i].slab = 0;
      continue;
    }
    game.slab_map[i].slab = kind;
  }
  // Flags and health are set up after the loop because they need the finished slab map.
  init_cell_flags_from_slabs();
  init_slab_health();
  const std::vector<uint8_t>* wlb = set ? usable_file(*set, kLevelWlb) : nullptr;
  if (set && set->present[kLevelWlb] && !wlb)
    report(__LINE__, "WLB file has the wrong length");
  load_map_wlb_from(wlb);
}

namespace {

// Models index per-class tables, and 0 is refused for each class listed. The default can answer
// true because create_level_thing has already turned away unknown classes.
bool model_in_range(int thing_class, int model) {
  switch (thing_class) {
    case kThingObject: return model >= 1 && model < kObjectModelRows;
    case kThingCreature: return model >= 1 && model < kCreatureKinds;
    case kThingEffectGenerator: return model >= 1 && model <= 6;
    case kThingTrap: return model >= 1 && model < kTrapKinds;
    case kThingDoor: return model >= 1 && model < kDoorKinds;
    default: return true;  // classes 10 and 11 are never created
  }
}

// A gold pile of the level joins the treasure room under it, else it goes again.
void place_level_gold_pile(Thing& pile) {
  // The pile must already be on the map here, since the room is looked up from its position.
  Room* room = room_at_thing_position(pile);
  if (!room || room->kind != kRoomTreasure) {
    delete_thing(pile);
    return;
  }
  // The room's owner replaces the one named in the file, so the gold belongs to whoever holds the
  // treasury.
  pile.owner = room->owner;
  // Piles are worth 400 per step: model 52 gives 400 × 1 = 400 and model 56 gives 400 × 5 = 2000.
  add_gold_to_hoard(pile, *room, 400 * (pile.model - (kFirstGoldPileModel - 1)));
}

// Reads one 15-byte record, checks owner, class and model in that order, and then creates the
// thing. The last byte depends on the class: a value for a hero gate, a level for a creature, a
// yes or no for a door. The caller makes sure the record lies wholly inside the data.
void create_level_thing(const std::vector<uint8_t>& tng, size_t at, int record) {
  const Coord3d pos{u16_at(tng, at), u16_at(tng, at + 2), u16_at(tng, at + 4)};
  const int thing_class = tng[at + 6];
  const int model = tng[at + 7];
  int owner = tng[at + 8];
  const uint16_t range = u16_at(tng, at + 9);
  const uint16_t value = u16_at(tng, at + 11);
  const int orientation = tng[at + 13];
  const int extra = tng[at + 14];

  // Owners 7 and 8 are mapped to the hero and neutral players and the thing is kept; other numbers
  // above the neutral player drop it.
  if (owner == 7 || owner == 8) {
    const int fixed = owner == 7 ? kHeroPlayer : kNeutralPlayer;
    report(__LINE__, "Invalid player %d, Fixing to player %d", owner, fixed);
    owner = fixed;
  } else if (owner > kNeutralPlayer) {
    report(__LINE__, "Invalid player %d Unable to fix", owner);
    return;
  }
  const bool known_class = thing_class == kThingObject || thing_class == kThingCreature ||
                           thing_class == kThingEffectGenerator || thing_class == kThingTrap ||
                           thing_class == kThingDoor || thing_class == 10 || thing_class == 11;
  if (!known_class) {
    report(__LINE__, "INVALID THING CLASS");
    return;
  }
  if (!model_in_range(thing_class, model)) {
    report(__LINE__, "Thing %d has model %d, outside its class", record, model);
    return;
  }
  switch (thing_class) {
    case kThingObject: {
      Thing* t = create_thing(pos, thing_class, model, owner, value);
      if (!t) break;
      if (model == kModelHeroGate) t->class_data[0] = static_cast<uint8_t>(extra);
      // This may delete the pile, so t must not be used after the call.
      if (model >= kFirstGoldPileModel && model <= kLastGoldPileModel) place_level_gold_pile(*t);
      break;
    }
    case kThingCreature: {
      // Checked before the creature is made, so a bad record leaves no half-prepared creature
      // behind. The message adds 1 because levels are stored from 0.
      if (extra > kMaxCreatureLevel) {
        report(__LINE__, "Thing %d is a creature of level %d", record, extra + 1);
        return;
      }
      Thing* t = create_creature(pos, model, owner);
      if (t) set_creature_level_stats(*t, extra);
      break;
    }
    case kThingEffectGenerator:
      create_effect_generator(pos, model, range, owner, value);
      break;
    case kThingDoor:
      // Doors have two orientations, 0 and 1.
      if (orientation > 1) {
        report(__LINE__, "Thing %d is a door of orientation %d", record, orientation);
        return;
      }
      create_door(pos, model, orientation, owner, extra ? 1 : 0);
      break;
    // Traps end up here, and so do classes 10 and 11.
    default:
      create_thing(pos, thing_class, model, owner, value);
      break;
  }
}

}  // namespace

// The count is an unsigned 16-bit value in front of the records. A record that is refused doesn't
// stop the ones after it.
void load_things(const std::vector<uint8_t>& tng) {
  if (tng.size() < 2) {
    report(__LINE__, "CANNOT LOAD THING FILE");
    return;
  }
  const int n = records_to_read(tng, 2, kLevelTngRecord, u16_at(tng, 0), kLevelMaxThings,
                                "Thing file");
  for (int i = 0; i < n; ++i) create_level_thing(tng, 2 + static_cast<size_t>(i) * kLevelTngRecord, i);
}

// ---- shared map data ----

namespace {

// The result of the read is ignored on purpose: a failure leaves the vector empty, and the callers
// test for that.
std::vector<uint8_t> read_shared_file(const char* name, uint32_t max_bytes) {
  std::vector<uint8_t> bytes;
  read_whole_file(shared_data_directory() + "\\" + name, max_bytes, bytes);
  return bytes;
}

// The slab object table is taken as stored; its readers bound every walk by the table.
void load_slab_object_set(const std::vector<uint8_t>& tng) {
  SlabObjectSet& set = game.map_drawing.slab_objects;
  if (tng.size() < 2) {
    report(__LINE__, "Could not load slab object set");
    return;
  }
  // Cleared first, so that a file shorter than the table leaves zero records behind its data
  // rather than old ones.
  std::memset(&set, 0, sizeof set);
  std::memcpy(&set, tng.data(), std::min(tng.size(), sizeof set));
  // The count comes from the file and is cut to the table's size, since it may promise more
  // records than there is room for.
  if (set.count > kSlabObjectRecords) {
    report(__LINE__, "%d slab objects in slab object set, limit is %d", set.count, kSlabObjectRecords);
    set.count = kSlabObjectRecords;
  }
}

}  // namespace

// The table is cleared before the file is read, so a missing file leaves it empty and gives 0.
int load_cube_data() {
  clear_cube_table();
  const std::vector<uint8_t> cube = read_shared_file("Cube.dat", 4 + kCubeKinds * 18 * 2);
  if (cube.size() < 4) return 0;
  // Rows 0 to the count, the last one at most.
  const int64_t wanted = std::min<int64_t>(u32_at(cube, 0), kCubeKinds - 1) + 1;
  const int n = records_to_read(cube, 4, sizeof(CubeKind), wanted, kCubeKinds, "Cube file");
  std::memcpy(game.cube_kinds, cube.data() + 4, static_cast<size_t>(n) * sizeof(CubeKind));
  return 1;
}

// A missing or empty file keeps the old table; a short one leaves the rest of the table zero.
int load_texture_animation() {
  const std::vector<uint8_t> anim = read_shared_file("tmapanim.dat", 4096);
  if (anim.empty()) return 0;
  std::memset(texture_animation_table, 0, sizeof texture_animation_table);
  const size_t n = std::min(anim.size(), sizeof texture_animation_table);
  std::memcpy(texture_animation_table, anim.data(), n);
  return 1;
}

uint8_t level_texture_set() { return game.level_campaign.texture_set; }

// The texture set's page; a file of another size is reported and changes nothing.
int load_texture_set_file() {
  char name[16];
  std::snprintf(name, sizeof name, "TMAPA%03d.dat", level_texture_set());
  // One byte above the page size is allowed, so a file just too long is still read and reported
  // below. A longer one fails in the read and returns 0 without a message.
  const std::vector<uint8_t> page = read_shared_file(name, kTexturePageBytes + 1);
  if (page.empty()) return 0;
  if (page.size() != size_t{kTexturePageBytes}) {
    report(__LINE__, "Texture page %d is not 557056 bytes", level_texture_set());
    return 0;
  }
  // The page may not be allocated yet, and the result is 1 even so. The buffer must have room for
  // the page and its padding.
  if (texture_page) {
    std::memcpy(texture_page, page.data(), page.size());
    std::memset(texture_page + kTexturePageBytes, 0, kTexturePagePadding);
  }
  return 1;
}

// Turns the slab set's references into real column numbers in three passes: count how often each
// record is used, make columns from the used records, then rewrite the references. On input a
// negative reference −k names record k of the column set, and 0 or more is the floor texture of a
// plain column.
void load_slab_set_from(const std::vector<uint8_t>& clm, const std::vector<uint8_t>& dat,
                        const std::vector<uint8_t>& tng) {
  SlabSetEntry* set = game.map_drawing.slab_set;
  int columns = 0;
  std::vector<Column> records;
  std::vector<uint16_t> use(1, 0);
  if (clm.size() < 4) {
    report(__LINE__, "Could not load column set");
  } else {
    const int32_t count = static_cast<int32_t>(u32_at(clm, 0));
    // Only reports; the cut to the limit happens in records_to_read.
    if (count > kSlabSetColumns)
      report(__LINE__, "%d columns in slab set, limit is %d", count, kSlabSetColumns);
    columns = records_to_read(clm, 4, kLevelClmRecord, count, kSlabSetColumns, "Column set");
    records.resize(static_cast<size_t>(columns));
    // At least one entry long, even with no columns. Entry 0 is never counted, because a reference
    // of −0 can't be told from texture 0.
    use.assign(static_cast<size_t>(std::max(columns, 1)), 0);
    for (int k = 0; k < columns; ++k) records[k] = column_record(clm, 4 + size_t(k) * kLevelClmRecord);

    int variants = 0;
    if (dat.size() < 2) {
      report(__LINE__, "Could not load slab set");
    } else {
      const int32_t vcount = static_cast<int16_t>(u16_at(dat, 0));
      if (vcount > kSlabSetVariants)
        report(__LINE__, "%d slabs in slab set, limit is %d", vcount, kSlabSetVariants);
      variants = records_to_read(dat, 2, sizeof(SlabSetEntry), vcount, kSlabSetVariants, "Slab set");
      // Variants beyond those in the file stay zero, and the passes below don't visit them.
      std::memset(set, 0, sizeof game.map_drawing.slab_set);
      std::memcpy(set, dat.data() + 2, static_cast<size_t>(variants) * sizeof(SlabSetEntry));
      // An entry naming a record the column set lacks, or one with a bad cube, becomes
      // a plain column.
      for (int v = 0; v < variants; ++v)
        for (int j = 0; j < 9; ++j) {
          const int16_t ref = set[v].refs[j];
          if (ref >= 0) continue;
          // Widened before negation, as −(−32768) doesn't fit 16 bits. The test against the column
          // count then catches numbers that are too large.
          const int k = -static_cast<int>(ref);
          if (k >= columns || !cubes_in_range(records[k])) {
            report(__LINE__, "Slab set variant %d names column %d, not in the column set", v, k);
            // Texture 0 is a valid plain reference, so the last pass makes an ordinary column of
            // it.
            set[v].refs[j] = 0;
          } else {
            ++use[k];
          }
        }
      std::vector<uint16_t> index_of(use.size(), 0);
      for (int k = 1; k < columns; ++k) {
        // Records that no variant uses get no column, which saves places in the shared column
        // table.
        if (use[k] == 0) continue;
        // A column made from the record starts with the record's count of references.
        Column c = records[k];
        c.use_count = use[k];
        const uint16_t index = find_or_allocate_column(c);
        // Index 0 means the table was full, and column 0 must not be marked in its stead.
        if (index) mark_permanent(index);
        index_of[k] = index;
      }
      for (int v = 0; v < variants; ++v)
        for (int j = 0; j < 9; ++j) {
          const int16_t ref = set[v].refs[j];
          if (ref < 0) {
            const int k = -static_cast<int>(ref);
            if (index_of[k] == 0) {
              report(__LINE__, "E14R432Q#222564-3; SYSTEM ERROR I should be able to find a column here");
              continue;
            }
            // With record 7 placed at column 120, a reference of −7 becomes −120, the negated form
            // the map file uses too.
            set[v].refs[j] = static_cast<int16_t>(-static_cast<int>(index_of[k]));
          } else {
            // A column with no cubes and just a floor texture. Its solid mask is worked out before
            // the search, so that the finished column is what gets compared.
            Column plain{};
            plain.floor_texture = static_cast<uint16_t>(ref);
            column_update_solid_mask(plain);
            const uint16_t index = find_or_allocate_column(plain);
            if (index) mark_permanent(index);
            set[v].refs[j] = static_cast<int16_t>(-static_cast<int>(index));
          }
        }
    }
  }

  // The owner-coloured columns the map code recolours to, three passes over six cubes.
  static const uint16_t kColourCubes[6] = {192, 193, 194, 195, 199, 198};
  // Fills 18 entries, the last at 2 × 6 + 5 = 17, and runs even when the slab set files are
  // missing. The templates are the same in each pass, so a later pass can find the columns of the
  // first.
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < 6; ++i) {
      Column c{};
      c.cubes[0] = kColourCubes[i];
      column_update_solid_mask(c);
      const uint16_t index = find_or_allocate_column(c);
      if (index) mark_permanent(index);
      // Stored negated like the slab set's references; a full table leaves 0.
      game.level_campaign.builtin_columns[pass * 6 + i] = static_cast<int16_t>(-static_cast<int>(index));
    }

  load_slab_object_set(tng);
}

void load_slab_set() {
  const std::string dir = shared_data_directory() + "\\";
  std::vector<uint8_t> clm, dat, tng;
  // The 4096 spare bytes let a file somewhat over the limit be read, so that the loader can report
  // it and cut it instead of finding nothing. A file that can't be read arrives as an empty
  // vector.
  read_whole_file(dir + "SLABS.CLM", 4 + kSlabSetColumns * kLevelClmRecord + 4096, clm);
  read_whole_file(dir + "SLABS.DAT", 2 + kSlabSetVariants * sizeof(SlabSetEntry) + 4096, dat);
  read_whole_file(dir + "SLABS.TNG", sizeof(SlabObjectSet) + 4096, tng);
  load_slab_set_from(clm, dat, tng);
}

// ---- the loader ----

bool load_level_map_from(const LevelFileSet& set) {
  // Without a usable map the shared slab set, columns and texture page are still loaded, and false
  // tells the caller that the level itself is not there.
  const std::vector<uint8_t>* dat = usable_file(set, kLevelDat);
  if (!dat) {
    load_slab_set();
    column_update_all();
    game.level_campaign.texture_set = 0;
    load_texture_set_file();
    init_cube_lookup();
    return false;
  }
  clear_map();
  load_map_cells(*dat);
  if (const auto* flg = usable_file(set, kLevelFlg)) load_cell_flags(*flg);
  // The level's columns must come before the slab set: load_columns clears the whole table and
  // places records by number, while the slab set searches the same table and adds to it.
  if (const auto* clm = usable_file(set, kLevelClm)) load_columns(*clm);
  else clear_columns();
  init_default_column();
  load_slab_set();
  column_update_all();
  if (const auto* lgt = usable_file(set, kLevelLgt)) load_lights(*lgt);
  if (const auto* own = usable_file(set, kLevelOwn)) load_slab_owners(*own);
  if (const auto* wib = usable_file(set, kLevelWib)) load_wibble(*wib);
  const auto* inf = usable_file(set, kLevelInf);
  // usable_file lets this file through only at exactly one byte, so the first element exists.
  // Without the file the level uses texture set 0.
  game.level_campaign.texture_set = inf ? (*inf)[0] : 0;
  load_texture_set_file();
  if (const auto* apt = usable_file(set, kLevelApt)) load_action_points(*apt);
  // An empty list stands in for a missing slab file, so load_slab_kinds reports it and returns.
  static const std::vector<uint8_t> kNone;
  const auto* slb = usable_file(set, kLevelSlb);
  load_slab_kinds(slb ? *slb : kNone, &set);
  // Things follow the slab kinds, because a gold pile is kept only if a treasure room is found
  // under it.
  if (const auto* tng = usable_file(set, kLevelTng)) load_things(*tng);
  else report(__LINE__, "CANNOT LOAD THING FILE");
  // Every kind is recounted, so that the level's books, crates and bodies count; on the
  // ceilings computed, else every stored item would collide with the map.
  ceiling_compute_all();
  for (Room& room : game.rooms)
    if (room.flags & kRoomInUse) update_room_capacity(room, 0);
  return true;
}

// ---- the level script ----

namespace {

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The line feed is left out, so skipping blanks never runs into the next line, while the carriage
// return of a DOS line end is passed over.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Brackets and commas count like blanks, so a command with brackets and one with plain spaces read
// the same.
void skip_separators(const std::string& text, size_t& at) {
  while (at < text.size() && (is_blank(text[at]) || text[at] == '(' || text[at] == ')' ||
                              text[at] == ','))
    ++at;
}

// Takes a name at `at`, cutting it off with a zero; false when there is none or it is
// the last thing of its line.
bool take_name(std::string& text, size_t& at, std::string& name) {
  // For "(FLY,BUG)", once the bracket is skipped, the name is FLY, the comma becomes a zero and
  // the position moves to B. A name that runs straight into the line's end is refused, as there is
  // no separator left to overwrite.
  const size_t start = at;
  while (at < text.size() && is_name_char(text[at])) ++at;
  if (at == start || at >= text.size() || text[at] == '\n' || text[at] == '\0') return false;
  name.assign(text, start, at - start);
  text[at] = '\0';
  ++at;
  return true;
}

// The text is folded to capitals but the keyword is not, so it must be given in capitals. It
// matches a prefix only: a longer word that starts with the keyword passes as well.
bool starts_with_keyword(const std::string& text, size_t at, const char* keyword) {
  const size_t n = std::strlen(keyword);
  if (text.size() - at < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = text[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != keyword[i]) return false;
  }
  return true;
}

}  // namespace

// Applies the creature swaps ahead of the full parse, looking only at the first word of each line.
// It works on its own copy, so the zeros take_name writes don't reach the script bytes parsed
// later.
void prescan_script_swap_creature_from(const std::vector<uint8_t>& bytes) {
  std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (is_blank(text[at]) || text[at] == '\n')) ++at;
    // A zero byte ends the script here, even if more data follows.
    if (at >= text.size() || text[at] == '\0') return;
    if (starts_with_keyword(text, at, "SWAP_CREATURE")) {
      at += std::strlen("SWAP_CREATURE");
      std::string first, second;
      skip_separators(text, at);
      bool valid = take_name(text, at, first);
      if (valid) {
        skip_separators(text, at);
        valid = take_name(text, at, second);
      }
      if (!valid) {
        // One malformed swap ends the scan; swaps from earlier lines stay in force.
        report(__LINE__, "Invalid SWAP_CREATURE command.");
        return;
      }
      parse_swap_creature(first.c_str(), second.c_str());
    }
    while (at < text.size() && text[at] != '\n') ++at;
  }
}

// The resets and defaults come before the test for a script, so a level without one still starts
// from a known state and returns 0.
int load_level_script_from(const std::vector<uint8_t>* bytes, int32_t level, bool shared_game) {
  gui_set_flash_button(0, 0);
  reset_level_script();
  // No training limit until the script sets one: 11 is above every level.
  for (Dungeon& d : game.dungeons)
    for (int kind = 1; kind < 32; ++kind) d.max_level_of_kind[kind] = 11;
  game.header.flags18 = static_cast<uint8_t>(game.header.flags18 | kDeadReturnToPool);
  // An empty script is read as no script: the level starts without its commands.
  if (!bytes || bytes->empty()) {
    report(__LINE__, "Cannot load SCRIPT file");
    return 0;
  }
  // Seeded before parsing, so random choices made while the commands are read already follow this
  // seed.
  seed_level_script_random(level, shared_game);
  // The length is passed along because the bytes don't end in a zero.
  parse_script_text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return 1;
}
