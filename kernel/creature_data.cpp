/*
 * Fills the game's balance tables from two text files. load_creature_data reads one whole into a
 * static buffer, read_creature_data_text cuts it into lines, and read_line picks a reader by the
 * line's leading keyword. The readers draw numbers from a FieldReader, the first being the row,
 * and write into the global game structure or the instance and shot tables; values a line omits
 * stay as they were. load_ceiling_table separately fills ceiling_table from a plain list of
 * numbers.
 */
#include "kernel/creature_data.h"

#include <cstdio>
#include <cstring>

#include <algorithm>
#include <vector>

#include "creatures/instance_info.h"
#include "creatures/instances.h"
#include "creatures/shot_model.h"
#include "core/GameStructure.h"
#include "core/game_rules.h"
#include "core/report_error.h"
#include "platform/Kyfile.h"
#include "core/model_tables.h"
#include "rooms/research.h"

// Filled in the order of the text; entries past its last number keep their earlier values.
uint16_t ceiling_table[kCeilingTableEntries];

namespace {

// The text is read whole into this buffer, which is cleared again afterwards.
uint8_t text_buffer[kCreatureDataBufferBytes];

// ---- Storing ---------------------------------------------------------------------

// The places below are the expansion build's offsets in the game structure.
uint8_t* game_structure_at(uint32_t xp_offset) {
  // The offset is converted here, so callers pass the expansion offset and not one already
  // converted.
  return reinterpret_cast<uint8_t*>(&game) + gs_offset(xp_offset);
}

// Writes the low byte first: 260 in 16 bits becomes 04 01, and 300 in 8 bits leaves 44. Going byte
// by byte also allows the odd offsets of the creature row, such as 7 and 21.
void store(uint8_t* p, int width_bits, int32_t value) {
  auto v = static_cast<uint32_t>(value);  // stored truncated to its width
  for (int i = 0; i < width_bits / 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void store_game(uint32_t xp_offset, int width_bits, int32_t value) {
  store(game_structure_at(xp_offset), width_bits, value);
}

void report_row(const char* keyword, int32_t row) {
  char text[80];
  std::snprintf(text, sizeof text, "Creature data: %s row %d out of range", keyword, static_cast<int>(row));
  report_error("FILE", __LINE__, text);
}

// ---- Sections --------------------------------------------------------------------

struct Field {
  uint8_t offset;
  uint8_t width;  // bits; 0 = the field is ignored
};

// CREATURE field n (1 … 122) → its place in the 230-byte row.
constexpr Field kCreatureFields[123] = {
    {0, 0},                                                           // row number
    {0, 16},   {2, 16},   {4, 16},   {206, 16}, {7, 16},   {9, 8},    // 1-6
    {10, 8},   {11, 8},   {12, 8},   {13, 8},   {14, 8},   {15, 8},   // 7-12
    {16, 8},   {17, 8},   {18, 16},  {20, 8},   {21, 16},  {23, 8},   // 13-18
    {24, 8},   {25, 8},   {26, 8},   {37, 8},   {35, 16},  {78, 8},   // 19-24
    {27, 16},  {151, 8},  {31, 16},  {29, 16},  {162, 8},  {33, 16},  // 25-30
    {38, 32},  {42, 32},  {46, 32},  {50, 32},  {54, 32},  {58, 32},  // 31-36
    {62, 32},  {66, 32},  {70, 32},  {74, 32},  {79, 16},  {81, 8},   // 37-42
    {83, 16},  {85, 16},  {117, 16}, {119, 16}, {123, 8},  {121, 16}, // 43-48
    {124, 8},  {125, 8},  {126, 16}, {128, 8},  {129, 8},  {130, 8},  // 49-54
    {131, 8},  {132, 8},  {133, 8},  {134, 8},  {135, 8},  {136, 8},  // 55-60
    {137, 8},  {138, 8},  {139, 8},  {140, 8},  {141, 8},  {142, 8},  // 61-66
    {143, 8},  {144, 8},  {145, 8},  {146, 8},  {147, 8},  {148, 8},  // 67-72
    {149, 8},  {150, 8},  {152, 16}, {213, 16}, {154, 8},  {155, 8},  // 73-78
    {156, 8},  {157, 8},  {158, 8},  {159, 8},  {160, 8},  {161, 8},  // 79-84
    {166, 16}, {168, 16}, {170, 16}, {180, 16}, {174, 16}, {176, 16}, // 85-90
    {178, 16}, {172, 16}, {188, 16}, {182, 16}, {184, 16}, {186, 16}, // 91-96
    {190, 16}, {192, 16}, {194, 16}, {202, 16}, {204, 16}, {198, 16}, // 97-102
    {163, 8},  {164, 16}, {200, 16}, {210, 8},  {0, 0},    {0, 0},    // 103-108
    {211, 16}, {6, 8},    {82, 8},   {215, 8},  {216, 8},  {217, 8},  // 109-114
    {208, 16}, {228, 16}, {220, 16}, {222, 16}, {224, 16}, {218, 8},  // 115-120
    {226, 16}, {219, 8},                                              // 121-122
};
constexpr int kCreatureFieldDegrees = 43;  // given in degrees, kept in 2048ths of a turn
// Fields 123 to 149 are read and dropped, as the table of places ends at 122.
constexpr int kCreatureFieldLimit = 149;

constexpr uint32_t kRoomRowCount = kRoomConfigRows;
constexpr uint32_t kPowerRowCount = kPowerConfigRows, kPowerRowValues = kPowerConfigValues;
// The powers' values follow directly after the rooms' in the same array.
constexpr uint32_t kFirstPowerValue = kRoomConfigRows;
constexpr uint32_t kTrapRowCount = 7, kDoorRowCount = 5;
constexpr uint32_t kSpellValueCount = 30;
// Holds the array to exactly the rooms and powers, so the indexes worked out below stay inside it.
static_assert(sizeof(GameConfig) == 4 * (kRoomRowCount + kPowerRowCount * kPowerRowValues));

// ---- Reading a line --------------------------------------------------------------

// A line's fields after the keyword: runs of tabs separate them, and a field that
// would start at the end of the line does not count.
class FieldReader {
 public:
  FieldReader(const char* p, const char* end) : p_(p), end_(end) {
    while (p_ < end_ && *p_ != '\t') ++p_;  // skip the keyword
  }
  // Gives false, leaving the value untouched, when the line is used up. Since a run of tabs is one
  // separator, an empty column cannot be expressed: 5, two tabs and 7 give 5, then 7. What follows
  // the digits inside a field is skipped, so 12abc reads as 12.
  bool next(int32_t* value) {
    while (p_ < end_ && *p_ == '\t') ++p_;
    if (p_ >= end_) return false;
    *value = parse_number();
    while (p_ < end_ && *p_ != '\t') ++p_;
    return true;
  }

 private:
  // Leading blanks, an optional sign, digits; anything else ends the number.
  int32_t parse_number() {
    const char* q = p_;
    while (q < end_ && *q == ' ') ++q;
    bool negative = false;
    if (q < end_ && (*q == '-' || *q == '+')) negative = *q++ == '-';
    // Counting unsigned makes an overlong number wrap instead of overflowing a signed one. A field
    // without digits gives 0.
    uint32_t v = 0;
    for (; q < end_ && *q >= '0' && *q <= '9'; ++q) v = v * 10u + static_cast<uint32_t>(*q - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
  }
  const char* p_;
  const char* end_;
};

// An index outside the table is reported and its line dropped, which keeps the readers from
// writing past their tables.
bool row_in(const char* keyword, int32_t row, uint32_t count) {
  if (row >= 0 && static_cast<uint32_t>(row) < count) return true;
  report_row(keyword, row);
  return false;
}

void read_creature_line(FieldReader& f) {
  int32_t row, v;
  if (!f.next(&row) || !row_in("CREATURE", row, kCreatureKinds)) return;
  auto* stats = reinterpret_cast<uint8_t*>(&game.creature_stats[row]);
  for (int field = 1; field <= kCreatureFieldLimit && f.next(&v); ++field) {
    // An ignored field has still been read, so the ones after it keep their numbers.
    if (field > 122 || kCreatureFields[field].width == 0) continue;
    // 90 degrees become 512, and 1 degree becomes 5, rounded down. The 64-bit product keeps large
    // input from overflowing.
    if (field == kCreatureFieldDegrees) v = static_cast<int32_t>(int64_t{v} * 2048 / 360);
    store(stats + kCreatureFields[field].offset, kCreatureFields[field].width, v);
  }
}

void read_room_line(FieldReader& f) {
  int32_t row, v;
  if (!f.next(&row) || !row_in("ROOM", row, kRoomRowCount)) return;
  // A room's one 32-bit entry is used as two halves: the first value goes to +0, the second to +2.
  auto* room = reinterpret_cast<uint8_t*>(&game.game_config.values[row]);
  for (int k = 0; k < 2 && f.next(&v); ++k) store(room + 2 * k, 16, v);
}

void read_magic_line(FieldReader& f) {
  int32_t row, v;
  if (!f.next(&row) || !row_in("MAGIC", row, kPowerRowCount)) return;
  for (uint32_t k = 0; k < kPowerRowValues && f.next(&v); ++k)
    game.game_config.values[kFirstPowerValue + kPowerRowValues * row + k] = v;
}

void read_instance_line(FieldReader& f) {
  int32_t row, v;
  if (!f.next(&row) || !row_in("INSTANCE", row, kInstanceInfoRows)) return;
  InstanceInfo& info = instance_info[row];
  // The text gives the three ordinary times first, then the three for possession; a seventh value
  // goes to reveals.
  int32_t* columns[6] = {&info.time,           &info.action_time,           &info.reset_time,
                         &info.time_possessed, &info.action_time_possessed, &info.reset_time_possessed};
  for (int k = 0; k < 7 && f.next(&v); ++k) {
    if (k < 6)
      *columns[k] = v;
    else
      info.reveals = static_cast<int16_t>(v);
  }
}

void read_shot_line(FieldReader& f) {
  int32_t row, v;
  if (!f.next(&row) || !row_in("SHOT", row, kShotModelRows)) return;
  int16_t* columns[3] = {&shot_model[row].lifetime, &shot_model[row].damage, &shot_model[row].speed};
  // Values are cut to 16 bits; a line with fewer than three leaves the remaining columns alone.
  for (int k = 0; k < 3 && f.next(&v); ++k) *columns[k] = static_cast<int16_t>(v);
}

void read_trap_line(FieldReader& f) {
  int32_t row, v;
  if (!f.next(&row) || !row_in("TRAP", row, kTrapRowCount)) return;
  for (int k = 0; k < 5 && f.next(&v); ++k) game.settings.traps[row].values[k] = v;
}

void read_door_line(FieldReader& f) {
  int32_t row, v;
  if (!f.next(&row) || !row_in("DOOR", row, kDoorRowCount)) return;
  constexpr int kColumns[3] = {0, 1, 4};  // values 1 to 3 land at +0, +4 and +16
  // The fourth value is not kept in the settings row but handed to set_door_health.
  for (int k = 0; k < 4 && f.next(&v); ++k) {
    if (k < 3)
      game.settings.doors[row].values[kColumns[k]] = v;
    else
      set_door_health(row, v);
  }
}

// Handles the keywords with one value per row. Bad HEALTH and GAME rows are dropped silently,
// while bad BLOCK and SPELL rows are reported. Any keyword other than the first three is taken as
// SPELL.
void read_single_line(FieldReader& f, const char* keyword) {
  int32_t row, v;
  if (!f.next(&row) || !f.next(&v)) return;
  // HEALTH and GAME rows the game does not keep are passed over as its unused rows are.
  if (std::strcmp(keyword, "HEALTH") == 0) {
    if (row < 0 || row >= game_rules::kHealthRowCount || game_rules::kHealthRows[row] == 0) return;
    store_game(game_rules::kHealthRows[row], 16, v);
  } else if (std::strcmp(keyword, "GAME") == 0) {
    if (row < 0 || row >= game_rules::kGameRowCount) return;
    const game_rules::RulePlace& place = game_rules::kGameRows[row];
    if (place.width == 0) return;
    store_game(place.offset, place.width, v);
    // Some rules live in two places, and both must receive the same value.
    if (place.second_offset) store_game(place.second_offset, place.width, v);
  } else if (std::strcmp(keyword, "BLOCK") == 0) {
    // Slab health takes two bytes a row, so row 3 lands 6 bytes in.
    if (row_in(keyword, row, game_rules::kSlabHealthRowCount)) store_game(game_rules::kSlabHealthRows + 2 * row, 16, v);
  } else if (row_in(keyword, row, kSpellValueCount)) {
    game.settings.spell_values[row] = v;
  }
}

void read_research_line(FieldReader& f, int item_kind, const char* keyword, uint32_t kinds) {
  int32_t kind, amount;
  // The range is tested only after both numbers are read, so a line missing one is dropped without
  // a report.
  if (!f.next(&kind) || !f.next(&amount) || !row_in(keyword, kind, kinds)) return;
  add_research_item_to_all(item_kind, kind, amount);
}

// The length test comes first, so the comparison cannot run past the line. Only the given count of
// characters must match: a count of 4 accepts INST for INSTANCE.
bool starts(const char* line, const char* end, const char* keyword, size_t compared) {
  return static_cast<size_t>(end - line) >= compared && std::memcmp(line, keyword, compared) == 0;
}

// The first match wins, and letter case counts. Lines that match nothing, blank ones among them,
// are passed over.
void read_line(const char* line, const char* end) {
  FieldReader f(line, end);
  if (starts(line, end, "CREATURE", 8)) return read_creature_line(f);
  if (starts(line, end, "ROOM", 4)) return read_room_line(f);
  if (starts(line, end, "MAGIC", 4)) return read_magic_line(f);
  if (starts(line, end, "INSTANCE", 4)) return read_instance_line(f);
  if (starts(line, end, "SHOT", 4)) return read_shot_line(f);
  if (starts(line, end, "TRAP", 4)) return read_trap_line(f);
  if (starts(line, end, "DOOR", 4)) return read_door_line(f);
  if (starts(line, end, "HEALTH", 6)) return read_single_line(f, "HEALTH");
  if (starts(line, end, "GAME", 4)) return read_single_line(f, "GAME");
  if (starts(line, end, "BLOCK", 5)) return read_single_line(f, "BLOCK");
  if (starts(line, end, "SPELL", 5)) return read_single_line(f, "SPELL");
  if (starts(line, end, "RESEARCH_ROOM", 12)) return read_research_line(f, 2, "RESEARCH_ROOM", kRoomRowCount);
  if (starts(line, end, "RESEARCH_MAGIC", 12)) return read_research_line(f, 1, "RESEARCH_MAGIC", kPowerRowCount);
}

}  // namespace

// The text needs no terminator, and its last line needs no line feed. After the lines, the byte of
// GAME row 31 is copied to its second place, even when the text is empty, so the two agree.
void read_creature_data_text(const char* text, int32_t len) {
  const char* p = text;
  const char* end = text + (len > 0 ? len : 0);
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* line_end = lf ? lf : end;
    // The line is a zero-terminated string: a NUL inside ends it early.
    const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(line_end - p)));
    read_line(p, nul ? nul : line_end);
    p = lf ? lf + 1 : end;
  }
  *game_structure_at(game_rules::kGameRow31Copy) = *game_structure_at(game_rules::kGameRows[31].offset);
}

