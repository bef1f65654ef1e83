// The short states of a creature's own control: the chicken change and back, the slap,
// the arrival from the ceiling, leaving a room, wandering and a tunneller breaking in,
// on small slab maps built through the data kit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/person.h"
#include "creature_fixture.h"
#include "creatures/creature_states.h"
#include "creatures/creature_graphics.h"
#include "creatures/fight_record.h"
#include "creatures/damage_and_death.h"
#include "creatures/hand.h"
#include "creatures/imp_common.h"
#include "creatures/reaction_states.h"
#include "kernel/game_support.h"
#include "sound/SOUND.h"
#include "kernel/thing_create.h"
#include "render/graphic_frames.h"
#include "rooms/ROOM.h"
#include "rooms/hatchery.h"
#include "rooms/room_kind_fields.h"
#include "rooms/room_building.h"
#include "sound/announcer.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "support/sound_kit.h"
#include "tools/datakit/map_builder.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/NAVIGATE_map.h"
#include "world/NAVIGATE_map_build.h"
#include "world/SLAB.h"
#include "world/ceiling.h"

namespace {

class ReactionStates : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    reset_announcer();
    game.game_turn = 1000;
  }
  // Slab rows with owner rows ('0'..'5'; other characters neutral); all revealed to 0.
  static void level(const std::vector<std::string>& rows, const std::vector<std::string>& owners) {
    ascii_map(rows, owners);
    finish_map();
    reveal_all_to_player_0();
  }
  static Thing& standing(int kind, int owner, int x, int y) {
    Thing& t = make(kind, owner, x, y);
    t.pos.z = t.floor_height;
    return t;
  }
  // The effect elements of a kind, as "graphic size" each, newest first.
  static std::vector<std::string> elements(int kind) {
    std::vector<std::string> out;
    const ThingList* list = thing_list_get(kListEffectElements);
    for (int32_t i = list->head; i != 0;) {
      const Thing* t = thing_get(uint32_t(i));
      i = t->class_next;
      if (t->model != kind) continue;
      out.push_back(std::to_string(t->graphic) + " " + std::to_string(t->sprite_size));
      EXPECT_EQ(t->draw_flags & 0x30, 0x10);  // drawn with bit 4, never bit 5
    }
    return out;
  }
  static bool announced(int message) {
    if (announcer_current_message() == message) return true;
    for (int i = 0; i < kAnnouncerQueueLength; ++i)
      if (announcer_queue()[i].waiting && announcer_queue()[i].message == message) return true;
    return false;
  }
  static void clear_elements() {
    while (const int32_t head = thing_list_get(kListEffectElements)->head) delete_thing(*thing_get(uint32_t(head)));
  }
  SoundKit sound_;
};

// The change takes the timer's turns, hidden behind a shrinking chicken sprite; then
// the creature is a chicken of the chicken's size and wanders as one.
TEST_F(ReactionStates, BecomingAChickenShrinksBehindTheSpriteThenWandersAsOne) {
  level({"#####", "#ccc#", "#####"}, {"", " 000"});
  Thing& c = standing(1, 0, 4, 4);
  set_creature_level_stats(c, 4);
  internal_set_creature_state(c, kStateBecomeChicken);
  person(c).state_timer = 3;
  person(c).move_speed = 100;
  // turn: result, hidden, the element shown this turn
  struct Turn {
    int result;
    bool hidden;
    const char* element;
  } turns[] = {{0, true, "819 540"}, {0, true, "819 420"}, {1, false, nullptr}};
  for (const Turn& t : turns) {
    clear_elements();
    EXPECT_EQ(become_chicken_state(c), t.result);
    EXPECT_EQ(pv(person(c).move_speed), 0);
    EXPECT_EQ((c.draw_flags & kDrawHidden) != 0, t.hidden);
    if (t.element) {
      EXPECT_EQ(elements(59), std::vector<std::string>{t.element});
    } else {
      EXPECT_TRUE(elements(59).empty());
    }
  }
  EXPECT_NE(person(c).creature_flags & kCreatureChicken, 0);
  EXPECT_EQ(pv(c.sprite_size), 300);
  EXPECT_EQ(c.state, kStateChickenWanders);
}

