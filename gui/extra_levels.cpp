/*
 * Finds additional levels in the text files of the install's LEVELS directory, keeps them in one
 * list and offers that list on a menu screen. load_extra_levels has to run first: it empties the
 * list, parses each file into it and then reads the table of completed levels. The screen's
 * callbacks share that list and the scroll position; a row's content number plus the scroll gives
 * its entry. Clicking a row stores the level number and name for the game and switches to the
 * level start state.
 */
#include "gui/extra_levels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/FRONTEND.h"
#include "gui/NEWGUI.h"
#include "gui/frontend_widgets.h"
#include "gui/text_output.h"
#include "host/files.h"
#include "core/GameStructure.h"
#include "core/install_config.h"
#include "core/replace_file.h"
#include "core/report_error.h"
#include "platform/Kyfile.h"
#include "platform/Sddsdk.h"

std::vector<ExtraLevel> extra_levels;
int extra_levels_scroll = 0;
// Indexed by level number, not by place in the list, so the marks stay valid when files are added
// or removed.
uint8_t extra_levels_completed[kExtraLevelTable];

namespace {

constexpr const char* kCompletionFile = "SAVE\\XLVCOMP.DAT";
constexpr int kMaxLifBytes = 65535;
constexpr int kExtraRows = 7;  // the list's rows on the screen

void report(int line, const char* format, const char* name) {
  char message[400];
  std::snprintf(message, sizeof message, format, name);
  report_error("EXTRALEVELS", line, message);
}

bool digit(uint8_t c) { return c >= '0' && c <= '9'; }
bool separator(uint8_t c) { return c == ' ' || c == ',' || c == ';' || c == ':'; }

// A table of another length is read as far as it goes, and no further than 1024 bytes.
void read_completion_table() {
  // Zeroed first, so that a missing file, or the part a short file doesn't reach, reads as not
  // completed.
  std::memset(extra_levels_completed, 0, sizeof extra_levels_completed);
  const KyFileHandle handle = KyFileOpen(kCompletionFile, 2);
  if (handle == -1) return;
  const int32_t got = KyFileRead(handle, extra_levels_completed, kExtraLevelTable);
  KyFileClose(handle);
  // A failed read may have left part of the buffer written, so the table is emptied again.
  if (got < 0) std::memset(extra_levels_completed, 0, sizeof extra_levels_completed);
}

}  // namespace

// Reads entries of a number, separators and a name up to the end of the line: "205, The Keep"
// gives level 205 and "The Keep". Text before the first digit is skipped. Entries are appended to
// extra_levels, so several files add up, and the result counts only those from this call.
int parse_extra_level_text(const uint8_t* text, int64_t size, const char* file) {
  int added = 0;
  int64_t i = 0;
  while (true) {
    while (i < size && !digit(text[i])) ++i;
    if (i >= size) break;
    int64_t number = 0;
    while (i < size && digit(text[i])) {
      // Digits after the ninth are read but ignored. The largest possible number is 999999999,
      // which still fits the int32_t it is stored in.
      if (number < 100000000) number = number * 10 + (text[i] - '0');
      ++i;
    }
    while (i < size && separator(text[i])) ++i;
    if (i >= size) {
      report(__LINE__, "Parse of file, %s, failed", file);
      break;
    }
    const int64_t start = i;
    while (i < size && text[i] != '\n') ++i;
    int64_t length = i - start;
    // A carriage return ends the name, so files with Windows line ends don't carry it into the
    // list.
    if (const void* cr = std::memchr(text + start, '\r', size_t(length)))
      length = static_cast<const uint8_t*>(cr) - (text + start);
    if (number == 0) continue;  // a zero number is passed over, the parse goes on
    if (length > kExtraLevelNameChars) {
      const std::string name(reinterpret_cast<const char*>(text + start), size_t(length));
      char message[64];
      // The doubled percent sign leaves a %s in the message, which report then fills with the
      // name.
      std::snprintf(message, sizeof message, "Level name, %%s, too long (max %d)", kExtraLevelNameChars);
      report(__LINE__, message, name.c_str());
      continue;
    }
    if (extra_levels.size() >= size_t(kExtraLevelTable)) {
      report(__LINE__, "Too many extra levels, %s and after are not read", file);
      break;
    }
    // Zeroed because memcpy adds no terminator and the name is later read as a C string.
    ExtraLevel e{};
    std::memcpy(e.name, text + start, size_t(length));
    e.level = int32_t(number);
    extra_levels.push_back(e);
    ++added;
  }
  return added;
}

