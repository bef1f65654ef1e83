#pragma once
// The creature state machine: the static state table (rows 0..144, row 0 no state),
// the operations that change a creature's state, its default state, the per-owner
// creature lists and the change of a creature's owner.
//
// The table's column values are static; its four function columns (process, cleanup,
// new-slab hook, move check) are filled at start by the subsystem that runs each
// state, through register_creature_state. Only state numbers are ever stored.
#include <cstdint>
#include <vector>

#include "creatures/creature_kinds.h"
#include "core/thing.h"

enum CreatureStateNumber : int {
  kStateImpIdle = 1,
  kStateImpArrivesAtDig = 2,
  kStateImpArrivesAtMine = 3,
  kStateImpDigs = 4,
  kStateImpMines = 5,
  kStateReserved6 = 6,
  kStateImpTakesGoldToTreasury = 7,
  kStateImpLooksForNextJob = 8,
  kStateImpArrivesAtClaimPath = 9,
  kStateImpClaimsPath = 10,
  kStateImpPicksUpCrateForTrap = 11,
  kStateImpArmsTrap = 12,
  kStateImpPicksUpCrateForWorkshop = 13,
  kStateMoveToPosition = 14,
  kStateReserved15 = 15,
  kStateImpDropsCrateInWorkshop = 16,
  kStateCreatureIdle = 17,
  kStateGoToGardenToEat = 18,
  kStateEatInGarden = 19,
  kStateGoToLairTotem = 20,
  kStateLookForLair = 21,
  kStateMakeLair = 22,
  kStateGoToLairToSulk = 23,
  kStateArriveAtLairToSulk = 24,
  kStateGoToLairToSleep = 25,
  kStateSleep = 26,
  kStateReserved27 = 27,
  kStateTunnel = 28,
  kStateReserved29 = 29,
  kStateArriveAtResearch = 30,
  kStateResearching = 31,
  kStateArriveAtTraining = 32,
  kStateTrain = 33,
  kStateHeroChoosesTarget = 34,
  kStateHeroGoesToThing = 35,
  kStateHeroGoesToPosition = 36,
  kStateHeroDropsObject = 37,
  kStateInHand = 38,
  kStateCalledToArms = 39,
  kStateArriveAtPrison = 40,
  kStateInPrison = 41,
  kStateArriveAtTorture = 42,
  kStateBeingTortured = 43,
  kStateArriveAtWorkshop = 44,
  kStateManufacture = 45,
  kStateArriveAtScavenger = 46,
  kStateScavenge = 47,
  kStateNeutralWanders = 48,
  kStateInCombat = 49,
  kStateGoToEntranceToLeave = 50,
  kStateLeaveThroughEntrance = 51,
  kStateHoldAudience = 52,
  kStateWanderNearStart = 53,
  kStateWanderNearPoint = 54,
  kStateReserved55 = 55,
  kStateReserved56 = 56,
  kStateReserved57 = 57,
  kStateReserved58 = 58,
  kStateAngrySeekFight = 59,
  kStateReserved60 = 60,
  kStateSulkInLair = 61,
  kStateReserved62 = 62,
  kStateReserved63 = 63,
  kStateArriveAtBarracks = 64,
  kStateBarrack = 65,
  kStateSlapped = 66,
  kStateUnconscious = 67,
  kStateImpPicksUpUnconscious = 68,
  kStateImpIdleAnimation = 69,
  kStateImpPicksUpGold = 70,
  kStateMoveBackwardsToPosition = 71,
  kStateImpDropsUnconsciousInPrison = 72,
  kStateImpArrivesAtClaimRoom = 73,
  kStateImpClaimsRoom = 74,
  kStateGoToTreasuryForPay = 75,
  kStateTakePay = 76,
  kStateTunnellerChoosesTarget = 77,
  kStateFightObject = 78,
  kStateReserved79 = 79,
  kStateArriveAtNewLair = 80,
  kStateNewImpEmerges = 81,
  kStateArriveAtTemple = 82,
  kStatePray = 83,
  kStateReserved84 = 84,
  kStateFollowLeader = 85,
  kStateFightDoor = 86,
  kStateFlee = 87,
  kStateSinkInTemplePool = 88,
  kStateArriveAtLairToSleep = 89,
  kStateArriveAtEntranceToLeave = 90,
  kStateDroppedByHand = 91,
  kStateBeingSacrificed = 92,
  kStateBeingScavenged = 93,
  kStateScavengeConverted = 94,
  kStateSacrificeResult = 95,
  kStateArriveFromCeiling = 96,
  kStateImpArrivesAtReinforce = 97,
  kStateImpReinforces = 98,
  kStateGatherAtPoint = 99,
  kStateImpPicksUpSpellbook = 100,
  kStateImpDropsSpellbookInResearch = 101,
  kStateImpPicksUpBody = 102,
  kStateImpDropsBodyInGraveyard = 103,
  kStateArriveAtGuardPost = 104,
  kStateGuard = 105,
  kStateEating = 106,
  kStateLeaveRoom = 107,
  kStateWaitAtDoor = 108,
  kStateArriveAtTortureOwn = 109,
  kStateTorturedOwn = 110,
  kStateAngryWander = 111,
  kStateAngryGoToStealGold = 112,
  kStateAngryDamageRoom = 113,
  kStateAngryStealGold = 114,
  kStateStalkEnemy = 115,
  kStateAtCallToArms = 116,
  kStateAngryDamageWall = 117,
  kStateAngrySeekWall = 118,
  kStateAngryFormGroup = 119,
  kStateBecomeChicken = 120,
  kStateStopBeingChicken = 121,
  kStatePossessed = 122,
  kStateWander = 123,
  kStateAlertEnemySeen = 124,
  kStateSulk = 125,
  kStateChangeLair = 126,
  kStateCelebrate = 127,
  kStateHeroPicksUpObject = 128,
  kStateHeroCarriesObject = 129,
  kStateHeroDamageRoom = 130,
  kStateHeroGoToStealGold = 131,
  kStateHeroDamageRoom2 = 132,
  kStateChickenWanders = 133,
  kStateChickenMoves = 134,
  kStateDamageRooms = 135,
  kStateVisitPrisoners = 136,
  kStateWanderDungeon = 137,
  kStateArriveAtFood = 138,
  kStateLeaveDefeatedDungeon = 139,
  kStateRefuseJob = 140,
  kStateNoOp = 141,
  kStateLuredByScavenger = 142,
  kStateFleeHazard = 143,
  kStateEnterThroughEntrance = 144,
};
inline constexpr int kCreatureStateRows = 145;  // 0..144