// Back again: the creature's own sprite grows from nothing to its size at its level,
// and at the end the chicken and the held flag are gone and it takes up its life.
TEST_F(ReactionStates, StoppingBeingAChickenGrowsTheOwnSpriteBackToTheLevelsSize) {
  level({"#####", "#ccc#", "#####"}, {"", " 000"});
  Thing& c = standing(1, 0, 4, 4);
  set_creature_level_stats(c, 2);
  person(c).creature_flags |= kCreatureChicken;
  person(c).hold_flags |= 0x01;
  set_creature_size(c);
  internal_set_creature_state(c, kStateStopBeingChicken);
  person(c).state_timer = 3;
  const std::string own = std::to_string(creature_anim_sprite(c, 0));
  for (int size : {(300 + 30) * 8 / 10, (300 + 30) * 9 / 10}) {
    clear_elements();
    EXPECT_EQ(stop_being_chicken_state(c), 1);
    EXPECT_NE(c.draw_flags & kDrawHidden, 0);
    EXPECT_EQ(elements(59), std::vector<std::string>{own + " " + std::to_string(size)});
  }
  clear_elements();
  EXPECT_EQ(stop_being_chicken_state(c), 1);
  EXPECT_TRUE(elements(59).empty());
  EXPECT_EQ(c.draw_flags & kDrawHidden, 0);
  EXPECT_EQ(person(c).creature_flags & kCreatureChicken, 0);
  EXPECT_EQ(person(c).hold_flags & 0x01, 0);
  EXPECT_EQ(pv(c.sprite_size), 300 + 2 * 300 / 20);
  Thing& fresh = standing(1, 0, 5, 4);
  initialise_creature_state(fresh);
  EXPECT_EQ(c.state, fresh.state);
}

// Landing from the hand on the floor, as the creature looks around: an enemy door
// beside it starts a fight with the door, an imp takes up work near it; a bile demon's
// landing shakes its owner's view whatever follows.
TEST_F(ReactionStates, ALandedCreatureFightsTheDoorBesideItOrWorksNearIt) {
  level({"################", "#cc_#cDc#c######", "################"}, {"", " 00  011 0"});
  ASSERT_NE(create_door(at_cell(19, 4), 1, 0, 1, 0), nullptr);
  constexpr int kDefault = -1, kWalksToClaim = -2;
  struct Case {
    const char* what;
    int kind, x, state;
  } cases[] = {
      {"enemy door beside", 1, 16, kStateFightDoor},
      {"imp beside a path to claim", kImpKind, 7, kWalksToClaim},
      {"bile demon, nothing around", 22, 28, kDefault},
  };
  for (const Case& k : cases) {
    Thing& fresh = standing(k.kind, 0, k.x, 4);
    initialise_creature_state(fresh);
    Thing& c = standing(k.kind, 0, k.x, 4);
    internal_set_creature_state(c, kStateDroppedByHand);
    game.dungeons[0].shake_turns = 0;
    EXPECT_EQ(dropped_by_hand_state(c), 2) << k.what;
    if (k.state == kWalksToClaim) {
      EXPECT_EQ(c.pending_state, kStateImpArrivesAtClaimPath) << k.what;
    } else {
      EXPECT_EQ(int(c.state), k.state == kDefault ? int(fresh.state) : k.state) << k.what;
    }
    if (k.state != kStateFightDoor) {
      EXPECT_EQ(person(c).person_state_flags & kPersonCaptive, 0) << k.what;
    }
    EXPECT_EQ(pv(game.dungeons[0].shake_turns), k.kind == 22 ? 96 : 0) << k.what;
    delete_thing(fresh);
    delete_thing(c);
  }
}

// An enemy door beside a landed creature ends the landing even when the state the
// creature has just taken up refuses the door fight (a sleeper may be drawn into a
// fight but does not go for a door): it does not go on to take up work in the room it
// was dropped in.
TEST_F(ReactionStates, AnEnemyDoorEndsTheLandingEvenWhenTheFightIsRefused) {
  level({"################", "#cc_#cDc#c######", "################"}, {"", " 00  011 0"});
  ASSERT_NE(create_door(at_cell(19, 4), 1, 0, 1, 0), nullptr);
  ASSERT_NE(place_room_slab(0, kRoomTemple, 16, 4), nullptr);
  CreatureModelInfo& row = creature_model_rows[1];
  const int16_t kept = row.default_state;
  row.default_state = kStateSleep;
  Thing& c = standing(1, 0, 16, 4);
  internal_set_creature_state(c, kStateDroppedByHand);
  EXPECT_EQ(dropped_by_hand_state(c), 2);
  row.default_state = kept;
  EXPECT_EQ(c.state, kStateSleep);
  EXPECT_EQ(pv(person(c).room_job_flags), 0);
}

