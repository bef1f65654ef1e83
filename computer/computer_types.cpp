// The computer players' static tables.
#include "computer/computer_types.h"

#include <array>
#include <initializer_list>

// Holds the constant rows the computer players are set up from and assembles the computer types
// out of them. The first call of computer_type runs make_types once, which fills one Builder per
// type and copies the finished record into the array. A type stores bare numbers: its processes
// index kProcessTemplateRows, its checks index kCheckNameRows and its events index kEventDefs.
// Rows are therefore found by position, and inserting or reordering one changes what every later
// number means.
const ProcessTemplate kProcessTemplateRows[kProcessTemplates] = {
    {"BUILD ALL ROOM 3x3", 0, {3, 3, 0, -1}, kFamilyBuildAll},
    {"BUILD ALL ROOM 4x4", 0, {4, 4, 0, -1}, kFamilyBuildAll},
    {"BUILD A PRISON ROOM", 0, {3, 4, 4, 14}, kFamilyBuildRoom},
    {"BUILD A TORTURE ROOM", 0, {3, 4, 5, 4}, kFamilyBuildRoom},
    {"BUILD A SCAVENGER ROOM", 0, {3, 3, 9, 4}, kFamilyBuildRoom},
    {"BUILD A TEMPLE ROOM", 0, {3, 3, 10, 8}, kFamilyBuildRoom},
    {"BUILD A GRAVEYARD ROOM", 0, {4, 5, 11, 5}, kFamilyBuildRoom},
    {"BUILD A BARRACK ROOM", 0, {3, 4, 12, 6}, kFamilyBuildRoom},
    {"BUILD A TREASURE ROOM", 10, {5, 5, 2, 7}, kFamilyBuildRoom},
    {"BUILD A RESEARCH ROOM", 0, {5, 5, 3, 2}, kFamilyBuildRoom},
    {"BUILD A HATCHERY", 0, {6, 5, 13, 14}, kFamilyBuildRoom},
    {"BUILD A LAIR ROOM", 0, {5, 5, 14, 7}, kFamilyBuildRoom},
    {"BUILD A TRAINING ROOM", 0, {4, 5, 6, 14}, kFamilyBuildRoom},
    {"BUILD A WORKSHOP ROOM", 0, {6, 6, 8, 3}, kFamilyBuildRoom},
    {"DIG TO AN ENTRANCE", 0, {1700, 0, 0, 0}, kFamilyDigEntrance},
    {"DIG TO GOLD", 0, {10999, 150, 7, 0}, kFamilyDigGold},
    {"BUILD A TREASURE ROOM", 10, {4, 4, 2, 7}, kFamilyBuildRoom},
    {"BUILD A LAIR ROOM 4x4", 0, {4, 4, 14, 7}, kFamilyBuildRoom},
    {"DIG TO CLOSE GOLD", 0, {30999, 500, 5, 71}, kFamilyDigGold},
    {"DIG TO GREEDY GOLD", 0, {40999, 400, 7, 900}, kFamilyDigGold},
    {"DIG TO GREEDY GOLD2", 0, {40999, 50, 7, 900}, kFamilyDigGold},
    {"SIGHT OF EVIL", 0, {8, 64, 1500, 0}, kFamilySight},
    {"SIGHT OF EVIL SCARE", 0, {8, 10, 5000, 0}, kFamilySight},
    {"ATTACK PLAN 1", 0, {55, 6, 80, 0}, kFamilyAttackPlain},
    {"ATTACK SAFE ATTACK", 0, {25, 4, 80, 0}, kFamilyAttackSafe},
};

// Rows 1 and 14 differ only in the case of the last letter, so a lookup by exact text tells them
// apart while one that ignores case finds both.
const char* const kCheckNameRows[kCheckNames] = {
    "COMPUTER CHECK HATES", "MOVE CREATURE TO BEST ROOM", "MOVE CREATURE TO TRAINING",
    "CHECK FOR ENOUGH IMPS", "CHECK TO PRETTY", "CHECK FOR QUICK ATTACK", "CHECK FOR SPEED UP",
    "CHECK FOR SLAP IMP", "CHECK FOR ENEMY ENTRANCES", "CHECK AVAILIABLE DOOR",
    "CHECK FOR NEUTRAL PLACES", "CHECK AVAILIABLE TRAP", "CHECK EXPAND ROOM", "CHECK MONEY",
    "MOVE CREATURE TO BEST ROOm",
};

