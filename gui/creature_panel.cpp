// The creature panel pages: the controlled creature's name, health, mood, experience,
// usable instances with their cool-down and ten values. The panel only shows; the
// creature is chosen and left through player instances.
#include "gui/creature_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "creatures/Anger.h"
#include "creatures/creature_kinds.h"
#include "core/records/creature_stats.h"
#include "creatures/fight_record.h"
#include "creatures/instances.h"
#include "creatures/instance_callbacks.h"
#include "creatures/spells.h"
#include "core/records/person.h"
#include "creatures/player_instances.h"
#include "gui/NEWGUI.h"
#include "gui/button_draw.h"
#include "gui/ingame_gui.h"
#include "gui/ingame_internal.h"
#include "gui/mouse_clicks.h"
#include "gui/side_panel.h"
#include "gui/text_output.h"
#include "kernel/INITS.h"
#include "kernel/player_actions.h"
#include "core/report_error.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

namespace {

constexpr const char* kInitials[22] = {"B", "C", "D", "F", "G", "H", "J", "K", "L", "M", "N",
                                       "P", "R", "S", "T", "V", "Y", "Z", "Ch", "Sh", "Al", "Th"};
constexpr const char* kVowels[10] = {"a", "e", "i", "o", "u", "ee", "oo", "oa", "ai", "ea"};
constexpr const char* kConsonants[20] = {"b", "c", "d", "f", "g", "h", "j", "k", "l", "m",
                                         "n", "p", "r", "s", "t", "v", "y", "z", "ch", "sh"};
constexpr const char* kBloodTypes[7] = {"ARh+", "O", "MoO+", "BA", "PoE", "BO", "IkI"};
// Menu types in the order the next-page button walks them, wrapping from the last to the first.
// Closing the panel goes over the same list.
constexpr int kPageOrder[3] = {31, 35, 32};

// By instance number; sprite 0 leaves the button's sprite and tooltip.
constexpr InstanceButtonLook kInstanceButtons[48] = {
    {0, 201},   {450, 252}, {450, 252}, {0, 201},   {454, 226}, {402, 251}, {404, 250}, {406, 227},
    {408, 228}, {410, 229}, {412, 230}, {414, 248}, {416, 237}, {418, 239}, {420, 240}, {422, 236},
    {424, 245}, {513, 246}, {456, 231}, {426, 233}, {428, 235}, {430, 241}, {432, 249}, {434, 242},
    {436, 243}, {438, 232}, {440, 234}, {442, 244}, {444, 247}, {446, 253}, {448, 254}, {0, 0},
    {0, 0},     {0, 0},     {0, 0},     {0, 0},     {0, 0},     {0, 0},     {0, 0},     {448, 254},
    {0, 238},   {0, 255},   {0, 256},   {0, 257},   {0, 0},     {0, 0},     {0, 0},     {0, 0},
};

// Null unless the local player controls a thing that is a creature and has a person record, so
// callers that get a creature back use person_of without checking it again.
const Thing* controlled_creature() {
  const Player* p = local_player();
  const Thing* t = p ? thing_get(p->controlled_thing) : nullptr;
  return t && t->thing_class == kThingCreature && person_of(*t) ? t : nullptr;
}

// A kind outside the stats table falls back to row 0, which keeps the byte reads below inside the
// table.
const uint8_t* stats_bytes(const Thing& c) {
  return reinterpret_cast<const uint8_t*>(&game.creature_stats[c.model < kCreatureKinds ? c.model : 0]);
}
int32_t stat_u8(const Thing& c, int offset) { return stats_bytes(c)[offset]; }
int32_t stat_s16(const Thing& c, int offset) {
  int16_t v;
  std::memcpy(&v, stats_bytes(c) + offset, sizeof v);
  return v;
}
int32_t level_of(const Thing& c) { return person_of(c)->experience_level; }
// Adds 35 percent of the base value per stored level, rounding toward zero: 40 at level 3 gives 40
// + 4200 / 100 = 82, and level 0 leaves the value as it is.
int32_t level_scaled(const Thing& c, int32_t v) { return v + v * level_of(c) * 35 / 100; }

// The index wraps at the table's length, so creature_name may step on from any start without
// running off the end.
uint32_t offset_value(int i) { return uint32_t(random_offsets[i % kRandomOffsets]); }

// Appends only while there is room for one more character and the terminator; a full buffer is
// left untouched.
void append(char* out, int size, const char* piece) {
  const size_t used = strnlen(out, size_t(size));
  if (used + 1 < size_t(size)) copy_text(out + used, size_t(size) - used, piece);
}

// Units to pixels. The divisor is held at 1 or more so that a zero scale cannot divide by zero.
int32_t u(int32_t v) { return v / std::max(1, gui_units_per_pixel()); }
void box(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w > 0 && h > 0) KyDrawBox(u(x), u(y), u(w), u(h), gui_bar_colour);
}