// An unconscious creature dragged by an imp wakes when its turns run out, free of the
// imp and back to its life; leaving the state early frees it without a new state.
TEST_F(ReactionStates, AnUnconsciousCreatureWakesFreeOfTheImpDraggingIt) {
  level({"#####", "#ccc#", "#####"}, {"", " 000"});
  Thing& fresh = standing(1, 1, 4, 4);
  initialise_creature_state(fresh);
  for (bool early : {false, true}) {
    Thing& captive = standing(1, 1, 4, 4);
    Thing& imp = standing(kImpKind, 0, 5, 4);
    internal_set_creature_state(captive, kStateUnconscious);
    Person& p = person(captive);
    p.person_state_flags |= kPersonUnconscious;
    p.unconscious_turns = 2;
    set_drag_link(captive, imp);
    if (early) {
      EXPECT_EQ(unconscious_cleanup(captive), 1);
      EXPECT_EQ(captive.state, kStateUnconscious);
    } else {
      EXPECT_EQ(unconscious_state(captive), 0);
      EXPECT_NE(captive.move_flags & kMoveBeingDragged, 0);
      EXPECT_EQ(unconscious_state(captive), 1);
      EXPECT_EQ(captive.state, fresh.state);
    }
    EXPECT_EQ(captive.move_flags & kMoveBeingDragged, 0) << early;
    EXPECT_EQ(pv(person(imp).drag_link), 0) << early;
    EXPECT_EQ(p.person_state_flags & kPersonUnconscious, 0) << early;
  }
}

// The timed reactions while they run: the cheers start their instance with repeat and
// sound at most every 32 turns; the alert keeps its sample going; at the end each
// remembers its turn (sulk, alert) and starts afresh, a cheer only once its instance
// has finished.
TEST_F(ReactionStates, TimedReactionsActWhileTheTimerRunsAndRememberTheirEnd) {
  level({"#####", "#ccc#", "#####"}, {"", " 000"});
  Thing& fresh = standing(1, 0, 4, 4);
  initialise_creature_state(fresh);
  struct Case {
    int state, instance;
  } cases[] = {{kStateCelebrate, 34}, {kStateRefuseJob, 44}, {kStateSulk, 0}, {kStateAlertEnemySeen, 0}};
  for (const Case& k : cases) {
    game.game_turn = 1000;
    Thing& c = standing(1, 0, 5, 4);
    internal_set_creature_state(c, k.state);
    Person& p = person(c);
    p.state_timer = 2;
    p.state_sound_turn = 900;
    run_state_process(c);
    EXPECT_EQ(c.state, k.state) << k.state;
    EXPECT_EQ(pv(p.state_timer), 1) << k.state;
    EXPECT_EQ(p.current_instance, k.instance) << k.state;
    if (k.instance) {
      EXPECT_EQ(p.instance_repeat, 1) << k.state;
    }
    if (k.state == kStateAlertEnemySeen) {
      EXPECT_TRUE(thing_sample_playing(c, 171));
    } else {
      EXPECT_EQ(pv(p.state_sound_turn), 1000) << k.state;  // sounded: more than 32 turns since 900
    }
    game.game_turn = 1010;
    run_state_process(c);
    if (k.state != kStateAlertEnemySeen) {
      EXPECT_EQ(pv(p.state_sound_turn), 1000) << k.state;  // not again within 32 turns
    }
    game.game_turn = 1020;
    p.current_instance = 0;  // the cheer has played out
    run_state_process(c);
    EXPECT_EQ(c.state, fresh.state) << k.state;
    if (k.state == kStateSulk) {
      EXPECT_EQ(pv(p.last_sulk_turn), 1020);
    }
    if (k.state == kStateAlertEnemySeen) {
      EXPECT_EQ(pv(p.last_alert_turn), 1020);
    }
  }
}

