/*
 * Marks on the minimap square are placed by minimap_place, which turns a map cell into square
 * pixels around the local camera, rotated by its yaw. draw_minimap_things runs the layers in
 * order: call to arms circles, traps, creatures, boxes and books, the dots towards the heart and
 * the first-person cross. Blinking and movement come from bits of the game turn, so no animation
 * state is kept here. The compass is drawn separately as text and uses the same rotation.
 */
#include "core/local_player.h"
#include "render/minimap_overlays.h"

#include <cstdio>
#include <cstdlib>

#include "core/records/person.h"
#include "render/status_overlays.h"
#include "gui/NEWGUI.h"
#include "gui/mouse_clicks.h"
#include "gui/extra_levels.h"
#include "gui/minimap.h"
#include "gui/side_panel.h"
#include "gui/text_output.h"
#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/distance.h"
#include "kernel/objects.h"
#include "core/program_state.h"
#include "platform/Kymath.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "core/records/dungeon_record.h"
#include "world/MAPWHO.h"

namespace {

// The square's side in screen pixels, while px and py count map pixels of units() screen pixels
// each. At two units the square is 58 map pixels wide and half() is 29.
constexpr int32_t kSquare = 116;
constexpr int kCallToArmsRange = 141;

int32_t units() { return gui_units_per_pixel(); }
int32_t half() { return (kSquare / units()) / 2; }

const Camera* local_camera() {
  const Player* p = local_player();
  // Callers must expect null, both without a local player and with a camera index outside the
  // four.
  if (p == nullptr || p->current_camera >= 4) return nullptr;
  return &p->cameras[p->current_camera];
}

bool in_square(int32_t px, int32_t py) {
  const int32_t s = units();
  return s * px >= 0 && s * px < kSquare && s * py >= 0 && s * py < kSquare;
}

// Pixels off the square are dropped one by one, so crosses and circles are cut cleanly at its
// edge.
void plot(int32_t px, int32_t py, uint8_t colour) {
  if (in_square(px, py)) panmap_plot(px, py, colour);
}

void cross(int32_t px, int32_t py, uint8_t centre, uint8_t arms) {
  plot(px, py, centre);
  plot(px - 1, py, arms);
  plot(px + 1, py, arms);
  plot(px, py + 1, arms);
  plot(px, py - 1, arms);
}

bool revealed_to_local(int32_t x, int32_t y) {
  const Player* p = local_player();
  // Without a valid player the mask is empty and everything counts as unrevealed.
  const uint32_t bit = p != nullptr && p->player_number < 4 ? 1u << p->player_number : 0;
  return (map_revealed_bits(map_element_at(uint32_t(x), uint32_t(y))) & bit) != 0;
}

// Owners outside 0..5 share the last colour.
uint8_t player_colour(int owner) { return kOwnerRoomColours[owner >= 0 && owner < 6 ? owner : 5]; }
bool neutral(const Thing& t) { return t.owner == static_cast<int8_t>(game.player_numbers.neutral_player_number); }

template <class Visit>
void for_each_thing(Visit visit) {
  // Slot 0 is skipped, and slots are visited in rising order, so where marks overlap the higher
  // slot is plotted later.
  for (int i = 1; i < kThingSlots; ++i)
    if (game.things[i].flags & kThingInUse) visit(game.things[i]);
}

void draw_traps(int32_t scale) {
  const uint8_t hovered = gui.hovered_trap_model;  // 255 none
  for_each_thing([&](const Thing& t) {
    if (t.thing_class != kThingTrap || t.owner != static_cast<int8_t>(local_player_number)) return;
    int32_t px = 0, py = 0;
    if (!minimap_place(t.pos.x >> 8, t.pos.y >> 8, scale, px, py)) return;
    // Traps of the model under the pointer alternate between two colours each turn; the others
    // keep 60.
    const uint8_t colour = (game.game_turn & 1) && hovered != 255 && t.model == hovered ? 31 : 60;
    cross(px, py, colour, colour);
  });
}

bool digging_route(const Thing& t) {
  // In state 14 the state that counts is the pending one, so the route stays visible through it.
  const int s = t.state == 14 ? t.pending_state : t.state;
  return t.model == 8 && (s == 28 || s == 77);
}

void draw_route(const Thing& t, int32_t scale, uint8_t colour) {
  const Person* p = person_of(t);
  if (p == nullptr) return;
  for (int i = 0; i < 5; ++i) {
    const uint16_t cell = tunneller_history_cell(*p, i);
    // A zero cell ends the history. Otherwise the low byte is x and the high byte y: 0x2A10 is
    // cell 16, 42. A cell off the square is skipped without ending the route.
    if (cell == 0) break;
    int32_t px = 0, py = 0;
    if (minimap_place(cell & 0xFF, cell >> 8, scale, px, py)) panmap_plot(px, py, colour);
  }
}

void draw_creature(const Thing& t, int32_t scale) {
  int32_t px = 0, py = 0;
  // A creature off the square also loses its route, even where the route's cells would still be
  // visible.
  if (!minimap_place(t.pos.x >> 8, t.pos.y >> 8, scale, px, py)) return;
  const uint32_t turn = game.game_turn;
  // Four turns in the owner's colour alternate with four plain ones, 1 for the local player's
  // creatures and 31 for enemies. Neutral creatures instead step through the first four owner
  // colours, one a turn.
  const bool plain = (turn & 4) != 0;
  const uint8_t c = plain ? 1 : player_colour(t.owner), e = plain ? 31 : player_colour(t.owner);
  const bool own = t.owner == static_cast<int8_t>(local_player_number);
  if (own && (turn & 1) && t.model == gui_hovered_creature_kind()) cross(px, py, 31, c);
  else if (own) plot(px, py, c);
  else if (neutral(t)) plot(px, py, kOwnerRoomColours[(turn + 1) & 3]);
  else plot(px, py, e);
  if (digging_route(t)) draw_route(t, scale, own ? c : e);
}

void draw_creatures(int32_t scale) {
  for_each_thing([&](const Thing& t) {
    // The revealed test below applies to the local player's own creatures too.
    if (t.thing_class != kThingCreature || (t.flags & kThingInLimbo) || (t.move_flags & kMoveCarriedOff)) return;
    if (revealed_to_local(t.pos.x >> 8, t.pos.y >> 8)) draw_creature(t, scale);
  });
}

void draw_boxes_and_books(int32_t scale) {
  for_each_thing([&](const Thing& t) {
    if (t.thing_class != kThingObject || !(object_is_special_box(t) || object_is_spellbook(t))) return;
    int32_t px = 0, py = 0;
    if (revealed_to_local(t.pos.x >> 8, t.pos.y >> 8) && minimap_place(t.pos.x >> 8, t.pos.y >> 8, scale, px, py))
      panmap_plot(px, py, 0);
  });
}

}  // namespace

