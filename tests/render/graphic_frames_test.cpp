#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "creatures/shot_model.h"
#include "core/GameStructure.h"
#include "core/install_config.h"
#include "kernel/INITS.h"
#include "core/model_tables.h"
#include "kernel/SETUP.h"
#include "platform/Kymem.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "render/graphic_frames.h"
#include "render/graphics_heap.h"
#include "render/thing_layer.h"
#include "support/error_capture.h"
#include "support/packed_value.h"
#include "support/temp_dir.h"
#include "tools/datakit/creature_sprites.h"

namespace {

std::vector<uint32_t> sizes_asked;
uint32_t largest_granted = 0;

void* ladder_allocator(uint32_t size) {
  sizes_asked.push_back(size);
  return size <= largest_granted ? KyMemAlloc(size) : nullptr;
}

class GraphicFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&game, 0, sizeof game);
    files_ = datakit::make_creature_sprites();
    dir_.write("DATA/creature.rvx", files_.rvx);
    dir_.enter();
    use_table(files_.tab);
  }
  void TearDown() override {
    free_graphics_heap();
    graphics_heap_allocator = KyMemAlloc;
    creature_table = creature_table_end = nullptr;
  }
  void use_table(std::vector<uint8_t> tab) {
    table_ = std::move(tab);
    creature_table = table_.data();
    creature_table_end = table_.data() + table_.size();
  }
  // A heap of n bytes of our own: at most n / 512 frames.
  void small_heap(uint32_t n) {
    block_.assign(n / 4, 0);
    graphics_heap = reinterpret_cast<uint8_t*>(block_.data());
    graphics_heap_size_bytes = n;
    open_gaoler_data_file();
  }
  void release_small_heap() {
    close_creature_sprite_file();
    graphics_heap = nullptr;
    graphics_heap_size_bytes = 0;
  }
  static bool loaded(int graphic, int frame = 0) {
    return loaded_frame_data(graphic_first_frame(graphic) + frame) != nullptr;
  }

  TempDir dir_;
  datakit::CreatureSpriteFiles files_;
  std::vector<uint8_t> table_;
  std::vector<uint32_t> block_;
};

// The sprite file is found in DATA below the program directory, wherever the program
// was started from.
TEST_F(GraphicFramesTest, TheSpriteFileIsOpenedBelowTheProgramDirectory) {
  TempDir elsewhere;
  elsewhere.enter();
  std::strncpy(program_directory, dir_.path().c_str(), sizeof program_directory - 1);
  small_heap(1 << 20);
  const bool found = load_sprite_frame(graphic_first_frame(1)) == 1;
  program_directory[0] = '\0';
  release_small_heap();
  EXPECT_TRUE(found);
}

TEST_F(GraphicFramesTest, MirroringAndFiveViewIndices) {
  for (auto [angle, mirrors] : {std::pair{1151, false}, {1152, true}, {1918, true}, {1919, false}, {0, false}})
    EXPECT_EQ(angle_mirrors(angle), mirrors) << angle;
  for (auto [angle, view] : {std::pair{0, 4}, {1024, 0}, {512, 2}, {1536, 2}, {2047, 4}, {768, 1}})
    EXPECT_EQ(five_view_index(angle), view) << angle;
}

TEST_F(GraphicFramesTest, FrameInfoPlacesOneAndFiveViewFrames) {
  int32_t w, h, x, y;
  ASSERT_EQ(graphic_frame_info(0, 0, 0, w, h, x, y), 1);  // one view: the box
  EXPECT_EQ(std::vector<int>({w, h, x, y}), (std::vector<int>{12, 12, 1 - 6, 6 - 12}));
  EXPECT_FALSE(draw_state.draw_flags & 0x01);
  ASSERT_EQ(graphic_frame_info(0, 1200, 0, w, h, x, y), 1);  // mirrored: from the box's right
  EXPECT_EQ(x, 12 - 1 - 8 - 6);
  EXPECT_TRUE(draw_state.draw_flags & 0x01);
  ASSERT_EQ(graphic_frame_info(4, 512, 2, w, h, x, y), 1);  // five views: the sprite's own size
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 6 + 2);
  EXPECT_EQ(graphic_frame_count(4), 3);
  EXPECT_EQ(graphic_frame_count(6), 7);
  EXPECT_EQ(graphic_frame_count(5000), 1);  // outside the table: a still picture
}

