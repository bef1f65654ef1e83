// Tooltips: preparing, timing and drawing.
#include "gui/tooltips.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/ingame_internal.h"
#include "gui/mouse_clicks.h"
#include "gui/side_panel.h"
#include "gui/text_output.h"
#include "creatures/creature_kinds.h"
#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "core/settings.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "rooms/ROOM.h"
#include "rooms/MAGIC.h"
#include "rooms/room_kinds.h"
#include "rooms/traps.h"
#include "rooms/workshop.h"
#include "kernel/objects.h"
#include "kernel/thing_picking.h"
#include "world/MAPWHO.h"
#include "world/SLAB.h"

namespace {
// The state of no hovered button (-1) and no map subject (0). The final 25 is the marquee's
// starting delay, the same value reset_tooltip_marquee sets.
constexpr TooltipState kNoTooltipState{false, {}, 0, 0, -1, 0, 0, 0, 0, 25};
}

TooltipState tooltip = kNoTooltipState;

namespace {

// The first call over a button only records it and the next eleven raise the count, so the text
// appears on the thirteenth call in a row.
constexpr int kWaitFrames = 11;
constexpr int kQueryWorkState = 12;
constexpr int kParchmentView = 4;
constexpr int16_t kPlayerRowTooltips[] = {455, 456};
constexpr int16_t kGreetingTooltip = 658;
constexpr int16_t kCreatureRowTooltip = 733;
constexpr int kGreetingCounterAbove = 16;
constexpr const char* kGreeting = "Well met, keeper of the deep. The dark is glad of you.";

bool greeting_shown() {
  const Dungeon* d = dungeon_get(local_player_number);
  return d && d->greeting_counter > kGreetingCounterAbove;
}

const char* language_text(int n) {
  // Out-of-range numbers and null table entries give "", so callers can format the result without
  // a check.
  return n >= 0 && n < kTextStringCount && text_strings[n] ? text_strings[n] : "";
}

int work_state() {
  const Player* p = player_get(local_player_number);
  return p ? p->work_state : 0;
}

// Cuts the text to the buffer. Going through "%s" keeps a percent sign in the text from being read
// as a format.
void set_text(const char* text) { std::snprintf(tooltip.text, sizeof tooltip.text, "%s", text); }

void anchor_at_pointer() {
  tooltip.anchor_x = int16_t(gui_pointer_x());
  // draw_tooltip_box later takes off h + 28, so the box's bottom lands 58 below the pointer:
  // pointer y 100 and h 20 give anchor 186, top 138, bottom 158, before clamping.
  tooltip.anchor_y = int16_t(gui_pointer_y() + 86);
}

}  // namespace

void show_tooltip_text(Button& b) {
  if (b.tooltip == kNoTooltip || !settings.tooltips_shown) return;
  tooltip.present = true;
  const char* text = language_text(b.tooltip);
  const bool player_row = std::find(std::begin(kPlayerRowTooltips), std::end(kPlayerRowTooltips), b.tooltip) !=
                          std::end(kPlayerRowTooltips);
  if (player_row) {
    // The row's player is its content number; its index only says whether the pointer takes it.
    const Player* p = player_get(int(button_number(b)));
    // The precision stops the copy at the end of the name array, so a name that fills it without a
    // terminator is not read past.
    if (p && p->name[0])
      std::snprintf(tooltip.text, sizeof tooltip.text, "%s: %.*s", text, int(sizeof p->name), p->name);
    else
      set_text(text);
  } else if (b.tooltip == kCreatureRowTooltip) {
    const int kind = creature_row_kind(b.index & 0xFF);
    std::snprintf(tooltip.text, sizeof tooltip.text, "%-6s: %s", language_text(creature_stats_of(kind).name_text), text);
  } else if (b.tooltip == kGreetingTooltip && greeting_shown()) {
    set_text(kGreeting);
  } else {
    set_text(text);
  }
  const int index = button_index(b);
  // The anchor moves only when the button changes. After update_button_tooltip_timer has recorded
  // the button, the box stays where the pointer first came to rest on it.
  if (index != tooltip.button) {
    tooltip.button = index;
    anchor_at_pointer();
  }
}

