#pragma once
// STAND-INS for the pointer sprite and the hand, until they are built: the pointer
// keeps whatever sprite it has and the hand draws nothing.
void update_pointer_sprite();
void hide_pointer_sprite();
void draw_hand();