bool minimap_place(int32_t cell_x, int32_t cell_y, int32_t scale, int32_t& px, int32_t& py) {
  const Camera* camera = local_camera();
  if (camera == nullptr || scale <= 0) return false;
  // A scale of 256 is one map pixel a cell, 128 is two. The offset is taken in whole cells from
  // the camera's cell, so marks move in cell steps.
  const int64_t dx = (int64_t{cell_x - (camera->x >> 8)} * 256) / scale;
  const int64_t dy = (int64_t{cell_y - (camera->y >> 8)} * 256) / scale;
  const int64_t s = angle_sin(camera->yaw), c = angle_cos(camera->yaw);
  // The sine and cosine are 16.16, hence the shift. With sine 0 and cosine 65536, a cell 10 to the
  // right at scale 128 lands at half() + 20. Both outputs are written before the square test, so a
  // false result from that test still leaves a usable position, which the circles and the heart
  // arrow rely on.
  px = half() + static_cast<int32_t>((s * dy + c * dx) >> 16);
  py = half() + static_cast<int32_t>((c * dy - s * dx) >> 16);
  return in_square(px, py);
}

void draw_minimap_circle(int player, int32_t scale, int32_t x, int32_t y) {
  const Dungeon* d = dungeon_get(player);
  if (d == nullptr || scale <= 0) return;
  const int level = d->call_to_arms_level <= 8 ? d->call_to_arms_level : 8;
  const int64_t range = game.game_config.values[kCallToArmsRange + level];
  // The radius grows through eighths of the range, 0 to 7, and starts over. Adding the player
  // number puts the circles of different players out of step. A range of 40 at step 4 and scale
  // 256 gives 20 pixels.
  const int64_t r = (range * ((uint32_t(player) + game.game_turn) & 7) / 8) * 256 / scale;
  if (r < 2 || r > 4 * kSquare) return;
  // x and y are offsets from the square's centre, not from its corner.
  const int32_t cx = x + half(), cy = y + half();
  const uint8_t colour = player_colour(player);
  // Midpoint circle: one octant is walked and mirrored eight ways, with f telling when b must
  // shrink. Radius 4 visits (0,4), (1,4), (2,3), (3,3).
  int32_t a = 0, b = static_cast<int32_t>(r), f = 1 - b;
  while (a <= b) {
    const int32_t points[8][2] = {{a, b}, {b, a}, {-a, b}, {-b, a}, {a, -b}, {b, -a}, {-a, -b}, {-b, -a}};
    for (const auto& p : points) plot(cx + p[0], cy + p[1], colour);
    ++a;
    if (f < 0) f += 2 * a + 1;
    else f += 2 * (a - --b) + 1;
  }
}