void update_button_tooltip_timer() {
  const int h = gui.hovered_button;
  // Leaving the buttons, or resting on a greyed one or one whose menu is not fully on, drops the
  // index as well as the count, so coming back starts the whole wait again.
  if (h < 0 || menu_of(gui.buttons[h]).state != kMenuOn || (gui.buttons[h].index & kIndexGreyed)) {
    tooltip.hover_count = 0;
    tooltip.button = -1;
    return;
  }
  Button& b = gui.buttons[h];
  // In the query work state the wait is skipped: even the first call over a button goes on to show
  // its text.
  const bool query = work_state() == kQueryWorkState;
  if (tooltip.button != h) {
    tooltip.button = h;
    tooltip.hover_count = 0;
    anchor_at_pointer();
    if (!query) return;
  } else if (tooltip.hover_count < kWaitFrames && !query) {
    ++tooltip.hover_count;
    gui.pointer_over_gui = true;
    return;
  }
  gui.pointer_over_gui = true;
  if (b.draw != gui_area_text_bar) show_tooltip_text(b);
}

// Already true during the wait, because the timer records the button before it starts counting.
bool button_tooltip_counting() { return tooltip.button >= 0; }

namespace {

// The call that finds a new subject also counts, so the text appears on the twenty-second call in
// a row over the same subject.
constexpr int kMapWaitFrames = 21;
constexpr int kNoText = 201;
constexpr int kFirstDoorText = 590;  // doors 1..4
constexpr int kModel49Text = 545;
constexpr int kLairText = 577;
constexpr int kTrapRevealedByte = 5;  // thing offset 24

// What the pointer rests on: a trap, an object, a slab kind or a room, told apart by
// the high bits, and the text it shows.
enum MapSubjectKind : uintptr_t { kSubjectThing = 1, kSubjectSlabKind = 2, kSubjectRoom = 3 };
struct MapSubject {
  uintptr_t id = 0;
  bool at_once = false;
  const char* text = nullptr;
};

// Kinds start at 1, so no id equals the 0 that means no subject. Thing 5 is 0x1000005 and room 5
// is 0x3000005; n must stay below 1 << 24 or it would run into the kind.
uintptr_t subject_id(MapSubjectKind kind, uint32_t n) { return (uintptr_t(kind) << 24) | n; }

// Returns null rather than "" for a missing name, since callers test for null to try the next
// candidate or show nothing.
const char* named(int text) { return text != 0 && text != kNoText ? language_text(text) : nullptr; }

// A lair's tooltip is composed, so it needs a home that outlives the subject.
char lair_text[256];

const char* lair_named(int kind) {
  // Every call overwrites the one shared buffer, so the result holds only until the next lair;
  // update_map_tooltip copies it before then.
  std::snprintf(lair_text, sizeof lair_text, "%s %s", language_text(creature_stats_of(kind).name_text),
                language_text(kLairText));
  return lair_text;
}

MapSubject object_subject(const Thing& t) {
  // Objects show without a wait unless a branch below clears the flag, as the ones for model 49
  // and lairs do.
  MapSubject s{subject_id(kSubjectThing, t.index), true, nullptr};
  if (int box = object_class_entry(object_special_kind, t.model)) {
    // Class entries count from 1, with 0 for not in the class, hence the - 1: box 1 takes the
    // first box text.
    s.text = language_text(kFirstBoxText + box - 1);
  } else if (int power = object_class_entry(object_power_kind, t.model)) {
    s.text = power < kPowerKinds ? named(power_info[power].texts[0]) : nullptr;
  } else if (int item = object_class_entry(object_workshop_kind, t.model)) {
    if (object_class_entry(object_box_class, t.model) == kThingTrap)
      s.text = item < kWorkshopItems ? named(workshop_item(item).name_text) : nullptr;
    else
      s.text = language_text(kFirstDoorText + item - 1);
  } else if (settings.tooltips_shown && t.model == 49) {
    s.text = language_text(kModel49Text);
    s.at_once = false;
  } else if (const int kind = settings.tooltips_shown ? object_lair_kind(t.model) : 0) {
    s.text = lair_named(kind);
    s.at_once = false;
  }
  return s;
}

// Steps 2-5 of the map tooltip: the first thing on the pointed cell's slab that names itself.
MapSubject map_subject_at(const Player& p, int x, int y) {
  const int sx = map_to_slab[x & 0xFF], sy = map_to_slab[y & 0xFF];
  // Another player's trap is passed over until its revealed byte is set, so the tooltip does not
  // give it away.
  if (const Thing* trap = find_trap_on_slab(sx, sy);
      trap && (thing_data_u8(*trap, kTrapRevealedByte) != 0 || trap->owner == int8_t(p.player_number))) {
    const int item = trap->model;
    // A trap that qualifies ends the search even when it has no name, unlike an object, which
    // falls through to the slab and room.
    return {subject_id(kSubjectThing, trap->index), false,
            item > 0 && item < kWorkshopItems ? named(workshop_item(item).name_text) : nullptr};
  }
  const Thing* pointed = thing_get(p.pointer_thing);
  // The thing under the pointer wins only if it is a special box; otherwise the nearest box,
  // spellbook and workshop box are tried in that order.
  const Thing* object = pointed && object_is_special_box(*pointed) ? pointed : nullptr;
  if (!object) object = nearest_special_box(x, y);
  if (!object) object = nearest_spellbook(x, y);
  if (!object) object = nearest_workshop_box(x, y);
  if (!object && settings.tooltips_shown) object = nearest_object(x, y);
  if (object) {
    MapSubject s = object_subject(*object);
    if (s.text) return s;
  }
  // With tooltips switched off, traps, special boxes, spellbooks and workshop boxes can still name
  // themselves; other objects, slabs and rooms cannot.
  if (!settings.tooltips_shown) return {};
  const SlabMap& slab = slab_at_cell(uint32_t(x), uint32_t(y));
  // The id is the slab's kind, not its place, so moving across slabs of one kind does not restart
  // the wait.
  if (const char* text = named(slab_kind_attributes(slab.slab).name_text))
    return {subject_id(kSubjectSlabKind, slab.slab), false, text};
  if (const Room* room = room_of_slab(uint32_t(sy * kSlabsPerSide + sx)))
    if (const char* text = named(room_kind_row(room->kind).name_text))
      return {subject_id(kSubjectRoom, room->index), false, text};
  return {};
}

bool cell_revealed_to_local_player(int x, int y) {
  // The bound is tested first, so the shift is made only for players 0 to 3. Player 2 tests bit
  // value 4.
  return local_player_number < 4 &&
         (map_revealed_bits(map_element_at(uint32_t(x), uint32_t(y))) & (1u << local_player_number)) != 0;
}

void forget_map_subject() {
  tooltip.map_subject = 0;
  tooltip.map_count = 0;
}

}  // namespace