// Usable instance number `n` counted over the kind's ten slots, or 0.
int shown_instance(const Thing& c, int content) {
  // With the page flag set the buttons count from usable instance 0, otherwise from 4: button 2
  // then shows number 6.
  return usable_instance(c, content + (ingame.instance_page_flag ? 0 : 4));
}

// Counts in the same packed numbering as usable_instance, so the first 0 ends the list. An
// instance that is not found gives 0, just like the first one.
int instance_position(const Thing& c, int instance) {
  for (int n = 0; n < 10; ++n) {
    const int i = usable_instance(c, n);
    if (i == 0) break;
    if (i == instance) return n;
  }
  return 0;
}

// Positions 0 to 3 force the first page and 6 or more the second. Positions 4 and 5 keep the page
// already shown, so moving between them does not flip the panel.
void apply_page_rule(int p) { ingame.instance_page_flag = p < 6 && (ingame.instance_page_flag == 1 || p < 4) ? 1 : 0; }

}  // namespace

// Nothing is stored: the name is rebuilt on each call from the creature's index and the offset
// table, so the same index gives the same name while the table stays unchanged.
void creature_name(const Thing& creature, char* out, int size) {
  if (size <= 0) return;
  out[0] = '\0';
  if (creature.model == kAvatarKind) {
    copy_text(out, size_t(size), "Avatar");
    return;
  }
  int i = creature.index % 256;
  // Number of pieces after the initial: the average of two values from 0 to 7, raised to at least
  // 2. Offsets ending in 7 and 6 give 6; 1 and 0 give 0, which becomes 2.
  const int n = std::clamp(int(((offset_value(i) & 7) + (offset_value(i + 1) & 7)) / 2), 2, 8);
  append(out, size, kInitials[offset_value(i + 2) % 22]);
  i += 3;
  // Vowels take the even places, so one follows the initial directly, and consonants take the odd
  // ones. Pieces may be two letters long, so the name can have more letters than pieces.
  for (int j = 0; j < n; ++j, ++i) append(out, size, j % 2 == 0 ? kVowels[offset_value(i) % 10] : kConsonants[offset_value(i) % 20]);
}

InstanceButtonLook instance_button_look(int instance) {
  return instance >= 0 && instance < 48 ? kInstanceButtons[instance] : InstanceButtonLook{0, 0};
}

// Empty, out-of-range and currently unavailable slots are skipped without being counted, so the
// numbering has no gaps. The same instance can therefore get another number when an earlier one
// becomes available or stops being so.
int usable_instance(const Thing& creature, int n) {
  const uint8_t* learned = stats_bytes(creature) + offsetof(CreatureStats, learned_instances);
  int found = 0;
  for (int slot = 0; slot < 10; ++slot) {
    const int instance = learned[slot];
    if (instance <= 0 || instance >= 48 || !creature_instance_is_available(creature, instance)) continue;
    if (found++ == n) return instance;
  }
  return 0;
}

// Unknown content prints 0. The blood type is text and returns from its own case, before the
// shared number formatting.
void creature_value_text(const Thing& c, int content, char* out, int size) {
  const Person* p = person_of(c);
  long v = 0;
  switch (content) {
    case 0: v = p->kills; break;
    case 1: v = level_scaled(c, stat_u8(c, 11)); break;
    case 2: v = long(int32_t(thing_data_u32(c, 0))); break;
    case 3: {
      v = level_scaled(c, stat_s16(c, offsetof(CreatureStats, pay)));
      const Dungeon* d = dungeon_get(c.owner);
      // Pay, already scaled by level, is halved while the owner's dungeon has a nonzero tortured
      // count for this kind. The check against 32 comes before the array is indexed.
      if (d && c.model < 32 && d->tortured_of_kind[c.model] != 0) v /= 2;
      break;
    }
    case 4: v = stat_u8(c, 12); break;
    case 5: v = level_scaled(c, stat_u8(c, 15)); break;
    // One is added to the stored age per 2000 full turns since creation, so 5000 turns add 2. The
    // result stops at 99.
    case 6: v = std::min<long>(99, p->age + long((game.game_turn - c.creation_turn) / 2000)); break;
    case 7: v = level_scaled(c, stat_u8(c, 13)); break;
    case 8: v = stat_u8(c, 16); break;
    case 9:
      std::snprintf(out, size_t(size), "%s", p->blood_type < 7 ? kBloodTypes[p->blood_type] : "");
      return;
    default: break;
  }
  std::snprintf(out, size_t(size), "%ld", v);
}

