/*
 * Draws the marks that float over creatures and rooms, and lays out the shadows that creatures
 * cast. The adding functions project points of a creature and put entries on the display list; the
 * drawing functions take a screen position and put sprites or boxes there. A creature's status
 * runs through choose_icons and draw_icons, whose returned height then lifts the flower in
 * draw_flower. The drawing functions share draw_state.draw_flags and put it back through
 * SavedFlags. The icons depend on a run of consecutive turns kept in the Person record.
 */
#include "core/local_player.h"
#include "render/status_overlays.h"

#include <algorithm>
#include <cstdio>

#include "core/player.h"
#include "creatures/Anger.h"
#include "creatures/creature_kinds.h"
#include "creatures/creature_states.h"
#include "core/records/creature_stats.h"
#include "core/records/person.h"
#include "gui/button_draw.h"
#include "gui/minimap.h"
#include "gui/mouse_clicks.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/colour_tables.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "kernel/local_input.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/SSPRITE.h"
#include "render/display_list.h"
#include "render/frame_drawing.h"
#include "render/graphic_frames.h"
#include "render/thing_layer.h"
#include "core/records/room_record.h"
#include "world/MAPWHO.h"

namespace {

// Length of the run of turns a status must be drawn before its icons appear, and the ceiling of
// that count.
constexpr int kStatusTurns = 40;
// Indexed by anger reason 1 to 4; choose_icons checks that range first, so entry 0 is not read.
constexpr int kAngerIcons[5] = {0, 52, 59, 54, 55};
constexpr uint8_t kInvisible = 0x20;           // Person spell flags

// At least 1, because draw_room_flag divides by it.
int32_t units_per_pixel() { return std::max(pointer_screen.units_per_pixel, 1); }
bool neutral(const Thing& t) { return t.owner == static_cast<int8_t>(game.player_numbers.neutral_player_number); }
uint8_t view_mode() { return sprite_view.view_mode; }
bool shows_map_marks() { return view_mode() == kViewIsometric || view_mode() == kViewFront; }

int owner_colour_index(const Thing& t) {
  // A neutral creature cycles through colours 0 to 3, one a turn: turn 6 gives colour 2. Other
  // owners are held to 0..5, the range of kOwnerColours.
  if (neutral(t)) return static_cast<int>(game.game_turn & 3);
  return std::clamp<int>(t.owner, 0, 5);
}

// Copies the draw flags when made and writes them back when it goes out of scope, so early returns
// restore them too.
struct SavedFlags {
  uint16_t flags = draw_state.draw_flags;
  ~SavedFlags() { draw_state.draw_flags = flags; }
};

// ---- the status icon ----

const CreatureStateInfo& shown_row(const Thing& t, int state) {
  const CreatureStateInfo* row = &creature_state_info(state);
  // A state of type 6 borrows the row of the pending state. This is a single step: the pending row
  // is used whatever its own type is.
  if (creature_state_type(*row) == 6) row = &creature_state_info(t.pending_state);
  return *row;
}

int state_of(const Thing& t) { return t.state == 14 ? t.pending_state : t.state; }

// The state whose icon a creature of the local player shows.
int icon_state(const Thing& t, const Person& p) {
  const CreatureStats& stats = creature_stats_of(t.model);
  const int s = state_of(t);
  // The first test that holds wins, so the order of these lines is the priority: strong annoyance
  // hides hunger, and hunger hides low health.
  if (creature_is_very_annoyed(t)) return 50;
  if (s == 39 || s == 116) return 39;
  if (s == 99) return 99;
  if (creature_is_annoyed(t)) return 24;
  // A hunger rate of 0 switches the hunger icon off, since otherwise any positive counter would
  // exceed it.
  if (stats.hunger_rate != 0 && p.hunger_counter > stats.hunger_rate) return 19;
  // The threshold is in 256ths of the maximum: with a maximum of 1000 and a threshold of 64, the
  // icon shows below 250. The 64-bit product cannot overflow on large health values.
  if (int64_t{t.health} < int64_t{creature_maximum_health(t)} * stats.heal_threshold / 256) return 26;
  // Returns the raw state, not s, and leaves the step to a pending state to shown_row.
  if (p.owed_pay == 0) return t.state;
  return 75;
}

struct Icons {
  int state = 0;
  int anger = 0;
};

Icons choose_icons(const Thing& t, Person& p) {
  const uint32_t turn = game.game_turn;
  // The run grows only when the last stamp is exactly the turn before. A gap, or a second call in
  // the same turn, sets it back to 0, so this must run once a turn for each creature.
  p.status_count = p.last_status_turn + 1 == turn ? static_cast<uint8_t>(std::min(p.status_count + 1, kStatusTurns)) : 0;
  p.last_status_turn = turn;
  Icons icons;
  // The first turn of a run counts 0: a creature first drawn on turn 100 gets its icons on turn
  // 140.
  if (p.status_count != kStatusTurns) return icons;
  const CreatureStateInfo& row = shown_row(t, icon_state(t, p));
  if (creature_state_icon_always_shown(row) || thing_under_pointer == t.index) icons.state = creature_state_icon(row);
  const int reason = get_creature_anger_reason(t);
  if (reason >= 1 && reason <= 4) icons.anger = kAngerIcons[reason];
  return icons;
}

// The icon on its background; the unscaled height of the icon drawn.
int32_t draw_icons(const Icons& icons, int32_t x, int32_t y, int32_t zoom) {
  const Sprite* back = gui_sprite(kStatusBackSprite);
  if (back == nullptr) return 0;
  const int64_t scale = int64_t{zoom} * units_per_pixel();
  // A scale of 8192 is natural size: at zoom 4096 and one unit per pixel, a background 32 wide
  // becomes 16.
  const int32_t w = static_cast<int32_t>((back->width * scale) >> 13);
  const int32_t h = static_cast<int32_t>((back->height * scale) >> 13);
  KyDrawSpriteScaled(x - w / 2, y - h, back, w, h);
  draw_state.draw_flags &= static_cast<uint16_t>(~kDrawBlendNewOld);
  // With both icons set, the anger icon has four turns and the state icon the next four. With
  // anger alone, the second four show the bare background and return 0, so the flower is not
  // lifted.
  const int n = ((game.game_turn & 4) == 0 && icons.anger != 0) ? icons.anger : icons.state;
  const Sprite* icon = n != 0 ? gui_sprite(n) : nullptr;
  if (icon == nullptr) return 0;
  // The icon is stretched to the background's size, not drawn in its own, so that the two
  // coincide.
  KyDrawSpriteScaled(x - w / 2, y - h, icon, w, h);
  return icon->height;
}

bool flower_shown(const Thing& t, const Person& p) {
  const Player* local = local_player();
  const bool own = local != nullptr && t.owner == static_cast<int8_t>(local_player_number);
  if (local != nullptr && local->controlled_thing == t.index) return true;
  // Creatures of other owners show their flower unless they are invisible and not revealed. One's
  // own need one of the reasons in the last line: combat, a positive counter at data offset 4, or
  // the parchment view.
  if (!own && (!(p.spell_flags & kInvisible) || p.revealed > 0)) return true;
  return p.combat_flags != 0 || static_cast<int16_t>(thing_data_u16(t, 4)) > 0 || view_mode() == kViewParchment;
}

void draw_flower(const Thing& t, const Person& p, int flower, int32_t x, int32_t y) {
  const Sprite* f = gui_sprite(flower);
  if (f == nullptr) return;
  const int32_t left = x - f->width / 2, top = y - f->height;
  // While the counter at data offset 4 is positive, odd turns draw a one-colour silhouette without
  // the level digit. Even turns draw the normal flower, since the same counter makes flower_shown
  // true, and so the flower flashes.
  if (static_cast<int16_t>(thing_data_u16(t, 4)) > 0 && flower != 0 && (game.game_turn & 1)) {
    KyDrawSpriteOneColour(left, top, f, kOwnerColours[owner_colour_index(t)]);
    return;
  }
  if (!flower_shown(t, p)) return;
  KyDrawSprite(left, top, f);
  // Levels above 9 show the digit sprite of 9, which keeps the index inside the ten digits.
  const Sprite* digit = gui_sprite(kLevelDigitSprite + std::min<int>(p.experience_level, 9));
  if (digit != nullptr) KyDrawSprite(x - digit->width / 2, y - digit->height, digit);
}

// ---- shadows ----

struct Corner {
  // Flat offsets before the turn by the light's angle: p runs across the shadow and t along it.
  int32_t p, t;
};

}  // namespace