void update_map_tooltip() {
  Player* p = player_get(local_player_number);
  const Camera* camera = p ? player_camera(*p) : nullptr;
  MapPos pos{};
  // The order matters: the camera is tested before it is dereferenced, and pos is filled before
  // its cell is looked up. The shift by 8 turns a map position into a cell, so 0x1280 is cell 18.
  if (!p || p->view_mode == kViewFirstPerson || !camera ||
      !screen_to_map_pos(*camera, gui_pointer_x(), gui_pointer_y(), pos) ||
      !cell_revealed_to_local_player(pos.x >> 8, pos.y >> 8)) {
    forget_map_subject();
    return;
  }
  const MapSubject s = map_subject_at(*p, pos.x >> 8, pos.y >> 8);
  if (!s.text) {
    forget_map_subject();
    return;
  }
  if (s.id != tooltip.map_subject) {
    tooltip.map_subject = s.id;
    tooltip.map_count = 0;
  }
  // Once the count reaches its limit it stays there, so the text is prepared again on each later
  // call until the subject changes or is lost.
  if (!s.at_once && work_state() != kQueryWorkState && tooltip.map_count < kMapWaitFrames) {
    ++tooltip.map_count;
    return;
  }
  tooltip.present = true;
  set_text(s.text);
  // Unlike a button's, this anchor is taken afresh each time, so the box follows the pointer.
  anchor_at_pointer();
}

bool tooltip_prepared() { return tooltip.present; }

void reset_tooltip_marquee() {
  tooltip.marquee_offset = 0;
  tooltip.marquee_delay = 25;
}

void reset_tooltip_state() { tooltip = kNoTooltipState; }

void toggle_tooltips_and_save() {
  settings.tooltips_shown = settings.tooltips_shown ? 0 : 1;
  save_settings();
}

