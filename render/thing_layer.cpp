/*
 * Turns the things of a map cell into display-list entries and draws such entries as scaled
 * sprites, noting the thing under the pointer on the way. setup_sprite_view comes first, because
 * projection, fading and scale read sprite_view. The adding functions walk a cell's list, project
 * each thing and choose a bin by its draw class. Drawing picks angle, scale and colour table, then
 * goes through draw_looked to graphic_sprite_drawer, by default draw_graphic_sprite. Along that
 * path sprite_switches carries the alpha mode, the pick candidate and the thing being drawn.
 */
#include "core/local_player.h"
#include "render/thing_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/colour_tables.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/local_input.h"
#include "platform/Sddsdk.h"
#include "creatures/creature_kinds.h"
#include "core/records/person.h"
#include "platform/Kysprite.h"
#include "render/ENGINE3.h"
#include "render/SSPRITE.h"
#include "render/camera.h"
#include "render/display_list.h"
#include "render/front_view.h"
#include "render/graphic_frames.h"
#include "render/graphics_heap.h"
#include "render/light_cast.h"
#include "render/status_overlays.h"
#include "world/MAPWHO.h"

SpriteView sprite_view;
SpriteSwitches sprite_switches;
// The sprite drawing of things goes through this pointer, so another drawer can be put in without
// touching the code that chooses the look.
GraphicSpriteDrawer graphic_sprite_drawer = draw_graphic_sprite;
uint32_t invalid_graphic_count = 0;

