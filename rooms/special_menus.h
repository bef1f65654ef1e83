#pragma once
// The callbacks of the two list menus the resurrect and transfer boxes open for the
// local player (menu types 28 and 29). Each row button's index is its row 0..5; the
// scroll buttons' index is 1 for up and another value for down. A chosen row goes out
// as packet action 95 or 96; nothing here changes game state.
struct Button;

// The menu types of the query box and of the two list menus.
inline constexpr int kQueryMenu = 27;
inline constexpr int kResurrectMenu = 28;
inline constexpr int kTransferMenu = 29;

void draw_resurrect_entry(Button& button);
void resurrect_scroll_up(Button& button);
void resurrect_scroll_down(Button& button);
void maint_resurrect_scroll(Button& button);
void click_resurrect_entry(Button& button);
void maint_resurrect_entry(Button& button);
void draw_transfer_entry(Button& button);
void transfer_scroll_up(Button& button);
void transfer_scroll_down(Button& button);
void maint_transfer_scroll(Button& button);
void click_transfer_entry(Button& button);
void maint_transfer_entry(Button& button);

// The dead-list entry {kind, level} shown at list position p, or false past the list.
bool resurrect_list_entry(int player, int p, int* kind, int* level);
// A row's two texts: the kind's name on the left, its level (0-based) shown from 1 on
// the right.
void creature_list_row_texts(int kind, int level, char* left, char* right, int size);
// The creature index shown at list position p (its creature list followed p steps), or 0.
int transfer_list_creature(int player, int p);