void draw_possessed_creature_info(int32_t x, int32_t y, const Thing* thing) {
  draw_gui_sprite(x, y, panel_sprite(458));
  if (!thing || !person_of(*thing)) return;
  const int32_t m = creature_max_health(*thing);
  // Health below zero or above the maximum is pulled into range, so the bar cannot leave its
  // frame.
  const int32_t h = std::clamp<int32_t>(thing->health, 0, std::max(0, m));
  if (m != 0) {
    // Width of the missing health, in steps of 2 units, drawn leftward from the right end. With 50
    // of 100, -63 * 50 / 100 is -31, so the width is 126 - 62 = 64; full health gives 0 and none
    // gives 126.
    const int32_t w = std::clamp(2 * (-63 * h / m) + 126, 0, 126);
    box(x + 128 - w, y + 4, w, 14);
  }
  char name[64];
  creature_name(*thing, name, sizeof name);
  draw_text_in_window(name, x + 63, y + 2, 120);
}

void menu_draw_side_panel(ActiveMenu& menu) {
  const Thing* c = controlled_creature();
  draw_possessed_creature_info(menu.x + 4, menu.y + 262, c);
  // The creature's sprite goes down before the panel sprite that follows, which is therefore drawn
  // over it where they overlap.
  if (c) draw_gui_sprite(menu.x + 16, menu.y + 200, gui_sprite(creature_possession_row(c->model).panel[1]));
  draw_gui_sprite(menu.x + 4, menu.y + 188, panel_sprite(464));
}

void menu_draw_side_panel_2(ActiveMenu& menu) {
  const Thing* c = controlled_creature();
  draw_possessed_creature_info(menu.x + 4, menu.y + 200, c);
  if (c) draw_gui_sprite(menu.x + 4, menu.y + 196, panel_sprite(creature_possession_row(c->model).panel[2]));
}

// Pages follow each other as 31, 35, 32 and back to 31. A button on a menu of another type does
// nothing.
void gui_next_creature_page(Button& b) {
  const int type = menu_of(b).type;
  for (int i = 0; i < 3; ++i)
    if (kPageOrder[i] == type) {
      open_menu_by_index(kPageOrder[(i + 1) % 3]);
      return;
    }
}

void gui_maint_possession_instances(Button& b) {
  const Thing* c = controlled_creature();
  if (!c) {
    set_button_enabled(b, false);
    return;
  }
  // The page has to be settled from the current instance first, because shown_instance reads the
  // flag to decide which instance this button stands for.
  apply_page_rule(instance_position(*c, person_of(*c)->current_instance));
  const int instance = shown_instance(*c, int(button_number(b)));
  if (instance > 0 && instance < 48 && kInstanceButtons[instance].sprite != 0) {
    b.sprite = int16_t(kInstanceButtons[instance].sprite);
    b.tooltip = kInstanceButtons[instance].tooltip;
  }
  set_button_enabled(b, instance != 0);
}

// Turns to the page holding the given instance. One the creature cannot use counts as position 0
// and brings up the first page.
void update_instance_panel_scroll(int instance) {
  if (const Thing* c = controlled_creature()) apply_page_rule(instance_position(*c, instance));
}