// A file that is too big or can't be read is reported and skipped, and the others still load.
void load_extra_levels() {
  extra_levels.clear();
  extra_levels_scroll = 0;
  char dir[kInstallPathChars + 16];
  std::snprintf(dir, sizeof dir, "%s\\LEVELS", install_path);
  for (const host::DirEntry& entry : host::list_directory(dir, "*.LIF")) {
    if (entry.directory) continue;
    char path[kInstallPathChars + 300];
    std::snprintf(path, sizeof path, "%s\\%s", dir, entry.name.c_str());
    const int32_t size = KyFileSize(path);
    if (size < 0 || size > kMaxLifBytes) {
      report(__LINE__, "File, '%s', too long (Max 65535)", entry.name.c_str());
      continue;
    }
    // The extra byte keeps the buffer from being empty for a file of size 0.
    std::vector<uint8_t> text(size_t(size) + 1, 0);
    if (size > 0 && KyFileLoad(path, text.data(), uint32_t(size)) != size) {
      report(__LINE__, "Unable to read file, '%s'", entry.name.c_str());
      continue;
    }
    parse_extra_level_text(text.data(), size, entry.name.c_str());
  }
  read_completion_table();
}

// The completion marks are kept; only the list and its scroll position go.
void free_extra_levels() {
  extra_levels.clear();
  extra_levels_scroll = 0;
}

// With duplicate level numbers the first one loaded wins. A null text makes this a plain test for
// existence, and a short buffer gets a cut name.
int get_extra_level_name(uint32_t level, char* text, int size) {
  for (const ExtraLevel& e : extra_levels)
    if (uint32_t(e.level) == level) {
      if (text && size > 0) std::snprintf(text, size_t(size), "%s", e.name);
      return 1;
    }
  return 0;
}

int extra_level_exists(uint32_t level) { return get_extra_level_name(level, nullptr, 0); }

char level_name_text[64];

// The result points to a static buffer that the next call overwrites, so a caller that needs it
// longer must copy it.
const char* extra_level_name(uint32_t level) {
  static char name[kExtraLevelNameChars + 1];
  if (!get_extra_level_name(level, name, sizeof name)) name[0] = '\0';
  return name;
}

// Numbers outside the table are ignored. The whole table is written out at once, so a mark doesn't
// wait for the game to end.
void mark_extra_level_completed(uint32_t level) {
  if (level >= uint32_t(kExtraLevelTable)) return;
  extra_levels_completed[level] = 1;
  replace_file(kCompletionFile, extra_levels_completed, kExtraLevelTable);
}

void clamp_extra_levels_scroll() {
  extra_levels_scroll = std::clamp(extra_levels_scroll, 0, last_first_row(int(extra_levels.size())));
}

// --- the screen ----------------------------------------------------------------------------

