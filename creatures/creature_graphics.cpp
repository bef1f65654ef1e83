// A creature's picture each turn. The graphic and its frames come from the kind's
// view-independent slots, so they are the same on every machine; what depends on the
// local player (its own possessed body hidden, its own concealed creatures drawn
// translucent) lives only in the draw-flag bits that the lock-step hash leaves out.
#include "creatures/creature_graphics.h"

#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "creatures/instances.h"
#include "core/records/person.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "render/frame_drawing.h"
#include "render/graphic_frames.h"
#include "world/MOVE.h"

namespace {

constexpr uint8_t kTranslucencyBits = 0x30;
constexpr uint8_t kConcealed = 0x20;  // spell flags
constexpr int kChickenWalkGraphic = 819;
constexpr int kChickenStillGraphic = 820;
constexpr int kWalkModeFixed = 4;
constexpr uint8_t kFrozenTint = 12;
constexpr uint8_t kOwnerTints[4] = {20, 21, 22, 23};
constexpr int kConcealmentInstance = 45;

void set_translucency_mode(Thing& t, int mode) {
  t.draw_flags = uint8_t((t.draw_flags & ~kTranslucencyBits) | ((mode & 3) << 4));
}
void hide(Thing& t) { t.draw_flags |= kDrawHidden; }

bool controlled_by_local_player(const Thing& t) {
  if (!(t.flags & kThingControlled)) return false;
  const Player* local = player_get(local_player_number);
  return local != nullptr && local->controlled_thing == t.index;
}

void choose_visibility(Thing& t, const Person& p) {
  t.draw_flags &= uint8_t(~(kDrawHidden | kTranslucencyBits | kDrawOneShot));
  if (controlled_by_local_player(t)) hide(t);
  else if (creature_model_info(t.model).see_through) set_translucency_mode(t, 3);
  else if ((p.spell_flags & kConcealed) && p.revealed <= 0) {
    if (t.owner == local_player_number) set_translucency_mode(t, 2);
    else hide(t);
  }
}

// Shows a graphic at a speed; when it is already shown, nothing changes.
void show_graphic(Thing& t, int graphic, int speed) {
  if (graphic != t.graphic) set_thing_sprite_animation(t, graphic, speed, t.sprite_size, 255, 0, 2);
}
void show_slot(Thing& t, int slot, int speed) { show_graphic(t, creature_anim_sprite(t, slot), speed); }

// Shows a walking graphic at speed w, or when shown already only sets its speed
// (unless the kind's walk plays at a fixed speed).
void show_walk(Thing& t, int graphic, int32_t w, bool fixed_speed) {
  if (graphic != t.graphic) set_thing_sprite_animation(t, graphic, w, t.sprite_size, 255, 0, 2);
  else if (!fixed_speed) t.anim_speed = uint16_t(w);
}

// What the creature moved this turn; the speeds of its walk follow from it, and are worked
// out only for a creature that moved (most stand still).
struct Motion {
  int32_t moved;  // distance moved this turn
  bool in_air;
};

Motion motion_of(const Thing& t, const Person& p) { return Motion{p.distance_moved, t.floor_height < t.pos.z}; }

bool walks_at_fixed_speed(const Thing& t) { return creature_model_info(t.model).walk_anim_mode == kWalkModeFixed; }

int32_t drag_speed_of(const Thing& t, int32_t moved) {
  const uint16_t divisor = uint16_t(creature_stats_of(t.model).walk_anim_base + 1);
  return divisor == 0 ? 256 : moved * 256 / divisor;
}

// Shows the walking graphic at the walk animation's speed.
void show_walk_of(Thing& t, int graphic, int32_t moved) {
  const bool fixed_speed = walks_at_fixed_speed(t);
  show_walk(t, graphic, fixed_speed ? 256 : drag_speed_of(t, moved), fixed_speed);
}

bool dragging(const Person& p) {
  const Thing* dragged = thing_get(p.drag_link);
  return dragged != nullptr && (dragged->flags & kThingDragged);
}

bool show_by_state(Thing& t) {
  switch (t.state) {
    case kStateSleep:
      set_translucency_mode(t, 0);
      show_slot(t, kAnimAsleep, 128);
      return true;
    case kStateSlapped: show_slot(t, kAnimSlapped, 256); return true;
    case kStateUnconscious:
      show_slot(t, kAnimUnconscious, 64);
      t.draw_flags |= kDrawOneShot;
      return true;
    case kStateAlertEnemySeen:
    case kStateSulk: show_slot(t, kAnimAlert, 128); return true;
    default: return false;
  }
}

void choose_animation(Thing& t, const Person& p) {
  const Motion m = motion_of(t, p);
  if (p.creature_flags & kCreatureChicken) {
    set_translucency_mode(t, 0);
    if (m.moved != 0 && !m.in_air) show_walk_of(t, kChickenWalkGraphic, m.moved);
    else show_graphic(t, kChickenStillGraphic, 256);
    return;
  }
  if (p.current_instance != 0) {
    if (p.current_instance == kConcealmentInstance) set_translucency_mode(t, 0);
    show_slot(t, creature_instance_anim_slot(p.current_instance), p.instance_anim_speed);
    return;
  }
  if (p.slap_turns != 0 || t.health < 0 || (p.hold_flags & kHoldFrozen)) return show_slot(t, kAnimHurt, 256);
  if (p.hold_flags & kHoldHeldWhileFed) return show_slot(t, kAnimIdle, 256);
  if (show_by_state(t)) return;
  if (m.moved == 0 || m.in_air) return show_slot(t, kAnimIdle, 256);
  if (dragging(p)) return show_slot(t, kAnimDragWalk, drag_speed_of(t, m.moved));
  show_walk_of(t, creature_anim_sprite(t, kAnimWalk), m.moved);
}

void choose_tint(Thing& t, const Person& p) {
  if (p.hold_flags & kHoldFrozen) return set_thing_draw_flags(t, kFrozenTint, 1);
  if ((p.combat_flags & 0x03) == 0 || game.game_turn % 3 == 0) return set_thing_draw_flags(t, 0, 0);
  if (t.owner >= 0 && t.owner <= 3) set_thing_draw_flags(t, kOwnerTints[t.owner], 1);
}

}  // namespace

