#include "core/local_player.h"
#include "render/pointer_sprite.h"

#include <algorithm>

#include "creatures/creature_kinds.h"
#include "creatures/hand.h"
#include "core/records/person.h"
#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/mouse_clicks.h"
#include "gui/extra_levels.h"
#include "gui/minimap.h"
#include "kernel/local_input.h"
#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "platform/Kymouse.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "render/frame_drawing.h"
#include "render/thing_layer.h"
#include "rooms/MAGIC.h"
#include "core/records/dungeon_record.h"
#include "rooms/room_kinds.h"
#include "core/records/room_record.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

PointerChoice pointer_choice;

namespace {

constexpr const char* kModule = "pointer_sprite";
constexpr int kHandSlots = 8;

struct Hotspot {
  int32_t x, y;
};
constexpr Hotspot kPlain{12, 15};
constexpr Hotspot kTool{12, 38};

int32_t units() { return gui_units_per_pixel(); }
bool big_memory() { return memory_class >= 16; }
int frames_per_pointer() { return big_memory() ? 8 : 1; }

// A number the set lacks keeps the pointer there is, with one report.
void set_pointer(int n, Hotspot h) {
  const Sprite* sprite = pointer_set_sprite(n);
  const bool loaded = pointer_set_sprite(0) != nullptr;
  if (sprite == nullptr && loaded) {
    static bool reported = false;
    if (!reported) report_error(kModule, __LINE__, "Pointer sprite out of range");
    reported = true;
    return;
  }
  if (sprite != nullptr) KyMouseSetSpriteAndHotspot(sprite, h.x, h.y);
  pointer_choice = {n, h.x, h.y};
}

int32_t pointer_units_x() { return draw_state.pointer_x.load() * units(); }
int32_t pointer_units_y() { return draw_state.pointer_y.load() * units(); }

bool over_minimap(const Player& p) {
  return (game.header.flags12 & kSidePanelShown) &&
         pointer_in_circle_at(pointer_units_x(), get_pointer_y(), p.minimap_x, p.minimap_y);
}

// The hand's detail byte: 1109, or 1108 when that is 0.
int hand_detail(const Player& p) { return p.drag_state != 0 ? p.drag_state : p.pointer_target_kind; }

bool is_heart(const Player& p, const Thing& t) {
  const Dungeon* d = dungeon_get(p.player_number);
  return d != nullptr && d->heart_thing == t.index;
}

void pick_up_pointer(Player& p) {
  const int player = p.player_number;
  const Thing* t = thing_get(p.pointer_thing);
  if (t != nullptr && p.binding27_held && !is_heart(p, *t) && own_thing_is_pickable_by_player(*t, player)) {
    const int n = frames_per_pointer();
    set_pointer(40 + 7 * n + static_cast<int>(game.game_turn % uint32_t(n)), kPlain);
    p.leave_flags |= kPointerOverTarget;
    return;
  }
  if (t != nullptr && p.binding28_held && !is_heart(p, *t) && t->thing_class == kThingCreature &&
      t->owner == static_cast<int8_t>(player) && !(t->flags & kThingInLimbo)) {
    set_pointer(4, kPlain);
    p.leave_flags |= kPointerOverTarget;
    return;
  }
  set_pointer((p.flags2 & kPlayerDigHighlight) ? 2 : 0, kPlain);
}

void hand_pointer(Player& p) {
  switch (hand_detail(p)) {
    case 1: return set_pointer(2, kPlain);
    case 2: return set_pointer(39, kPlain);
    case 3: return pick_up_pointer(p);
    default: return set_pointer(p.hand_hold_turn > game.game_turn ? 0 : 1, kPlain);
  }
}

constexpr int kRoomPointers[17] = {-1, -1, 25, 27, 29, 28, 30, -1, 34, 35, 33, 32, 31, 26, 36, 37, 38};
constexpr int kTrapPointers[7] = {-1, 5, 9, 7, 8, 6, 10};
constexpr int kDoorPointers[5] = {-1, 11, 12, 13, 14};

// Kinds outside the tables keep the pointer there is.
void table_pointer(const int* table, int size, int kind) {
  if (kind >= 0 && kind < size && table[kind] >= 0) set_pointer(table[kind], kTool);
}

bool casts_from_work_state(int w) {
  return w == 6 || w == 7 || w == 8 || w == 10 || w == 11 || w == 17 || (w >= 19 && w <= 22) || (w >= 24 && w <= 27);
}

void work_state_pointer(Player& p) {
  const int w = p.work_state;
  switch (w) {
    case 1: return hand_pointer(p);
    case 2: return table_pointer(kRoomPointers, 17, p.room_kind);
    case 5:
    case 9: return set_pointer(0, kPlain);
    case 12:
    case 15: return set_pointer(4, kPlain);
    case 16: return table_pointer(kTrapPointers, 7, p.trap_model);
    case 18: return table_pointer(kDoorPointers, 5, p.door_model);
    case 23: return set_pointer(3, {17, 29});
    default: break;
  }
  if (casts_from_work_state(w))
    return power_pointer_sprite(w, nullptr, engine_pointer.pick.floor_x >> 8, engine_pointer.pick.floor_y >> 8);
  set_pointer(1, kPlain);
}

void dungeon_control_pointer(Player& p) {
  if (p.player_instance == 15) return set_pointer(0, kPlain);
  if (over_minimap(p)) return set_pointer(game.turn_state.minimap_pointer_state == 2 ? 0 : 1, kPlain);
  if (const Thing* hovered = thing_get(gui.panel_hovered_thing)) {
    const int power = power_of_work_state(p.work_state);
    if (power != 0 && power_info[power].targets_thing)
      power_pointer_sprite(p.work_state, hovered, hovered->pos.x >> 8, hovered->pos.y >> 8);
    return;
  }
  if (pointer_over_gui()) return set_pointer(1, kPlain);
  work_state_pointer(p);
}

}  // namespace

