// Creature instances: starting one with its timing, advancing it a turn, and the
// instance table. The callbacks are in creatures/instance_callbacks.cpp.
#include "creatures/instances.h"

#include <algorithm>

#include "creatures/creature_kinds.h"
#include "creatures/instance_callbacks.h"
#include "core/STRUCTS.h"
#include "core/report_error.h"
#include "render/graphic_frames.h"

namespace {


using namespace instance_callbacks;

// time, action, reset, time, action, reset (possessed), reveals, at once, anim, hold, target, callback, params
constexpr InstanceInfo shot(int32_t t, int32_t a, int32_t r, int32_t tp, int32_t ap, int32_t rp, int32_t kind) {
  return {t, a, r, tp, ap, rp, 1, 0, 3, 0, 3, instance_fire_shot, {kind, 0}};
}
// These rows share their timing: 10 turns acting on the 6th, or 5 acting on the 3rd when
// possessed. The kind becomes params[0], which instance_cast_spell reads.
constexpr InstanceInfo spell(int32_t r, int32_t rp, int32_t kind, uint8_t at_once = 0, uint8_t target = 3) {
  return {10, 6, r, 5, 3, rp, 1, at_once, 3, 0, target, instance_cast_spell, {kind, 0}};
}
constexpr InstanceInfo work(int32_t t, int32_t a, int32_t tp, int32_t ap, uint8_t anim, int16_t reveals,
                            InstanceCallback cb) {
  return {t, a, 1, tp, ap, 1, reveals, 0, anim, 0, 3, cb, {0, 0}};
}

}  // namespace

// The index is the instance number, which also indexes instances_known and instance_last_used, so
// rows must keep their places. A row without a callback runs for its time and has no effect on its
// action turn.
InstanceInfo instance_info[kInstanceInfoRows] = {
    {},
    shot(8, 4, 8, 4, 2, 4, 21),
    shot(8, 4, 8, 4, 2, 4, 22),
    {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, nullptr, {0, 0}},
    shot(10, 5, 16, 5, 2, 8, 14),
    {10, 6, 32, 4, 2, 4, 1, 0, 3, 0, 3, instance_cast_spell, {1, 0}},
    {10, 6, 100, 5, 3, 16, 1, 0, 3, 0, 3, instance_cast_spell, {2, 0}},
    spell(100, 16, 3),
    spell(400, 200, 4, 1),
    spell(4, 1, 5),
    spell(400, 200, 6, 1),
    spell(400, 200, 7, 1),
    spell(80, 20, 8, 0, 4),
    spell(500, 200, 9, 1),
    spell(10, 200, 10, 1),
    spell(300, 200, 11, 1),
    spell(400, 20, 12),
    spell(5, 3, 13),
    spell(10, 40, 14),
    spell(25, 2, 15),
    spell(50, 2, 16),
    {10, 10, 8, 5, 5, 4, 1, 0, 3, 1, 3, instance_cast_spell, {17, 0}},
    spell(50, 40, 18),
    spell(8, 3, 19),
    spell(400, 200, 20, 1),
    spell(8, 4, 21),
    spell(60, 20, 22),
    spell(100, 20, 23),
    spell(8, 200, 24),
    {8, 4, 100, 4, 2, 10, 1, 0, 3, 0, 3, instance_effect_attack, {0, 0}},
    work(8, 4, 4, 2, 3, 0, instance_dig),
    work(8, 4, 4, 2, 7, 0, instance_claim_path),
    work(8, 4, 4, 2, 7, 0, instance_convert),
    work(8, 4, 4, 2, 3, 0, instance_tunnel_dig),
    work(8, 1, 4, 1, 11, 0, nullptr),
    work(8, 4, 4, 2, 7, 0, instance_reinforce),
    work(16, 8, 8, 4, 13, 0, instance_eat),
    work(8, 4, 4, 2, 3, 1, instance_damage_room),
    work(8, 4, 4, 2, 3, 1, instance_damage_wall),
    work(8, 4, 4, 2, 3, 1, instance_claim_or_shoot),
    spell(6, 3, 29, 0, 6),
    spell(6, 3, 26),
    spell(6, 3, 27),
    spell(6, 3, 28),
    work(8, 1, 4, 1, 15, 0, nullptr),
    work(16, 8, 8, 4, 14, 0, instance_nothing),
    work(16, 4, 4, 2, 5, 0, nullptr),
    work(8, 4, 4, 2, 6, 0, nullptr),
};

namespace {

bool directly_controlled(const Thing& creature) { return (creature.flags & kThingControlled) != 0; }

bool owner_obey_on(const Thing& creature) {
  const Dungeon* d = dungeon_get(creature.owner);
  return d != nullptr && d->obey_start_turn != 0;
}

// A slowed creature takes twice as long; a hasted one half (and nothing more); else a
// slap's haste or the obey power each shave a quarter.
int32_t scale_instance_turns(const Thing& creature, const Person& person, int32_t turns) {
  // Worked through with 10 turns: slowed 20, hasted 5, both 10, slapped 30 / 4 = 7, obey 10 - 2 =
  // 8. Slap and obey do not add up; the slap is looked at first.
  if (person.spell_flags & kSpellSlowed) turns *= 2;
  if (person.spell_flags & kSpellHasted) return turns / 2;
  if (person.slap_haste_turns != 0) return turns * 3 / 4;
  if (owner_obey_on(creature)) return turns - turns / 4;
  return turns;
}

// At least 1, because set_creature_instance divides by the time and process_creature_instance
// counts up before it compares, so an end turn of 0 would be missed. Row 3 has a time of 0 and
// depends on this.
uint16_t turn_count(int32_t turns) { return static_cast<uint16_t>(std::clamp<int32_t>(turns, 1, 0xFFFF)); }

}  // namespace