namespace {

constexpr const char* kModule = "thing_layer";
// Shifted right by 8 this is 32, the level at which choose_remap uses no shade table.
constexpr int32_t kFullLight = 8192;
constexpr uint8_t kRedFlash = 0x80;
constexpr uint8_t kTinted = 0x0C;
// bottom_cut_off reads the same bit, so a creature without a shadow also has its lower rows cut.
constexpr uint8_t kNoShadow = 0x04;  // physics flags
constexpr int kFlagPoleTurns = 40;

enum DrawClass : uint8_t { kClassSprite = 2, kClassNone = 3, kClassAmount = 4, kClassRoomFlag = 5, kClassIsometric = 6 };

// At least 1, because positions and the zoom are divided by it.
int32_t units_per_pixel() { return std::max(pointer_screen.units_per_pixel, 1); }
// The class sits above the two lowest bits: a stored 0x0B gives class 2.
uint8_t draw_class_of(const Thing& t) { return static_cast<uint8_t>(t.draw_class >> 2); }

void transform(ViewVertex& v) {
  if (engine_view.perspective) transform_vertex_lens(v);
  else transform_vertex_ortho(v);
}

ViewVertex relative_point(const Thing& t, int32_t height) {
  ViewVertex v{};
  // The 16-bit cast makes distances wrap around the map's edge: a difference of 65400 becomes
  // -136, so a thing just across the edge is still near.
  v.view_x = static_cast<int16_t>(t.pos.x - sprite_view.camera_x);
  // Taken the other way round than x, so depth grows as the map's y falls.
  v.view_z = static_cast<int16_t>(sprite_view.camera_y - t.pos.y);
  v.view_y = height - sprite_view.camera_z;
  return v;
}

template <class Entry>
Entry* add_entry(int32_t bin, uint8_t kind) {
  return display_add<Entry>(clamp_bin(bin), kind);
}

void add_thing_entry(uint8_t kind, int32_t bin, const Thing& t, int32_t x, int32_t y, int32_t depth) {
  // When the display list gives no entry, the thing is left out of this frame; the other add
  // functions do the same.
  if (auto* e = add_entry<ThingEntry>(bin, kind)) {
    e->thing = t.index;
    e->x = x;
    e->y = y;
    e->depth = depth;
  }
}

void add_flag_entry(uint8_t kind, int32_t bin, const Thing& t, int32_t x, int32_t y) {
  if (auto* e = add_entry<FlagEntry>(bin, kind)) {
    e->room = thing_data_u16(t, 0);
    e->x = x;
    e->y = y;
  }
}

void add_amount_entry(const Thing& t, int32_t x, int32_t y) {
  // Amounts go into bin 1 whatever their depth.
  if (auto* e = add_entry<AmountEntry>(1, kEntryAmount)) {
    e->x = x;
    e->y = y;
    e->value = static_cast<int32_t>(thing_data_u32(t, 0));
  }
}

// A room flag shows once its cell has been drawn on 40 consecutive game turns.
bool room_flag_seen_long_enough(Thing& t) {
  // The flag keeps its last turn in data bytes 2 to 5 and its count in byte 6, so other uses of
  // these bytes would break the run.
  const uint32_t last = thing_data_u32(t, 2);
  uint8_t count = thing_data_u8(t, 6);
  // The first turn gives 0: a flag first seen on turn 500 shows on turn 540. A second call in the
  // same turn resets the count, so each flag must be asked about once a turn.
  count = last + 1 == game.game_turn ? static_cast<uint8_t>(std::min(count + 1, kFlagPoleTurns)) : 0;
  set_thing_data_u8(t, 6, count);
  set_thing_data_u32(t, 2, game.game_turn);
  return count == kFlagPoleTurns;
}

void add_sprite_and_shadows(Thing& t) {
  if (t.thing_class == kThingCreature && !(t.physics_flags & kNoShadow)) {
    Coord3d lights[4];
    const int n = find_nearest_lights(t.pos, lights);
    // The shadow starts from the floor's height, not the creature's own, so it stays on the ground
    // when the creature is above it. Each light found adds one shadow.
    for (int i = 0; i < n; ++i) add_thing_sprite(t, relative_point(t, t.floor_height), lights[i]);
  }
  ViewVertex v = relative_point(t, t.pos.z);
  // Must come before the transform below, as it raises the untransformed point and projects a copy
  // itself.
  if (t.thing_class == kThingCreature) add_sprite_at_height(t, v);
  transform(v);
  // Places the sprite nearer than its true depth: 1600 gives bin 96, or 90 with graphics set 0.
  const int32_t bin = (v.view_z - 64) / 16 - (view_graphics_set == 0 ? 6 : 0);
  add_thing_entry(kEntryThing, bin, t, v.screen_x, v.screen_y, v.view_z);
}

void add_thing(Thing& t) {
  const uint8_t cls = draw_class_of(t);
  if (cls == kClassSprite) return add_sprite_and_shadows(t);
  if (cls != kClassAmount && cls != kClassRoomFlag && cls != kClassIsometric) return;
  ViewVertex v = relative_point(t, t.pos.z);
  transform(v);
  if (cls == kClassAmount) return add_amount_entry(t, v.screen_x, v.screen_y);
  if (cls == kClassIsometric) return add_thing_entry(kEntryIsometricThing, 1, t, v.screen_x, v.screen_y, v.view_z);
  if (!room_flag_seen_long_enough(t)) return;
  // The pole sorts by depth among the scene, while the flag goes into bin 1. The position is the
  // same for both.
  add_flag_entry(kEntryFlagPole, (v.view_z - 64) / 16 - 6, t, v.screen_x, v.screen_y);
  add_flag_entry(kEntryRoomFlag, 1, t, v.screen_x, v.screen_y);
}

// Walks a cell's list; a broken chain ends after every slot has been visited once.
template <class Visit>
void for_each_cell_thing(uint16_t first, Visit visit) {
  uint16_t index = first;
  for (int steps = 0; index != 0 && steps < kThingSlots; ++steps) {
    Thing* t = thing_get(index);
    if (t == nullptr) return;
    // The next index is read before the visit, so the walk does not depend on what the visit does
    // to the thing.
    index = t->mapwho_next;
    if (!(t->draw_flags & kDrawHidden)) visit(*t);
  }
}

void add_front_thing(Thing& t, int32_t cell_bin) {
  const uint8_t cls = draw_class_of(t);
  // Other classes leave here, so the default case below is reached by room flags alone.
  if (cls != kClassSprite && cls != kClassAmount && cls != kClassRoomFlag && cls != kClassIsometric) return;
  int32_t x = 0, y = 0, bin = 0;
  project_front_view_point(t.pos, x, y, bin);
  const int32_t upp = units_per_pixel();
  // The projection gives screen units, while the entries hold pixels.
  x /= upp;
  y /= upp;
  switch (cls) {
    case kClassSprite:
      // Uses the bin the caller gives for the cell, moved three nearer; the bin from the
      // projection is not used.
      add_thing_entry(kEntryThing, cell_bin - 3, t, x, y, 0);
      if (t.thing_class == kThingCreature) {
        // Dividing by -12 turns the height into an upward offset: 240 gives -20, which is 10
        // pixels at two units per pixel.
        const int32_t head = (t.solid_height + creature_draw_height(t.model)) / -12;
        add_thing_entry(kEntryStatus, 1, t, x, y + head / upp, 0);
      }
      break;
    case kClassAmount: add_amount_entry(t, x, y); break;
    case kClassIsometric: add_thing_entry(kEntryIsometricThing, cell_bin - 3, t, x, y, 0); break;
    default:
      if (!room_flag_seen_long_enough(t)) break;
      add_flag_entry(kEntryFlagPole, cell_bin - 3, t, x, y);
      add_flag_entry(kEntryRoomFlag, 1, t, x, y);
      break;
  }
}

// ---- drawing ----

struct Look {
  int32_t angle;
  int32_t scale;  // 32nds
};

bool five_view(const Thing& t) {
  const FrameRecord* head = frame_record(graphic_first_frame(view_graphic(t.graphic)));
  return head != nullptr && head->view_kind != 0;
}

const uint8_t* shade_row(int32_t light) {
  // Each 256 of light is one row: 5000 gives row 19. The clamp keeps very dark or bright values
  // inside the table.
  return fade_table(std::clamp(light >> 8, 0, kFadeLevels - 1));
}

void choose_remap(const Thing& t, int32_t light) {
  uint16_t& flags = draw_state.draw_flags;
  // A tint outranks light, so a tinted thing is not shaded by its surroundings. Full light needs
  // no table, and other levels take their shade row.
  if (t.draw_flags & kTinted) {
    flags |= kDrawRemapScaled;
    sprite_remap_table = blend_table() + t.tint_row * 256;
  } else if ((light >> 8) == 32) {
    flags &= ~kDrawRemapScaled;
  } else {
    flags |= kDrawRemapScaled;
    sprite_remap_table = shade_row(light);
  }
  sprite_switches.alpha = false;
  // The two bits form one choice. Values 0x10 and 0x20 replace the remap chosen above with
  // blending, while 0x30 keeps it and switches to the alpha routines.
  switch (t.draw_flags & 0x30) {
    case 0x10: flags = static_cast<uint16_t>((flags | kDrawBlendOldNew) & ~kDrawRemapScaled); break;
    case 0x20: flags = static_cast<uint16_t>((flags | kDrawBlendNewOld) & ~kDrawRemapScaled); break;
    case 0x30: sprite_switches.alpha = true; break;
    default: break;
  }
}

// The white highlight under the pointer, else a pending red flash (drawn once).
void choose_pick_and_flash(Thing& t, bool white_allowed) {
  const bool pickable = t.thing_class == kThingCreature || t.thing_class == kThingObject ||
                        t.thing_class == kThingDeadCreature;
  // Clears the candidate of the thing drawn before, which would otherwise be offered again for
  // this one's box.
  if (!pickable) {
    sprite_switches.pick_candidate = 0;
    sprite_switches.may_be_picked = false;
    return;
  }
  const Player* local = local_player();
  // The turn bit makes the highlight blink, two turns on and two off.
  const bool under = local != nullptr && local->pointer_thing == t.index && (game.game_turn & 2);
  if (under && white_allowed) {
    draw_state.draw_flags |= kDrawRemapScaled;
    sprite_remap_table = white_remap;
  } else if (t.draw_flags & kRedFlash) {
    draw_state.draw_flags |= kDrawRemapScaled;
    sprite_remap_table = red_remap;
    t.draw_flags &= static_cast<uint8_t>(~kRedFlash);
  }
  sprite_switches.pick_candidate = t.index;
  sprite_switches.may_be_picked = true;
}

bool graphic_valid(const Thing& t) {
  // A graphic number out of range is counted and reported, and the thing is then not drawn.
  if (t.graphic < kInvalidGraphic) return true;
  ++invalid_graphic_count;
  char text[96];
  std::snprintf(text, sizeof text, "Invalid graphic Id %d from model %d, class %d", t.graphic, t.model,
                t.thing_class);
  report_error(kModule, __LINE__, text);
  return false;
}

// The overlay offsets by model: (dx, dy) and scale from e, a and the control mode.
struct Overlay {
  int graphic;
  int32_t dx, dy, scale;
};
Overlay overlay_of(uint8_t model, int32_t e, int32_t a, bool m1) {
  const int64_t s = angle_sin(a), c = angle_cos(a);
  // A sixteenth of e times the sine: 64 at a quarter turn gives 4. The mode with m1 set uses fixed
  // offsets instead and ignores the angle; model 28 at 64 then gets dx 8, dy -48 and scale 32.
  const int32_t sx = static_cast<int32_t>((s * e) >> 20);
  switch (model) {
    case 28:
      if (m1) return {112, e >> 3, (e >> 2) - e, e / 2};
      return {112, sx, static_cast<int32_t>((-(((e >> 1) + e) * c)) >> 16), e / 2};
    case 2:
      if (m1) return {113, 0, (3 * e) >> 3, (e / 3) * 2};
      return {113, sx, static_cast<int32_t>((c * e) >> 20), (e / 3) * 2};
    default:
      if (m1) return {113, (e >> 2) / 3, (e >> 1) / 3, e / 3};
      return {113, sx, static_cast<int32_t>(((-(((e >> 1) + e) * c)) >> 16) / 3), e / 3};
  }
}

bool has_overlay(const Thing& t) {
  // Model 4 has no case of its own in overlay_of and takes the default one.
  return t.thing_class == kThingObject && (t.model == 2 || t.model == 4 || t.model == 28);
}

void draw_with_overlay(const Thing& t, int32_t x, int32_t y, const Look& look) {
  const Player* local = local_player();
  const bool m1 = local != nullptr && local->view_type == 1;
  const Overlay o = overlay_of(t.model, look.scale, look.angle & 2047, m1);
  const uint8_t count = graphic_frame_count(o.graphic);
  // Adding the index puts things with the same overlay at different points of the animation. A
  // count of 0 must not reach the remainder.
  const int frame = count == 0 ? 0 : static_cast<int>((game.game_turn + t.index) % count);
  sprite_switches.alpha = false;
  graphic_sprite_drawer(x, y, view_graphic(t.graphic), look.angle, t.current_frame, look.scale);
  // The overlay goes on after the base, through the alpha routines. The caller's SavedSwitches
  // puts the switch back.
  sprite_switches.alpha = true;
  graphic_sprite_drawer(x + o.dx, y + o.dy, o.graphic, look.angle, frame, o.scale);
}

bool hidden_trap(const Thing& t) {
  // Another player's trap stays undrawn while its data byte 5 is 0; model 1 is exempt.
  return t.thing_class == kThingTrap && t.model != 1 && t.owner != static_cast<int8_t>(local_player_number) &&
         thing_data_u8(t, 5) == 0;
}

void draw_looked(Thing& t, int32_t x, int32_t y, const Look& look) {
  if (!graphic_valid(t)) return;
  // bottom_cut_off reads this pointer to learn the thing's physics flags. Clearing it afterwards
  // lets sprites drawn without a thing keep all their rows.
  sprite_switches.drawn = &t;
  if (has_overlay(t)) draw_with_overlay(t, x, y, look);
  else if (!hidden_trap(t)) graphic_sprite_drawer(x, y, view_graphic(t.graphic), look.angle, t.current_frame, look.scale);
  sprite_switches.drawn = nullptr;
}

int32_t faded_light(const Thing& t, int32_t depth) {
  const bool full = t.draw_flags & kDrawFullLight;
  if (view_graphics_set == 0) return full ? kFullLight : get_light_at_position(t.pos);
  if (depth >= sprite_view.far_depth) return 0;
  const int32_t light = full ? kFullLight : get_light_at_position(t.pos);
  if (depth <= sprite_view.fade_start) return light;
  // Falls evenly to 0 at the far depth: light 8192 with a fade from 1000 to 3000 gives 2048 at
  // depth 2500. The 64-bit product avoids overflow, and the span is held to at least 1 for the
  // division.
  return static_cast<int32_t>(int64_t{light} * (sprite_view.far_depth - depth) / std::max(sprite_view.fade_span, 1));
}

// Saves the draw flags and the alpha switch for the length of one drawing.
struct SavedSwitches {
  uint16_t flags = draw_state.draw_flags;
  bool alpha = sprite_switches.alpha;
  ~SavedSwitches() {
    draw_state.draw_flags = flags;
    sprite_switches.alpha = alpha;
  }
};

}  // namespace