void draw_minimap_heart_arrow(int32_t scale) {
  const Player* p = local_player();
  const Dungeon* d = p != nullptr ? dungeon_get(p->player_number) : nullptr;
  const Thing* heart = d != nullptr ? thing_get(d->heart_thing) : nullptr;
  if (heart == nullptr || scale <= 0) return;
  int32_t px = 0, py = 0;
  // The result is ignored because the direction is needed most when the heart lies off the square.
  minimap_place(heart->pos.x >> 8, heart->pos.y >> 8, scale, px, py);
  const int32_t h = half(), hx = px - h, hy = py - h;
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags |= kDrawBlendNewOld;
  const int32_t n = static_cast<int32_t>(approx_distance_ints(0, 0, hx, hy));
  const int32_t theta = KyArcTan(hx, hy);
  // 1024 is four pixels in 8.8, the spacing of the dots.
  const int64_t step_x = -((int64_t{angle_sin(-theta)} * 1024) >> 16);
  const int64_t step_y = -((int64_t{angle_cos(-theta)} * 1024) >> 16);
  const int64_t k = (game.game_turn & 3) + 1;
  // The first dot starts 3, 4, 5 or 6 pixels from the centre over four turns. The next turn's jump
  // back equals one spacing, so the row seems to flow outwards without a break.
  int64_t x = int64_t{h} * 256 + step_x * k / 4 + step_x / 2, y = int64_t{h} * 256 + step_y * k / 4 + step_y / 2;
  // Dots stop short of the heart: at distance 20 at most four are drawn, and at 4 or less none.
  for (int32_t drawn = 0; n - 4 * (drawn + 1) > 0; ++drawn) {
    const int32_t dot_x = static_cast<int32_t>(x >> 8), dot_y = static_cast<int32_t>(y >> 8);
    if (!in_square(dot_x, dot_y)) break;
    panmap_plot(dot_x, dot_y, 15);
    x += step_x;
    y += step_y;
  }
  draw_state.draw_flags = saved;
}

void draw_minimap_things(int32_t scale) {
  if (scale <= 0 || local_camera() == nullptr) return;
  for_each_thing([&](const Thing& t) {
    if (t.thing_class != kThingObject || t.model != 24) return;
    int32_t px = 0, py = 0;
    // A circle whose centre is off the square is still drawn, so its near arc can show.
    minimap_place(t.pos.x >> 8, t.pos.y >> 8, scale, px, py);
    draw_minimap_circle(t.owner, scale, px - half(), py - half());
  });
  draw_traps(scale);
  draw_creatures(scale);
  // Boxes and books appear one turn in four, which makes them blink.
  if ((game.game_turn & 3) == 1) draw_boxes_and_books(scale);
  draw_minimap_heart_arrow(scale);
  // The camera was checked on entry, so it can be used here without another test.
  if ((game.game_turn & 1) && local_camera()->view_mode == kViewFirstPerson) cross(half(), half(), 0, 0);
}

void draw_minimap_compass(int32_t x, int32_t y) {
  const Camera* camera = local_camera();
  if (camera == nullptr) return;
  // Text drawing depends on shared settings; these three are saved here and put back at the end,
  // so a return added in between must restore them too.
  const bool saved_dbc = dbc_text_allowed;
  const uint16_t saved_flags = draw_state.draw_flags;
  const Sprite* saved_font = text_font;
  dbc_text_allowed = false;
  draw_state.draw_flags = uint16_t(saved_flags | kDrawBlendNewOld);
  if (font_table != nullptr) set_text_font(reinterpret_cast<const Sprite*>(font_table));
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
  const int64_t s = angle_sin(camera->yaw), c = angle_cos(camera->yaw);
  const int32_t cx = x + 58, cy = y + 58, u = units();
  // Half the size of an N centres all four letters, whatever their own width.
  const int32_t w = get_text_width("N") * u / 2, h = get_text_height("N") * u / 2 + 2;
  // Text numbers with offsets of 50 pixels in 16.16, turned as minimap_place turns cells. With
  // sine 0 and cosine 65536, 676 stands at the top, 677 right, 678 at the bottom and 679 left.
  const struct {
    int text;
    int64_t dx, dy;
  } letters[4] = {{676, -50 * s, -50 * c}, {678, 50 * s, 50 * c}, {677, 50 * c, -50 * s}, {679, -50 * c, 50 * s}};
  for (const auto& l : letters) {
    char text[32];
    // A text that is not loaded or out of range becomes an empty string.
    const char* source = l.text < kTextStringCount && text_strings[l.text] ? text_strings[l.text] : "";
    std::snprintf(text, sizeof text, "%s", source);
    const int32_t at_x = cx + static_cast<int32_t>(l.dx >> 16) - w, at_y = cy + static_cast<int32_t>(l.dy >> 16) - h;
    draw_text_block(at_x / u, at_y / u, text);
  }
  if (saved_font != nullptr) set_text_font(saved_font);
  draw_state.draw_flags = saved_flags;
  dbc_text_allowed = saved_dbc;
}