// While it changes, the creature's own picture holds still under the element: the
// turn's graphics update skips its choice of animation once, each turn of the change.
TEST_F(ReactionStates, TheChickenChangeHoldsTheCreaturesPictureStill) {
  level({"#####", "#ccc#", "#####"}, {"", " 000"});
  for (int state : {kStateBecomeChicken, kStateStopBeingChicken}) {
    Thing& c = standing(1, 0, 4, 4);
    if (state == kStateStopBeingChicken) person(c).creature_flags |= kCreatureChicken;
    const int walking = creature_anim_sprite(c, 1);
    set_thing_sprite_animation(c, walking, 256, -1, 255, 0, 2);
    internal_set_creature_state(c, state);
    person(c).state_timer = 3;
    for (int turn = 0; turn < 2; ++turn) {
      run_state_process(c);
      update_creature_graphics(c);
      EXPECT_EQ(pv(c.graphic), walking) << state << " turn " << turn;
    }
  }
}

// As a chicken the creature wanders its own hatchery: every sixteenth turn of its own
// it picks a point there and walks to it, then picks again; held by the hand's food
// it stays put.
TEST_F(ReactionStates, AChickenWandersBetweenPointsOfItsOwnHatchery) {
  level({"#######", "#cFFFc#", "#cFFFc#", "#######"}, {"", " 00000", " 00000"});
  for (int sx = 2; sx <= 4; ++sx)
    for (int sy = 1; sy <= 2; ++sy) ASSERT_NE(place_room_slab(0, kRoomHatchery, 3 * sx + 1, 3 * sy + 1), nullptr);
  Thing& c = standing(1, 0, 10, 5);
  person(c).creature_flags |= kCreatureChicken;
  internal_set_creature_state(c, kStateChickenWanders);
  game.game_turn = 1000 + ((16 - (1000 + c.index) % 16) % 16);  // the creature's turn to pick
  person(c).hold_flags |= kHoldFoodFrozen;
  EXPECT_EQ(chicken_creature_wander_state(c), 0);
  person(c).hold_flags = 0;
  ++game.game_turn;
  EXPECT_EQ(chicken_creature_wander_state(c), 0);  // not its turn
  --game.game_turn;
  for (int walk = 0; walk < 2; ++walk) {
    ASSERT_EQ(chicken_creature_wander_state(c), 1) << walk;
    EXPECT_EQ(c.state, kStateChickenMoves);
    const Coord3d target = room_kind_target(person(c), kWalkTargetAt);
    const Room* there = room_get(slab_at(target.x / 768, target.y / 768).room);
    ASSERT_NE(there, nullptr) << walk;
    EXPECT_EQ(pv(there->kind), kRoomHatchery) << walk;
    if (target.x != c.pos.x || target.y != c.pos.y) {
      EXPECT_EQ(chicken_creature_move_state(c), 0) << walk;  // on its way
      EXPECT_EQ(c.state, kStateChickenMoves);
    }
    move_thing_in_map(c, target);
    EXPECT_EQ(chicken_creature_move_state(c), 1) << walk;  // arrived: picks again
    EXPECT_EQ(c.state, kStateChickenWanders) << walk;
  }
}

// After the slap the creature resumes what it did, unless that had a cleanup: then a
// prisoner or a tortured creature takes its state from its room and any other starts
// afresh.
TEST_F(ReactionStates, ASlappedCreatureResumesOnlyAStateWithoutACleanup) {
  level({"#######", "#ccPPP#", "#######"}, {"", " 000000"});
  for (int sx = 3; sx <= 5; ++sx) ASSERT_NE(place_room_slab(0, kRoomPrison, 3 * sx + 1, 4), nullptr);
  Thing& fresh = standing(1, 0, 4, 4);
  initialise_creature_state(fresh);
  struct Case {
    const char* what;
    int x, saved, pending, expected;  // expected -1: the default state
  } cases[] = {
      {"no cleanup", 4, kStateWanderNearPoint, kStateWanderNearStart, kStateWanderNearPoint},
      {"a cleanup", 4, kStateDroppedByHand, 0, -1},
      {"a pending state's cleanup", 4, kStateWanderNearPoint, kStateDroppedByHand, -1},
      {"prisoner", 13, kStateInPrison, 0, kStateInPrison},
  };
  for (const Case& k : cases) {
    Thing& c = standing(1, k.x == 4 ? 0 : 1, k.x, 4);
    if (k.saved == kStateInPrison) {
      internal_set_creature_state(c, kStateArriveAtPrison);
      run_state_process(c);  // in the prison's list of workers
      person(c).person_state_flags |= kPersonCaptive;
    }
    internal_set_creature_state(c, kStateSlapped);
    Person& p = person(c);
    p.saved_state = uint8_t(k.saved);
    p.saved_pending_state = uint8_t(k.pending);
    p.slap_reaction_turns = 2;
    p.need_scratch[2] = p.need_scratch[3] = 7;
    EXPECT_EQ(slapped_state(c), 0) << k.what;
    EXPECT_EQ(c.state, kStateSlapped) << k.what;
    EXPECT_EQ(slapped_state(c), 1) << k.what;
    if (k.expected == kStateInPrison) {
      EXPECT_EQ(c.pending_state, kStateArriveAtPrison) << k.what;  // walks back into the prison
    } else {
      EXPECT_EQ(int(c.state), k.expected < 0 ? int(fresh.state) : k.expected) << k.what;
    }
    if (k.expected == kStateWanderNearPoint) {
      EXPECT_EQ(c.pending_state, k.pending) << k.what;
    }
    EXPECT_EQ(p.need_scratch[2] | p.need_scratch[3], 0) << k.what;
  }
}

