// The credits scroller and the two picture screens (full moon, date greeting).
#include "gui/frontend_credits.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "gui/FRONTEND.h"
#include "gui/frontend_widgets.h"
#include "gui/text_output.h"
#include "core/report_error.h"
#include "kernel/SETUP.h"
#include "platform/Kydata.h"
#include "core/key_bindings.h"
#include "platform/Kypal.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

// Runs the scrolling credits and a picture screen that shows either a random text or a date
// greeting. For the credits, the enter call puts the text below the screen, the input call picks
// the frame's speed, and the draw call moves the text and notes when nothing is left to see; the
// next input call then returns to the main menu. The picture screen loads its own font on
// entering, draws with it and frees it on leaving, so its calls must come in that order.
int32_t credits_position = 0;
bool credits_ended = false;
uint8_t* story_font_table = nullptr;
uint8_t* story_font_table_end = nullptr;

namespace {

// "*" then a text number: a heading; "+" a line drawn without its mark. The credits
// name roles, not persons.
const char* const kCredits[] = {"*", "343", "+Built from a written description", "The realm's diggers",
                                "The keepers of the hoard", "The torch bearers", "*", "941", "+New deep places",
                                "*", "349", "+Everyone who dug", nullptr};
// Pixels the text rises at each draw; a negative value moves it back down.
int32_t credits_speed = 1;
int picture_text = 0;
bool picture_loaded = false;

uint8_t* story_picture = nullptr;
uint8_t* story_data = nullptr;
uint8_t* story_data_end = nullptr;
LoadRecord story_files[] = {
    {"LDATA\\FRONT.RAW", &story_picture, nullptr, 0, 0},
    {"LDATA\\FRONTFT1.TAB", &story_font_table, &story_font_table_end, 0, 0},
    {"LDATA\\FRONTFT1.DAT", &story_data, &story_data_end, 0, 0},
    {"", nullptr, nullptr, 0, 0},
};

}  // namespace

void credits_enter() {
  credits_position = graphics_window.screen_height > 0 ? graphics_window.screen_height : 480;
  credits_ended = false;
  credits_speed = 1;
}

void credits_input() {
  select_front_font(kFontNormal);
  credits_speed = 1;
  const int32_t line = text_line_height();
  if (key_down_in_frame(80 + 128)) credits_speed = line;
  // Going back needs the first entry at or above the top edge. The step is capped at the distance
  // to 0: at position -5 with a line of 20 the speed is -5, and at 0 the text stands still while
  // the key is held.
  if (key_down_in_frame(72 + 128) && credits_position <= 0)
    credits_speed = -std::min<int32_t>(line, -credits_position);
  if (credits_ended) frontend_set_state(kFrontMainMenu);
}

void credits_draw() {
  credits_position -= credits_speed;
  ActiveMenu none{};
  frontend_draw_menu_background(none);
  const int32_t height = graphics_window.screen_height;
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextCentre);
  set_text_window(0, 0, graphics_window.screen_width, height);
  int32_t y = credits_position;
  bool drawn = false;
  for (int i = 0; kCredits[i]; ++i) {
    const char* text = kCredits[i];
    // A heading takes two entries, so the index also steps over the number. The test of the next
    // entry keeps atoi from being given the closing null.
    if (text[0] == '*' && text[1] == 0 && kCredits[i + 1]) {
      select_front_font(kFontNormal);
      text = frontend_text(std::atoi(kCredits[++i]));
    } else {
      select_front_font(kFontHighlight);
      if (text[0] == '+') ++text;
    }
    const int32_t line = text_line_height();
    if (y > -line && y < height) {
      draw_text_block(0, y, text);
      drawn = true;
    }
    y += line + 2;
  }
  draw_state.draw_flags = saved;
  // With no entry inside the window the text has run out at the top. The flag is acted on by the
  // next credits_input, not here.
  if (!drawn) {
    credits_ended = true;
    credits_position = height;
  }
}

void picture_screen_enter() {
  use_install_path_for_files();
  const int failed = KyDataLoadAll(story_files);
  use_plain_file_names();
  picture_loaded = failed == 0;
  if (!picture_loaded) {
    report_error("FRONTEND", __LINE__, "Unable to Load FRONT STORY FILES");
    return;
  }
  const Sprite* first = reinterpret_cast<const Sprite*>(story_font_table);
  KySpriteSetup(first, reinterpret_cast<const Sprite*>(story_font_table_end), story_data, size_t(story_data_end - story_data));
  KyPaletteSet(frontend_palette);
  std::srand(unsigned(std::time(nullptr)));
  // Picks one of the texts 803 to 828; it stays the same until the screen is entered again.
  picture_text = 803 + std::rand() % 26;
}

void picture_screen_leave() {
  // The font goes with the screen: no later text may measure with its freed table.
  if (text_font == reinterpret_cast<const Sprite*>(story_font_table)) set_text_font(nullptr);
  // Clearing the flag afterwards keeps a second leave from freeing the files again.
  if (picture_loaded) KyDataFreeAll(story_files);
  picture_loaded = false;
}

void picture_screen_draw() {
  ActiveMenu none{};
  frontend_draw_menu_background(none);
  set_text_font(reinterpret_cast<const Sprite*>(story_font_table));
  const uint16_t saved = draw_state.draw_flags;
  draw_state.draw_flags = uint16_t((saved & ~(kTextAlignMask | kTextOneColour)) | kTextCentre);
  set_text_window(70, 70, 500, 340);
  if (frontend_state == kFrontFullMoon) {
    draw_text_block(0, 0, frontend_text(picture_text));
  } else if (const char* greeting = get_date_greeting()) {
    // Positions count from the window's top at 70, so the greeting lands at screen row 170 with
    // this text one line above it.
    draw_text_block(0, 170 - 70 - text_line_height(), frontend_text(885));
    draw_text_block(0, 170 - 70, greeting);
  } else {
    frontend_set_state(kFrontIntro);
  }
  draw_state.draw_flags = saved;
  set_text_window(0, 0, graphics_window.screen_width, graphics_window.screen_height);
}