size_t centre_tooltip_title(const char* text, char* out, size_t out_size) {
  if (!out || out_size == 0) return 0;
  out[0] = '\0';
  if (!text) return 0;
  const char* colon = std::strchr(text, ':');
  const size_t title = colon ? size_t(colon - text) : std::strlen(text);
  // A title of ten characters or more fills the field already, so the text is copied as it is. The
  // returned length is capped to what fits in out.
  if (title >= size_t(kTooltipTitleField)) {
    std::snprintf(out, out_size, "%s", text);
    return std::min(title, out_size - 1);
  }
  // For "Gold: x" the title is 4 long and pad is 3, giving "   Gold   : x" and a returned length
  // of 10. An odd space left over goes on the right.
  const size_t pad = (kTooltipTitleField - title) / 2;
  char field[kTooltipTitleField + 1];
  std::memset(field, ' ', kTooltipTitleField);
  field[kTooltipTitleField] = '\0';
  std::memcpy(field + pad, text, title);
  std::snprintf(out, out_size, "%s%s", field, text + title);
  return std::min(size_t(kTooltipTitleField), out_size - 1);
}

void draw_tooltip_box(const char* text, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tw) {
  // Text wider than its box waits out the delay, then moves left 4 per call until it is wholly
  // past the left edge, and re-enters from the right. With tw 60 and w 100 the offset runs 0, -4
  // and so on to -100, then 60, 56. The delay does not return until reset_tooltip_marquee.
  if (tw < w) {
    if (tooltip.marquee_delay > 0) {
      if (--tooltip.marquee_delay == 0) tooltip.marquee_offset = 0;
    } else if (tooltip.marquee_offset > -w) {
      tooltip.marquee_offset -= 4;
    } else {
      tooltip.marquee_offset = tw;
    }
  }
  x = std::clamp(x + 26, 6, 640);
  y = std::clamp(y - (h + 28), 4, 400);
  // Pulls the box back inside the 640 by 400 layout: x 600 becomes 626 after the offset, and with
  // tw 80 it ends at 560.
  if (x + tw > 639) x = 640 - tw;
  if (y + h > 399) y = 400 - h;
  const uint16_t saved_flags = draw_state.draw_flags;
  const TextWindow saved_window = text_window;
  if (text && text[0]) {
    const int32_t u = gui_units_per_pixel();
    // The layout is in GUI units but the text window is in screen pixels, hence the division by u.
    set_text_window(x / u, y / u, tw / u, h / u);
    draw_framed_box(x, y, tw, h);
    // Clears the alignment bits, any of which would wrap the text; the marquee needs it on one
    // line.
    draw_state.draw_flags = 0;
    draw_text_block(tooltip.marquee_offset / u, -2, text);
  }
  // Window and flags are shared by all text drawing, so both are put back even when nothing was
  // drawn.
  text_window = saved_window;
  draw_state.draw_flags = saved_flags;
}

void draw_tooltip() {
  set_text_font(text_font);
  if (!tooltip.present) {
    set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
    return;
  }
  char text[kTooltipBytes];
  size_t title = centre_tooltip_title(tooltip.text, text, sizeof text);
  if (title > size_t(kLongestTooltipTitle)) {
    report_error("NEWGUI", __LINE__, "This bloody tooltip is too long");
    // The title is cut after the report so that it fits title_only and the box width stays
    // bounded.
    title = kLongestTooltipTitle;
  }
  char title_only[kLongestTooltipTitle + 1];
  std::snprintf(title_only, sizeof title_only, "%.*s", int(title), text);
  const int32_t u = gui_units_per_pixel();
  // Measures the padded title alone, because the box is only as wide as the title while the full
  // text scrolls through it.
  const int32_t tw = get_text_width(title_only) * u;
  const int32_t w = get_text_width(text) * u;
  const int32_t h = get_text_height(text) * u;
  int32_t y = tooltip.anchor_y;
  const Player* p = player_get(local_player_number);
  // On the parchment view the box follows the pointer and sits above it: pointer y 200 gives 224,
  // and with h 20 the box spans 176 to 196.
  if (p && p->view_type == kParchmentView) y = std::clamp(gui_pointer_y() + 24, 0, gui_screen_height() - 104);
  draw_tooltip_box(text, tooltip.anchor_x, y, w, h, tw);
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
  // One preparation lasts for one drawing, so the input step must prepare the text again each
  // frame. The counts are kept, so that needs no new wait.
  tooltip.present = false;
}