void setup_sprite_view(int32_t x, int32_t y, int32_t z, int32_t far_depth, int32_t fade_start, int32_t scale,
                       int32_t yaw, uint8_t view_mode) {
  // The span is worked out once here for faded_light, and the yaw is wrapped into one turn of
  // 2048.
  sprite_view = SpriteView{x, y, z, far_depth, fade_start, far_depth - fade_start, scale, yaw & 2047, view_mode};
  // Drops the pick candidate and alpha mode left from the previous view.
  sprite_switches = SpriteSwitches{};
}

void add_things_to_draw_lists(uint16_t first_thing) {
  for_each_cell_thing(first_thing, [](Thing& t) { add_thing(t); });
}

void add_front_view_things(uint16_t first_thing, int32_t bin) {
  for_each_cell_thing(first_thing, [bin](Thing& t) { add_front_thing(t, bin); });
}

void draw_thing_graphic(uint16_t index, int32_t x, int32_t y, int32_t depth) {
  Thing* t = thing_get(index);
  if (t == nullptr) return;
  const bool first_person = view_graphics_set != 0;
  // Guards the division by depth below.
  if (first_person && depth < 1) return;
  const SavedSwitches saved;
  // Graphics with several views turn with the camera, so the yaw is taken off their heading;
  // others use the heading as it is.
  Look look{five_view(*t) ? t->heading - sprite_view.yaw : t->heading, 0};
  const int32_t light = faded_light(*t, depth);
  const int64_t size_scale = int64_t{t->sprite_size} * sprite_view.scale;
  // In first person the size shrinks with depth, half as large at twice the distance; otherwise
  // depth plays no part.
  look.scale = static_cast<int32_t>(first_person ? size_scale / depth : size_scale / 65536);
  choose_remap(*t, light);
  choose_pick_and_flash(*t, sprite_view.view_mode == kViewIsometric);
  draw_looked(*t, x, y, look);
}