// A hero let down from the ceiling waits out its timer, appears just under the
// ceiling, falls, and starts its life once it stands on the floor.
TEST_F(ReactionStates, AnArrivalFromTheCeilingWaitsAppearsUnderTheCeilingAndLandsBeforeActing) {
  level({"#####", "#___#", "#####"}, {});
  Thing& c = standing(1, 5, 4, 4);
  const uint16_t floor = c.pos.z;
  internal_set_creature_state(c, kStateArriveFromCeiling);
  person(c).state_timer = 1;
  EXPECT_EQ(arrive_from_ceiling_state(c), 0);
  EXPECT_EQ(c.pos.z, floor);
  EXPECT_EQ(arrive_from_ceiling_state(c), 0);  // the timer at 0: placed under the ceiling
  EXPECT_EQ(int(c.pos.z), int(get_map_ceiling_height(c.pos)) - int(c.solid_height) - 1);
  EXPECT_GT(c.pos.z, floor + 256);
  EXPECT_EQ(arrive_from_ceiling_state(c), 0);  // in the air: waits
  EXPECT_EQ(c.state, kStateArriveFromCeiling);
  Coord3d down = c.pos;
  down.z = c.floor_height;
  move_thing_in_map(c, down);
  EXPECT_EQ(arrive_from_ceiling_state(c), 0);
  EXPECT_EQ(c.state, kStateNeutralWanders);
}

// A creature told to leave its room walks out to a slab of another kind or owner next
// to the room, and goes back to its life once it is out or when it is no longer in the
// room it was told to leave.
TEST_F(ReactionStates, LeavingARoomWalksToTheNextOtherSlabOrStartsAfresh) {
  level({"#######", "#cRRRc#", "#######"}, {"", " 00000"});
  for (int sx = 2; sx <= 4; ++sx) ASSERT_NE(place_room_slab(0, kRoomResearch, 3 * sx + 1, 4), nullptr);
  Room* room = room_get(slab_at(3, 1).room);
  ASSERT_NE(room, nullptr);
  Thing& fresh = standing(1, 0, 4, 4);
  initialise_creature_state(fresh);

  Thing& c = standing(1, 0, 10, 4);
  internal_set_creature_state(c, kStateLeaveRoom);
  person(c).state_sound_turn = room->index;
  person(c).room_job_flags = 4;
  EXPECT_EQ(leave_room_state(c), 1);
  EXPECT_EQ(c.pending_state, kStateLeaveRoom);
  EXPECT_EQ(pv(person(c).room_job_flags), 0);
  const int target_x = person(c).move_target.x >> 8;
  EXPECT_TRUE(target_x == 4 || target_x == 16) << target_x;  // the centre of slab (1,1) or (5,1)
  EXPECT_EQ(person(c).move_target.y >> 8, 4);

  Thing& elsewhere = standing(1, 0, 10, 4);
  internal_set_creature_state(elsewhere, kStateLeaveRoom);
  person(elsewhere).state_sound_turn = uint32_t(room->index + 1);
  EXPECT_EQ(leave_room_state(elsewhere), 1);
  EXPECT_EQ(elsewhere.state, fresh.state);

  Thing& out = standing(1, 0, 4, 4);
  internal_set_creature_state(out, kStateLeaveRoom);
  person(out).state_sound_turn = room->index;
  EXPECT_EQ(leave_room_state(out), 1);
  EXPECT_EQ(out.state, fresh.state);
}