// Every kit creature pose is its own dungeon-view graphic, clear of the graphics the
// other things show, and the kernel's view pairs lead it to a first-person graphic
// drawing the same frames; the walk has the frames that the footsteps count.
TEST_F(GraphicFramesTest, KitCreaturePosesHoldTheirViewPairs) {
  std::set<int> others;
  for (int m = 1; m < kObjectModelRows; ++m) others.insert(object_model_info(m).graphic);
  for (int k = 1; k < kEffectElementKinds; ++k) others.insert(effect_element_kind(k).graphic);
  for (int k = 1; k < kTrapKinds; ++k) others.insert(trap_kind(k).graphic);
  for (int k = 1; k < kShotModelRows; ++k) others.insert(shot_model_row(k).graphic);
  init_view_graphic_tables();
  std::set<int> poses;
  for (int row = 1; row <= kCreaturePoseRows; ++row)
    for (int pose = 0; pose < kCreaturePoses; ++pose) {
      const int g = creature_pose_graphic(row, pose);
      ASSERT_TRUE(g > 0 && g < kGraphicCount) << row << " " << pose;
      EXPECT_TRUE(poses.insert(g).second) << g;
      use_first_person_graphics();
      const int twin = view_graphic(g);
      EXPECT_EQ(others.count(g) + others.count(twin), 0u) << g;
      EXPECT_EQ(graphic_first_frame(twin), graphic_first_frame(g)) << g;
      EXPECT_EQ(graphic_frame_count(twin), graphic_frame_count(g)) << g;
      EXPECT_EQ(graphic_frame_count(g), pose == kPoseWalk ? kWalkFrames : 1) << g;
      use_dungeon_view_graphics();
      EXPECT_EQ(view_graphic(g), g);
    }
  EXPECT_EQ(check_creature_frames(static_cast<uint32_t>(files_.rvx.size())), 1);
}

// Every graphic a kit thing shows draws its own records, and draws them again in the
// other view, so no thing shows a neighbour's picture when the view set changes. The
// banners, the chicken's pause and held pictures, the hand and overlays are drawn by
// number.
TEST_F(GraphicFramesTest, KitThingGraphicsLookAlikeInBothViews) {
  std::set<int> through_views = {820, 122, 867, 868, 869, 873, 874, 875, 879, 880, 881, 885, 886, 887};
  for (int m = 1; m < kObjectModelRows; ++m) through_views.insert(object_model_info(m).graphic);
  for (int k = 1; k < kEffectElementKinds; ++k)
    if (effect_element_kind(k).graphic >= 0) through_views.insert(effect_element_kind(k).graphic);
  std::set<int> shot_graphics, trap_graphics;
  for (int k = 1; k < kShotModelRows; ++k)
    if (shot_model_row(k).graphic != 0) shot_graphics.insert(shot_model_row(k).graphic);
  // Alarm and word of power share a picture, gas and lava another; the boulder trap
  // shows the boulder shot's.
  for (int k = 1; k < kTrapKinds; ++k)
    if (!shot_graphics.count(trap_kind(k).graphic)) trap_graphics.insert(trap_kind(k).graphic);
  through_views.insert(trap_graphics.begin(), trap_graphics.end());
  through_views.insert(shot_graphics.begin(), shot_graphics.end());
  for (int row = 1; row <= kCreaturePoseRows; ++row)
    for (int pose = 0; pose < kCreaturePoses; ++pose) through_views.insert(creature_pose_graphic(row, pose));
  EXPECT_EQ(through_views.size(), size_t(14 + (kObjectModelRows - 1) + 24 + trap_graphics.size() + 10 +
                                         kCreaturePoseRows * kCreaturePoses));
  init_view_graphic_tables();
  std::set<int> sources;
  for (int g : through_views) {
    const int source = graphic_record_source(g);
    EXPECT_TRUE(sources.insert(source).second) << g << " draws the records of another shown graphic";
    use_first_person_graphics();
    EXPECT_EQ(graphic_record_source(view_graphic(g)), source) << g;
    use_dungeon_view_graphics();
    EXPECT_EQ(graphic_record_source(view_graphic(g)), source) << g;
  }
  for (int by_number : {112, 113, 781, 782, 784, 785, 786, 787})
    EXPECT_TRUE(sources.insert(graphic_record_source(by_number)).second) << by_number;
  EXPECT_EQ(check_creature_frames(static_cast<uint32_t>(files_.rvx.size())), 1);
}

