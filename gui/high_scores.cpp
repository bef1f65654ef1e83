/*
 * Keeps the table of the ten best scores, from reading and checking its file to naming a new entry
 * and drawing the screen. The table has to be loaded before a score is inserted, because the
 * insertion compares against its sorted entries. high_score_naming ties the rest together: an
 * insertion sets it, typed keys then fill high_score_name, the table shows that buffer in the
 * entry's place, and the OK button stays disabled. Enter copies the name into the table, clears
 * the index and saves the file. The level from the continue file is also read here, once until
 * forgotten.
 */
#include "gui/high_scores.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/key_bindings.h"
#include "gui/FRONTEND.h"
#include "gui/NEWGUI.h"
#include "gui/frontend_widgets.h"
#include "gui/level_list.h"
#include "gui/text_output.h"
#include "host/clock.h"
#include "core/GameStructure.h"
#include "core/install_config.h"
#include "core/program_state.h"
#include "core/replace_file.h"
#include "kernel/saved_games.h"
#include "platform/Kyfile.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "core/STRUCTS.h"
#include "rooms/DUNGEON.h"
#include "core/records/dungeon_record.h"

// Has the same layout as the file, so it is loaded and saved as one block of bytes.
HighScore high_scores[kHighScores];
int high_score_naming = -1;
// The name being typed stays here, apart from the table, until Enter.
char high_score_name[64];
int high_score_name_length = 0;

namespace {

constexpr const char* kFileName = "DATA\\HISCORES.DAT";
// Set by the first attempt to read the continue file, whether or not it gave a level.
bool continue_read = false;

// Builds the value byte by byte, so p needs no alignment.
int32_t le32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

}  // namespace

// The size is tested first, so for any other size the bytes are not looked at; load_high_scores
// relies on this.
const char* check_high_scores(const uint8_t* bytes, int64_t size) {
  if (size != kHighScoreBytes) return "not 720 bytes";
  for (int i = 0; i < kHighScores; ++i) {
    const uint8_t* e = bytes + i * 72;
    // The name follows the 4-byte score. It needs its zero because it is later printed as a C
    // string.
    if (std::memchr(e + 4, 0, 64) == nullptr) return "a name without its end";
    // Equal neighbours are accepted. A rising score is refused because insert_high_score depends
    // on the order.
    if (i > 0 && le32(e) > le32(e - 72)) return "scores out of order";
  }
  return nullptr;
}

void default_high_scores() {
  for (int i = 0; i < kHighScores; ++i) {
    high_scores[i] = HighScore{};
    // Gives 1000 down to 100, with levels 10 down to 1, which meets the order check.
    high_scores[i].score = 1000 - 100 * i;
    std::snprintf(high_scores[i].name, sizeof high_scores[i].name, "Halvard");
    high_scores[i].level = 10 - i;
  }
}

bool save_high_scores() { return replace_file(kFileName, high_scores, kHighScoreBytes); }

void load_high_scores() {
  uint8_t bytes[kHighScoreBytes + 1];
  const int32_t size = KyFileSize(kFileName);
  // The bytes reach the table after the size, the read and the contents have all passed, so a bad
  // file cannot leave it half filled.
  if (size == kHighScoreBytes && KyFileLoad(kFileName, bytes, sizeof bytes) == kHighScoreBytes &&
      !check_high_scores(bytes, size)) {
    std::memcpy(high_scores, bytes, kHighScoreBytes);
    return;
  }
  // A negative size means there is no file to report or keep, and the defaults are simply written.
  if (size >= 0) {
    // An oversized file is not read into the buffer; its size alone is enough for
    // check_high_scores to name the fault.
    const int32_t got = size > 0 && size <= kHighScoreBytes ? KyFileLoad(kFileName, bytes, sizeof bytes) : size;
    const char* fault = check_high_scores(bytes, got);
    // Must come before save_high_scores below, which writes under the same file name. The second
    // text is for a file whose contents pass now although the first attempt failed.
    keep_refused_file(kFileName, fault ? fault : "cannot be read");
  }
  default_high_scores();
  save_high_scores();
}

int insert_high_score(int32_t score, int32_t level) {
  // A score equal to the tenth does not get in.
  if (score <= high_scores[kHighScores - 1].score) return -1;
  int place = kHighScores - 1;
  // Moves lower scores down one place, dropping the tenth. In the default table 850 stops below
  // 900 and takes index 2; a tie goes below the older entry.
  while (place > 0 && high_scores[place - 1].score < score) {
    high_scores[place] = high_scores[place - 1];
    --place;
  }
  high_scores[place] = HighScore{};
  high_scores[place].score = score;
  high_scores[place].level = level;
  // Starts the naming with an empty buffer. Nothing is written to the file until Enter.
  high_score_naming = place;
  std::memset(high_score_name, 0, sizeof high_score_name);
  high_score_name_length = 0;
  return place;
}

void insert_pending_score() {
  Dungeon* d = dungeon_get(local_player_number);
  if (!d || !d->won) return;
  // Cleared before inserting, so that entering the screen again does not add the same score twice.
  d->won = 0;
  // The level stored is one below the continue level: with a continue level of 6 the entry shows
  // 5.
  insert_high_score(d->final_score, int32_t(continue_level()) - 1);
}