int power_of_work_state(int work_state) {
  if (work_state == 0) return 0;
  for (int p = 1; p < kPowerKinds; ++p)
    if (power_info[p].work_state == work_state) return p;
  return 0;
}

bool power_is_charging(int power) {
  const Player* p = local_player();
  const Dungeon* d = p != nullptr ? dungeon_get(p->player_number) : nullptr;
  if (power <= 0 || power >= kPowerKinds || p == nullptr || d == nullptr || p->power_charge == 0) return false;
  switch (power_info[power].pointer_test) {
    case 1: return true;
    case 2: return d->call_to_arms_start_turn == 0;
    case 3: return d->sight_thing == 0;
    default: return false;
  }
}

void power_pointer_sprite(int work_state, const Thing* thing, int32_t cell_x, int32_t cell_y) {
  const int power = power_of_work_state(work_state);
  if (power == 0) return set_pointer(0, kPlain);
  const Player* p = local_player();
  const int player = p != nullptr ? p->player_number : 0;
  const PowerInfo& info = power_info[power];
  const bool foreign = thing != nullptr && thing->owner != static_cast<int8_t>(player) && !info.targets_others;
  if (foreign || !can_cast_power_at(player, power, cell_x, cell_y, 0) ||
      (thing != nullptr && !can_cast_on_creature(player, *thing, power)))
    return set_pointer(15, kPlain);
  if (power_is_charging(power)) {
    const int k = std::min(p->power_charge / 4, kPowerMaxLevel);
    set_pointer(16 + k, {20, 20});
    const int entry = power * 19 + 17 + k;
    frame_state.power_cost = entry < 397 ? game.game_config.values[entry] : 0;
    return;
  }
  const int n = frames_per_pointer();
  set_pointer(40 + n * info.pointer_sprite + static_cast<int>(game.game_turn % uint32_t(n)),
              big_memory() ? Hotspot{16, 16} : Hotspot{13, 39});
}

void update_pointer_sprite() {
  Player* p = local_player();
  if (p == nullptr) return;
  switch (p->view_type) {
    case 1: return dungeon_control_pointer(*p);
    case 2:
    case 3:
      if (game.header.flags13 & kOptionsOverPossession) return set_pointer(1, kPlain);
      return set_pointer(0, {0, 0});
    case 4:
    case 5:
    case 6: return set_pointer(1, kPlain);
    default: return;
  }
}

void hide_pointer_sprite() {
  KyMouseSetSpriteAndHotspot(nullptr, 0, 0);
  pointer_choice = PointerChoice{};
}

// ---- the hand ----

