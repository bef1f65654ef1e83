#include "creature_fixture.h"
#include "creatures/battle.h"
#include "creatures/group.h"
#include "core/angles.h"
#include "rooms/ROOM.h"
#include "rooms/room_building.h"
#include "rooms/room_kinds.h"
#include "rooms/room_workers.h"
#include "support/error_capture.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"

class Groups : public CreatureTest {};

TEST_F(Groups, JoiningSelfOrAnotherOwnerChangesNothing) {
  Thing& a = make(1, 0);
  Thing& b = make(1, 1);
  EXPECT_EQ(add_creature_to_group(a, a), 0);
  EXPECT_EQ(add_creature_to_group(a, b), 0);
  EXPECT_EQ(add_creature_to_group_as_leader(a, b), 0);
  EXPECT_EQ(+person(a).group_leader, 0);
  EXPECT_EQ(+person(b).group_leader, 0);
}

TEST_F(Groups, ChainLinksLeaderAndFollowerFlags) {
  Thing& a = make(1, 0);
  Thing& b = make(2, 0);
  Thing& c = make(3, 0);
  ASSERT_EQ(add_creature_to_group(b, a), 1);
  ASSERT_EQ(add_creature_to_group(c, b), 1);
  EXPECT_EQ(group_leader_index(person(c)), +a.index);
  EXPECT_EQ(+person(b).group_next, +c.index);
  EXPECT_EQ(+person(c).group_prev, +b.index);
  EXPECT_EQ(count_group_members(c), 3);
  EXPECT_TRUE(creature_is_group_leader(a));
  EXPECT_TRUE(c.flags & kThingFollower);
  person(b).experience_level = 7;
  EXPECT_EQ(get_group_max_level(a), 7);

  Thing& d = make(4, 0);
  ASSERT_EQ(add_creature_to_group_as_leader(d, c), 1);
  EXPECT_EQ(get_group_leader(b), &d);
  EXPECT_EQ(+person(a).group_prev, +d.index);
  EXPECT_TRUE(a.flags & kThingFollower);
  EXPECT_EQ(count_group_members(a), 4);
}

// A creature that joins its own group takes the chain as it is after it left, so the
// last member or the leader never links to itself.
TEST_F(Groups, RejoiningItsOwnGroupKeepsTheChainWhole) {
  Thing& a = make(1, 0);
  Thing& b = make(1, 0);
  Thing& c = make(1, 0);
  add_creature_to_group(b, a);
  add_creature_to_group(c, a);
  ASSERT_EQ(add_creature_to_group(c, b), 1);  // c is the last member already
  EXPECT_EQ(+person(c).group_prev, +b.index);
  EXPECT_EQ(+person(c).group_next, 0);
  EXPECT_EQ(count_group_members(a), 3);

  ASSERT_EQ(add_creature_to_group_as_leader(a, b), 1);  // a leads b's group already
  EXPECT_EQ(+person(a).group_next, +b.index);
  EXPECT_EQ(+person(b).group_prev, +a.index);
  EXPECT_EQ(group_leader_index(person(c)), +a.index);
  EXPECT_EQ(count_group_members(c), 3);
}

TEST_F(Groups, LeaderLeavingTwoGroupEndsItAndLargerGroupGetsANewLeader) {
  Thing& a = make(1, 0);
  Thing& b = make(1, 0);
  add_creature_to_group(b, a);
  remove_creature_from_group(a);
  EXPECT_EQ(group_leader_index(person(b)), 0);
  EXPECT_EQ(group_leader_index(person(a)), 0);

  Thing& c = make(1, 0);
  add_creature_to_group(b, a);
  add_creature_to_group(c, a);
  remove_creature_from_group(a);
  EXPECT_EQ(group_leader_index(person(c)), +b.index);
  EXPECT_EQ(+person(b).group_prev, 0);
  EXPECT_EQ(person(b).group_leader >> 12, 2);  // laid out at once for two
  remove_creature_from_group(c);               // a follower leaves: b is alone
  EXPECT_EQ(group_leader_index(person(b)), 0);
  EXPECT_FALSE(c.flags & kThingFollower);
}

TEST_F(Groups, FormationIsLaidOutOnACountChangeElseEvery32Turns) {
  Thing& a = make(1, 0, 40, 40);
  Thing& b = make(1, 0, 40, 41);
  add_creature_to_group(b, a);
  game.game_turn = 5;
  update_group_formation(a);
  EXPECT_EQ(person(a).group_leader >> 12, 2);
  person(a).formation_places[2] = 0x03;  // taken this turn
  person(a).group_leader = uint16_t(person(a).group_leader | 0x0000);
  game.game_turn = 6;
  update_group_formation(a);
  EXPECT_EQ(+person(a).formation_places[2], 0x02);  // only the taken bit cleared
  Thing& c = make(1, 0, 40, 42);
  add_creature_to_group(c, a);
  update_group_formation(a);
  EXPECT_EQ(person(a).group_leader >> 12, 3);
  for (int i = 3; i < 8; ++i) EXPECT_EQ(+person(a).formation_places[3 * i + 2], 0) << i;
}

