// A kit level's directory with one file changed: the input names the file and either
// replaces it whole or patches bytes of it (see datakit::level_fuzz_seeds). The program
// is set up once on the demo data, and each input's level is started the way the
// program starts it. Nothing may read or write outside its data; a level that starts
// keeps every index of the structure in range, and one that refuses leaves the game as
// set-up left it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/null/display_null.h"
#include "host/null/fake_clock.h"
#include "host/null/input_null.h"
#include "host/null/audio_null.h"
#include "kernel/GAME.h"
#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "kernel/PACKET.h"
#include "kernel/level_files.h"
#include "kernel/level_start.h"
#include "core/program_state.h"
#include "kernel/structure_check.h"
#include "tools/datakit/demo.h"
#include "world/NAVIGATE_area.h"

namespace {

constexpr int kLevel = 1;

std::string data_dir;

void remove_data_dir() {
  std::error_code ec;
  if (!data_dir.empty()) std::filesystem::remove_all(data_dir, ec);
}

// Registered once the program has started: runs before the host's own statics go, so
// its window thread has ended by then.
void end_program() {
  datakit::end_program();
  host::null::fake_clock_uninstall();
}

struct Prepared {
  std::vector<uint8_t> files[kLevelFileKinds];  // the level's files as written
  std::unique_ptr<GameStructure> chosen;        // as set-up left it, the level chosen
};

std::vector<uint8_t> read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where one of the level's files lies on this machine.
std::string level_file(int kind) {
  std::string path;
  if (!host::map_path(level_file_name(level_directory(), kind, kLevel), &path)) std::abort();
  return path;
}

// Writes one of the level's files; no bytes: the file is not there.
void write_level_file(int kind, const std::vector<uint8_t>& bytes) {
  const std::string name = level_file(kind);
  std::error_code ec;
  std::filesystem::remove(name, ec);
  if (bytes.empty()) return;
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A new one-player game of the level, as the front end leaves it for the level start.
void choose_level() {
  local_player_number = 0;
  game_kind = kGameKindOnePlayer;
  game.level_campaign.current_level = kLevel;
  game.players[0].kind = kPlayerKindGaoler;
}

// The navigation mesh keeps states of its whole-map builds (to resume the next build)
// outside the structure. Every input leaves them as they are after a build of an empty
// map, so an input frees what the input before it kept and keeps as much again: the
// fuzzer then runs its leak check only on an input that leaked, and an input's level
// starts from the same kept states whatever ran before it.
void reset_kept_mesh() {
  static const uint8_t no_map[256 * 256] = {};
  nav_forget_whole_map_builds();
  triangulate_map(no_map);
}

const Prepared& prepared() {
  static Prepared* p = nullptr;
  if (p) return *p;
  p = new Prepared;
  std::string pattern = (std::filesystem::temp_directory_path() / "gh_fuzz_level_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  data_dir = pattern;
  std::atexit(remove_data_dir);
  if (!datakit::write_demo_directory(data_dir).empty()) std::abort();
  // Set-up reads the creature data text from the current directory; the corpus files
  // are named relative to the one the fuzzer started in.
  const std::filesystem::path started_in = std::filesystem::current_path();
  std::filesystem::current_path(data_dir);
  host::null::fake_clock_install(1000);
  // Escape on the next frame, as a player skips the legal screen.
  host::null::input_script(host::null::display_frames_shown() + 1, host::null::key_message(0x01, false, false));
  if (!datakit::start_program(data_dir)) std::abort();
  host::null::audio_set_recording(false);  // a log growing with every input makes the fuzzer look for leaks
  std::atexit(end_program);
  std::filesystem::current_path(started_in);
  for (int kind = 0; kind < kLevelFileKinds; ++kind) {
    p->files[kind] = read_file(level_file(kind));
    if (p->files[kind].empty()) std::abort();  // the kit level has every file
  }
  choose_level();
  p->chosen = std::make_unique<GameStructure>(game);
  reset_kept_mesh();
  return *p;
}

uint32_t u32_at(const uint8_t* d) {
  return uint32_t(d[0]) | (uint32_t(d[1]) << 8) | (uint32_t(d[2]) << 16) | (uint32_t(d[3]) << 24);
}

// Patches: {u32 offset, u8 length, bytes}, each clipped to the file.
void apply_patches(std::vector<uint8_t>& file, const uint8_t* d, size_t n) {
  while (n >= 5) {
    const uint32_t at = u32_at(d);
    const size_t len = std::min<size_t>(d[4], n - 5);
    for (size_t i = 0; i < len && !file.empty(); ++i) file[(at + i) % file.size()] = d[5 + i];
    d += 5 + len;
    n -= 5 + len;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Prepared& p = prepared();
  if (size < 1) return 0;
  const int kind = (data[0] & 0x7F) % kLevelFileKinds;
  std::vector<uint8_t> file = p.files[kind];
  if (data[0] & 0x80) {
    apply_patches(file, data + 1, size - 1);
  } else {
    file.assign(data + 1, data + size);
  }
  write_level_file(kind, file);
  std::memcpy(&game, p.chosen.get(), sizeof game);
  choose_level();
  if (network_start_game() == 1) {
    if (game_structure_indices_valid() != 1) __builtin_trap();
    for (const SlabMap& s : game.slab_map)
      if (s.slab >= 58) __builtin_trap();
    end_level_cleanup();
  } else if (std::memcmp(p.chosen.get(), &game, sizeof game) != 0) {
    __builtin_trap();
  }
  write_level_file(kind, p.files[kind]);
  reset_kept_mesh();
  return 0;
}