// Starts an instance, replacing a running one unless it is the same held one. Number 0 is ignored
// and stops nothing; clear_creature_instance does that.
void set_creature_instance(Thing& creature, int instance, uint16_t target, const Coord3d* pos) {
  if (instance == 0) return;
  Person* person = person_of(creature);
  if (person == nullptr) return;
  if (!instance_number_valid(instance)) {
    report_error("INSTANCES", __LINE__, "Invalid instance");
    return;
  }
  const InstanceInfo& row = instance_info[instance];
  if (row.time == -1) {
    report_error("INSTANCES", __LINE__, "Negative instance");
    return;
  }
  // The larger value is kept, so a higher one already set is not cut down.
  if (row.reveals != 0) person->revealed = std::max(int16_t{person->revealed}, row.reveals);
  const bool possessed = directly_controlled(creature);
  const uint16_t time = turn_count(scale_instance_turns(creature, *person, possessed ? row.time_possessed : row.time));
  const uint16_t action =
      turn_count(scale_instance_turns(creature, *person, possessed ? row.action_time_possessed : row.action_time));
  // A held instance asked for again goes on from its present turn. Only the repeat flag is set,
  // which process_creature_instance looks at on the end turn.
  if (person->current_instance == instance && row.hold) {
    person->instance_repeat = 1;
    return;
  }
  person->current_instance = static_cast<uint8_t>(instance);
  person->instance_target = target;
  person->instance_turn = 0;
  person->instance_end_turn = time;
  person->instance_action_turn = action;
  const int frames = graphic_frame_count(creature_kind_anim_graphic(creature.model, row.anim));
  // Frames per turn in units of 1/256, so that the animation fits the instance: 8 frames over 16
  // turns give 128, half a frame a turn.
  person->instance_anim_speed = static_cast<uint16_t>(frames * 256 / time);
  person->instance_target_x = pos ? static_cast<uint8_t>(pos->x >> 8) : 0;
  person->instance_target_y = pos ? static_cast<uint8_t>(pos->y >> 8) : 0;
}

// Leaves instance_last_used alone, so an instance broken off here starts no new reset wait.
void clear_creature_instance(Thing& creature) {
  if (Person* person = person_of(creature)) {
    person->current_instance = 0;
    person->instance_turn = 0;
  }
}

void process_creature_instance(Thing& creature) {
  Person* person = person_of(creature);
  if (person == nullptr || person->current_instance == 0) return;
  const int instance = person->current_instance;
  if (!instance_number_valid(instance)) {
    report_error("INSTANCES", __LINE__, "Invalid instance");
    clear_creature_instance(creature);
    return;
  }
  person->instance_turn = static_cast<uint16_t>(person->instance_turn + 1);
  const InstanceInfo& row = instance_info[instance];
  // Comes before the end test, so an instance whose action and end turns are equal still acts
  // before it is cleared.
  if (person->instance_turn == person->instance_action_turn && row.callback != nullptr)
    row.callback(creature, row.params);
  if (person->instance_turn == person->instance_end_turn) {
    if (person->instance_repeat) {
      // Stepping back one makes the end turn come round again. Row 21 acts and ends on turn 10
      // when unscaled: the count goes 10, 9, 10, and the callback runs every turn while the repeat
      // is asked for.
      person->instance_turn = static_cast<uint16_t>(person->instance_turn - 1);
    } else {
      person->instance_last_used[instance] = game.game_turn;
      person->current_instance = 0;
    }
  }
  // The flag lasts one turn, so holding an instance needs set_creature_instance called again
  // before each end turn.
  person->instance_repeat = 0;
}

int creature_instance_is_available(const Thing& creature, int instance) {
  const Person* person = person_of(creature);
  if (person == nullptr || !instance_number_valid(instance)) return 0;
  return person->instances_known[instance];
}

int creature_instance_has_reset(const Thing& creature, int instance) {
  const Person* person = person_of(creature);
  if (person == nullptr || !instance_number_valid(instance)) return 0;
  return instance_reset_passed(creature, *person, instance) ? 1 : 0;
}

// Does not check the number, so callers must, as creature_instance_has_reset does. The wait runs
// from the turn the instance ended: last used on 500 with a reset of 100, turn 599 is too early
// and 600 is enough. The signed 64-bit difference makes a last use ahead of the current turn
// negative, not huge.
bool instance_reset_passed(const Thing& creature, const Person& person, int instance) {
  const InstanceInfo& row = instance_info[instance];
  const int64_t reset = directly_controlled(creature) ? row.reset_time_possessed : row.reset_time;
  const int64_t since = int64_t{game.game_turn} - int64_t{person.instance_last_used[instance]};
  return since >= reset;
}

// Includes the empty row 0, so the highest instance number is one less.
int creature_instance_count() { return kInstanceInfoRows; }

int creature_instance_anim_slot(int instance) {
  return instance_number_valid(instance) ? instance_info[instance].anim : 3;
}