int32_t creature_maximum_health(const Thing& creature) {
  const Person* p = person_of(creature);
  const int32_t base = creature_stats_of(creature.model).health;
  const int32_t level = p != nullptr ? p->experience_level : 0;
  // Each level adds 35 percent of the base: 200 at level 2 gives 200 + 140 = 340. A creature
  // without a Person record counts as level 0.
  return base + base * level * 35 / 100;
}

int creature_status_value(const Thing& creature) {
  const int32_t maximum = creature_maximum_health(creature);
  if (maximum <= 0) return 0;
  const int c = owner_colour_index(creature);
  if (creature.health >= maximum) return kFlowerSprite + 8 * c;
  const int32_t health = std::max<int32_t>(creature.health, 0);
  // Each colour has eight sprites, from full health to none. Colour 1 at 50 of 100 gives 81 + 7 +
  // 8 - 4 = 92. Negative health is raised to 0 first, so the index stays within the colour's
  // eight.
  return kFlowerSprite + 7 + 8 * c - (8 * health) / maximum;
}

void add_sprite_at_height(const Thing& creature, const ViewVertex& relative) {
  ViewVertex v = relative;
  // The raise comes before the projection, so the mark sits above the head at any distance. The
  // caller must therefore pass a point that is not yet transformed.
  v.view_y += creature.solid_height + creature_draw_height(creature.model);
  if (engine_view.perspective) transform_vertex_lens(v);
  else transform_vertex_ortho(v);
  // In perspective the mark sorts by its depth, 16 units to a bin; in the flat view it goes into
  // bin 1 whatever its depth.
  auto* e = display_add<ThingEntry>(engine_view.perspective ? clamp_bin(v.view_z / 16) : 1, kEntryStatus);
  if (e == nullptr) return;
  e->thing = creature.index;
  e->x = v.screen_x;
  e->y = v.screen_y;
  e->depth = v.view_z;
}