// A leader with the map's edge close behind it gets only the places that lie on the map:
// a place beyond the edge never comes round on the far side of the map.
TEST_F(Groups, FormationPlacesBeyondTheMapEdgeAreSkipped) {
  const std::string rock(85, '#');
  ascii_map({rock, "#" + std::string(83, '_') + "#", rock});  // one open row, edge to edge
  finish_map();
  Thing& leader = make(1, 0, 4, 4);  // on slab 1
  leader.heading = 512;              // its back to the edge at x = 0
  for (int i = 0; i < 5; ++i) {
    Thing& follower = make(1, 0, 20 + i, 4);
    ASSERT_EQ(add_creature_to_group(follower, leader), 1);
  }
  update_group_formation(leader);
  ASSERT_EQ(person(leader).group_leader >> 12, 6);
  // One cell behind and one to either side are the only open places on slabs 1..84.
  const uint8_t* places = person(leader).formation_places;
  EXPECT_EQ(+places[0], 3);
  EXPECT_EQ(+places[1], 5);
  EXPECT_EQ(+places[2], 0x02);
  EXPECT_EQ(+places[3], 3);
  EXPECT_EQ(+places[4], 3);
  EXPECT_EQ(+places[5], 0x02);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(+places[3 * i + 2], 0) << "place " << i << " at cell " << +places[3 * i];
}

// The places are whole steps of one cell behind and one cell to the side: the leader
// plus k steps back and l steps aside, each step rounded once.
TEST_F(Groups, FormationPlacesAreWholeCellSteps) {
  const std::string rock(30, '#');
  std::vector<std::string> rows(30, "#" + std::string(28, '_') + "#");
  rows.front() = rows.back() = rock;
  ascii_map(rows);
  finish_map();
  const int32_t heading = 1152;  // its back at 128, a step of (97, -236) per cell
  const int32_t step_x = angle_sin(heading + 1024) * 256 / 65536, step_y = -(angle_cos(heading + 1024) * 256 / 65536);
  const int32_t side_x = angle_sin(heading - 512) * 256 / 65536, side_y = -(angle_cos(heading - 512) * 256 / 65536);
  // Four steps back end one unit short of a cell's edge, where 4 × 256 cut once ends past it.
  Thing& leader = make(1, 0, 40, 50);
  leader.pos.x = uint16_t(256 * 41 - 4 * step_x - 1);
  leader.heading = uint16_t(heading);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(add_creature_to_group(make(1, 0, 40, 40 - i), leader), 1);
  update_group_formation(leader);
  const int places[8][2] = {{2, -2}, {2, 0}, {2, 2}, {4, -2}, {4, 0}, {4, 2}, {6, -2}, {6, 0}};
  for (int i = 0; i < 8; ++i) {
    const int k = places[i][0], l = places[i][1];
    const uint8_t* place = person(leader).formation_places + 3 * i;
    EXPECT_EQ(+place[0], (leader.pos.x + k * step_x + l * side_x) >> 8) << k << " " << l;
    EXPECT_EQ(+place[1], (leader.pos.y + k * step_y + l * side_y) >> 8) << k << " " << l;
    EXPECT_EQ(+place[2], 0x02) << k << " " << l;
  }
}

TEST_F(Groups, DisbandTakesEveryMemberOut) {
  Thing& a = make(1, 0);
  Thing& b = make(1, 0);
  Thing& c = make(1, 0);
  add_creature_to_group(b, a);
  add_creature_to_group(c, a);
  EXPECT_EQ(disband_group(b), 1);
  for (Thing* t : {&a, &b, &c}) EXPECT_EQ(group_leader_index(person(*t)), 0);
}

