#pragma once
// The in-game GUI's legible art for the demo: the GUI and panel sprite sets drawn as
// stone plates and framed, lettered buttons at the sizes the in-game menus show them,
// the pointer sets as arrows, and English names for the tool buttons' tooltips.
#include <string>
#include <vector>

#include "tools/datakit/sprite_encoder.h"

namespace datakit {

inline constexpr int kGuiSetSprites = 214;
inline constexpr int kPanelSetSprites = 520;

// The lines a button's label shows in a width x height face, in the first way that shows
// every word whole: each word on a line in the large face (5 x 7 on a 6-unit advance),
// then in the small one (3 x 5 on 4); a long word over two lines in the large face, then
// over as many as fit in the small one. A name too long for all of these is cut to the
// large face's width, a word a line.
struct LabelLines {
  std::vector<std::string> lines;
  bool small = false;
};
LabelLines label_lines(const std::string& text, int width, int height);
// The same for the low mode's art, in every unit of width x height (its lit edge left
// out): each word whole on a line in the large face, then in the small one, then a word
// over two small lines; otherwise the name's first letters in the small face, a single
// word's over every line, one word's a line when there are several.
LabelLines low_label_lines(const std::string& text, int width, int height);

// The sets of the high mode (high) or of the low mode (half the size: drawn at the high
// size and halved, its labels drawn for that size).
std::vector<Bitmap> legible_gui_set(bool high);
std::vector<Bitmap> legible_panel_set(bool high);
// The pointers in play, each with its point where the game puts the hot spot: the
// hand's arrows, the building tools' pins, the powers' rings.
inline constexpr int kPlayPointers = 160;
std::vector<Bitmap> legible_play_pointers();
// The panel font of the high mode (12 x 16 cells) or the low one (6 x 8): sprite 0
// empty, then the characters 32 to 255 in pale letters with a dark shadow.
std::vector<Bitmap> legible_panel_font(bool high);
// The 64 x 64 dark stone behind the GUI's boxes and dialogs, as palette bytes.
std::vector<uint8_t> legible_box_texture();
// "Name: what it does" for the tooltip text of a room, power, trap or door button, or null.
const char* tool_tooltip_text(int number);
// A room kind's name, or "Name: what it does", for the text numbers the room table gives
// the kind's name and help; null for any other number.
const char* room_text(int number);

}  // namespace datakit