namespace {

// A thing's graphic at the pointer, offset (dx, dy) in units.
void draw_at_pointer(const Thing& t, int32_t dx, int32_t dy) {
  const int32_t s = units();
  graphic_sprite_drawer(draw_state.pointer_x.load() + dx / s, draw_state.pointer_y.load() + dy / s, t.graphic, 0,
                        t.current_frame, 64 / s);
}

void draw_carried(const Dungeon& d) {
  const Thing* t = d.hand_count > 0 ? thing_get(d.hand_things[0]) : nullptr;
  if (t == nullptr || (t->draw_flags & kDrawHidden)) return;
  if (t->thing_class == kThingCreature) {
    const Person* person = person_of(*t);
    if (person != nullptr && (person->creature_flags & 0x02)) return draw_at_pointer(*t, 11, 56);
    const CreatureHandOffset& o = creature_hand_offset(t->model);
    const bool alpha = creature_model_info(t->model).see_through != 0;
    sprite_switches.alpha = alpha;
    draw_at_pointer(*t, o.x, o.y);
    sprite_switches.alpha = false;
    return;
  }
  if (t->thing_class == kThingObject && t->model == 10) return draw_at_pointer(*t, 11, 56);
  if (t->thing_class == kThingObject && object_is_gold(*t)) return;
  draw_at_pointer(*t, 0, 0);
}

bool carrying(const Player& p) {
  const int w = p.work_state;
  return w == 5 || (w == 1 && (p.drag_state == 3 || (p.drag_state == 0 && p.pointer_target_kind == 3))) ||
         p.player_instance == 1 || p.player_instance == 2;
}

void draw_minimap_room_icon(const Player& p, int32_t px, int32_t py) {
  int32_t x = 0, y = 0;
  if (!minimap_cell_under_pointer(&x, &y) || x < 0 || y < 0 || x > 254 || y > 254) return;
  const SlabMap& slab = slab_at_cell(uint32_t(x), uint32_t(y));
  const Room* room = room_get(slab.room);
  const uint32_t bit = p.player_number < 4 ? 1u << p.player_number : 0;
  if (room == nullptr || !(map_revealed_bits(map_element_at(uint32_t(x), uint32_t(y))) & bit)) return;
  const uint16_t icon = room_kind_row(room->kind).map_icon;
  const Sprite* sprite = icon != 0 ? panel_sprite(icon) : nullptr;
  if (sprite == nullptr) return;
  const int32_t s = units();
  KyDrawSprite((px - (sprite->width * s) / 2 + 24) / s, (py - (sprite->height * s) / 2 + 32) / s, sprite);
}

}  // namespace

void draw_hand() {
  Player* p = local_player();
  if (p == nullptr || (p->leave_flags & kPointerOverTarget) || game.turn_state.minimap_pointer_state == 2) return;
  draw_state.draw_flags = 0;
  if (p->view_type != 1) return;
  const Dungeon* d = dungeon_get(p->player_number);
  if (d == nullptr) return;
  const int32_t px = pointer_units_x(), py = pointer_units_y();
  if (over_minimap(*p)) {
    draw_minimap_room_icon(*p, px, py);
    if (d->hand_count > 0 && thing_get(d->hand_things[0]) && game.turn_state.minimap_pointer_state == 1)
      draw_hand_contents(px + 10, py + 10);
    return;
  }
  if (pointer_over_gui()) return draw_hand_contents(px + 10, py + 10);
  const Thing* hand = thing_get(p->hand_thing);
  if (hand == nullptr) return;
  if (p->hand_hold_turn > game.game_turn) {
    draw_at_pointer(*hand, 60, 40);
    return draw_hand_contents(px + 60, py);
  }
  if (p->flags2 & kPlayerDigHighlight) return draw_hand_contents(px + 18, py);
  if (carrying(*p)) {
    draw_carried(*d);
    if (p->hand_animation == 784) draw_at_pointer(*hand, 58, 6);
    else draw_at_pointer(*hand, 60, 40);
    return draw_hand_contents(px + 60, py);
  }
  if (p->work_state == 9) return draw_at_pointer(*hand, 70, 46);
  if (p->work_state == 1 && (p->drag_state == 2 || p->pointer_target_kind == 2)) draw_hand_contents(px + 18, py);
}

void draw_hand_contents(int32_t x, int32_t y) {
  const Player* p = local_player();
  const Dungeon* d = p != nullptr ? dungeon_get(p->player_number) : nullptr;
  if (d == nullptr) return;
  const int32_t s = units();
  const int n = std::min<int>(d->hand_count, kHandSlots);
  for (int i = n - 1; i >= 0; --i) {
    const Thing* t = thing_get(d->hand_things[i]);
    if (t == nullptr) continue;
    const int32_t c = i % 4, r = i / 4;
    if (t->thing_class == kThingCreature) {
      const uint16_t icon = creature_kind_icon(t->model);
      const Person* person = person_of(*t);
      if (icon == 0) continue;
      const Sprite* frame = panel_sprite(222);
      const Sprite* first_digit = gui_sprite(184);
      const Sprite* digit = gui_sprite(184 + (person != nullptr ? std::min<int>(person->experience_level, 9) : 0));
      if (frame != nullptr && first_digit != nullptr && digit != nullptr) {
        // Every digit stands where the first one would, so a row of icons keeps one line.
        const int32_t d0 = ((frame->width - first_digit->width) / 2) * s;
        const int32_t e = s == 2 ? (r == 0 ? -8 : 38) : (r == 0 ? 8 : 42);
        draw_gui_sprite(x + 16 * c + d0, y - 58 + 18 * r + e, digit);
      }
      draw_gui_sprite(x + 16 * c, y - 58 + 18 * r, panel_sprite(icon));
      continue;
    }
    const int32_t f = r == 0 ? 0 : 20;
    const bool gold = t->thing_class == kThingObject && object_is_gold(*t);
    draw_gui_sprite(x + 16 * c - 2, y - 58 + 14 * r + f, panel_sprite(gold ? 57 : 59));
  }
}