// Functions are numbered from 1 in the order of the names, so index 0 gives kCheckHates and index
// 13 gives kCheckMoney (14). Index 14 would give 15, past the last function, so it is sent to
// kCheckBestRoom, the same result as index 1. The index is not range checked; callers must pass 0
// to 14.
CheckFunction check_function_of_name(int name_index) {
  if (name_index == 14) return kCheckBestRoom;
  return static_cast<CheckFunction>(name_index + 1);
}

// Rows must stay in the order of EventRowNumber, which indexes them. The last column is a template
// index plus 1, so the treasure row holds 8 + 1 = 9 and the lair row 11 + 1 = 12, leaving 0 free
// to mean none.
const EventDef kEventDefs[kEventRows] = {
    {"EVENT DUNGEON BREACH", 0, 4, 295, 0},
    {"EVENT ROOM ATTACK", 0, 19, 295, 0},
    {"EVENT HEART UNDER ATTACK", 0, 1, 295, 0},
    {"EVENT FIGHT", 0, 2, -2, 0},
    {"EVENT TREASURE ROOM FULL", 0, 11, 1195, kTemplateTreasure5x5 + 1},
    {"EVENT LIVING SPACE FULL", 0, 17, 1195, kTemplateLair + 1},
    {"EVENT PAY DAY", 0, 12, 1195, 0},
    {"EVENT FIGHT TEST", 1, 0, 10, 0},
    {"EVENT CHECK FIGHTERS", 1, 0, 100, 0},
    {"EVENT MAGIC FOE", 2, 0, 100, 0},
    {"EVENT CHECK ROOMS FULL", 3, 0, 400, 0},
    {"EVENT SAVE IMPS", 4, 0, 40, 0},
};

// Kind 7 stands both first and next to last; planned rooms (17) come after all the real room
// kinds.
const uint8_t kRoomOrder[kRoomOrderLength] = {7, 2, 14, 13, 3, 6, 8, 9, 4, 10, 5, 11, 12, 15, 16, 1, 7, 17};

// Each room kind repeats the third parameter of the template it points to: {14, 11} names template
// 11, whose parameters are {5, 5, 14, 7}. A change to one table has to be matched in the other.
const RoomProcess kRoomProcessRows[kRoomProcesses] = {
    {2, 8}, {14, 11}, {13, 10}, {3, 9}, {6, 12}, {8, 13}, {9, 4}, {4, 2}, {10, 5}, {5, 3}, {11, 6}, {12, 7},
};