// The legible set draws its pictures in the number-coded set's frame records: only
// the pixels differ, and the things with pictures have frames of their size.
TEST_F(GraphicFramesTest, LegibleSetDrawsPicturesInTheSameRecords) {
  const datakit::CreatureSpriteFiles legible = datakit::make_creature_sprites(true);
  ASSERT_EQ(legible.tab.size(), files_.tab.size());
  for (size_t at = 0; at < files_.tab.size(); at += sizeof(FrameRecord)) {
    FrameRecord a, b;
    std::memcpy(&a, files_.tab.data() + at, sizeof a);
    std::memcpy(&b, legible.tab.data() + at, sizeof b);
    a.data_offset = b.data_offset = 0;
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << at / sizeof(FrameRecord);
  }
  EXPECT_NE(legible.rvx, files_.rvx);
  for (int g : {int(object_model_info(5).graphic), int(object_model_info(43).graphic), int(object_model_info(11).graphic),
                int(object_model_info(94).graphic), 867, 819, int(trap_kind(1).graphic), 927}) {
    const FrameRecord* r = reinterpret_cast<const FrameRecord*>(files_.tab.data()) + graphic_first_frame(g);
    EXPECT_GT(r->sprite_width, 8) << g;
  }
}

TEST_F(GraphicFramesTest, AnimationStartFrames) {
  struct Case {
    int start;
    int frame;
  } cases[] = {{0, 0}, {3, 3}, {254, 6}};
  for (const Case& c : cases) {
    Thing t{};
    t.draw_class = 0x03;
    set_thing_sprite_animation(t, 6, 128, 300, 1, c.start, 5);
    EXPECT_EQ(pv(t.current_frame), c.frame);
    EXPECT_EQ(pv(t.anim_pos), c.frame * 256);
    EXPECT_EQ(pv(t.frame_count), 7);
    EXPECT_EQ(pv(t.draw_class), (5 << 2) | 3);
    EXPECT_TRUE(t.draw_flags & 0x40);
    EXPECT_EQ(pv(t.anim_speed), 128);
  }
  Thing t{};
  t.anim_speed = 77;
  game.game_seed = 12345;
  set_thing_sprite_animation(t, 6, -1, -1, 255, 255, 0);
  const uint32_t seed = ((12345u * 9377u + 9439u) >> 13) | ((12345u * 9377u + 9439u) << 19);
  EXPECT_EQ(pv(game.game_seed), seed);
  EXPECT_EQ(pv(t.current_frame), seed % 7);
  EXPECT_EQ(pv(t.anim_speed), 77);
}

