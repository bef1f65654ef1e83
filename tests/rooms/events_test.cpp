/*
 * Follows events from creation through the player's bar to their removal. An event has a record in
 * game.events, and its number is also written into one of the owner's twelve bar slots, where 0
 * means empty. create_event puts the number in the top slot, settle_event_list lets it sink, and
 * update_events counts down its lifetime. Creation returns the new number, 0 when refused, or from
 * the updating variants a negative number when an existing event was renewed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "rooms/EVENTS.h"
#include "rooms_fixture.h"
#include "support/error_capture.h"

namespace {

using Events = RoomsTest;

// How many of the player's bar slots 1..12 hold the value.
int bar_count(int player, int value) {
  const Dungeon& d = game.dungeons[player];
  // The end pointer is one past slot 12, and slot 0 is left out. Counting the value 0 gives the
  // number of free slots, so a result of 0 means a full bar.
  return static_cast<int>(std::count(d.event_slots + 1, d.event_slots + 13, value));
}

// The wait must be fully over: an event of kind 11 made on turn T is refused on T + 500 and
// accepted on T + 501. The refused tries in between do not start the wait again.
TEST_F(Events, RepeatGuardByKind) {
  // Kind 12 has no repeat interval; kind 11 waits 500 turns; kind 19 waits 250.
  EXPECT_GT(create_event(0, 0, 12, 0, 10), 0);
  EXPECT_GT(create_event(0, 0, 12, 0, 20), 0);
  EXPECT_GT(create_event(0, 0, 11, 0, 0), 0);
  EXPECT_EQ(create_event(0, 0, 11, 0, 0), 0);
  game.game_turn += 500;
  EXPECT_EQ(create_event(0, 0, 11, 0, 0), 0);  // last + 500 >= turn
  game.game_turn += 1;
  EXPECT_GT(create_event(0, 0, 11, 0, 0), 0);
}

// Compares the whole event table byte by byte, so a refusal that had already begun to fill in a
// record would show.
TEST_F(Events, RefusalsChangeNothing) {
  ErrorCapture errors;
  std::vector<uint8_t> before(sizeof game.events);
  std::memcpy(before.data(), game.events, before.size());
  EXPECT_EQ(create_event(0, 0, 12, 5, 0), 0);   // neutral
  EXPECT_EQ(create_event(0, 0, 12, -1, 0), 0);
  EXPECT_EQ(create_event(0, 0, 28, 0, 0), 0);
  EXPECT_TRUE(errors.saw("Illegal Event number created"));
  EXPECT_EQ(std::memcmp(before.data(), game.events, before.size()), 0);
}

TEST_F(Events, NewEventGoesHighAndSettlesDownOneSlotATurn) {
  const int e = create_event(0, 0, 12, 0, 0);
  EXPECT_EQ(game.dungeons[0].event_slots[12], e);
  settle_event_list(0);
  EXPECT_EQ(game.dungeons[0].event_slots[11], e);
  EXPECT_EQ(game.events[e].fresh, 1);
  // One call has already moved the event to slot 11, so ten more bring it to slot 1, where it
  // stops being fresh.
  for (int i = 0; i < 10; ++i) settle_event_list(0);
  EXPECT_EQ(game.dungeons[0].event_slots[1], e);
  EXPECT_EQ(game.events[e].fresh, 0);
  EXPECT_EQ(sound_count(2, 175), 1);  // once, at rest, for the local player
  // Player 1 is not local: its event comes to rest without a sound.
  const int f = create_event(0, 0, 12, 1, 0);
  for (int i = 0; i < 12; ++i) settle_event_list(1);
  EXPECT_EQ(game.events[f].fresh, 0);
  EXPECT_EQ(sound_count(2, 175), 1);
}

// The landing sound belongs to an event that drops: a new one written above a full
// column stays where it is, new and silent.
TEST_F(Events, AnEventThatCannotDropMakesNoSound) {
  // Without settling in between, the eleven events fill slots 2 to 12, and a single settling then
  // frees slot 12.
  for (int i = 0; i < 11; ++i) ASSERT_GT(create_event(0, 0, 12, 0, 0), 0);
  settle_event_list(0);  // the column drops into slots 1 to 11
  ASSERT_EQ(game.dungeons[0].event_slots[12], 0);
  const int newest = create_event(0, 0, 12, 0, 0);
  ASSERT_EQ(bar_count(0, 0), 0);
  ASSERT_EQ(game.dungeons[0].event_slots[12], newest);
  const int heard = sound_count(2, 175);
  settle_event_list(0);
  EXPECT_EQ(game.dungeons[0].event_slots[12], newest);
  EXPECT_EQ(game.events[newest].fresh, 1);
  EXPECT_EQ(sound_count(2, 175), heard);
}

// A lifetime of -1 means the event lasts, so it does not count as the shortest although -1 is
// below 40. The event with 40 turns left gives up its place, and the new one takes slot 12.
TEST_F(Events, FullBarReplacesTheShortestLived) {
  const int kept = create_event(0, 0, 2, 0, 0);  // lifetime -1
  for (int i = 0; i < 10; ++i) create_event(0, 0, 3, 0, 0);  // -1
  const int short_lived = create_event(0, 0, 12, 0, 0);
  game.events[short_lived].lifetime = 40;
  ASSERT_EQ(bar_count(0, 0), 0);
  const int added = create_event(0, 0, 12, 0, 0);
  ASSERT_GT(added, 0);
  EXPECT_EQ(game.dungeons[0].event_slots[12], added);
  EXPECT_EQ(game.events[short_lived].flags, 0);
  EXPECT_EQ(bar_count(0, kept), 1);
  EXPECT_EQ(pv(game.dungeons[0].last_event_turn[12]), 1000);
}

// With twelve lasting events there is nothing to replace. The bar has to be checked before a
// record is claimed, or a refused event would leave a record that no slot shows.
TEST_F(Events, FullBarOfLastingEventsRefusesBeforeTakingARecord) {
  for (int i = 0; i < 12; ++i) ASSERT_GT(create_event(0, 0, 3, 0, 0), 0);
  std::vector<uint8_t> before(sizeof game.events);
  std::memcpy(before.data(), game.events, before.size());
  EXPECT_EQ(create_event(0, 0, 12, 0, 0), 0);
  EXPECT_EQ(std::memcmp(before.data(), game.events, before.size()), 0);
}

TEST_F(Events, UpdateNearbyRenewsBelow1280) {
  const int e = create_event(1000, 1000, 12, 0, 5);
  game.events[e].lifetime = 3;
  game.events[e].fresh = 0;
  // The minus sign tells the caller that event e was renewed and not created. Its lifetime,
  // freshness and target are all set again.
  EXPECT_EQ(create_event_or_update_nearby(1000 + 1279, 1000, 12, 0, 6), -e);
  EXPECT_EQ(pv(game.events[e].lifetime), 1200);
  EXPECT_EQ(game.events[e].fresh, 1);
  EXPECT_EQ(pv(game.events[e].target), 6);
  // This point is 1280 from the place of the renewal and 2559 from the original one, so it is too
  // far from either.
  const int f = create_event_or_update_nearby(1000 + 1279 + 1280, 1000, 12, 0, 7);
  EXPECT_GT(f, 0);
  EXPECT_NE(f, e);
  // This variant ignores the position and renews the latest event of the kind, which is f.
  EXPECT_EQ(create_event_or_update_last(0, 0, 12, 0, 8), -f);
}

// Both lifetimes run out in the same update, but the event whose message is open survives it.
// Closing the message lets the next update remove it, and the bar slots are emptied as well.
TEST_F(Events, ExpiryKeepsTheOpenEvent) {
  const int a = create_event(0, 0, 1, 0, 0);  // lifetime 300
  const int b = create_event(0, 0, 12, 0, 0);
  game.events[a].lifetime = 1;
  game.events[b].lifetime = 1;
  game.dungeons[0].open_event = static_cast<uint8_t>(a);
  update_events();
  EXPECT_EQ(game.events[a].flags & kEventInUse, kEventInUse);
  EXPECT_EQ(game.events[b].flags, 0);
  close_event_message(0, a);
  EXPECT_EQ(game.dungeons[0].open_event, 0);
  update_events();
  EXPECT_EQ(game.events[a].flags, 0);
  EXPECT_EQ(bar_count(0, 0), 12);
}

// Only some kinds have a thing as their target. Killing by thing 42 removes the event of kind 6
// and spares kind 12, which merely carries the same number. Passing 0 removes kind 12 too but
// still spares kind 3, which goes only when all of the player's events are killed.
TEST_F(Events, KillingByTarget) {
  const int follows = create_event(0, 0, 6, 0, 42);
  const int other = create_event(0, 0, 12, 0, 42);
  const int objective = create_event(0, 0, 3, 0, 42);
  kill_events_targeting_thing(42);
  EXPECT_EQ(game.events[follows].flags, 0);
  EXPECT_NE(game.events[other].flags, 0);
  kill_events_targeting_thing(0);
  EXPECT_EQ(game.events[other].flags, 0);
  EXPECT_NE(game.events[objective].flags, 0);
  kill_player_events(0);
  EXPECT_EQ(game.events[objective].flags, 0);
}

TEST_F(Events, PositionsFollowOwnTargetsOnTheMap) {
  Thing& t = raw_thing(kThingCreature);
  t.owner = 0;
  t.pos = {5000, 6000, 0};
  const int e = create_event(0, 0, 6, 0, t.index);
  update_event_positions();
  EXPECT_EQ(pv(game.events[e].x), 5000);
  EXPECT_EQ(pv(game.events[e].y), 6000);
  // A target in limbo is no longer on the map, so its event falls back to position 0 and does not
  // keep the last place it was seen.
  t.flags |= kThingInLimbo;
  update_event_positions();
  EXPECT_EQ(pv(game.events[e].x), 0);
}

}  // namespace
