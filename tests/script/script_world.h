#pragma once
// Builders of a level for the running script: creatures of chosen kinds and states,
// rooms of chosen slab counts, action points of any range, hero gates and hearts
// (one may stand in rock), on the open map of the script fixture.
#include "core/STRUCTS.h"
#include "kernel/thing_create.h"
#include "script/SCRIPT.h"
#include "script/Scrsupp.h"
#include "script_fixture.h"

class ScriptWorldTest : public ScriptTest {
 protected:
  static Coord3d cell(int x, int y) {
    return Coord3d{static_cast<uint16_t>(x * 256 + 128), static_cast<uint16_t>(y * 256 + 128), 0};
  }

  // A creature standing on the cell, in a state (and continue state) when they are given.
  static Thing& creature(int kind, int owner, int x = 30, int y = 30, int state = -1, int next_state = 0) {
    Thing* t = create_creature(cell(x, y), kind, owner);
    EXPECT_NE(t, nullptr);
    if (state >= 0) {
      t->state = static_cast<uint8_t>(state);
      t->pending_state = static_cast<uint8_t>(next_state);
    }
    return *t;
  }

  // A room of the owner and kind with that many slabs, first in the dungeon's list.
  static Room& room(int owner, int kind, int slabs) {
    Room* r = alloc_room();
    EXPECT_NE(r, nullptr);
    r->owner = static_cast<int8_t>(owner);
    r->kind = static_cast<uint16_t>(kind);
    r->slab_count = static_cast<uint16_t>(slabs);
    Dungeon& d = game.dungeons[owner];
    r->next_of_kind = d.first_room_of_kind[kind];
    d.first_room_of_kind[kind] = r->index;
    return *r;
  }

  // The player's heart on the cell; (1, 1) lies in the rock border.
  static Thing& heart(int player, int x, int y) {
    Thing* t = create_object(cell(x, y), 5, static_cast<uint16_t>(player), -1);
    EXPECT_NE(t, nullptr);
    Dungeon& d = game.dungeons[player];
    d.heart_thing = t->index;
    d.heart_position[0] = t->pos.x;
    d.heart_position[1] = t->pos.y;
    d.heart_position[2] = t->pos.z;
    return *t;
  }

  static ActionPoint& action_point(int n, int x, int y, int range) {
    ActionPoint& ap = game.action_points[n];
    ap = ActionPoint{};
    ap.flags = 0x01;
    ap.x = static_cast<uint16_t>(x * 256 + 128);
    ap.y = static_cast<uint16_t>(y * 256 + 128);
    ap.range = static_cast<uint16_t>(range);
    ap.number = static_cast<uint16_t>(n);
    return ap;
  }

  // A hero gate numbered g on the cell.
  static Thing& hero_gate(int g, int x, int y) {
    Thing* t = create_object(cell(x, y), 49, 4, -1);
    EXPECT_NE(t, nullptr);
    t->class_data[0] = static_cast<uint8_t>(g);
    return *t;
  }

  static ScriptCondition& condition(int player, int variable, int argument, int comparison, int32_t value,
                                    int parent = -1) {
    const int i = t().condition_count++;
    ScriptCondition& c = t().conditions[i];
    c = ScriptCondition{};
    c.parent = static_cast<int16_t>(parent);
    c.player = static_cast<uint8_t>(player);
    c.variable = static_cast<uint8_t>(variable);
    c.argument = static_cast<uint16_t>(argument);
    c.comparison = static_cast<uint8_t>(comparison);
    c.value = value;
    return c;
  }

  static ScriptValue& value(int condition, int command, int player, int32_t a1 = 0, int32_t a2 = 0,
                            int32_t a3 = 0, uint8_t flags = 0) {
    ScriptValue& v = t().values[t().value_count++];
    v = ScriptValue{flags, static_cast<int8_t>(condition), static_cast<uint8_t>(command),
                    static_cast<int8_t>(player), a1, a2, a3};
    return v;
  }

  static void turn() {
    process_script();
    game.game_turn += 1;
  }

  static int32_t timer_start(int player, int timer) {
    int32_t v;
    std::memcpy(&v, game.dungeons[player].script_timers + 5 * timer, 4);
    return v;
  }
};