void high_score_key(int key, bool shift) {
  if (high_score_naming < 0 || key <= 0 || key >= 128) return;
  // Backspace and Enter are handled before the length test, so they still work when the name is
  // full.
  if (key == scan::kBackspace) {
    if (high_score_name_length > 0) high_score_name[--high_score_name_length] = '\0';
    return;
  }
  if (key == scan::kEnter) {
    // Both arrays are 64 bytes. An empty name is accepted as it is.
    std::memcpy(high_scores[high_score_naming].name, high_score_name, sizeof high_score_name);
    high_scores[high_score_naming].name[63] = '\0';
    high_score_naming = -1;
    save_high_scores();
    return;
  }
  if (high_score_name_length >= kHighScoreNameChars) return;
  const char c = keyboard_character(uint8_t(key), shift);
  if (c == 0) return;
  // Measured in the font draw_table uses, so the 300-pixel limit matches what is shown.
  select_front_font(kFontNormal);
  const char glyph[2] = {c, 0};
  const int32_t glyph_width = get_text_width(glyph);
  // Refuses characters at most one pixel wide, and any that would bring the name to 300 pixels or
  // more.
  if (glyph_width <= 1 || get_text_width(high_score_name) + glyph_width >= 300) return;
  high_score_name[high_score_name_length++] = c;
  high_score_name[high_score_name_length] = '\0';
}

void high_score_name_input() {
  // Returns before take_typed_key, so no key is taken here unless a name is being entered.
  if (high_score_naming < 0) return;
  const TypedKey typed = take_typed_key();
  high_score_key(typed.code, typed.shifted);
}

// --- the screen ----------------------------------------------------------------------------

namespace {

// Draws a number in a column `cells` digits wide. The text window is left on that column;
// draw_table resets it after the last row.
void draw_digits(int32_t value, int32_t x, int32_t y, int cells, int32_t digit_width, bool right_aligned) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | (right_aligned ? kTextRight : kTextLeft));
  set_text_window(x, y, cells * digit_width, text_line_height());
  draw_text_block(0, 0, text);
  draw_state.draw_flags = saved;
}

void draw_table(Button& b) {
  draw_list_frame(b.x, b.y, 12, false, false);
  select_front_font(kFontNormal);
  const Sprite* top = front_sprite(25);
  // The columns start after the frame's left piece and the rows below its top piece, so they
  // follow the sprites' sizes.
  const int32_t left = b.x + (top ? top->width : 0);
  int32_t y = b.y + (top ? top->height : 0) + 3;
  const int32_t digit = std::max<int32_t>(1, get_text_width("0"));
  const bool blink = (host::clock_ms() / 200) & 1;
  for (int i = 0; i < kHighScores; ++i, y += text_line_height()) {
    int32_t x = left;
    draw_digits(i + 1, x, y, 2, digit, true);
    // With digits 8 pixels wide, the score starts 28 pixels from the left, the level 72 and the
    // name 100.
    x += 2 * digit + 12;
    draw_digits(high_scores[i].score, x, y, 4, digit, true);
    x += 4 * digit + 12;
    draw_digits(high_scores[i].level, x, y, 2, digit, true);
    x += 2 * digit + 12;
    char name[72];
    // The entry being named shows the typing buffer, as its name in the table is still empty.
    if (i == high_score_naming)
      std::snprintf(name, sizeof name, "%s%s", high_score_name, blink ? "_" : "");
    else
      std::snprintf(name, sizeof name, "%s", high_scores[i].name);
    const uint16_t saved = draw_state.draw_flags;
    draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextLeft);
    set_text_window(x, y, b.x + b.width - x, text_line_height());
    draw_text_block(0, 0, name);
    draw_state.draw_flags = saved;
  }
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}

// Checked again at each maintain call, so the button comes back once Enter has ended the naming.
void ok_maintain(Button& b) {
  if (high_score_naming < 0)
    b.flags |= kButtonEnabled;
  else
    b.flags &= uint8_t(~kButtonEnabled);
}

}  // namespace

void high_scores_done(Button&) {
  const bool listed = level_is_in_level_list(int32_t(game.level_campaign.current_level));
  // The campaign map follows only when the level is not in the level list and the player did not
  // come through the main menu.
  frontend_set_state(listed || came_through_main_menu ? kFrontMainMenu : kFrontCampaignMap);
}

void install_high_score_menu() {
  // Static, because menu_list keeps a pointer to the menu, and the menu one to its rows, after
  // this function returns.
  static ButtonInit rows[4] = {};
  static MenuDefinition menu{};
  rows[0] = centred_panel(30, 496, 46, frontend_draw_large_button, 7);
  rows[1] = centred_panel(97, 450, 286, draw_table, 0);
  // The table is for display and takes no part in pointer handling.
  rows[1].index = kIndexIgnoresPointer;
  rows[2] = centred_panel(404, 371, 46, frontend_draw_medium_button, 21);
  rows[2].left_click = high_scores_done;
  rows[2].hover = frontend_button_hover;
  rows[2].maintain = ok_maintain;
  // Ends the row list; a new row has to go before it, with the array enlarged.
  rows[3].kind = kButtonListEnd;
  menu.type = 26;
  menu.fade_time = 1;
  menu.buttons = rows;
  menu.width = 640;
  menu.height = 480;
  menu.frame_draw = frontend_draw_menu_background;
  menu_list[26] = &menu;
}

// --- the continue file --------------------------------------------------------------------

void read_continue_header() {
  if (continue_read) return;
  // Set before reading, so a failed read is not tried again until forget_continue_header.
  continue_read = true;
  const int32_t level = read_continue_level();
  // A result of 0 or less leaves the current level as it was.
  if (level > 0) continue_level() = uint8_t(level);
}

void forget_continue_header() { continue_read = false; }