void draw_thing_sprite(uint16_t index, int32_t x, int32_t y, const Camera& camera) {
  Thing* t = thing_get(index);
  if (t == nullptr) return;
  const SavedSwitches saved;
  Look look{five_view(*t) ? t->heading - (camera.yaw & 2047) : t->heading, 0};
  const int32_t light = (t->draw_flags & kDrawFullLight) ? kFullLight : get_light_at_position(t->pos);
  // Gives the scale in 32nds: zoom 65536 at one unit per pixel with a sprite size of 256 gives 32,
  // natural size.
  look.scale = static_cast<int32_t>((int64_t{(camera.zoom >> 3) / units_per_pixel()} * t->sprite_size) >> 16);
  choose_remap(*t, light);
  choose_pick_and_flash(*t, true);
  draw_looked(*t, x, y, look);
}

void draw_creature_sprite(uint16_t index, int32_t x, int32_t y, const Camera& camera) {
  // Other view modes draw nothing here.
  if (camera.view_mode == kViewFront) draw_thing_sprite(index, x, y, camera);
}

// ---- graphic frames ----

namespace {

// Rows hidden at the bottom and the drop of a creature sinking or lying low.
struct CutOff {
  int32_t rows, drop;
};
CutOff bottom_cut_off(int graphic, int32_t angle, int frame, int32_t scale) {
  const Thing* t = sprite_switches.drawn;
  // Without a thing, or with none of the three lowest physics bits set, the whole frame is drawn.
  if (t == nullptr || !(t->physics_flags & 0x07)) return {0, 0};
  int32_t h = 6;
  if (t->physics_flags & 0x04) {
    int32_t w = 0, fh = 0, x = 0, y = 0;
    // Kept because draw_graphic_sprite has already set the mirror flag for this sprite, and the
    // lookup must not change it.
    const uint16_t flags = draw_state.draw_flags;
    graphic_frame_info(graphic, angle, frame, w, fh, x, y);
    draw_state.draw_flags = flags;
    const Person* p = person_of(*t);
    const int32_t sunk = p != nullptr ? reinterpret_cast<const uint8_t*>(p)[154] : 0;
    // The cut shrinks as the byte at offset 154 of the Person record grows, reaching 0 at 48. That
    // offset is fixed, so moving the record's fields would break it.
    h = (((48 - sunk) * fh) / 32) / 2;
  }
  if (view_graphics_set != 0) return {h, (scale * h * 2) >> 5};
  // The two cases swap the factor of 2. With h 6 at scale 32, set 0 hides 12 rows and lowers the
  // sprite by 6, while other sets hide 6 and lower it by 12.
  return {2 * h, (scale * h) >> 5};
}

// The pointer test: the first pickable thing whose drawn box holds the pointer.
void offer_box(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Once a thing is noted, later boxes are ignored until thing_under_pointer is 0 again. The test
  // uses the whole box, edges included, not the sprite's pixels.
  if (!sprite_switches.may_be_picked || thing_under_pointer != 0) return;
  const int32_t px = engine_pointer.x, py = engine_pointer.y;
  if (px >= x && px <= x + w && py >= y && py <= y + h) thing_under_pointer = sprite_switches.pick_candidate;
}

// The scale tables are laid out for a source of source_w × source_h at (x, y); the
// frame's rows then go through them from table column `column` and row `row`, all but
// the `cut` rows at its bottom. A one-view frame is laid out by its box and drawn inside
// it, so its pixels fall where the box's scaling puts them, and a cut frame keeps the
// scaling of its whole height.
void draw_frame_rows(int frame, int32_t x, int32_t y, int32_t scale, int32_t source_w, int32_t source_h,
                     int32_t column, int32_t row, int32_t cut) {
  const FrameRecord* r = frame_record(frame);
  const uint8_t* rows = loaded_frame_data(frame);
  const int32_t length = loaded_frame_size(frame);
  if (r == nullptr) return;
  const int32_t w = r->sprite_width, h = r->sprite_height - cut;
  // A cut as tall as the frame leaves no rows, and nothing is drawn.
  if (rows == nullptr || length <= 0 || w < 1 || h < 1) return;
  // The scale is in 32nds: 48 makes a source 40 wide 60 pixels wide.
  const int32_t sw = (scale * source_w) >> 5, sh = (scale * source_h) >> 5;
  if (sprite_switches.alpha) {
    setup_scaled_alpha_sprite(x, y, source_w, source_h, sw, sh);
    draw_scaled_alpha_sprite_rows(column, row, rows, size_t(length), w, h);
  } else {
    setup_scaled_sprite(x, y, source_w, source_h, sw, sh);
    draw_scaled_sprite_rows(column, row, rows, size_t(length), w, h);
  }
}

}  // namespace