TEST_F(ReactionStates, ARoomWithNoOtherSlabBesideItHasNoWayOut) {
  level({"#####", "#RRR#", "#####"}, {"", " 000"});
  for (int sx = 1; sx <= 3; ++sx) ASSERT_NE(place_room_slab(0, kRoomResearch, 3 * sx + 1, 4), nullptr);
  Room* room = room_get(slab_at(2, 1).room);
  ASSERT_NE(room, nullptr);
  Thing& c = standing(1, 0, 7, 4);
  Coord3d way{};
  EXPECT_EQ(find_way_out_of_room(c, way, room), -1);
  EXPECT_EQ(find_way_out_of_room(c, way, nullptr), -1);
}

// Wandering near a point: ten walks within two cells of the centre where it started,
// then its life again.
TEST_F(ReactionStates, WanderingNearTheStartKeepsToTwoCellsForTenWalks) {
  level({"#######", "#_____#", "#_____#", "#_____#", "#######"}, {});
  Thing& c = standing(1, 5, 10, 7);
  internal_set_creature_state(c, kStateWanderNearStart);
  ASSERT_EQ(wander_near_start_state(c), 1);
  Person& p = person(c);
  EXPECT_EQ(wander_count(p), 10);
  EXPECT_EQ(c.pending_state, kStateWanderNearPoint);
  const int cx = wander_centre_x(p), cy = wander_centre_y(p);
  EXPECT_LE(std::abs(cx - 10), 2);
  EXPECT_LE(std::abs(cy - 7), 2);
  EXPECT_EQ(person(c).move_target.x >> 8, cx);
  for (int walk = 9; walk >= 0; --walk) {
    internal_set_creature_state(c, kStateWanderNearPoint);
    ASSERT_EQ(wander_near_point_state(c), 1) << walk;
    EXPECT_EQ(wander_count(p), walk);
    EXPECT_LE(std::abs((person(c).move_target.x >> 8) - cx), 2);
    EXPECT_LE(std::abs((person(c).move_target.y >> 8) - cy), 2);
    EXPECT_EQ(wander_centre_x(p), cx);
  }
  internal_set_creature_state(c, kStateWanderNearPoint);
  EXPECT_EQ(wander_near_point_state(c), 0);
  EXPECT_EQ(c.state, kStateNeutralWanders);
}

// A tunneller that reaches a human player's dungeon counts one breach for that player,
// once, and only where that player can see it.
TEST_F(ReactionStates, ATunnellerBreaksInOnceForEachPlayerThatSeesIt) {
  level({"#######", "#c___c#", "#######"}, {"", " 0   1"});
  for (int player = 0; player < 2; ++player) {
    game.players[player].kind = 1;
    Thing* heart = create_object(at_cell(player == 0 ? 4 : 16, 4), 5, player, -1);
    ASSERT_NE(heart, nullptr);
    game.dungeons[player].heart_thing = heart->index;
  }
  for (auto& m : game.map) m.data &= ~(1u << 29);  // player 1 sees nothing
  Thing& c = standing(1, 4, 10, 4);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(tunnel_state_enter_slab(c), 1);
    EXPECT_EQ(pv(game.dungeons[0].script_counters[5]), 1) << pass;
    EXPECT_EQ(pv(game.dungeons[1].script_counters[5]), 0) << pass;
  }
  EXPECT_TRUE(announced(7));
}


// A creature fighting a door and taken up by the hand leaves the fight: the door is no
// longer its target and its door-fight mark is gone.
TEST_F(ReactionStates, TakingACreatureFromADoorFightEndsTheFight) {
  level({"################", "#cc_#cDc#c######", "################"}, {"", " 00  011 0"});
  ASSERT_NE(create_door(at_cell(19, 4), 1, 0, 1, 0), nullptr);
  Thing& c = standing(1, 0, 16, 4);
  internal_set_creature_state(c, kStateDroppedByHand);
  dropped_by_hand_state(c);
  ASSERT_EQ(+c.state, kStateFightDoor);
  ASSERT_NE(person(c).combat_flags & kFightDoor, 0);
  ASSERT_NE(+fight_target(person(c)), 0);
  ASSERT_EQ(pick_up_thing_by_hand(c.index, 0), 1);
  EXPECT_EQ(person(c).combat_flags & kFightDoor, 0);
  EXPECT_EQ(+fight_target(person(c)), 0);
}

}  // namespace