namespace {

constexpr int kContentRow = 80;  // 80..86
constexpr int kContentUp = 87, kContentDown = 88;

// With the list scrolled by 4, the row with content 83 shows entry 4 + 83 - 80 = 7.
int entry_of(const Button& b) { return extra_levels_scroll + content_of(b) - kContentRow; }
void set_enabled(Button& b, bool on) {
  if (on)
    b.flags |= kButtonEnabled;
  else
    b.flags &= uint8_t(~kButtonEnabled);
}

void row_maintain(Button& b) { set_enabled(b, entry_of(b) < int(extra_levels.size())); }
void row_draw(Button& b) {
  const int n = entry_of(b);
  if (n >= int(extra_levels.size())) return;
  const ExtraLevel& e = extra_levels[size_t(n)];
  // Level numbers can be far larger than the table, so the range is tested before the lookup; such
  // levels never show as completed.
  const bool won = e.level >= 0 && e.level < kExtraLevelTable && extra_levels_completed[e.level];
  select_front_font(frontend_hovered_last == content_of(b) ? kFontHighlight : won ? kFontGreyed : kFontNormal);
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextLeft);
  // The button is 14 high and the rows lie 22 apart, so the added 8 lets the text use the full
  // distance.
  set_text_window(b.x, b.y, b.width, b.height + 8);
  draw_text_block(4, 0, e.name);
  draw_state.draw_flags = saved;
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}
void row_click(Button& b) {
  const int n = entry_of(b);
  if (n >= int(extra_levels.size())) return;
  // Number, flag and name are all set before the state changes, so that they are ready for
  // whatever the new state reads.
  game.header.next_level = uint32_t(extra_levels[size_t(n)].level);
  game.header.flags14 |= kExtraLevelGame;
  std::snprintf(level_name_text, sizeof level_name_text, "%s", extra_levels[size_t(n)].name);
  frontend_set_state(kFrontStartLevel);
}
void up_maintain(Button& b) { set_enabled(b, extra_levels_scroll > 0); }
void down_maintain(Button& b) { set_enabled(b, extra_levels_scroll < last_first_row(int(extra_levels.size()))); }
void up(Button&) {
  if (extra_levels_scroll > 0) --extra_levels_scroll;
}
void down(Button&) {
  if (extra_levels_scroll < last_first_row(int(extra_levels.size()))) ++extra_levels_scroll;
}
void frame_draw(Button& b) {
  draw_label_plate(b.x, b.y - 36);
  draw_list_frame(b.x, b.y, 7, true, false);
  draw_caption_plate(b.x + 100, b.y - 34, 250, frontend_text(407), kFontNormal);
  draw_scroll_knob(b.x + 450, b.y + 24, 140, extra_levels_scroll, int(extra_levels.size()));
}

// The content pointer carries a plain number and must not be dereferenced. Only rows with a click
// handler get the hover callback.
ButtonInit row(int16_t x, int16_t y, uint16_t w, uint16_t h, int content, ButtonCallback draw, ButtonCallback click,
               ButtonCallback maintain, uint8_t kind = kButtonNormal) {
  ButtonInit b{};
  b.kind = kind;
  b.x = b.hit_x = x;
  b.y = b.hit_y = y;
  b.width = w;
  b.height = h;
  b.draw = draw;
  b.left_click = click;
  b.hover = click ? frontend_button_hover : nullptr;
  b.maintain = maintain;
  b.tooltip = kNoTooltip;
  b.content = reinterpret_cast<void*>(intptr_t(content));
  return b;
}

}  // namespace

// Both objects are static because menu_list keeps a pointer to the menu, and the menu one to the
// rows. Clearing the rows first lets this run again without adding the buttons twice.
void install_extra_levels_menu() {
  static std::vector<ButtonInit> rows;
  static MenuDefinition menu{};
  rows.clear();
  rows.push_back(row(kCentred, 30, 496, 46, 2, frontend_draw_large_button, nullptr, nullptr));
  rows.push_back(row(82, 150, 450, 180, 0, frame_draw, nullptr, nullptr));
  // The frame covers the same area as the rows, so it must not take the pointer from them.
  rows.back().index = kIndexIgnoresPointer;
  rows.push_back(row(532, 149, 24, 24, kContentUp, frontend_draw_scroll_up, up, up_maintain, kButtonRepeat));
  rows.push_back(row(532, 317, 24, 24, kContentDown, frontend_draw_scroll_down, down, down_maintain, kButtonRepeat));
  for (int r = 0; r < kExtraRows; ++r)
    rows.push_back(row(95, int16_t(167 + 22 * r), 424, 14, kContentRow + r, row_draw, row_click, row_maintain));
  ButtonInit back = row(kCentred, 404, 371, 46, 11, frontend_draw_medium_button, frontend_button_set_state, nullptr);
  // The state this button leads to is passed in max.
  back.max = kFrontMainMenu;
  rows.push_back(back);
  ButtonInit end{};
  end.kind = kButtonListEnd;
  rows.push_back(end);
  menu.type = 40;
  menu.fade_time = 1;
  // Taken only after the last push_back, since a growing vector may move its elements.
  menu.buttons = rows.data();
  menu.width = 640;
  menu.height = 480;
  menu.frame_draw = frontend_draw_menu_background;
  menu_list[40] = &menu;
}