void update_creature_graphics(Thing& creature) {
  if (Person* p = person_of(creature)) update_creature_graphics(creature, *p);
}

void update_creature_graphics(Thing& creature, Person& person) {
  Person* p = &person;
  choose_visibility(creature, *p);
  if (creature.draw_class & kDrawSkipAnimationOnce) {
    creature.draw_class &= uint8_t(~kDrawSkipAnimationOnce);
  } else if (creature.state == kStateArriveFromCeiling && int16_t(p->state_timer) >= 0) {
    hide(creature);
  } else {
    choose_animation(creature, *p);
  }
  choose_tint(creature, *p);
}

int creature_shows_walk_anim(const Thing& creature) {
  return creature.graphic == creature_anim_sprite(creature, kAnimWalk) ? 1 : 0;
}

int creature_walk_frame_reached(const Thing& creature) {
  const Person* p = person_of(creature);
  if (p == nullptr || creature.current_frame == p->walk_animation / 256) return 0;
  if (!creature_shows_walk_anim(creature)) return 0;
  if (creature.current_frame == 1) return 1;
  if (creature.current_frame == 4) return 2;
  return 0;
}

int thing_turn_direction_sign(const Thing& thing) {
  const int32_t at = thing.anim_pos;
  const int sign = (at >= 256 && at <= 639) || (at >= 1024 && at <= 1407) ? 1 : -1;
  return int16_t(thing.anim_speed) < 0 ? -sign : sign;
}