TEST_F(GraphicFramesTest, HeapSizeLadderStepsDownToHalfAMegabyte) {
  ErrorCapture errors;
  graphics_heap_allocator = ladder_allocator;
  memory_class = 16;
  sizes_asked.clear();
  largest_granted = 0;
  EXPECT_EQ(allocate_graphics_heap(), 0);
  EXPECT_TRUE(errors.saw("Unable to allocate Graphic Heap"));
  ASSERT_GE(sizes_asked.size(), 4u);
  EXPECT_EQ(sizes_asked[0], 2097152u);
  EXPECT_EQ(sizes_asked[1], 786432u);
  EXPECT_EQ(sizes_asked[2], 786432u - 16384u);
  EXPECT_EQ(sizes_asked.back(), 524288u);
  sizes_asked.clear();
  largest_granted = 600000;
  memory_class = 32;
  EXPECT_EQ(allocate_graphics_heap(), 1);
  EXPECT_EQ(graphics_heap_size_bytes, 786432u - 12 * 16384u);
  EXPECT_EQ(sizes_asked.front(), 8388608u);
}

TEST_F(GraphicFramesTest, FramesLoadWithTheirCodesAndOldestAreEvicted) {
  small_heap(4096);  // room for eight frames
  ASSERT_EQ(mark_sprites_used(graphic_first_frame(0)), 1);  // 1 frame
  ASSERT_EQ(mark_sprites_used(graphic_first_frame(110)), 1);  // 3 frames
  ASSERT_EQ(mark_sprites_used(graphic_first_frame(3)), 1);  // 4 frames
  const uint8_t* rows = loaded_frame_data(graphic_first_frame(3) + 2);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(rows + 1, rows + 5), datakit::creature_frame_code(3, 2, 0));
  ASSERT_EQ(mark_sprites_used(graphic_first_frame(0)), 1);  // used again: now the youngest
  ASSERT_EQ(mark_sprites_used(graphic_first_frame(113)), 1);  // 6 frames: six evictions
  EXPECT_TRUE(loaded(0));
  EXPECT_FALSE(loaded(110, 0));
  EXPECT_FALSE(loaded(110, 2));
  EXPECT_FALSE(loaded(3, 2));
  EXPECT_TRUE(loaded(3, 3));
  for (int f = 0; f < 6; ++f) EXPECT_TRUE(loaded(113, f));

  ErrorCapture errors;  // nine frames never fit eight places: siblings stay locked
  EXPECT_EQ(mark_sprites_used(graphic_first_frame(8)), 0);
  EXPECT_TRUE(errors.saw("Unable to find freeable item"));
  release_small_heap();
}

