#pragma once
// STAND-IN for the sound service the GUI calls, until the sound layer is built: the
// call is noted in the sound stand-in's journal (what 4).
void play_non_3d_sample_once(int sample);
