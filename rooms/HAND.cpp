#include "rooms/HAND.h"

#include <algorithm>

#include "core/GameStructure.h"
#include "core/local_player.h"
#include "core/player.h"
#include "creatures/Anger.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/effects.h"
#include "creatures/hand.h"
#include "creatures/selection_and_discovery.h"
#include "creatures/spells.h"
#include "core/records/creature_stats.h"
#include "creatures/fight_record.h"
#include "kernel/objects.h"
#include "core/STRUCTS.h"
#include "kernel/thing_create.h"
#include "rooms/DUNGEON.h"
#include "rooms/ROOM.h"
#include "rooms/SPECIALS.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"

namespace {

constexpr int kMoneyElement = 41;

}  // namespace

int process_hand_pick_up(int player, int thing) {
  Dungeon* d = dungeon_get(player);
  Player* p = player_get(player);
  if (d == nullptr || p == nullptr || d->hand_count >= kDungeonHandSize) return 0;
  Thing* candidate = thing_get(static_cast<uint32_t>(thing));
  if (candidate == nullptr || !thing_is_pickable_by_player(*candidate, player)) {
    candidate = thing_get(p->pointer_thing);
    if (candidate == nullptr || !thing_is_pickable_by_player(*candidate, player)) return 0;
  }
  if (candidate->thing_class == kThingObject) {
    if (object_is_special_box_model(*candidate)) return special_box_use(*candidate, player);
    if (!object_is_pickable_by_player(*candidate, player)) return 0;
  }
  put_thing_in_player_hand(candidate->index, player);
  return 1;
}

Thing* split_gold_from_hoard(Thing& hoard, int player) {
  Dungeon* d = dungeon_get(player);
  Room* room = room_at_coord(hoard.pos);
  // The pot is made only where a slot is free, so no gold leaves the hoard for nowhere.
  if (d == nullptr || room == nullptr || !thing_slot_available(0)) return nullptr;
  if (d->split_hoard != hoard.index) {
    d->split_hoard = hoard.index;
    d->split_amount = std::max(100, thing_gold(hoard) / 4 + 1);
  }
  const int32_t given = remove_gold_from_hoard(hoard, *room, d->split_amount);
  if (given <= 0) return nullptr;
  Thing* pot = create_object(hoard.pos, kModelGoldPile, static_cast<uint16_t>(neutral_player()), -1);
  if (pot == nullptr) return nullptr;
  set_thing_gold(*pot, given);
  Coord3d above = hoard.pos;
  above.z = static_cast<uint16_t>(above.z + 128);
  if (Thing* money = create_effect_element(above, kMoneyElement, player)) set_thing_data_u32(*money, 0, static_cast<uint32_t>(given));
  return pot;
}

void set_hand_graphic_for_thing(int player, const Thing* thing) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr) return;
  // An empty hand (no first thing) takes the resting pair, as any other thing does.
  const bool dropping = thing != nullptr && (thing->move_flags & kMoveBeingDragged) != 0;
  if (thing == nullptr) {
    d->hand_sprite = 60;
    d->hand_sprite_offset = 40;
  } else if (thing->thing_class == kThingCreature && !dropping) {
    const CreatureHandOffset& pair = creature_hand_offset(thing->model);
    d->hand_sprite = static_cast<uint16_t>(pair.x);
    d->hand_sprite_offset = static_cast<uint16_t>(pair.y);
  } else if (thing->thing_class == kThingCreature || (thing->thing_class == kThingObject && thing->model == 10)) {
    d->hand_sprite = 11;
    d->hand_sprite_offset = 56;
  } else {
    d->hand_sprite = 60;
    d->hand_sprite_offset = 40;
  }
}

int release_creature_from_hand(int n, int player) {
  Dungeon* d = dungeon_get(player);
  if (d == nullptr || n < 0 || n >= std::min<int>(d->hand_count, kDungeonHandSize)) return 0;
  Thing* creature = thing_get(d->hand_things[n]);
  if (creature == nullptr || creature->thing_class != kThingCreature) return 0;
  return_creature_to_map(*creature);
  initialise_creature_state(*creature);
  const int count = std::min<int>(d->hand_count, kDungeonHandSize);
  for (int i = n; i + 1 < count; ++i) d->hand_things[i] = d->hand_things[i + 1];
  d->hand_things[count - 1] = 0;
  d->hand_count = static_cast<uint8_t>(count - 1);
  set_hand_graphic_for_thing(player, thing_get(d->hand_things[0]));
  return 1;
}

namespace {

// Gives 1 when the creature left the hand (the same place holds the next one).
int treat_held_creature(int player, int n, Thing& creature) {
  const ProgramValues& values = game.program_values;
  Person* person = person_of(creature);
  if (person == nullptr) return 0;
  const int32_t arrival = static_cast<int32_t>(person->armageddon_arrival_turn);
  if (values.armageddon_start_turn != 0 && arrival != 0 && static_cast<int64_t>(arrival) <= game.game_turn) {
    person->armageddon_arrival_turn = 0;
    if (!release_creature_from_hand(n, player)) return 0;
    if (creature.owner >= 0 && creature.owner < 4)
      create_effect(creature.pos, static_cast<uint16_t>(kOwnerColourEffect[creature.owner]), static_cast<uint16_t>(creature.owner));
    move_thing_in_map(creature, player_heart_position(values.armageddon_caster));
    return 1;
  }
  if (const int32_t anger = creature_stats_of(creature.model).anger_held; anger != 0)
    add_creature_anger(creature, anger, kAngerReasonGeneral);
  // Held spells run down, but only the turn step ends them.
  for (int i = 0; i < kSpellSlots; ++i) {
    const uint8_t kind = spell_slot_kind(*person, i);
    if (kind != 0) set_spell_slot(*person, i, kind, static_cast<int16_t>(std::max(0, spell_slot_turns(*person, i) - 1)));
  }
  return 0;
}

}  // namespace

void update_held_creatures() {
  for (int p = 0; p < kPlayerCount; ++p) {
    if (!gaoler_in_play(p)) continue;
    Dungeon& d = game.dungeons[p];
    for (int n = 0; n < std::min<int>(d.hand_count, kDungeonHandSize);) {
      Thing* t = thing_get(d.hand_things[n]);
      if (t != nullptr && t->thing_class == kThingCreature && treat_held_creature(p, n, *t)) continue;
      ++n;
    }
  }
}
