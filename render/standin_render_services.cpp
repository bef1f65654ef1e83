#include "render/standin_render_services.h"

#include <cstring>

#include "kernel/STRUCTS.h"
#include "kernel/angles.h"
#include "kernel/random.h"
#include "kernel/report_error.h"

bool lights_on = true;

void light_set_position(uint16_t light, const Coord3d& pos) {}
void light_set_minimum_size(uint16_t light, int size, int cache_value) {}

void relight_area(int x0, int y0, int x1, int y1) {}
void expire_chat_messages() {}
namespace {

int32_t clamp_position(int64_t v) { return static_cast<int32_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v)); }

// A step of d (> 0) forward along heading h in the world views, or back.
void world_step(Camera& camera, int32_t heading, int64_t d, bool back) {
  int64_t dx = (d * angle_sin(heading)) >> 16;
  int64_t dy = (-((d * angle_cos(heading)) >> 8)) >> 8;
  if (back) {
    dx = -dx;
    dy = -dy;
  }
  camera.x = static_cast<uint16_t>(clamp_position(camera.x + dx));
  camera.y = static_cast<uint16_t>(clamp_position(camera.y + dy));
}

// Moves the camera by a forward (negative: forward) or sideways (positive: right)
// velocity as its view mode moves it.
void camera_step(Camera& camera, int32_t velocity, bool sideways) {
  if (velocity == 0) return;
  if (camera.view_mode == 2 || camera.view_mode == 5) {
    const int32_t heading = sideways ? (camera.yaw + 512) & 2047 : camera.yaw;
    const int64_t d = velocity < 0 ? -static_cast<int64_t>(velocity) : velocity;
    // Forward for a negative forward velocity, right for a positive sideways one.
    const bool back = sideways ? velocity < 0 : velocity > 0;
    world_step(camera, heading, d, back);
  } else if (camera.view_mode == 3) {
    if (sideways) camera.x = static_cast<uint16_t>(clamp_position(int64_t{camera.x} + velocity));
    else camera.y = static_cast<uint16_t>(clamp_position(int64_t{camera.y} + velocity));
  }
}

void settle(int32_t& velocity, uint8_t& input) {
  if (input) input = 0;
  else velocity /= 2;
}

}  // namespace

void update_camera(Camera& camera) {
  camera_step(camera, camera.sideways_velocity, true);
  int32_t v = camera.sideways_velocity;
  uint8_t in = camera.sideways_input;
  settle(v, in);
  camera.sideways_velocity = v;
  camera.sideways_input = in;
  camera_step(camera, camera.forward_velocity, false);
  v = camera.forward_velocity;
  in = camera.forward_input;
  settle(v, in);
  camera.forward_velocity = v;
  camera.forward_input = in;
  if (camera.rotation_velocity != 0) camera.yaw = (camera.yaw + camera.rotation_velocity) & 2047;
  v = camera.rotation_velocity;
  in = camera.rotation_input;
  settle(v, in);
  camera.rotation_velocity = v;
  camera.rotation_input = in;
}

uint8_t graphic_frame_count(int graphic) { return static_cast<uint8_t>(1 + (graphic & 7)); }

void set_thing_sprite_animation(Thing& thing, int graphic, int speed, int size, int draw_flag,
                                int start_frame, int draw_kind) {
  thing.graphic = static_cast<uint16_t>(graphic);
  if (speed != -1) thing.anim_speed = static_cast<uint16_t>(speed);
  if (size != -1) thing.sprite_size = static_cast<uint16_t>(size);
  if (draw_flag != 255) {
    thing.draw_flags = static_cast<uint8_t>((thing.draw_flags & ~kDrawOneShot) | (draw_flag ? kDrawOneShot : 0));
  }
  thing.draw_class = static_cast<uint8_t>((thing.draw_class & 0x03) | ((draw_kind & 0x3F) << 2));
  thing.frame_count = graphic_frame_count(graphic);
  int frame = start_frame;
  if (start_frame == 254) frame = thing.frame_count - 1;
  else if (start_frame == 255) frame = static_cast<int>(game_random(thing.frame_count));
  thing.current_frame = static_cast<uint8_t>(frame);
  thing.anim_pos = frame * 256;
}
