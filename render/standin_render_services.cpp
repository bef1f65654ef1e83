#include "render/standin_render_services.h"

#include <cstring>

#include "kernel/STRUCTS.h"
#include "kernel/angles.h"
#include "kernel/random.h"
#include "kernel/report_error.h"

void set_player_palette_normal(Player& player) {}
void update_palette_tint(Player& player) {}
void expire_chat_messages() {}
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