// Gives 1 on success and 0 after reporting an error. The text is parsed only once its full length
// has arrived, so a failed load leaves the tables unchanged.
int load_creature_data() {
  static const char kName[] = "data\\creature.txt";
  int32_t len = KyFileUnpackedLength(kName);
  if (len <= 0) return report_error("FILE", __LINE__, "Cannot load XLS file"), 0;
  if (len >= kCreatureDataBufferBytes)
    return report_error("FILE", __LINE__, "Cannot load XLS file, scratch too small"), 0;
  int32_t got = KyFileLoad(kName, text_buffer, kCreatureDataBufferBytes);
  if (got != len) {
    std::memset(text_buffer, 0, sizeof text_buffer);
    return report_error("FILE", __LINE__, "Cannot load XLS file"), 0;
  }
  read_creature_data_text(reinterpret_cast<const char*>(text_buffer), len);
  std::memset(text_buffer, 0, sizeof text_buffer);
  return 1;
}

// ---- Ceiling table ---------------------------------------------------------------

int read_ceiling_text(const uint8_t* text, int32_t len) {
  // Line ends, blanks, tabs and commas all separate alike, so the layout of the numbers in lines
  // does not matter.
  auto separator = [](uint8_t c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == ','; };
  int stored = 0;
  int32_t i = 0;
  while (stored < kCeilingTableEntries) {
    while (i < len && separator(text[i])) ++i;
    if (i >= len) break;
    // A token holds at most three characters; longer ones keep their first three.
    char token[4] = {};
    // Extra characters are consumed but not stored: 1234 reads as 123. The sign takes one of the
    // three places, so -125 reads as -12.
    int n = 0;
    for (; i < len && !separator(text[i]); ++i)
      if (n < 3) token[n++] = static_cast<char>(text[i]);
    int value = 0;
    bool negative = false;
    const char* q = token;
    if (*q == '-' || *q == '+') negative = *q++ == '-';
    // The token's fourth byte stays zero and stops this loop. A token without digits still fills
    // an entry, with 0.
    for (; *q >= '0' && *q <= '9'; ++q) value = value * 10 + (*q - '0');
    // Negative values wrap into the unsigned entry: -1 is stored as 65535.
    ceiling_table[stored++] = static_cast<uint16_t>(negative ? -value : value);
  }
  return stored;
}

// Any failure here is silent and leaves the table as it was.
void load_ceiling_table() {
  static const char kName[] = "data\\ceiling.txt";
  int32_t size = KyFileSize(kName);
  if (size < 0) return;
  // Up to 592 tokens of three characters and their separators.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<int32_t>(size, 1 << 20)));
  int32_t handle = KyFileOpen(kName, 2);
  if (handle == -1) return;
  int32_t got = KyFileRead(handle, bytes.data(), static_cast<int32_t>(bytes.size()));
  KyFileClose(handle);
  // Only the bytes actually read are parsed, so a short read fills fewer entries.
  if (got > 0) read_ceiling_text(bytes.data(), got);
}
