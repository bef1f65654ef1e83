/*
 * Each function only passes its own name to note_frame_call and keeps no state here.
 */
#include "render/standin_pointer.h"

#include "gui/standin_frame_gui.h"
#include "gui/ingame_gui.h"

void update_pointer_sprite() { note_frame_call("update_pointer_sprite"); }
void hide_pointer_sprite() { note_frame_call("hide_pointer_sprite"); }
void draw_hand() { note_frame_call("draw_hand"); }