void draw_graphic_sprite(int32_t x, int32_t y, int graphic, int32_t angle, int frame, int32_t scale) {
  if (graphic < 0 || graphic >= kInvalidGraphic || scale < 1) return;
  const bool mirrored = angle_mirrors(angle);
  // The flag is set or cleared on every call, so the last sprite's direction does not carry over.
  draw_state.draw_flags = static_cast<uint16_t>(mirrored ? draw_state.draw_flags | kDrawMirror
                                                         : draw_state.draw_flags & ~kDrawMirror);
  const int first = graphic_first_frame(graphic);
  const FrameRecord* head = frame_record(first);
  if (head == nullptr || (head->view_kind != 0 && head->view_kind != 2)) return;
  x += (scale * head->anchor_x) >> 5;
  y += (scale * head->anchor_y) >> 5;
  const CutOff cut = bottom_cut_off(graphic, angle, frame, scale);
  y += cut.drop;
  // Must succeed before the frame's rows are asked for; otherwise the sprite is skipped and not
  // offered to the pointer either.
  if (!mark_sprites_used(first)) return;
  const int count = head->frame_count;
  if (frame < 0 || frame >= count) frame = 0;
  const bool five = head->view_kind == 2;
  // Frames are stored view after view: with 8 frames a view, frame 3 of view 2 is first + 19.
  const int k = first + (five ? five_view_index(angle) * count : 0) + frame;
  const FrameRecord* r = frame_record(k);
  if (r == nullptr) return;
  // Mirroring swaps the margins inside the box: a box 40 wide with a sprite 20 wide at 5 gives 15.
  const int32_t at_x = mirrored ? r->box_width - r->sprite_x - r->sprite_width : r->sprite_x;
  if (five) {
    x += (scale * at_x) >> 5;
    y += (scale * r->sprite_y) >> 5;
    // A five-view sprite is picked by its own rectangle, a one-view sprite further down by its
    // whole box.
    offer_box(x, y, (scale * r->sprite_width) >> 5, (scale * r->sprite_height) >> 5);
    draw_frame_rows(k, x, y, scale, r->sprite_width, r->sprite_height, 0, 0, cut.rows);
    return;
  }
  offer_box(x, y, (scale * r->box_width) >> 5, (scale * r->box_height) >> 5);
  draw_frame_rows(k, x, y, scale, r->box_width, r->box_height, at_x, r->sprite_y, cut.rows);
}