// Who runs a state: the subsystem whose code registers its process.
enum CreatureStateRunner : uint8_t {
  kByNone,  // reserved rows, and states driven from outside
  kByMovement,
  kByCarryingStates,
  kByImpJobStates,
  kByNeeds,
  kByAnger,
  kByHeroJobs,
  kByGaolerJobs,
  kByCombat,
  kByRooms,
};
inline constexpr uint8_t kHasCleanup = 0x01;
inline constexpr uint8_t kHasNewSlab = 0x02;
inline constexpr uint8_t kHasMoveCheck = 0x04;

using CreatureStateFunction = int (*)(Thing& creature);

// One row's static columns.
struct CreatureStateInfo {
  const char* name;
  uint8_t entry_flags[14];  // entry allowed from types 4, 2, 3, 5, 7; guard a; guard b; types 8, 9, 10, 12, 11, 13, 14
  uint8_t state_type;       // 0..14; 6: the pending state's row rules
  uint8_t leave_guard_a;
  uint8_t leave_guard_b;
  uint16_t status_icon;        // sprite drawn over the creature; 0 none
  uint16_t status_icon_shown;  // 1: drawn for every creature in the state
  uint8_t is_free;             // may be summoned by call to arms and gatherings
  uint8_t follow_mode;         // party members: 0 no, 1 keep formation, 2 work-room following
  CreatureStateRunner runner;
  uint8_t hooks;  // kHas* the runner registers
};

inline int creature_state_type(const CreatureStateInfo& row) { return row.state_type; }
inline bool creature_state_hides_icon(const CreatureStateInfo& row) { return row.status_icon == 0; }
inline int creature_state_icon(const CreatureStateInfo& row) { return row.status_icon; }
inline bool creature_state_icon_always_shown(const CreatureStateInfo& row) { return row.status_icon_shown != 0; }
inline int creature_state_follow_mode(const CreatureStateInfo& row) { return row.follow_mode; }

// The row of a state number; row 0 for a number out of 0..144.
const CreatureStateInfo& creature_state_info(int state);
// Whether a number is a state a creature may be in (1..144 and not reserved).
bool creature_state_is_valid(int state);

// ---- registration ----
// Fills the function columns of a state's row. Accepted only before the first state
// process runs, once per row, and only for rows 1..144 that are not reserved; a refusal
// is reported and gives 0.
int register_creature_state(int state, CreatureStateFunction process, CreatureStateFunction cleanup,
                            CreatureStateFunction new_slab, CreatureStateFunction move_check);
// Registers every subsystem's states (done once, before the first state runs).
void register_all_creature_states();
// The rows whose runner names a subsystem but that have no process registered.
std::vector<int> creature_states_without_process();
// Forgets every registration and allows new ones; with leave_empty the subsystems'
// registrations are not made again on the next use (tests).
void clear_creature_state_registrations(bool leave_empty = false);

// ---- operations ----
const CreatureStateInfo& get_creature_state_row(const Thing& creature);
// The state the creature is in, or the one it goes on with while it moves.
int creature_current_state(const Thing& creature);
// Whether a creature in the state may be called away (call to arms, gatherings).
bool creature_state_interruptible(int state);
int can_change_creature_state(const Thing& creature, int current_state, int new_state);
int cleanup_creature_state(Thing& creature);
int internal_set_creature_state(Thing& creature, int state);
int external_set_creature_state(Thing& creature, int state);
int cleanup_and_set_creature_state(Thing& creature, int state);
int initialise_creature_state(Thing& creature);
void change_creature_owner(Thing& creature, int new_owner);

// Per-owner creature lists.
void add_creature_to_owner_list(Thing& creature);
void remove_creature_from_owner_list(Thing& creature);
// The head of the list the creature's owner and kind select, or none.
uint16_t creature_owner_list_head(int owner, int kind);

// Runs the process of the creature's state once (the creature update calls it); an
// illegal state is reported and replaced by the default state. -1: the creature is gone.
int run_state_process(Thing& creature);
// The move check of a state's row (0 when it has none) and its new-slab hook.
int creature_state_move_check(Thing& creature, int state);
void creature_state_new_slab(Thing& creature, int state);