void gui_area_instance_button(Button& b) {
  const Thing* c = controlled_creature();
  const int instance = c ? shown_instance(*c, int(button_number(b))) : 0;
  if (instance == 0) {
    draw_gui_sprite(b.x, b.y, panel_sprite(463));
    // An empty slot gets the whole 32-unit bar filled, and neither key number nor icon.
    box(b.x + 22, b.y + 8, 32, 8);
    return;
  }
  const Person* p = person_of(*c);
  draw_gui_sprite(b.x, b.y, panel_sprite(p->current_instance == instance ? 462 : 463));
  if (!creature_instance_has_reset(*c, instance)) {
    const InstanceInfo& row = instance_info[instance];
    // The time to count against depends on whether the creature is controlled. A reset time of 0
    // draws no bar, which also keeps the division below from dividing by zero.
    const int32_t r = (c->flags & kThingControlled) ? row.reset_time_possessed : row.reset_time;
    if (r > 0) {
      const int32_t e = std::min<int32_t>(r, int32_t(game.game_turn - p->instance_last_used[instance]));
      // The bar shrinks as turns pass since the last use, keeping its right end at 54. After 50 of
      // 100 turns it is (16 - 8) * 2 = 16 units wide; at the full time it is 0.
      const int32_t w = std::clamp((16 - e * 16 / r) * 2, 0, 32);
      box(b.x + 54 - w, b.y + 8, w, 8);
    }
  }
  char key[8];
  // Keys count from 1, and the tenth button shows 0.
  std::snprintf(key, sizeof key, "%d", (int(button_number(b)) + 1) % 10);
  draw_text_block((b.x + 52) / std::max(1, gui_units_per_pixel()), (b.y + 9) / std::max(1, gui_units_per_pixel()), key);
  // A spell the creature already carries cannot be cast again: its icon shows it.
  const InstanceInfo& row = instance_info[instance];
  const bool spell_on = row.callback == instance_callbacks::instance_cast_spell && creature_spell_slot(*c, row.params[0]) >= 0;
  draw_gui_sprite(b.x - 4, b.y - 8, panel_sprite(spell_on ? b.sprite + 1 : b.sprite));
}

void gui_area_creature_anger(Button& b) {
  draw_gui_sprite(b.x, b.y, panel_sprite(b.sprite));
  const Thing* c = controlled_creature();
  if (!c || creature_max_health(*c) == 0) return;
  int reason = 0, s = 0;
  get_creature_anger_reason_strength(*c, reason, s);
  // Strength moves the marker right by up to 36 units and picks one of five sprites. At 128 the
  // shift is 6128 / 256 = 23 and the sprite 468 + 2 = 470; at 256 both are at their limits, 36 and
  // 472.
  const int32_t d = std::clamp((s * 48 - 16) / 256, 0, 36);
  draw_gui_sprite(b.x - 12 + d, b.y - 22, panel_sprite(468 + std::min(4, s * 5 / 256)));
}

void gui_area_experience_level(Button& b) {
  const Thing* c = controlled_creature();
  if (!c || creature_max_health(*c) == 0) return;
  draw_gui_sprite(b.x, b.y, panel_sprite(b.sprite));
  const Person* p = person_of(*c);
  // Capped to index the per-level table; the number drawn at the end uses the uncapped level.
  const int level = std::min<int>(p->experience_level, 9);
  // The table's value is multiplied by 256 to match the stored experience, in 64 bits so that the
  // product cannot overflow.
  const int64_t need = int64_t(game.creature_stats[c->model < kCreatureKinds ? c->model : 0].experience_for_level[level]) * 256;
  if (need != 0) {
    const int64_t points = std::min<int64_t>(p->experience, need);
    // Covers the part still to be earned, from the right end: half the needed points leave 2 * -12
    // + 48 = 24 units.
    box(b.x + 52 - int32_t(std::clamp<int64_t>(2 * (-24 * points / need) + 48, 0, 48)), b.y + 4,
        int32_t(std::clamp<int64_t>(2 * (-24 * points / need) + 48, 0, 48)), 16);
  }
  char text[16];
  // Levels are stored from 0 and shown from 1.
  std::snprintf(text, sizeof text, "%ld", long(p->experience_level) + 1);
  draw_button_text(b, text);
}

void gui_area_text_box(Button& b) {
  draw_gui_sprite(b.x, b.y, panel_sprite(459));
  // The label icon stands whether or not there is a creature to give the value.
  draw_gui_sprite(b.x - 6, b.y - 12, panel_sprite(b.sprite));
  const Thing* c = controlled_creature();
  if (!c) return;
  char text[32];
  creature_value_text(*c, int(button_number(b)), text, sizeof text);
  draw_button_text(b, text);
}

// Only sets the player's instance; the pages themselves are closed by close_creature_query_panel.
void end_creature_query(int player) {
  if (Player* p = player_get(player)) set_player_instance(*p, 10, 0);
}

void close_creature_query_panel() {
  for (int t : kPageOrder)
    if (menu_is_open(t)) close_menu_by_type(t);
}
