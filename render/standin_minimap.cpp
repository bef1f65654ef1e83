/*
 * Notes each overlay call by name, ignoring its arguments and drawing nothing.
 */
#include "render/standin_minimap.h"

#include "gui/standin_frame_gui.h"

void draw_minimap_things(int32_t) { note_frame_call("draw_minimap_things"); }
void draw_minimap_compass(int32_t, int32_t) { note_frame_call("draw_minimap_compass"); }
