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
void set_player_palette_normal(Player& player) {}
void update_palette_tint(Player& player) {}
void expire_chat_messages() {}
void update_camera(Camera& camera) {
  camera.yaw = (camera.yaw + camera.rotation_velocity) & 2047;
  const int64_t s = angle_sin(camera.yaw);
  const int64_t c = angle_cos(camera.yaw);
  // Forward is (sin, -cos) of the yaw and a negative velocity moves forward; right is
  // (cos, sin).
  const int64_t dx = (s * -camera.forward_velocity + c * camera.sideways_velocity) >> 16;
  const int64_t dy = (c * camera.forward_velocity + s * camera.sideways_velocity) >> 16;
  camera.x = static_cast<uint16_t>(camera.x + dx);
  camera.y = static_cast<uint16_t>(camera.y + dy);
  if (!camera.rotation_input) camera.rotation_velocity /= 2;
  if (!camera.sideways_input) camera.sideways_velocity /= 2;
  if (!camera.forward_input) camera.forward_velocity /= 2;
  camera.rotation_input = 0;
  camera.sideways_input = 0;
  camera.forward_input = 0;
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
