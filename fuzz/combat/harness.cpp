// The entry points that traps, powers and packets reach in combat: firing shots,
// explosions, spells put on creatures and cast, effects and their turns, with kinds,
// levels and hit types straight from the input. The input is a run of 6-byte calls
// {operation, a, b, c, d, e}; a few creatures of two owners stand on an empty map.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "creatures/creature_services.h"
#include "fuzz/fresh_game.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/thing_create.h"
#include "kernel/thing_delete.h"

namespace {

// Drops the error reports that odd kinds and levels in the input may raise.
void quiet(const char*, int, const char*) {}

Thing* creatures[6];

// Runs before each input, so that a result depends on that input alone and can be repeated.
void reset_game() {
  fuzz::clear_game();
  free_all_structures();
  init_thing_tables();
  game.player_numbers.hero_player_number = 4;
  game.player_numbers.neutral_player_number = 5;
  local_player_number = 0;
  game.game_turn = 100;
  for (int p = 0; p < 2; ++p) {
    game.players[p].flags = kPlayerInUse;
    game.players[p].player_number = uint8_t(p);
  }
  reset_creature_kind_tables();
  // Kinds start at 1; row 0 keeps what the table reset gave it.
  for (int k = 1; k < kCreatureKinds; ++k) game.creature_stats[k].health = 100;
  // Kinds 1 to 6 with owners 0 and 1 in turn: i = 3 gives kind 4, owner 1, at x 9220, y 8720.
  for (int i = 0; i < 6; ++i)
    creatures[i] = create_creature(Coord3d{uint16_t(0x2080 + i * 300), uint16_t(0x2080 + (i % 2) * 400), 0},
                                   1 + i, i % 2);
}

Thing* creature(uint8_t b) {
  Thing* t = creatures[b % 6];
  // An earlier call may have deleted the creature or let its slot be reused, so the flag and class
  // are checked at each use.
  return (t && (t->flags & kThingInUse) && t->thing_class == kThingCreature) ? t : nullptr;
}

// The byte is the high part and 0x80 the middle of that 256-unit step: 0x20 gives 0x2080, where
// the first creature stands.
Coord3d position(uint8_t a, uint8_t b) { return Coord3d{uint16_t(a << 8 | 0x80), uint16_t(b << 8 | 0x80), 0}; }

template <typename Fn>
void for_each_of_class(int thing_class, Fn fn) {
  // Slots are tested as they are reached, so a thing that fn removes further on is skipped.
  for (int i = 1; i < kThingSlots; ++i) {
    Thing& t = game.things[i];
    if ((t.flags & kThingInUse) && t.thing_class == thing_class) fn(t);
  }
}

void call(const uint8_t* c) {
  Thing* who = creature(c[1]);
  Thing* target = creature(c[2]);
  // The remainder turns each byte into an operation: 200 % 9 = 2 puts a spell on a creature. The
  // other bytes serve several uses, so c[1] and c[2] choose creatures or a position.
  switch (c[0] % 9) {
    case 0: if (who) creature_fire_shot(*who, target, int8_t(c[3]), int8_t(c[4])); break;
    // who may be null here, which gives an explosion without a source creature.
    case 1: explosion_affecting_area(who, position(c[1], c[2]), int8_t(c[3]), c[4] * 8, int8_t(c[5])); break;
    case 2: if (who) apply_spell_effect_to_creature(*who, int8_t(c[3]), int8_t(c[4])); break;
    case 3: if (who) cast_spell_on_thing_visuals(*who, int8_t(c[3]), c[4], c[5], c[2]); break;
    case 4: if (who && target) cast_spell_shot(*who, *target, int8_t(c[3]), c[4]); break;
    case 5: create_effect(position(c[1], c[2]), c[3] | (c[4] << 8), c[5]); break;
    case 6: for_each_of_class(kThingEffect, [](Thing& t) { effect_update(t); }); break;
    case 7:
      for (Thing* t : creatures) {
        if (!t || !(t->flags & kThingInUse) || t->thing_class != kThingCreature) continue;
        update_creature_spell_timers(*t);
        process_creature_spell_effects(*t);
        // The effect timer is processed only while its third entry is not zero.
        if (Person* p = person_of(*t); p && p->effect_timer[2]) process_creature_effect_timer(*t);
      }
      break;
    case 8:
      for_each_of_class(kThingShot, [&](Thing& s) {
        // With no target, each shot is made to hit the map where it is.
        if (target) shot_hit_thing(s, *target, target->pos);
        else if (s.flags & kThingInUse) shot_hit_map(s, s.pos);
      });
      break;
  }
  // One turn passes per call, so the first runs at turn 100 and the next at 101.
  game.game_turn += 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_error_sink(quiet);
  reset_game();
  // An incomplete last call is ignored, and at most 400 run: 20 bytes make 3 calls and leave 2
  // bytes unused.
  for (size_t at = 0; at + 6 <= size && at < 6 * 400; at += 6) call(data + at);
  set_error_sink(nullptr);
  return 0;
}