TEST_F(GraphicFramesTest, ClosedFileAndCorruptTableDrawNothing) {
  small_heap(8192);
  close_creature_sprite_file();
  ErrorCapture errors;
  EXPECT_EQ(mark_sprites_used(graphic_first_frame(2)), 0);
  EXPECT_TRUE(errors.saw("Load Fail On GaolSprite"));
  release_small_heap();

  struct Case {
    const char* what;
    size_t record;
    uint32_t offset;
  } cases[] = {
      {"descending offsets", 100, 0},
      {"past the sprite file", 9148, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> tab = files_.tab;
    std::memcpy(&tab[c.record * 16], &c.offset, 4);
    use_table(tab);
    small_heap(8192);
    EXPECT_TRUE(errors.saw("creature.tab does not match creature.rvx")) << c.what;
    EXPECT_EQ(mark_sprites_used(graphic_first_frame(2)), 0) << c.what;
    EXPECT_EQ(graphic_frame_count(6), 7) << c.what;  // the same on every machine
    release_small_heap();
  }
  use_table(std::vector<uint8_t>(files_.tab.begin(), files_.tab.end() - 16));  // one record short
  small_heap(8192);
  EXPECT_EQ(mark_sprites_used(graphic_first_frame(0)), 0);
  release_small_heap();
  use_table(files_.tab);
  small_heap(8192);
  EXPECT_EQ(mark_sprites_used(graphic_first_frame(0)), 1);
  release_small_heap();
}

// A one-view frame is scaled by its box and drawn inside it: at half size the box's
// odd columns win, whatever column the sprite starts on. A frame with bottom rows cut
// off keeps the scaling of its whole height.
TEST_F(GraphicFramesTest, FramesScaleByTheirBoxAndTheirWholeHeight) {
  const int one_view = 0;
  int five_view = 1;
  while (graphic_first_frame(five_view) <= graphic_first_frame(one_view)) ++five_view;
  const int f0 = graphic_first_frame(one_view), f1 = graphic_first_frame(five_view);
  // One view: a 10 × 2 box holding two rows of columns 1, 2, 3, 4 from its column 3.
  const std::vector<uint8_t> wide = {4, 1, 2, 3, 4, 0, 4, 1, 2, 3, 4, 0};
  // Five views: 2 × 16, row r of colour r + 1.
  std::vector<uint8_t> tall;
  for (uint8_t r = 1; r <= 16; ++r) tall.insert(tall.end(), {2, r, r, 0});
  std::vector<uint8_t> rvx = wide;
  for (int v = 0; v < 5; ++v) rvx.insert(rvx.end(), tall.begin(), tall.end());
  std::vector<FrameRecord> records(kCreatureFrames);
  for (int k = 0; k < kCreatureFrames; ++k) {
    size_t offset = k <= f0 ? 0 : k < f1 ? wide.size() : k < f1 + 5 ? wide.size() + (k - f1) * tall.size() : rvx.size();
    records[k].data_offset = uint32_t(offset);
  }
  records[f0] = {0, 4, 2, 10, 2, 0, 1, 3, 0, 0, 0};
  for (int v = 0; v < 5; ++v) {
    const uint32_t offset = records[f1 + v].data_offset;
    records[f1 + v] = {offset, 2, 16, 2, 16, 2, 1, 0, 0, 0, 0};
  }
  dir_.write("DATA/creature.rvx", rvx);
  std::vector<uint8_t> tab(records.size() * sizeof(FrameRecord));
  std::memcpy(tab.data(), records.data(), tab.size());
  use_table(tab);
  small_heap(8192);

  std::vector<uint8_t> pixels(64 * 32, 0);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = pixels.data();
  graphics_window.pitch = graphics_window.screen_width = 64;
  graphics_window.physical_height = graphics_window.screen_height = 32;
  KySetGraphicsWindow(0, 0, 64, 32);
  auto at = [&](int x, int y) { return int(pixels[size_t(y) * 64 + x]); };

  struct Case {
    const char* what;
    int32_t angle;
    int left, right;  // the pixels at x 21 and 22
  } cases[] = {
      {"plain: box columns 3 and 5", 0, 1, 3},
      {"mirrored: the sprite's last column on box column 3", 1152, 4, 2},
  };
  sprite_switches = SpriteSwitches{};
  for (const Case& c : cases) {
    std::fill(pixels.begin(), pixels.end(), 0);
    draw_state.draw_flags = 0;
    draw_graphic_sprite(20, 10, one_view, c.angle, 0, 16);
    EXPECT_EQ(at(20, 10), 0) << c.what;
    EXPECT_EQ(at(21, 10), c.left) << c.what;
    EXPECT_EQ(at(22, 10), c.right) << c.what;
    EXPECT_EQ(at(23, 10), 0) << c.what;
  }

  // A thing sinking: h = 6, so 12 rows are cut and the frame drops (20 × 6) >> 5 = 3.
  // The 16 rows keep their scale of 10 / 16: the second and third rows (colours 2 and
  // 3) land on y 13 and 14; scaled as 4 drawn rows, the fourth would take y 14.
  std::fill(pixels.begin(), pixels.end(), 0);
  Thing sinking{};
  sinking.physics_flags = 0x01;
  sprite_switches = SpriteSwitches{};
  sprite_switches.drawn = &sinking;
  draw_state.draw_flags = 0;
  view_graphics_set = 0;
  draw_graphic_sprite(50, 10, five_view, 0, 0, 20);
  sprite_switches = SpriteSwitches{};
  EXPECT_EQ(at(50, 12), 0);
  EXPECT_EQ(at(50, 13), 2);
  EXPECT_EQ(at(50, 14), 3);
  EXPECT_EQ(at(50, 15), 0);

  graphics_window = GraphicsWindow{};
  release_small_heap();
}

}  // namespace
