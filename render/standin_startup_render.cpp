#include "render/standin_startup_render.h"

#include <cstdio>
#include <cstring>

#include "kernel/GameStructure.h"
#include "kernel/SETUP.h"
#include "kernel/STRUCTS.h"
#include "render/ENGINE3.h"
#include "render/front_view.h"
#include "kernel/program_state.h"
#include "platform/Kyfile.h"
#include "platform/Kymem.h"
#include "platform/Kypal.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

StandinStartupRender standin_startup_render;

void eyelens_alloc_memory() { ++standin_startup_render.lens_allocations; }


// The local player's current camera through the engine of its view; other views
// (the parchment map) keep the plain picture.
void redraw_display() {
  ++standin_startup_render.frames_drawn;
  const Player* local = player_get(local_player_number);
  if (local == nullptr || local->current_camera >= 4) return;
  const Camera& camera = local->cameras[local->current_camera];
  if (camera.view_mode == kViewFirstPerson || camera.view_mode == kViewIsometric) render_3d_view(camera);
  else if (camera.view_mode == kViewFront) draw_map_view(camera);
}

