/*
 * Points the global drawing state at buffers the test class owns, so that drawing code runs as
 * usual and its result can be read as plain bytes. SetUp clears the game and installs tables,
 * screen and view; a test then fills in graphics and things, draws, and reads pixels or display
 * list entries. TearDown takes the pointers out again, because the buffers die with each test.
 */
#pragma once
// A small picture world for the thing layer and its overlays: the game structure
// cleared, local player 0, a frame table of its own (graphic g's first record set
// by `frames`), a GUI and panel set whose sprite n is a 4 × 6 block of colour n, and
// a 160 × 120 screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "kernel/local_input.h"
#include "platform/Kysprite.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/camera.h"
#include "render/display_list.h"
#include "render/graphic_frames.h"
#include "render/thing_layer.h"

// The object must outlive every use of begin() and end(), which point into its vector.
struct BlockSet {
  std::vector<Sprite> table;
  std::vector<uint8_t> data;
  explicit BlockSet(int count) {
    for (int n = 0; n < count; ++n) {
      // The record holds the offset of the sprite's data. A sprite takes 6 rows of 6 bytes, so
      // sprite n starts at 36 · n.
      table.push_back(Sprite{uint32_t(data.size()), 4, 6});
      for (int row = 0; row < 6; ++row) {
        // A row is a run length, its pixels and a closing 0. Colours are bytes, so sprite 300 gets
        // colour 300 − 256 = 44.
        data.push_back(4);
        for (int i = 0; i < 4; ++i) data.push_back(uint8_t(n));
        data.push_back(0);
      }
    }
    // Done after the loop, because growing the vectors can move their storage.
    KySpriteSetup(table.data(), table.data() + table.size(), data.data(), data.size());
  }
  uint8_t* begin() { return reinterpret_cast<uint8_t*>(table.data()); }
  uint8_t* end() { return reinterpret_cast<uint8_t*>(table.data() + table.size()); }
};

class PictureTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 120;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight, 0);
  std::vector<FrameRecord> frames = std::vector<FrameRecord>(kCreatureFrames + 1);
  BlockSet gui{600};
  uint8_t* saved_tables[4] = {};

  void SetUp() override {
    std::memset(&game, 0, sizeof game);
    local_player_number = 0;
    game.players[0].player_number = 0;
    game.player_numbers.neutral_player_number = 5;
    settings = Settings{};
    pointer_screen = PointerScreenState{};
    view_graphics_set = 0;
    creature_table = reinterpret_cast<uint8_t*>(frames.data());
    creature_table_end = reinterpret_cast<uint8_t*>(frames.data() + frames.size());
    // Saved before the tables are replaced below, as TearDown puts the old ones back.
    saved_tables[0] = gui_table, saved_tables[1] = gui_table_end;
    saved_tables[2] = gui2_table, saved_tables[3] = gui2_table_end;
    gui_table = gui2_table = gui.begin();
    gui_table_end = gui2_table_end = gui.end();
    graphics_window = GraphicsWindow{};
    graphics_window.screen_buffer = pixels.data();
    graphics_window.pitch = graphics_window.screen_width = kWidth;
    graphics_window.physical_height = graphics_window.screen_height = kHeight;
    KySetGraphicsWindow(0, 0, kWidth, kHeight);
    draw_state.draw_flags = 0;
    engine_view = EngineView{};
    // Equal values on the diagonal and nothing elsewhere: the view is not turned.
    engine_view.matrix = OrientationFrame{{{0x4000, 0, 0, 0}, {0, 0x4000, 0, 0}, {0, 0, 0x4000, 0}}};
    engine_view.zoom = 0x4000;
    engine_view.clip_width = kWidth;
    engine_view.clip_height = kHeight;
    display_pool_reset();
    setup_sprite_view(0, 0, 0, 2560, 1000000, 0x4000, 0, kViewIsometric);
  }
  void TearDown() override {
    creature_table = creature_table_end = nullptr;
    gui_table = saved_tables[0], gui_table_end = saved_tables[1];
    gui2_table = saved_tables[2], gui2_table_end = saved_tables[3];
    graphics_window = GraphicsWindow{};
    graphic_sprite_drawer = draw_graphic_sprite;
  }
  void graphic(int g, uint8_t view_kind, uint8_t count, uint8_t w = 8, uint8_t h = 8) {
    // Only the graphic's first record is filled. Its later frames stay blank, and the anchor is
    // left as it was.
    FrameRecord& r = frames[graphic_first_frame(g)];
    r.view_kind = view_kind;
    r.frame_count = count;
    r.sprite_width = r.box_width = w;
    r.sprite_height = r.box_height = h;
  }
  Thing& thing(int index, uint8_t cls, uint8_t draw_class, uint16_t g = 10) {
    Thing& t = game.things[index];
    t.flags = kThingInUse;
    t.index = uint16_t(index);
    t.thing_class = cls;
    // The class sits above two low bits, which are left 0: class 2 is stored as 8.
    t.draw_class = uint8_t(draw_class << 2);
    t.graphic = g;
    t.sprite_size = 256;
    t.pos = {uint16_t(20 * 256), uint16_t(20 * 256), 0};
    return t;
  }
  uint8_t at(int x, int y) const { return pixels[size_t(y) * kWidth + size_t(x)]; }
  int count(uint8_t colour) const {
    int n = 0;
    for (uint8_t p : pixels) n += p == colour;
    return n;
  }
  // Entries of one kind in the list.
  template <class Entry>
  std::vector<std::pair<int, Entry>> entries(uint8_t kind) const {
    // Entries come out as copies, in rising bin order. The cast is checked by kind alone, so Entry
    // must be the type that goes with that kind and begin with the header.
    std::vector<std::pair<int, Entry>> out;
    for (int bin = 0; bin < kDisplayBins; ++bin)
      for (const EntryHeader* e = display_bin_first(bin); e; e = display_next(*e))
        if (e->kind == kind) out.push_back({bin, *reinterpret_cast<const Entry*>(e)});
    return out;
  }
};