void add_thing_sprite(const Thing& creature, const ViewVertex& relative, const Coord3d& light) {
  const int32_t a = get_angle_xy(light, creature.pos);
  // The frame is chosen by the heading as seen from the light, not from the camera. The mask wraps
  // the difference into one turn of 2048.
  const int32_t angle = (creature.heading - a) & 2047;
  const int64_t dx = int64_t{creature.pos.x} - light.x, dy = int64_t{creature.pos.y} - light.y;
  // The shade level climbs from 16 to 31 with the squared distance to the light: 1024 units away
  // on one axis gives 16 + 8 = 24.
  const int32_t d = static_cast<int32_t>(std::clamp<int64_t>(16 + ((dx * dx + dy * dy) >> 17), 16, 31));
  int32_t w = 0, h = 0, xo = 0, yo = 0;
  const uint16_t flags = draw_state.draw_flags;
  const int found = graphic_frame_info(creature.graphic, angle, creature.current_frame, w, h, xo, yo);
  // The lookup is only for measuring, so whatever it does to the draw flags is undone.
  draw_state.draw_flags = flags;
  if (!found || w < 1 || h < 1) return;
  const int64_t s = angle_sin(a), c = angle_cos(a);
  const int32_t t1 = (6 - h - yo) * 8, t2 = (yo - 4 * d) * 8 + 560, p1 = 8 * xo, p2 = 8 * (w + xo);
  // The order of the corners must match the order of the texel pairs below, as both are read with
  // the same index.
  const Corner corners[4] = {{p1, t1}, {p1, t2}, {p2, t2}, {p2, t1}};
  const int32_t texel[4][2] = {{0, h - 1}, {0, 0}, {w - 1, 0}, {w - 1, h - 1}};
  TriangleVertex out[4];
  int32_t nearest = INT32_MAX;
  for (int i = 0; i < 4; ++i) {
    ViewVertex v = relative;
    v.view_x += static_cast<int32_t>((c * corners[i].p - s * corners[i].t) >> 16);
    v.view_z += static_cast<int32_t>((s * corners[i].p + c * corners[i].t) >> 16);
    if (engine_view.perspective) transform_vertex_lens(v);
    else transform_vertex_ortho(v);
    // One corner behind the viewer drops the whole shadow, as that corner has no usable screen
    // position.
    if (v.flags & kVertexBehind) return;
    nearest = std::min(nearest, v.view_z);
    out[i] = {v.screen_x, v.screen_y, texel[i][0] * 65536, texel[i][1] * 65536, d};
  }
  // The nearest corner decides the bin for the whole quad.
  auto* e = display_add<ShadowEntry>(clamp_bin(nearest / 16), kEntryShadow);
  if (e == nullptr) return;
  for (int i = 0; i < 4; ++i) e->p[i] = out[i];
  e->angle = angle;
  e->graphic = creature.graphic;
  e->frame = creature.current_frame;
}

