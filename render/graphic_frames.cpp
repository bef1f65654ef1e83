#include "render/graphic_frames.h"

#include <array>
#include <iterator>
#include <cstdio>

#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "kernel/SETUP.h"
#include "core/random.h"
#include "core/report_error.h"
#include "render/camera.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"

namespace {

constexpr const char* kModule = "graphic_frames";

// Both graphics of a view pair draw one set of records, so a thing looks the same in
// every view. Mostly the dungeon-view graphic holds them; where things show the
// first-person one (gold, the chicken's walk, banners, a shot) it holds them instead.
// The hand's holding and recoil and the two overlays are both drawn by number, so
// those pairs keep a set each.
constexpr int kShownFirstPersonGraphics[] = {3, 43, 819, 867, 875, 879, 887, 922};
constexpr int kSeparatePairs[] = {113, 787};  // by their first-person graphic

constexpr bool listed(const int* first, const int* last, int g) {
  for (; first != last; ++first)
    if (*first == g) return true;
  return false;
}
constexpr bool shown_first_person(int g) {
  return listed(std::begin(kShownFirstPersonGraphics), std::end(kShownFirstPersonGraphics), g);
}
constexpr bool separate(int first_person) {
  return listed(std::begin(kSeparatePairs), std::end(kSeparatePairs), first_person);
}

constexpr int record_source(int g) {
  const int dungeon = dungeon_view_twin(g);
  if (dungeon >= 0 && !shown_first_person(g) && !separate(g)) return dungeon;
  const int first_person = first_person_twin(g);
  if (first_person >= 0 && shown_first_person(first_person)) return first_person;
  return g;
}

// The kit's graphics: the creature poses five views, the walk kWalkFrames frames and
// the others one; of the rest every third a five-view graphic of three frames, the
// others one view of 1 to 12 frames. A graphic that draws another's records has its
// shape. The records past the last graphic's belong to none.
constexpr GraphicLayout layout_rule(int g) {
  g = record_source(g);
  if (g == kGraphicCount - 1) return {0, 2};
  if (is_creature_pose_graphic(g)) {
    const int pose = creature_pose_index(g) % kCreaturePoses;
    return {2, static_cast<uint8_t>(pose == kPoseWalk ? kWalkFrames : 1)};
  }
  if (g % 3 == 1) return {2, 3};
  return {0, static_cast<uint8_t>(1 + g % 12)};
}

constexpr int record_count(const GraphicLayout& l) { return l.view_kind == 0 ? l.frame_count : 5 * l.frame_count; }

// A graphic that draws another's records starts on its first record and adds none.
constexpr std::array<uint16_t, kGraphicCount + 1> make_graphic_table() {
  std::array<uint16_t, kGraphicCount + 1> t{};
  uint16_t next = 0;
  for (int g = 0; g < kGraphicCount; ++g) {
    if (record_source(g) != g) continue;
    t[g] = next;
    next = static_cast<uint16_t>(next + record_count(layout_rule(g)));
  }
  for (int g = 0; g < kGraphicCount; ++g) t[g] = t[record_source(g)];
  t[kGraphicCount] = next;
  return t;
}

constexpr std::array<uint16_t, kGraphicCount + 1> kGraphicTable = make_graphic_table();
static_assert(kGraphicTable[kGraphicCount] <= kCreatureFrames);

int table_records() {
  if (!creature_table || creature_table_end <= creature_table) return 0;
  return static_cast<int>((creature_table_end - creature_table) / static_cast<long>(sizeof(FrameRecord)));
}

int frames_checked = -1;  // -1 not yet, 0 refused, 1 good

}  // namespace

GraphicLayout graphic_layout(int graphic) {
  return graphic >= 0 && graphic < kGraphicCount ? layout_rule(graphic) : GraphicLayout{0, 0};
}

uint16_t graphic_first_frame(int graphic) {
  return graphic >= 0 && graphic < kGraphicCount ? kGraphicTable[graphic] : 0;
}

int graphic_record_count(const GraphicLayout& layout) { return record_count(layout); }

int graphic_record_source(int graphic) {
  return graphic >= 0 && graphic < kGraphicCount ? record_source(graphic) : graphic;
}

// Any record inside the loaded table, checked or not.
static const FrameRecord* table_record(int frame) {
  if (frame < 0 || frame >= table_records()) return nullptr;
  return reinterpret_cast<const FrameRecord*>(creature_table) + frame;
}

