#pragma once
// Graphic frames: the records of data\creature.tab, the table that gives each graphic
// its first record, how a thing's animation is set and how a frame is placed. The
// graphic a thing stores and its frame count are the same in every view; the view
// sets only change what is drawn, so two machines showing different views agree.
#include <cstdint>

struct Thing;

inline constexpr int kGraphicCount = 982;
inline constexpr int kCreatureFrames = 9149;

#pragma pack(push, 1)
struct FrameRecord {
  uint32_t data_offset;  // in creature.rvx
  uint8_t sprite_width;
  uint8_t sprite_height;
  uint8_t box_width;
  uint8_t box_height;
  uint8_t view_kind;  // 0 one view, 2 five views
  uint8_t frame_count;
  uint8_t sprite_x;  // inside the box
  uint8_t sprite_y;
  int16_t anchor_x;
  int16_t anchor_y;
};
#pragma pack(pop)
static_assert(sizeof(FrameRecord) == 16);

// The kit's creature graphics: eleven poses for each creature kind row 1..34, each a
// five-view graphic of one frame, in two runs clear of the object, effect and shot
// graphics.
inline constexpr int kCreaturePoses = 11;
inline constexpr int kCreaturePoseRows = 34;
constexpr int creature_pose_graphic(int row, int pose) {
  const int i = (row - 1) * kCreaturePoses + pose;
  return i < 160 ? 240 + i : 500 + (i - 160);
}
constexpr bool is_creature_pose_graphic(int g) { return (g >= 240 && g < 400) || (g >= 500 && g < 714); }
static_assert(creature_pose_graphic(kCreaturePoseRows, kCreaturePoses - 1) == 713);

// The shape of a graphic in the kit's table: views and frames.
struct GraphicLayout {
  uint8_t view_kind;
  uint8_t frame_count;
};
GraphicLayout graphic_layout(int graphic);
// The graphic's first FrameRecord; 0 for a number outside the table.
uint16_t graphic_first_frame(int graphic);
// Records a graphic occupies: its frame count, five times over for five views.
int graphic_record_count(const GraphicLayout& layout);

// The loaded creature.tab, or none when it is missing or failed its check.
const FrameRecord* frame_record(int frame);
// Checks the loaded table once against the sprite file's size; 0 with a report.
int check_creature_frames(uint32_t sprite_file_size);

// 1 when the angle shows the frame mirrored.
bool angle_mirrors(int32_t angle);
// The five-view index of an angle.
int five_view_index(int32_t angle);

uint8_t graphic_frame_count(int graphic);
// Draw flag kDrawMirror of the display follows the angle; 1 when the frame exists.
int graphic_frame_info(int graphic, int32_t angle, int frame, int32_t& width, int32_t& height, int32_t& x,
                       int32_t& y);
void set_thing_sprite_animation(Thing& thing, int graphic, int speed, int size, int draw_switch, int start_frame,
                                int draw_class);
// The graphic drawn for a stored graphic in the view set in force.
int view_graphic(int graphic);
void use_dungeon_view_graphics();
void use_first_person_graphics();
