#pragma once
// The one text engine of the game and the front end: a text window with a clip
// rectangle, the current sprite font, the platform's draw flags for alignment and
// style, word wrap, tabs and in-text control codes. While the two-byte fonts are
// loaded and two-byte text is allowed, every call takes the two-byte path; callers
// that draw digits switch it off around their call (`dbc_text_allowed`).
#include <cstdint>

struct Sprite;

// Alignment and style flags of the platform's draw-flags word that text reads.
inline constexpr uint16_t kTextLeft = 0x0020;
inline constexpr uint16_t kTextRight = 0x0080;
inline constexpr uint16_t kTextCentre = 0x0100;
inline constexpr uint16_t kTextJustify = 0x0200;
inline constexpr uint16_t kTextOneColour = 0x0040;
inline constexpr uint16_t kTextUnderline = 0x0400;
inline constexpr uint16_t kTextAlignMask = 0x03A0;  // any of these wraps
inline constexpr int kTabSize = 4;

// The break kinds of split_text_token.
enum TextBreak : int {
  kBreakEnd = 1,
  kBreakSpace = 2,
  kBreakTab = 3,
  kBreakNewline = 4,
  kBreakBetweenGlyphs = 5,
  kBreakControl = 6,
};

// Screen pixels.
struct TextWindow {
  int32_t x, y, width;
  int32_t clip_x, clip_y, clip_width, clip_height;
};
extern TextWindow text_window;
extern const Sprite* text_font;  // the current sprite font's table, or null
extern bool dbc_text_allowed;
extern uint8_t dbc_foreground, dbc_shadow;

int set_text_window(int32_t x, int32_t y, int32_t width, int32_t height);
int set_text_origin(int32_t x, int32_t y, int32_t width);
int set_text_clip(int32_t x, int32_t y, int32_t width, int32_t height);
int set_text_font(const Sprite* font);
// The two-byte colours every turn starts from: the game's panel font colours.
void set_default_text_colour();
// The text colour byte (one-colour glyphs and underline).
uint8_t& text_colour();

// True when text takes the two-byte path.
bool dbc_text_active();

int draw_text_block(int32_t x, int32_t y, const char* text);
void draw_text_line(const char* start, const char* end, int32_t x, int32_t y, int32_t space_width);
int32_t get_text_width(const char* text);
int32_t get_text_height(const char* text);
int32_t get_word_width(const char* text);
int32_t text_line_height();
int32_t text_space_width();
int count_wrapped_lines(const char* text, int32_t indent);
// The lines draw_text_block breaks the text into in the text window, with the flags as they are.
int count_text_lines(const char* text);
int split_text_token(const char* text, int32_t* width, const char** next);
