#include "tools/datakit/creature_text.h"
#include "tools/datakit/texture_art.h"

#include <filesystem>
#include <fstream>

namespace datakit {

namespace {

struct Range {
  int32_t lo, hi;
};

// A spread of values within the range, different for each row and column.
int32_t pick(Range r, int row, int column) {
  uint32_t span = static_cast<uint32_t>(r.hi - r.lo) + 1;
  uint32_t mix = static_cast<uint32_t>(row) * 2654435761u ^ static_cast<uint32_t>(column) * 40503u;
  return r.lo + static_cast<int32_t>((mix >> 7) % span);
}

// Plausible ranges for the CREATURE fields; unlisted fields are small bytes.
Range creature_field_range(int field) {
  switch (field) {
    case 1: return {4, 4};          // main job: research (kinds vary below)
    case 2: case 3: return {0, 16383};
    case 4: return {0, 255};
    case 5: return {150, 1500};     // base health
    case 6: return {40, 120};       // heal threshold (/256)
    case 7: return {180, 250};      // wake threshold
    case 9: return {5, 80};         // armour
    case 14: return {2, 20};
    case 15: return {400, 1200};    // hunger rate in turns
    case 16: return {1, 3};
    case 17: return {300, 600};     // annoy level
    case 18: return {1, 3};         // lair size
    case 19: return {0, 1};         // avoids hazard floor
    case 20: return {0, 57};
    case 21: return {1, 8};         // sleep experience: a kind with a sleep slab gains by it
    case 22: return {0, 1};
    case 24: return {16, 64};       // base speed
    case 26: return {0, 1};         // bleeds
    case 45: return {128, 512};     // attack arc, 2048ths of a turn
    case 50: return {0, 2};         // attack preference
    case 78: return {1, 2};         // melee reach in map cells
    case 111: return {4, 16};       // sight range in map cells
    case 117: case 118: case 122: return {0, 1};
    case 28: return {200, 1000};    // gold carried
    case 41: return {0, 30};        // grow-up kind: 0 none, the last kind grows into nothing
    case 42: return {1, 10};
    case 43: return {20, 180};      // degrees a turn
    case 44: return {200, 600};     // eye height
    case 47: return {0, 1};
    case 52: case 53: case 54: case 55: case 56:
    case 57: case 58: case 59: case 60: case 61: return {1, 47};
    case 62: case 63: case 64: case 65: case 66:
    case 67: case 68: case 69: case 70: case 71: return {1, 10};
    case 75: return {10, 60};       // pay: a lair full of creatures costs half a gold slab a pay day
    case 106: return {1, 10};
    case 110: return {0, 0};        // no lens
    // anger: a turn without lair or food, or at a locked door, angers a little; a
    // missed pay day makes any kind very annoyed; sleep, pay and food calm
    case 85: case 86: case 102: return {1, 4};
    case 87: case 91: case 97: return {100, 300};
    case 90: return {1200, 1600};
    case 95: return {-4, -1};
    case 100: return {1, 3};        // each turn held in the hand
    case 101: return {1, 4};        // woken by a call to arms
    case 121: return {1, 3};        // each turn on a corpse of its own side ...
    case 116: return {-2, 0};       // ... and of an enemy
    case 96: return {-600, -300};
    case 98: return {400, 1200};    // turns between complaints of an untrained creature
    case 99: return {5, 20};
    case 119: return {-100, -20};
    case 112: return {0, 9};
    default:
      if (field >= 31 && field <= 40) return {0, 0};  // set by level below
      if (field >= 85 && field <= 105) return {-200, 600};
      if (field > 122) return {0, 0};
      return {0, 100};
  }
}

// The arena kinds' fighting values; the fields not listed take the common spread.
struct ArenaField {
  int field;
  int32_t melee, ranged;
};
constexpr ArenaField kArenaFields[] = {
    {8, 30, 20},     // strength
    {10, 40, 60},    // dexterity
    {11, 0, 255},    // fear: the melee kind never flees for its health, the ranged one from other kinds
    {12, 30, 20},    // defence
    {13, 64, 0},     // luck
    {24, 32, 32},    // base speed
    {45, 512, 512},  // attack arc
    {50, 0, 2},      // attack preference
    {52, 1, 4},      // instances: a blow; a bolt ...
    {53, 0, 1},      // ... and a blow
    {54, 0, 0}, {55, 0, 0}, {56, 0, 0}, {57, 0, 0}, {58, 0, 0}, {59, 0, 0}, {60, 0, 0}, {61, 0, 0},
    {62, 1, 1}, {63, 0, 1},  // learnt at the first level; empty slots have no level
    {64, 0, 0}, {65, 0, 0}, {66, 0, 0}, {67, 0, 0}, {68, 0, 0}, {69, 0, 0}, {70, 0, 0}, {71, 0, 0},
    {78, 1, 1},      // melee reach
    {111, 36, 36},   // sight range
    // duellists neither hunger nor sulk: the arena shows fights, not needs
    {15, 30000, 30000}, {17, 30000, 30000},
    {85, 0, 0}, {86, 0, 0}, {87, 0, 0}, {90, 0, 0}, {91, 0, 0}, {97, 0, 0}, {102, 0, 0},
    // a blow on a duellist teaches nothing: with no level limit every blow, landed or
    // not, would lift the weaker one past the stronger in the kit's short level steps
    {46, 0, 0},
};

// Gold a slab of each room kind costs. A realm with a few thousand gold builds a
// treasury, a lair and a hatchery of 25 to 30 slabs each, and a gold slab (GAME row 0)
// pays for twenty slabs of them; the rooms that make creatures strong cost more.
constexpr int32_t kRoomCostPerSlab[17] = {
    0,    // none
    100,  // entrance: found rather than built
    40,   // treasure
    80,   // research
    100,  // prison
    150,  // torture
    100,  // training
    100,  // heart: never built
    120,  // workshop
    150,  // scavenger
    200,  // temple
    150,  // graveyard
    100,  // barracks
    50,   // hatchery
    50,   // lair
    30,   // bridge
    50,   // guard post
};

constexpr int32_t kMainJobs[8] = {4, 8, 16, 32, 64, 512, 4096, 16384};

Range game_row_range(int row) {
  switch (row) {
    case 1: return {1024, 1024};  // gold per hoard
    case 3: return {1000, 1000};  // gold pile maximum
    case 4: case 12: case 21: case 50: case 63: case 64: case 65: case 71: case 74: return {1, 100};
    case 53: case 69: return {5, 10};  // turns between training and scavenging fees
    case 13: case 14: return {20000, 20000};
    case 31: return {3, 3};
    case 0: return {1000, 1000};  // gold per gold slab: twice an imp's load, so miners go home often
    case 9: return {12, 12};     // a kill's weight against the killer's player
    case 48: return {20, 20};    // dig damage to an own slab
    case 49: return {60, 60};    // to any other slab
    default: return {1, 2000};
  }
}

void line(std::string& out, const std::string& keyword, int row, const int32_t* values, int count) {
  out += keyword;
  out += '\t';
  out += std::to_string(row);
  for (int i = 0; i < count; ++i) {
    out += '\t';
    out += std::to_string(values[i]);
  }
  out += "\r\n";
}

}  // namespace

int32_t creature_text_value(int kind, int field) {
  if (kind == kArenaMeleeKind || kind == kArenaRangedKind)
    for (const ArenaField& f : kArenaFields)
      if (f.field == field) return kind == kArenaMeleeKind ? f.melee : f.ranged;
  if (field == 1) return kMainJobs[kind % 8];
  if (field >= 31 && field <= 40) return 2 << (field - 31);  // experience to leave a level
  // imps never anger and take no lair, so they never go to sleep to heal
  if (kind == 23 && (field == 6 || field == 17 || field == 18)) return 0;
  // imps walk: one that flew would hover over the floor a new imp must land on
  if (kind == 23 && field == 47) return 0;
  switch (field) {
    case 4: return 1 << (kind % 8);                                        // one anger job
    case 52: return 1 + kind % 2;                                          // every kind strikes in melee
    case 62: return 1;                                                     // from its first level
    case 76: return kKindNameTexts + kind;                                 // its name
    case 23: return 300;                                                   // turns between disturbances
    case 79: return 14;                                                    // a lair of one slab
    case 80: return 1;                                                     // brings every kind
    case 81: case 82: case 83: case 84: return 0;
    case 5: return 100;                                                    // base health
    case 9: { constexpr int32_t kArmour[4] = {0, 100, 200, 255}; return kArmour[kind % 4]; }
    case 41: return kind == 2 ? 6 : 0;                                     // only kind 2 grows up
    case 42: return kind == 2 ? 3 : 1;
    case 112: return kind == 3 ? 2 : 0;                                    // only kind 3 comes back
    case 88: return 100 + 40 * (kind % 8);                                 // turns of torture to break
    case 104: return kind == 19 ? 24 : 0;                                  // only kind 19 hates (kind 24)
    case 115: return kind % 2 == 1 ? 4 : 0;                                // lava hurts every other kind
    case 120: return kind % 3 == 0 ? 1 : 0;                                // plain remains
    case 110: {  // lenses: ripple, fish-eye, compound eye, two fractals, a palette
      constexpr int32_t kLenses[6] = {1, 2, 3, 4, 12, 13};
      return kind >= 24 && kind <= 29 ? kLenses[kind - 24] : 0;
    }
    default: break;
  }
  return pick(creature_field_range(field), kind, field);
}

int32_t creature_text_game_value(int row) {
  switch (row) {
    case 29: return 40;   // boulder damage to a wall
    case 30: return 20;   // boulder damage to a room
    case 52: return 200;  // turns a fleeing creature runs
    // the room kinds' chances and waits show within a few hundred turns
    case 21: return 1;    // every victim dying on the rack rises as a ghost
    case 50: return 1;    // every prisoner of a skeleton kind dying in prison rises
    case 70: return 50;   // turns a prayer shields from scavenging
    case 71: return 1;    // every second decomposed corpse raises a vampire
    case 73: return 100;  // turns a corpse takes to decompose in a graveyard
    case 12: return 10;   // a room slab's claim steps: an imp takes a lone slab in a few hundred turns
    default: return pick(game_row_range(row), 100, row);
  }
}

std::string creature_data_text() {
  std::string out = "; creature data of the synthetic data kit\r\n";
  int32_t v[kTextCreatureFields];
  for (int kind = 1; kind <= 31; ++kind) {
    for (int f = 1; f <= kTextCreatureFields; ++f) v[f - 1] = creature_text_value(kind, f);
    line(out, "CREATURE", kind, v, kTextCreatureFields);
  }
  for (int room = 0; room <= 16; ++room) {
    v[0] = kRoomCostPerSlab[room];
    v[1] = room == 0 ? 0 : 500 + 20 * room;
    line(out, "ROOM", room, v, 2);
  }
  for (int power = 0; power <= 19; ++power) {
    for (int k = 0; k < 9; ++k) v[k] = power == 0 ? 0 : 100 * power + 50 * k;  // cost per level
    v[9] = power == 0 ? 0 : 20 + 5 * power;                                  // duration
    for (int k = 0; k < 9; ++k) v[10 + k] = power == 0 ? 0 : power + 2 * k;  // strength per level
    line(out, "MAGIC", power, v, 19);
  }
  for (int inst = 1; inst <= 47; ++inst) {
    int32_t time = 8 + inst % 24;
    int32_t values[7] = {time, time / 2, 20 * (inst % 9), time, time / 2, 10 * (inst % 9), inst % 2};
    line(out, "INSTANCE", inst, values, 7);
  }
  for (int shot = 1; shot <= 29; ++shot) {
    int32_t values[3] = {20 + 7 * shot, 5 + 4 * shot, 24 + 2 * shot};
    line(out, "SHOT", shot, values, 3);
  }
  for (int trap = 0; trap <= 6; ++trap) {
    // manufacture level 0..4 (a workshop of 17 to 25 slabs makes levels up to 2), points, ...
    int32_t values[5] = {(trap + 1) / 2, trap * 400, trap * 100, trap * 150, trap * 20};
    line(out, "TRAP", trap, values, 5);
  }
  for (int door = 0; door <= 4; ++door) {
    int32_t values[4] = {door > 0 ? door - 1 : 0, door * 200, door * 150, door * 1000};
    line(out, "DOOR", door, values, 4);
  }
  // Hunger takes 1 health every 100 turns (rows 0, 1): a hungry creature has minutes to
  // reach a hatchery, not seconds. Row 2 is a meal's health; 5 and 6 the torture's bite.
  const int32_t health_rows[7] = {1, 100, 25, 35, 45, 55, 65};
  for (int row = 0; row <= 6; ++row) line(out, "HEALTH", row, &health_rows[row], 1);
  for (int row = 0; row <= 74; ++row) {
    int32_t value = creature_text_game_value(row);
    line(out, "GAME", row, &value, 1);
  }
  for (int row = 0; row <= 8; ++row) {
    int32_t value = 100 + 150 * row;
    line(out, "BLOCK", row, &value, 1);
  }
  for (int row = 0; row <= 29; ++row) {
    int32_t value = row == 10 ? 40 : 10 * row;  // row 10: the teleport spell's turns
    line(out, "SPELL", row, &value, 1);
  }
  for (int room = 2; room <= 16; ++room) {
    int32_t amount = 1000 + 500 * room;
    line(out, "RESEARCH_ROOM", room, &amount, 1);
  }
  for (int power = 1; power <= 19; ++power) {
    if (power == 17) continue;  // the unused power kind is no research item
    int32_t amount = 800 + 400 * power;
    line(out, "RESEARCH_MAGIC", power, &amount, 1);
  }
  return out;
}

// The ceiling over a floor of texture n: one of the texture pages' ceiling blocks.
uint16_t ceiling_table_value(int n) { return material_texture("ceilings", n); }

std::string ceiling_table_text() {
  static const char* const kSeparators[4] = {",", " ", ", ", "\t"};
  std::string out;
  for (int n = 0; n < 592; ++n) {
    out += std::to_string(ceiling_table_value(n));
    out += (n % 16 == 15) ? "\r\n" : kSeparators[n % 4];
  }
  return out;
}

std::string write_creature_text_files(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir + "/DATA", ec);
  if (ec) return "cannot create " + dir + "/DATA: " + ec.message();
  for (auto [name, text] : {std::pair{"creature.txt", creature_data_text()}, std::pair{"ceiling.txt", ceiling_table_text()}}) {
    std::ofstream out(dir + "/DATA/" + name, std::ios::binary);
    out << text;
    if (!out.good()) return std::string("cannot write DATA/") + name;
  }
  return "";
}

}  // namespace datakit
