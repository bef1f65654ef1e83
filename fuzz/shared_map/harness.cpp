// The shared map files every level start reads (Cube.dat and tmapanim.dat at program
// start, the slab set's SLABS.DAT, SLABS.CLM and SLABS.TNG and the texture page
// TMAPA009.dat at a level's), the kit's with one changed, loaded by the game's loaders
// over the engine scene and drawn through both engines at 320 x 200 into a screen with
// canaries around it, with the texture animation run through its frames.
// Input: byte 0 the file (its low 7 bits modulo the six) and, bit 7 set, the rest
// patches the kit's file as records {u32 offset, u8 length, bytes}; else the rest is
// the file.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/GameStructure.h"
#include "kernel/SETUP.h"
#include "kernel/UPDATE.h"
#include "core/colour_tables.h"
#include "core/install_config.h"
#include "kernel/level_files.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/Sddsdk.h"
#include "render/ENGINE3.h"
#include "render/front_view.h"
#include "tools/datakit/map_builder.h"
#include "tools/datakit/scene_map.h"
#include "tools/datakit/texture_art.h"
#include "world/COLUMN.h"
#include "world/MAPWHO.h"

namespace {

constexpr int kWidth = 320, kHeight = 200, kMargin = 32, kPitch = kWidth + 2 * kMargin;
constexpr uint8_t kCanary = 0xA5;
constexpr int kTextureSet = 9;
const char* const kFiles[] = {"Cube.dat", "tmapanim.dat", "SLABS.DAT", "SLABS.CLM", "SLABS.TNG", "TMAPA009.dat"};
constexpr int kFileCount = 6;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The kit's files in a program directory of their own, the scene set up over them, and
// what the loaders change outside the game structure kept to put back.
struct Kit {
  std::string data_dir;
  std::string originals[kFileCount];
  std::unique_ptr<GameStructure> scene = std::make_unique<GameStructure>();
  std::vector<uint8_t> page = std::vector<uint8_t>(kTexturePageBytes + kTexturePagePadding);
  uint16_t animation[48][8];
  Kit() {
    char pattern[] = "/tmp/gh_fuzz_shared_map_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    std::strncpy(program_directory, pattern, sizeof program_directory - 1);
    data_dir = std::string(pattern) + "/DATA/";
    if (!datakit::write_shared_map_data(data_dir).empty()) std::abort();
    std::ofstream(data_dir + kFiles[5], std::ios::binary)
        .write(reinterpret_cast<const char*>(datakit::texture_page(0).data()), kTexturePageBytes);
    for (int f = 0; f < kFileCount; ++f) originals[f] = read_file(data_dir + kFiles[f]);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(program_directory, ec);
    });
    datakit::build_scene_map();
    texture_page = page.data();
    setup_colour_tables(datakit::scene_palette().data(), texture_page);
    if (!load_whole_set()) std::abort();
    std::memcpy(scene.get(), &game, sizeof game);
    std::memcpy(animation, texture_animation_table, sizeof animation);
  }
  // The loaders in the order a program start and a level start call them.
  static bool load_whole_set() {
    bool ok = load_cube_data() != 0;
    init_cube_lookup();
    ok = load_texture_animation() != 0 && ok;
    load_slab_set();
    column_update_all();
    game.level_campaign.texture_set = kTextureSet;
    return load_texture_set_file() != 0 && ok;
  }
  void restore(int file) {
    write_file(data_dir + kFiles[file], originals[file]);
    std::memcpy(texture_page, originals[5].data(), kTexturePageBytes);
    std::memcpy(texture_animation_table, animation, sizeof animation);
  }
};

void apply_patches(std::string& file, const uint8_t* d, size_t n) {
  while (n >= 5 && !file.empty()) {
    const uint32_t at = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
    const size_t len = std::min<size_t>(d[4], n - 5);
    for (size_t i = 0; i < len; ++i) file[(at + i) % file.size()] = char(d[5 + i]);
    d += 5 + len;
    n -= 5 + len;
  }
}

// The margin around the screen still holds only canaries: the rows above and below
// compared whole, then each row's left and right margins.
bool canaries_whole(const std::vector<uint8_t>& screen) {
  static const std::vector<uint8_t> canaries(size_t(kPitch) * kMargin, kCanary);
  const uint8_t* below = screen.data() + size_t(kMargin + kHeight) * kPitch;
  if (std::memcmp(screen.data(), canaries.data(), canaries.size()) != 0 ||
      std::memcmp(below, canaries.data(), canaries.size()) != 0)
    return false;
  for (int y = kMargin; y < kMargin + kHeight; ++y) {
    const uint8_t* row = screen.data() + size_t(y) * kPitch;
    if (std::memcmp(row, canaries.data(), kMargin) != 0 ||
        std::memcmp(row + kMargin + kWidth, canaries.data(), kMargin) != 0)
      return false;
  }
  return true;
}

void draw_scene() {
  std::vector<uint8_t> screen(size_t(kPitch) * (kHeight + 2 * kMargin), kCanary);
  graphics_window = GraphicsWindow{};
  graphics_window.screen_buffer = screen.data() + kMargin * kPitch + kMargin;
  graphics_window.pitch = kPitch;
  graphics_window.screen_width = kWidth;
  graphics_window.physical_height = graphics_window.screen_height = kHeight;
  graphics_window.fade_tables = tables_dat;
  KySetGraphicsWindow(0, 0, kWidth, kHeight);
  settings = Settings{};
  local_player_number = 0;
  Player& p = game.players[0];
  p.view_x = p.view_y = 0;
  p.view_width = kWidth;
  p.view_height = kHeight;
  for (int frame = 0; frame < 8; ++frame) {
    // Each frame shows the blocks a turn's texture animation would.
    for (int row = 0; row < 48; ++row) animated_texture_blocks[row] = texture_animation_table[row][frame];
    static const std::vector<datakit::SceneCamera> cameras = datakit::scene_cameras();
    const datakit::SceneCamera& c = cameras[size_t(frame) % cameras.size()];
    if (c.camera.view_mode == kViewFront) draw_map_view(c.camera);
    else render_3d_view(c.camera);
  }
  if (!canaries_whole(screen)) std::abort();
  graphics_window = GraphicsWindow{};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Kit kit;
  if (size < 1) return 0;
  const int file = (data[0] & 0x7F) % kFileCount;
  std::string bytes = kit.originals[file];
  if (data[0] & 0x80) apply_patches(bytes, data + 1, size - 1);
  else bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  write_file(kit.data_dir + kFiles[file], bytes);
  std::memcpy(&game, kit.scene.get(), sizeof game);
  Kit::load_whole_set();
  draw_scene();
  kit.restore(file);
  return 0;
}