// A group leaving the realm walks every member into the entrance, and each member that
// arrives there goes on out through it instead of standing about with nothing to do.
TEST_F(Groups, LeavingTheRealmTakesEveryMemberOutThroughTheEntrance) {
  ascii_map({"#######", "#E____#", "#######"}, {".......", ".00000.", "......."});
  Room* entrance = create_room(0, kRoomEntrance, 4, 4);
  ASSERT_NE(entrance, nullptr);
  for (int c = 0; c < 9; ++c) map_element_at(uint32_t(3 + c % 3), uint32_t(3 + c / 3)).flags |= kCellRoom;
  recompute_room(*entrance);
  finish_map();
  Thing& leader = make(1, 0, 4, 4);  // already at the entrance's centre
  Thing& member = make(2, 0, 13, 4);  // three slabs along the corridor
  ASSERT_EQ(add_creature_to_group(member, leader), 1);
  ErrorCapture errors;
  EXPECT_EQ(group_leave_dungeon(leader), 1);
  for (Thing* t : {&leader, &member}) {
    EXPECT_EQ(+t->state, kStateMoveToPosition);
    EXPECT_EQ(+t->pending_state, kStateLeaveThroughEntrance);
  }
  move_thing_in_map(member, person(member).move_target);  // the member's walk is over
  for (Thing* t : {&leader, &member}) {
    run_state_process(*t);  // arrives
    EXPECT_EQ(+t->state, kStateLeaveThroughEntrance);
    run_state_process(*t);  // and leaves
    EXPECT_FALSE(t->flags & kThingInUse);
  }
  for (const ReportedError& e : errors.all()) ADD_FAILURE() << e.module << ": " << e.message;
}

class Battles : public CreatureTest {
 protected:
  // Two creatures of players 0 and 1 fighting each other, put into a battle.
  std::pair<Thing*, Thing*> fight(int x) {
    Thing& a = make(1, 0, x, 10);
    Thing& b = make(1, 1, x, 11);
    person(a).combat_flags = 1;
    person(b).combat_flags = 1;
    set_fight_target(person(a), b.index);
    set_fight_target(person(b), a.index);
    add_creature_to_battle(a, &b);
    return {&a, &b};
  }
};

TEST_F(Battles, SeparateFightsMakeSeparateBattlesAndAnAttackerJoinsItsTargets) {
  auto [a, b] = fight(10);
  auto [c, d] = fight(20);
  EXPECT_EQ(+person(*a).battle_index, 1);
  EXPECT_EQ(+person(*b).battle_index, 1);
  EXPECT_EQ(+person(*c).battle_index, 2);
  EXPECT_EQ(+game.battles[1].member_count, 2u);
  Thing& e = make(2, 1, 12, 10);
  person(e).combat_flags = 1;
  set_fight_target(person(e), a->index);
  add_creature_to_battle(e, a);
  EXPECT_EQ(+person(e).battle_index, 1);
  EXPECT_EQ(+game.battles[1].last, +e.index);
  EXPECT_EQ(+game.battles[1].member_count, 3u);
}

TEST_F(Battles, The33rdBattleIsRefused) {
  for (int i = 0; i < 32; ++i) fight(2 + i);
  ErrorCapture errors;
  auto [a, b] = fight(40);
  EXPECT_TRUE(errors.saw("No free battle structures"));
  EXPECT_EQ(+person(*a).battle_index, 0);
  ErrorCapture more;
  add_creature_to_battle(*a, nullptr);
  EXPECT_TRUE(more.saw("Attempt to create battle with null target!"));
}

TEST_F(Battles, LeavingWhenNobodyFightsDissolvesTheBattle) {
  auto [a, b] = fight(10);
  Thing& c = make(2, 0, 10, 12);
  person(c).combat_flags = 1;
  set_fight_target(person(c), b->index);
  add_creature_to_battle(c, b);
  person(*a).combat_flags = 0;
  person(c).combat_flags = 0;
  person(*b).combat_flags = 0;
  remove_creature_from_battle(*a);
  EXPECT_EQ(+game.battles[1].member_count, 0u);
  EXPECT_EQ(+game.battles[1].first, 0);
  EXPECT_EQ(+person(c).battle_index, 0);
  ErrorCapture errors;
  remove_creature_from_battle(*a);
  EXPECT_TRUE(errors.saw("Hmmm... Attempt to remove creature from battle when he isn't in one"));
}

TEST_F(Battles, SteppingWrapsAndSkipsShownBattles) {
  for (int i = 0; i < 32; ++i) fight(2 + i);
  // Only rows 2, 31 and 32 keep a member of player 0.
  for (int row = 1; row <= 32; ++row) {
    if (row == 2 || row == 31 || row == 32) continue;
    Thing* t = thing_get(game.battles[row].first);
    ASSERT_NE(t, nullptr);
    t->owner = 2;
  }
  EXPECT_EQ(battle_find_first_for_player(0), 2);
  EXPECT_EQ(battle_next_for_player(0, 31), 32);
  EXPECT_EQ(battle_next_for_player(0, 32), 2);
  EXPECT_EQ(battle_prev_for_player(0, 2), 32);
  game.dungeons[0].battle_panel_state[0] = 32;
  EXPECT_EQ(battle_next_for_player(0, 31), 2);
  game.dungeons[0].battle_panel_state[1] = 2;
  game.dungeons[0].battle_panel_state[2] = 31;
  EXPECT_EQ(battle_next_for_player(0, 31), 0);
}