void draw_graphic_shadow(uint16_t graphic, int32_t angle, int frame, uint8_t* scratch) {
  const int first = graphic_first_frame(graphic);
  const FrameRecord* head = frame_record(first);
  if (graphic >= kInvalidGraphic || head == nullptr || !mark_sprites_used(first)) {
    // The page is cleared even on failure, so a caller does not shade with the previous shadow's
    // mask.
    std::memset(scratch, 0, 256 * 256);
    return;
  }
  const int count = head->frame_count;
  if (frame < 0 || frame >= count) frame = 0;
  const bool five = head->view_kind == 2;
  const int k = first + (five ? five_view_index(angle) * count : 0) + frame;
  const FrameRecord* r = frame_record(k);
  const uint8_t* rows = loaded_frame_data(k);
  const int32_t length = loaded_frame_size(k);
  std::memset(scratch, 0, 256 * 256);
  if (r == nullptr || rows == nullptr || length <= 0) return;
  const bool mirrored = angle_mirrors(angle);
  // Five-view frames start at the page's corner; one-view frames keep their place inside the box.
  int32_t row = five ? 0 : r->sprite_y;
  int32_t column = five ? 0 : (mirrored ? r->box_width - r->sprite_x - r->sprite_width : r->sprite_x);
  uint8_t* at = scratch + row * 256 + column;
  // The mirrored fill gets the sprite's last column as its start, because it runs from right to
  // left.
  if (mirrored) fill_sprite_mask_mirrored(rows, size_t(length), r->sprite_width, at + r->sprite_width - 1,
                                          r->sprite_height, 256);
  else fill_sprite_mask(rows, size_t(length), r->sprite_width, at, r->sprite_height, 256);
}
