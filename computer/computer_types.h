#pragma once
// The static tables the computer players are set up from: the 25 process templates,
// the check and event rows, and the 13 computer types with their globals and lists.
// Copies in the game structure refer to these rows by index + 1.
#include <cstdint>

inline constexpr int kComputerTypes = 13;
inline constexpr int kProcessTemplates = 25;

enum ProcessFamily : uint8_t {
  kFamilyNone = 0,
  kFamilyBuildAll = 1,
  kFamilyBuildRoom = 2,
  kFamilyDigEntrance = 3,
  kFamilyDigGold = 4,
  kFamilySight = 5,
  kFamilyAttackPlain = 6,
  kFamilyAttackSafe = 7,
};
inline constexpr int kProcessFamilies = 8;

struct ProcessTemplate {
  const char* name;
  int32_t priority;
  int32_t param[4];
  ProcessFamily family;
};
extern const ProcessTemplate kProcessTemplateRows[kProcessTemplates];

// Template numbers the code names.
inline constexpr int kTemplateTreasure5x5 = 8;
inline constexpr int kTemplateLair = 11;

enum CheckFunction : uint8_t {
  kCheckHates = 1, kCheckBestRoom, kCheckTraining, kCheckImps, kCheckPretty, kCheckQuickAttack,
  kCheckSpeedUp, kCheckSlapImp, kCheckEnemyEntrances, kCheckDoor, kCheckNeutralPlaces,
  kCheckTrap, kCheckExpandRoom, kCheckMoney,
};
inline constexpr int kCheckFunctions = 14;
// Names by name index (0-based); the last is a spelling one type uses.
inline constexpr int kCheckNames = 15;
extern const char* const kCheckNameRows[kCheckNames];
CheckFunction check_function_of_name(int name_index);

struct CheckRow {
  uint8_t name;  // name index
  int32_t period;
  int32_t param[3];
  int32_t last_run;
};

enum EventRowNumber : uint8_t {
  kEventBreach = 0, kEventRoomAttack, kEventHeartAttack, kEventFight, kEventTreasureFull,
  kEventLivingFull, kEventPayDay, kEventFightTest, kEventCheckFighters, kEventMagicFoe,
  kEventRoomsFull, kEventSaveImps,
};
inline constexpr int kEventRows = 12;
struct EventDef {
  const char* name;
  int32_t mode;
  int32_t kind;
  int32_t lifetime_or_period;
  int32_t process;  // template index + 1, 0 none
};
extern const EventDef kEventDefs[kEventRows];

struct EventRow {
  uint8_t event;
  int32_t param[2];
};

struct ComputerType {
  const char* name;
  int32_t globals[6];  // g1..g6
  int32_t unused_value;
  uint8_t processes[20];
  uint8_t process_count;
  CheckRow checks[15];
  uint8_t check_count;
  EventRow events[12];
  uint8_t event_count;
};
// Rows 0..12; any other number reads row 7.
const ComputerType& computer_type(int type);

// The room kinds new rooms are sought next to; 17 stands for planned rooms.
inline constexpr int kRoomOrderLength = 18;
extern const uint8_t kRoomOrder[kRoomOrderLength];

// Room kind → the template that builds it, in the order the checks walk it.
struct RoomProcess {
  uint8_t room_kind;
  uint8_t process_template;
};
inline constexpr int kRoomProcesses = 12;
extern const RoomProcess kRoomProcessRows[kRoomProcesses];