const FrameRecord* frame_record(int frame) { return frames_checked == 0 ? nullptr : table_record(frame); }

int check_creature_frames(uint32_t sprite_file_size) {
  frames_checked = 1;
  const int n = table_records();
  const FrameRecord* records = reinterpret_cast<const FrameRecord*>(creature_table);
  bool good = n >= kCreatureFrames;
  for (int k = 0; good && k < n; ++k) {
    if (records[k].data_offset > sprite_file_size) good = false;
    if (k > 0 && records[k].data_offset < records[k - 1].data_offset) good = false;
  }
  for (int g = 0; good && g < kGraphicCount; ++g) {
    const FrameRecord& first = records[graphic_first_frame(g)];
    const int views = first.view_kind == 0 ? 1 : 5;
    if (graphic_first_frame(g) + views * first.frame_count > n) good = false;
  }
  if (!good) {
    frames_checked = 0;
    report_error(kModule, __LINE__, "creature.tab does not match creature.rvx");
    return 0;
  }
  return 1;
}

bool angle_mirrors(int32_t angle) {
  const int32_t a = angle & 2047;
  return a >= 1152 && a <= 1918;
}

int five_view_index(int32_t angle) {
  const int v = 4 - (((angle + 128) >> 8) & 7);
  return v < 0 ? -v : v;
}

// Counts come from the table alone, never from how this machine's sprite file was
// found, so every machine animates things alike.
uint8_t graphic_frame_count(int graphic) {
  const FrameRecord* first = table_record(graphic_first_frame(graphic));
  if (first == nullptr || first->frame_count == 0) return 1;  // no frames loaded: a still picture
  return first->frame_count;
}

int graphic_frame_info(int graphic, int32_t angle, int frame, int32_t& width, int32_t& height, int32_t& x,
                       int32_t& y) {
  const bool mirrored = angle_mirrors(angle);
  draw_state.draw_flags = static_cast<uint16_t>(mirrored ? draw_state.draw_flags | kDrawMirror
                                                         : draw_state.draw_flags & ~kDrawMirror);
  const int first = graphic_first_frame(graphic);
  const FrameRecord* head = frame_record(first);
  if (head == nullptr) return 0;
  const bool five = head->view_kind == 2;
  const FrameRecord* r = frame_record(first + (five ? five_view_index(angle) * head->frame_count : 0) + frame);
  if (r == nullptr) return 0;
  width = five ? r->sprite_width : r->box_width;
  height = five ? r->sprite_height : r->box_height;
  x = mirrored ? r->box_width - r->sprite_x - r->sprite_width : r->sprite_x;
  y = r->sprite_y;
  x += r->anchor_x;
  y += r->anchor_y;
  return 1;
}

void set_thing_sprite_animation(Thing& thing, int graphic, int speed, int size, int draw_switch, int start_frame,
                                int draw_class) {
  thing.graphic = static_cast<uint16_t>(graphic);
  thing.draw_class = static_cast<uint8_t>((thing.draw_class & 0x03) | ((draw_class & 0x3F) << 2));
  const uint8_t count = graphic_frame_count(graphic);
  thing.frame_count = count;
  if (speed != -1) thing.anim_speed = static_cast<uint16_t>(speed);
  if (size != -1) thing.sprite_size = static_cast<uint16_t>(size);
  if (draw_switch != 255)
    thing.draw_flags = static_cast<uint8_t>((thing.draw_flags & ~0x40) | (draw_switch ? 0x40 : 0));
  int frame = start_frame;
  if (start_frame == 254) {
    frame = count - 1;
  } else if (start_frame == 255) {
    frame = static_cast<int>(game_random(count));
  }
  thing.current_frame = static_cast<uint8_t>(frame);
  thing.anim_pos = frame * 256;
}

int view_graphic(int graphic) {
  if (graphic < 0 || graphic >= kViewGraphics) return graphic;
  // The kernel names its tables by the graphic they start from: dungeon_view_graphic
  // leads a dungeon-view graphic to its first-person counterpart, and back again.
  const bool first_person = view_graphics_set == 2 || view_graphics_set == 3;
  const int16_t* set = first_person ? dungeon_view_graphic : first_person_graphic;
  return set[graphic] < 0 ? graphic : set[graphic];
}

void use_dungeon_view_graphics() { view_graphics_set = 0; }
void use_first_person_graphics() { view_graphics_set = 2; }