namespace {

// Short names for the indices of kCheckNameRows, from HATES = 0 to BEST_LOWER = 14. The order must
// match that table, and check_function_of_name depends on it too.
enum : uint8_t {
  HATES, BEST, TRAINING, IMPS, PRETTY, QUICK, SPEED, SLAP, ENTRANCES, DOOR, NEUTRAL, TRAP, EXPAND,
  MONEY, BEST_LOWER,
};

// Each appending method writes at the current count, raises it and returns the builder, so calls
// chain and list order is call order. Nothing checks the capacity: a type holds at most 20
// processes, 15 checks and 12 events.
struct Builder {
  // The empty braces zero the record, so the three counts start at 0 and unused rows stay zero.
  ComputerType t{};
  Builder(const char* name, std::array<int32_t, 6> g, int32_t unused) {
    t.name = name;
    for (int i = 0; i < 6; ++i) t.globals[i] = g[i];
    t.unused_value = unused;
  }
  Builder& processes(std::initializer_list<uint8_t> list) {
    for (uint8_t p : list) t.processes[t.process_count++] = p;
    return *this;
  }
  Builder& check(uint8_t name, int32_t period, int32_t p1, int32_t p2, int32_t p3, int32_t last) {
    t.checks[t.check_count++] = CheckRow{name, period, {p1, p2, p3}, last};
    return *this;
  }
  // Events that need no parameters leave both at 0.
  Builder& event(uint8_t e, int32_t p1 = 0, int32_t p2 = 0) {
    t.events[t.event_count++] = EventRow{e, {p1, p2}};
    return *this;
  }
  // The full event list: the heart first (or the breach first for type 0).
  Builder& all_events(bool breach_first, int32_t fight1, int32_t room_attack2) {
    // Both branches append the same three rows with the same values; only their order differs.
    if (breach_first) {
      event(kEventBreach, 75, 1).event(kEventRoomAttack, 75, room_attack2).event(kEventHeartAttack, 99, 3);
    } else {
      event(kEventHeartAttack, 99, 3).event(kEventBreach, 75, 1).event(kEventRoomAttack, 75, room_attack2);
    }
    // These nine bring the list to 12, the full size of ComputerType::events, so no further event
    // may be appended after this call.
    return event(kEventTreasureFull).event(kEventLivingFull).event(kEventFight, fight1, 1)
        .event(kEventFightTest, 75, 1).event(kEventCheckFighters, 5, 0).event(kEventMagicFoe, 1, 5)
        .event(kEventRoomsFull).event(kEventSaveImps).event(kEventPayDay);
  }
};

// Several types share each of these names, so a type is identified by its row number and not by
// its name.
constexpr const char* kBuild = "Build and defend Computer";
constexpr const char* kAssist = "Computer Assist";

// Type 0's checks with the values that types 10 and 11 change.
Builder& type0_checks(Builder& b, int32_t best_p1, int32_t imps_p1, bool pretty, std::array<int32_t, 4> quick,
                      int32_t neutral_last, int32_t trap_period) {
  b.check(HATES, 400, 8000, 0, 0, 1600).check(BEST, 270, best_p1, 0, 0, 0).check(TRAINING, 400, 95, 6, 0, 7000)
      .check(IMPS, 203, imps_p1, 9, 0, 0);
  // Without this check the row is left out, not zeroed, so the later checks move up one place: 13
  // rows in all instead of 14.
  if (pretty) b.check(PRETTY, 405, 7, 0, 0, 0);
  // The array holds the period, second and third parameters and last run; the first parameter is
  // fixed at 90. Type 0's {690, 3000, 7, 9500} becomes period 690, parameters 90, 3000, 7 and last
  // run 9500.
  return b.check(QUICK, quick[0], 90, quick[1], quick[2], quick[3]).check(SPEED, 200, 0, 0, 0, 0)
      .check(SLAP, 250, 75, 0, 0, -250).check(ENTRANCES, 290, 0, 0, 0, 0).check(DOOR, 330, 0, 0, 0, 0)
      .check(NEUTRAL, 5580, 0, 0, 0, neutral_last).check(TRAP, trap_period, 0, 0, 0, 0)
      .check(EXPAND, 301, 0, 0, 0, 0).check(MONEY, 100, 500, -1000, 0, 0);
}

// Shared by types 3 and 4. The optional neutral row goes between the door and trap checks, giving
// 10 rows instead of 9.
Builder& type3_checks(Builder& b, bool neutral, int32_t expand_period) {
  b.check(HATES, 400, 4000, 0, 0, 2000).check(BEST, 270, 75, 0, 0, 0).check(IMPS, 200, 3, 3, 0, 0)
      .check(SPEED, 200, 0, 0, 0, 0).check(SLAP, 250, 75, 0, 0, -250).check(DOOR, 330, 0, 0, 0, 0);
  if (neutral) b.check(NEUTRAL, 1780, 0, 0, 0, 15000);
  return b.check(TRAP, 430, 0, 0, 0, 0).check(EXPAND, expand_period, 0, 0, 0, 0)
      .check(MONEY, 100, 500, -1000, 0, 0);
}

// Shared by types 0, 6 and 10, so an edit here changes all three.
const std::array<uint8_t, 17> kType0Processes = {8, 11, 14, 18, 10, 9, 13, 12, 21, 24, 23, 2, 3, 7, 6, 5, 4};

// Appends in a loop because Builder::processes takes an initializer list, which a std::array
// cannot be passed as.
Builder& type0_processes(Builder& b) {
  for (uint8_t p : kType0Processes) b.t.processes[b.t.process_count++] = p;
  return b;
}

// Each block has its own scope and so a fresh builder. The index assigned at its end is the type
// number that computer_type is asked for.
std::array<ComputerType, kComputerTypes> make_types() {
  std::array<ComputerType, kComputerTypes> types{};
  {
    Builder b(kBuild, {60, 1, 1, 1, 100, 1}, 5);
    type0_processes(b);
    type0_checks(b, 75, 16, true, {690, 3000, 7, 9500}, 15000, 430);
    types[0] = b.all_events(true, 75, 1).t;
  }
  {
    Builder b(kBuild, {70, 1, 8, 1, 100, 1}, 5);
    b.processes({8, 11, 10, 14, 15, 9, 13, 12, 19, 21, 2, 3, 7, 6, 5, 4, 24})
        .check(HATES, 500, 4000, 0, 0, 0).check(BEST, 270, 75, 0, 0, 0).check(TRAINING, 400, 95, 6, 0, 7000)
        .check(IMPS, 200, 11, 5, 0, 0).check(PRETTY, 400, 7, 0, 0, 0).check(QUICK, 390, 60, 1, 0, 0)
        .check(SPEED, 200, 0, 0, 0, 0).check(SLAP, 250, 95, 0, 0, 0).check(ENTRANCES, 690, 0, 0, 0, 0)
        .check(DOOR, 330, 0, 0, 0, 0).check(TRAP, 430, 0, 0, 0, 0).check(EXPAND, 200, 0, 0, 0, 0)
        .check(MONEY, 100, 500, -1000, 0, 0);
    types[1] = b.all_events(false, 75, 1).t;
  }
  {
    Builder b(kBuild, {90, 1, 10, 1, 100, 1}, 5);
    // The check order is this type's own: expand comes before trap, and quick attack is next to
    // last, so type0_checks could not replace the chain without reordering the list.
    b.processes({8, 11, 18, 10, 14, 9, 13, 12, 22, 2, 3, 7, 6, 5})
        .check(HATES, 500, 40000, 0, 0, 2000).check(BEST, 270, 75, 0, 0, 0)
        .check(TRAINING, 400, 95, 6, 0, 7000).check(IMPS, 200, 14, 12, 0, 0).check(SPEED, 200, 0, 0, 0, 0)
        .check(SLAP, 250, 75, 0, 0, -250).check(DOOR, 330, 0, 0, 0, 0).check(EXPAND, 101010, 0, 0, 0, 0)
        .check(TRAP, 430, 0, 0, 0, 0).check(QUICK, 390, 90, 1, 14, 112000).check(MONEY, 100, 500, -1000, 0, 0);
    types[2] = b.all_events(false, 75, 1).t;
  }
  {
    Builder b(kBuild, {70, 1, 10, 1, 100, 1}, 5);
    // Templates 16 and 17 are the 4x4 treasure room and lair, where type 0 lists the 5x5 ones, 8
    // and 11.
    b.processes({16, 17, 0, 14, 18, 24});
    types[3] = type3_checks(b, false, 200).all_events(false, 75, 1).t;
  }
  {
    Builder b(kBuild, {70, 1, 6, 1, 100, 1}, 5);
    b.processes({16, 17, 14, 18, 1, 24});
    types[4] = type3_checks(b, true, 210).all_events(false, 75, 1).t;
  }
  {
    Builder b(kBuild, {85, 1, 10, 1, 500, 1}, 10);
    b.processes({16, 17, 14, 18, 1, 24, 21})
        .check(HATES, 400, 4000, 0, 0, 2000).check(BEST, 270, 75, 0, 0, 0).check(IMPS, 200, 13, 5, 0, 0)
        .check(PRETTY, 400, 7, 0, 0, 0).check(SPEED, 200, 0, 0, 0, 0).check(SLAP, 250, 75, 0, 0, -250)
        .check(DOOR, 330, 0, 0, 0, 0).check(NEUTRAL, 1780, 0, 0, 0, 20000).check(TRAP, 430, 0, 0, 0, 0)
        .check(EXPAND, 201, 0, 0, 0, 0).check(MONEY, 100, 500, -1000, 0, 0);
    // The first parameter of the fight event is 25 here; the other types that use all_events pass
    // 75.
    types[5] = b.all_events(false, 25, 1).t;
  }
  {
    Builder b(kAssist, {95, 1, 1, 1, 100, 1}, 5);
    type0_processes(b)
        .check(HATES, 400, 4000, 0, 0, 2000).check(BEST, 270, 75, 0, 0, 0).check(IMPS, 200, 13, 2, 0, 0)
        .check(PRETTY, 400, 7, 0, 0, 0).check(QUICK, 390, 90, 0, 24, 3000).check(SPEED, 200, 0, 0, 0, 0)
        .check(SLAP, 250, 75, 0, 0, -250).check(ENTRANCES, 290, 0, 0, 0, 0).check(DOOR, 330, 0, 0, 0, 0)
        .check(NEUTRAL, 780, 0, 0, 0, 0).check(TRAP, 330, 0, 0, 0, 0).check(EXPAND, 201, 0, 0, 0, 0)
        .check(MONEY, 100, 500, -1000, 0, 0);
    types[6] = b.all_events(false, 75, 1).t;
  }
  {
    Builder b(kAssist, {45, 1, 1, 1, 100, 1}, 5);
    // This row also serves every type number out of range. Its BEST_LOWER check resolves to the
    // same function as BEST.
    b.processes({8, 11, 10, 18, 14, 9, 13, 12, 2, 3, 7, 6, 5, 4})
        .check(HATES, 400, 4000, 0, 0, 2000).check(BEST_LOWER, 270, 75, 0, 0, 0).check(IMPS, 200, 13, 2, 0, 0)
        .check(PRETTY, 400, 7, 0, 0, 0).check(SPEED, 200, 0, 0, 0, 0).check(SLAP, 250, 75, 0, 0, -250)
        .check(DOOR, 330, 0, 0, 0, 0).check(NEUTRAL, 780, 0, 0, 0, 5000).check(TRAP, 330, 0, 0, 0, 0)
        .check(EXPAND, 201, 0, 0, 0, 0).check(MONEY, 100, 500, -1000, 0, 0);
    types[7] = b.all_events(false, 75, 1).t;
  }
  {
    Builder b(kAssist, {50, 1, 1, 1, 100, 1}, 5);
    // A short type with three checks and three events, added one by one instead of through
    // all_events.
    b.processes({8, 11, 10, 9, 13, 12, 14, 2, 3, 7, 6, 5, 4})
        .check(TRAP, 430, 0, 0, 0, 0).check(DOOR, 330, 0, 0, 0, 0).check(EXPAND, 10, 0, 0, 0, 0)
        .event(kEventHeartAttack, 99, 3).event(kEventTreasureFull).event(kEventLivingFull);
    types[8] = b.t;
  }
  {
    Builder b(kAssist, {95, 1, 1, 1, 100, 1}, 5);
    b.processes({21, 24, 23, 21})
        .check(BEST, 270, 75, 0, 0, 0).check(TRAINING, 400, 95, 6, 0, 7000).check(IMPS, 203, 13, 9, 0, 0)
        .check(SPEED, 200, 0, 0, 0, 0).check(SLAP, 250, 75, 0, 0, -250).check(TRAP, 430, 0, 0, 0, 0);
    types[9] = b.all_events(false, 75, 1).t;
  }
  {
    Builder b(kBuild, {90, 1, 6, 1, 200, 1}, 5);
    type0_processes(b);
    // The pretty check is left out, and the quick attack row becomes period 390, parameters 90, 0,
    // 14 and last run 24000.
    type0_checks(b, 70, 13, false, {390, 0, 14, 24000}, 25000, 330);
    types[10] = b.all_events(false, 75, 1).t;
  }
  {
    Builder b(kBuild, {60, 1, 1, 1, 100, 1}, 5);
    b.processes({8, 11, 10, 14, 9, 13, 12, 21, 24, 23, 2, 3, 7, 6, 5, 4});
    type0_checks(b, 75, 13, true, {390, 0, 14, 14000}, 0, 430);
    // The 3 becomes the second parameter of the room attack event, which is 1 in the other full
    // lists.
    types[11] = b.all_events(false, 75, 3).t;
  }
  {
    Builder b(kBuild, {60, 1, 1, 1, 1, 1}, 1);
    // Repeats are kept, so template 20 fills four entries and process_count is 4.
    b.processes({20, 20, 20, 20})
        .check(IMPS, 20, 99, 9, 0, 0).check(SPEED, 19, 0, 0, 0, 0).check(SLAP, 21, 100, 0, 0, -250)
        .event(kEventMagicFoe, 1, 5);
    types[12] = b.t;
  }
  return types;
}

}  // namespace

// The table is a local static, built on the first call and kept until the program ends, so the
// reference stays valid. Types -1 and 13 both read row 7.
const ComputerType& computer_type(int type) {
  static const std::array<ComputerType, kComputerTypes> types = make_types();
  return types[type >= 0 && type < kComputerTypes ? type : 7];
}
