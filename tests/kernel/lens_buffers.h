#pragma once
// A running game at 640 x 480 holds its lens buffers, and loading a game frees them and sets
// them up again (the header's lens bit follows). A test comparing a game's bytes before and
// after a load starts from that state, whatever screen mode and memory an earlier test left.
#include "kernel/SETUP.h"
#include "platform/Sddsdk.h"
#include "render/eyelens.h"

inline void set_up_lens_buffers() {
  draw_state.mode_index = MODE_640_480_8;
  memory_class = 16;
  eyelens_free_memory();
  eyelens_alloc_memory();
}
