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

// The kit's creature graphics: nine poses for each creature kind row 1..34, each a
// five-view graphic, the walk of kWalkFrames frames and the others of one. A pose
// lies on a dungeon-view graphic of the kernel's view pairs (g, g + 1) whose
// first-person twin g + 1 shares its frame records, so both views show the same pose
// with the same frame count; the last lie on graphics that have no twin in either
// table. Every run stays clear of the object, effect, shot, trap, banner, food and
// hand graphics.
inline constexpr int kCreaturePoses = 9;
inline constexpr int kCreaturePoseRows = 34;
inline constexpr int kWalkFrames = 8;
enum CreaturePose {
  kPoseIdle, kPoseWalk, kPoseAttack, kPoseAlert, kPoseHurt, kPoseHeld, kPoseAsleep, kPoseUnconscious, kPoseDead
};

struct PoseRun {
  int16_t first, last, step;
};
inline constexpr PoseRun kPoseRuns[] = {
    {10, 40, 2},   {44, 46, 2},   {50, 98, 2},   {236, 398, 2}, {500, 772, 2}, {965, 980, 1}, {777, 778, 1},
    {789, 790, 1}, {793, 794, 1}, {797, 798, 1}, {801, 802, 1}, {805, 806, 1}, {809, 810, 1}, {817, 818, 1},
    {821, 822, 1}, {825, 826, 1}, {829, 830, 1}, {833, 834, 1}, {837, 838, 1}, {841, 842, 1}};

constexpr int creature_pose_graphic(int row, int pose) {
  int i = (row - 1) * kCreaturePoses + pose;
  for (const PoseRun& r : kPoseRuns) {
    const int n = (r.last - r.first) / r.step + 1;
    if (i < n) return r.first + i * r.step;
    i -= n;
  }
  return -1;
}
// The pose index (row - 1) * kCreaturePoses + pose a graphic shows, or -1; a pose's
// first-person twin counts as the pose.
constexpr int creature_pose_index(int g) {
  int base = 0;
  for (const PoseRun& r : kPoseRuns) {
    const int n = (r.last - r.first) / r.step + 1;
    const int k = g - r.first;
    if (k >= 0 && g <= r.last + r.step - 1) return base + k / r.step;
    base += n;
  }
  return -1;
}
constexpr bool is_creature_pose_graphic(int g) {
  const int i = creature_pose_index(g);
  return i >= 0 && i < kCreaturePoseRows * kCreaturePoses && creature_pose_graphic(1 + i / kCreaturePoses, i % kCreaturePoses) == g;
}
static_assert(creature_pose_graphic(kCreaturePoseRows, kCreaturePoses - 1) >= 0);
static_assert(creature_pose_index(creature_pose_graphic(7, kPoseDead) + 1) == 6 * kCreaturePoses + kPoseDead);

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
// The graphic whose records a graphic draws: itself, or the other graphic of its view
// pair, so that both views show a thing alike.
int graphic_record_source(int graphic);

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
