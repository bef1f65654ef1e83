// The rooms' rows of the creature state table.
#include "rooms/room_states.h"

#include "creatures/creature_states.h"
#include "creatures/reaction_states.h"
#include "rooms/barracks.h"
#include "rooms/entrances.h"
#include "rooms/hatchery.h"
#include "rooms/lairs.h"
#include "rooms/prison.h"
#include "rooms/research.h"
#include "rooms/room_workers.h"
#include "rooms/scavenger.h"
#include "rooms/temple.h"
#include "rooms/torture.h"
#include "rooms/training.h"
#include "rooms/workshop.h"

namespace {

// Binds creature state numbers to the functions that run them for the rooms. Each row names a
// state with its process function and, where it has them, a cleanup and a move check;
// register_room_states hands the rows one by one to register_creature_state. The rows must be
// registered before a creature enters one of these states. The table is constant and no state is
// kept here.
struct RoomStateRow {
  int state;
  CreatureStateFunction process;
  CreatureStateFunction cleanup;
  CreatureStateFunction move_check;
};

// Rows with the general work cleanup or move check name it through these two constants, so a
// change here reaches all of them at once.
constexpr CreatureStateFunction kWorkCleanup = room_work_state_cleanup;
constexpr CreatureStateFunction kWorkCheck = room_work_state_move_check;

// Gives 0 without looking at the creature. State 31 thus registers a real function, where state 33
// registers null and state 30 the general work check.
int researching_move_check(Thing&) { return 0; }

// The three functions of a row share one type, int(Thing&), so a swapped pair still compiles; the
// order is process, cleanup, move check. Some functions serve two states, such as
// captive_flag_cleanup for 40 and 42 and torture_state_cleanup for 43 and 110, and a change to one
// affects both. Each state number appears once.
const RoomStateRow kRoomStateRows[] = {
    {18, hatchery_go_eat_state, nullptr, nullptr},
    {19, hatchery_look_for_food_state, kWorkCleanup, kWorkCheck},
    {20, lair_seek_state, nullptr, nullptr},
    {21, lair_choose_room_state, nullptr, nullptr},
    {22, lair_make_state, nullptr, nullptr},
    {23, lair_go_sulk_state, nullptr, nullptr},
    {24, lair_start_sulk_state, nullptr, nullptr},
    {30, creature_start_research, nullptr, kWorkCheck},
    {31, creature_researching, kWorkCleanup, researching_move_check},
    {32, training_start_state, nullptr, kWorkCheck},
    {33, training_state, kWorkCleanup, nullptr},
    {40, prison_enter_state, captive_flag_cleanup, kWorkCheck},
    {41, prison_state, prison_state_cleanup, prison_rules},
    {42, torture_start_state, captive_flag_cleanup, kWorkCheck},
    {43, torture_state, torture_state_cleanup, torture_outcome},
    {44, creature_start_manufacturing, nullptr, kWorkCheck},
    {45, creature_manufacturing, kWorkCleanup, nullptr},
    {46, scavenge_start_state, nullptr, kWorkCheck},
    {47, scavenge_state, kWorkCleanup, scavenge_step},
    {50, leave_dungeon_state, nullptr, nullptr},
    {51, leave_at_entrance_state, nullptr, nullptr},
    {61, lair_sulk_state, nullptr, nullptr},
    {64, barracks_enter_state, nullptr, kWorkCheck},
    {65, barracks_state, kWorkCleanup, nullptr},
    {80, lair_enter_room_state, nullptr, kWorkCheck},
    {82, temple_enter_state, nullptr, kWorkCheck},
    {83, temple_pray_state, temple_pray_cleanup, temple_pray_move_check},
    {85, party_follow_state, nullptr, nullptr},
    {88, temple_walk_into_pool_state, nullptr, nullptr},
    {90, dismiss_at_entrance_state, nullptr, nullptr},
    {92, temple_sink_state, temple_pool_cleanup, nullptr},
    {93, scavenged_transport_state, nullptr, nullptr},
    {94, scavenged_arrival_state, nullptr, nullptr},
    {95, temple_rise_state, temple_pool_cleanup, nullptr},
    {104, guard_post_enter_state, nullptr, kWorkCheck},
    {105, guard_post_state, kWorkCleanup, nullptr},
    {106, hatchery_eating_state, nullptr, nullptr},
    {109, torture_volunteer_start_state, nullptr, kWorkCheck},
    {110, torture_volunteer_state, torture_state_cleanup, torture_volunteer_move_check},
    {126, lair_make_here_state, nullptr, nullptr},
    {133, chicken_creature_wander_state, nullptr, nullptr},
    {134, chicken_creature_move_state, nullptr, nullptr},
    {136, prison_tend_state, nullptr, nullptr},
    {138, hatchery_reach_food_state, nullptr, nullptr},
    {139, leave_through_entrance_state, nullptr, nullptr},
    {141, idle_state, nullptr, nullptr},
    {142, scavenge_lured_state, nullptr, nullptr},
    {144, arrived_at_heart_state, nullptr, nullptr},
};

}  // namespace

void register_room_states() {
  // The fourth argument is null for every row and the move check goes fifth, so a row that needs
  // the fourth needs a new field in RoomStateRow.
  for (const RoomStateRow& row : kRoomStateRows)
    register_creature_state(row.state, row.process, row.cleanup, nullptr, row.move_check);
}

// No row above names this function; it is exported for the state that needs it and passes on the
// result of neutral_joins_player_check unchanged.
int neutral_wanders_move_check(Thing& creature) { return neutral_joins_player_check(creature); }
