#pragma once
// One complete frame for the local player, chosen by its view type: the isometric
// view, the first-person view through the creature's lens, the front view, the
// parchment map and the fades between them, with the side panel, the GUI, chat
// messages, the hand and the notices drawn over them. Nothing here changes
// synchronised state except the machine-local bytes listed in docs/lockstep.md.
#include <cstdint>

// View types (the player's byte 55).
inline constexpr uint8_t kViewTypeFirstPerson = 1;
inline constexpr uint8_t kViewTypeDungeon = 2;
inline constexpr uint8_t kViewTypeParchment = 3;
inline constexpr uint8_t kViewTypeFront = 5;
inline constexpr uint8_t kViewTypeFadeIn = 6;
inline constexpr uint8_t kViewTypeFadeOut = 7;

struct FrameState {
  int frames_drawn = 0;
  bool map_background_loaded = false;
  int32_t power_cost = 0;  // left by the pointer logic for this frame; 0 none
};
extern FrameState frame_state;

void redraw_display();
void draw_dungeon_view();
void draw_first_person_view();
void draw_frontview();
void draw_lens_view();
void draw_first_person_swipe();

// A non-negative number in the GUI digits, centred on x (units).
void draw_gold_number(int32_t x, int32_t y, int32_t value);
void draw_bonus_countdown();
void draw_room_status_flag(int32_t x, int32_t y, uint16_t room);

// The texts the notices show; exposed for tests.
void format_bonus_countdown(char* out, int size);
int32_t armageddon_timer_value();
// How much of a room's bar is missing, 0..10.
int32_t room_bar_missing(int32_t value, int32_t whole);

// The greeting's crawl while the hidden sequence's counter runs past 6 (nothing at 6 or
// below), and the hidden greeting screen, which draws nothing while its state is 0.
void draw_greeting(int counter, const char* text);
void draw_hidden_greeting();

void add_chat_message(int player);
void expire_chat_messages();

// After a game is loaded or received: the map picture is loaded again when next shown.
void clear_renderer_load_state();

// 1 when the local player's view window is at most 320 pixels wide.
int engine_window_is_narrow();