void draw_creature_status(uint16_t index, int32_t x, int32_t y, int32_t zoom) {
  Thing* t = thing_get(index);
  Person* p = t != nullptr && t->thing_class == kThingCreature ? person_of(*t) : nullptr;
  if (p == nullptr) return;
  const SavedFlags saved;
  draw_state.draw_flags = 0;
  const Player* local = local_player();
  if (game.header.flags18 & kStatusUnderPointer) {
    if (local == nullptr || local->pointer_thing != t->index) {
      // Stamping the turn keeps the run unbroken while the pointer is elsewhere. When it arrives
      // on the next turn, choose_icons finds the stamp one turn old and keeps the full count set
      // below.
      p->last_status_turn = game.game_turn;
      return;
    }
    p->status_count = kStatusTurns;
  }
  int flower = 0;
  int32_t lift = 0;
  if (shows_map_marks()) {
    flower = creature_status_value(*t);
    if (t->owner == static_cast<int8_t>(local_player_number)) {
      // Blending stays on for the flower of one's own creature unless an icon is drawn,
      // whose background turns it off.
      draw_state.draw_flags |= kDrawBlendNewOld;
      const Icons icons = choose_icons(*t, *p);
      if (icons.state != 0 || icons.anger != 0) lift = draw_icons(icons, x, y, zoom);
    }
  }
  draw_flower(*t, *p, flower, x, y - lift);
}

void draw_amount_digits(int32_t x, int32_t y, int32_t value) {
  if (!shows_map_marks() || value <= 0) return;
  const Sprite* zero = gui_sprite(kAmountDigitSprite);
  if (zero == nullptr) return;
  const SavedFlags saved;
  draw_state.draw_flags &= static_cast<uint16_t>(~kDrawMirror);
  char digits[12];
  const int n = std::snprintf(digits, sizeof digits, "%d", value);
  const int32_t w = zero->width, h = zero->height;
  // Starts at the last digit and steps left, which centres the number on x: three digits 8 wide
  // are centred at x + 8, x and x - 8. The zero's width spaces all digits.
  int32_t at = x + (n - 1) * w / 2;
  for (int i = n - 1; i >= 0; --i, at -= w) KyDrawSprite(at - w / 2, y - h, gui_sprite(kAmountDigitSprite + digits[i] - '0'));
}

namespace {

bool room_shows_flag(uint16_t index) {
  const Room* room = room_get(index);
  if (room == nullptr || !shows_map_marks() || settings.room_flags_shown == 0) return false;
  const uint16_t k = room->kind;
  // Rooms of these kinds get neither the pole nor the flag.
  return !(k == 0 || k == 1 || k == 7 || k == 15 || k == 16);
}

// The front view uses a fixed zoom instead of the view's scale: 4094 gives a pole 70 high that
// starts 63 above y.
int32_t flag_zoom() { return view_mode() == kViewFront ? 4094 : sprite_view.scale; }

}  // namespace

void draw_room_flag(uint16_t room, int32_t x, int32_t y) {
  if (!room_shows_flag(room)) return;
  const SavedFlags saved;
  draw_state.draw_flags &= static_cast<uint16_t>(~kDrawMirror);
  const int32_t z = flag_zoom(), s = units_per_pixel();
  const int32_t top = y - z * 128 / 8192, height = z * 142 / 8192;
  // The light stripe lies on the right half of the dark pole, not beside it.
  KyDrawBox(x, top, std::max(4 / s, 1), height, colour_cube[784]);
  KyDrawBox(x + 2 / s, top, std::max(2 / s, 1), height, colour_cube[256]);
}

void draw_room_flag_2(uint16_t room, int32_t x, int32_t y) {
  if (!room_shows_flag(room)) return;
  const SavedFlags saved;
  draw_state.draw_flags &= static_cast<uint16_t>(~kDrawMirror);
  const int32_t z = flag_zoom(), s = gui_units_per_pixel();
  // The position is multiplied back into screen units here, while the pole above is drawn in
  // pixels.
  draw_room_status_flag(x * s, (y - z * 128 / 8192) * s, room);
}

void clear_slab_display_flags(int cell_x, int cell_y) {
  // Rounds down to the slab's first cell: cell 100 gives 99, so the loop covers 99 to 101.
  const int x = ((cell_x & 255) / 3) * 3, y = ((cell_y & 255) / 3) * 3;
  for (int j = 0; j < 9; ++j) {
    MapElement& m = map_element_at(uint32_t(x + j % 3), uint32_t(y + j / 3));
    m.flags = static_cast<uint8_t>(m.flags & ~(kCellDigMark | kCellGoldDigMark));
  }
  panmap_update_area(x, y, 3, 3);
}
