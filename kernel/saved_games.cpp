#include "kernel/saved_games.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "computer/compturn.h"
#include "core/GameStructure.h"
#include "core/player.h"
#include "creatures/swipe_graphics.h"
#include "gui/NEWGUI.h"
#include "core/replace_file.h"
#include "host/files.h"
#include "gui/event_bars.h"
#include "gui/extra_levels.h"
#include "gui/minimap.h"
#include "gui/side_panel.h"
#include "gui/statistics_screen.h"
#include "kernel/PACKET.h"
#include "kernel/SETUP.h"
#include "core/STRUCTS.h"
#include "core/install_config.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "kernel/INITS.h"
#include "kernel/level_files.h"
#include "kernel/level_start.h"
#include "kernel/structure_check.h"
#include "platform/Kyfile.h"
#include "programs/variant.h"
#include "render/camera.h"
#include "render/eyelens.h"
#include "render/frame_drawing.h"
#include "render/palettes.h"
#include "render/frame_drawing.h"
#include "render/graphic_frames.h"
#include "rooms/room_utilities.h"
#include "sound/SOUND.h"
#include "sound/announcer.h"
#include "world/NAVIGATE_map_build.h"
#include "world/revealed_slabs.h"

namespace {

constexpr int32_t kCatalogueBytes = kSaveSlots * sizeof(SaveCatalogueEntry);
constexpr int32_t kGameBytes = sizeof(GameStructure);
constexpr int32_t kHeaderBytes = 10;
static_assert(kCatalogueBytes == 136);

bool catalogue_file_name(char* out, int size) {
  return program_file_name(out, size, variant::kExpansion ? "SAVE\\XP1SAVE.CAT" : "SAVE\\SAVE.CAT");
}

bool slot_valid(int slot) {
  if (slot >= 0 && slot < kSaveSlots) return true;
  report_error("FILE", __LINE__, "Invalid saved game slot");
  return false;
}

uint32_t u32_at(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Versions that load in place; any other version restarts the saved level.
bool version_loads_in_place(const uint8_t* header) {
  uint32_t v1 = u32_at(header + 1), v2 = u32_at(header + 5);
  return v1 == kSaveVersion1 && (v2 == kSaveVersion2 || v2 <= 10);
}

void free_catalogue_slot(int slot) {
  game.save_catalogue[slot].in_use = 0;
  save_save_catalogue(game.save_catalogue);
}

// Reads the slot's file into a side buffer; none unless it is whole.
std::unique_ptr<uint8_t[]> read_whole_save(int32_t handle) {
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(kGameBytes);
  if (KyFileSeek(handle, 0, 0) != 0) return nullptr;
  if (KyFileRead(handle, buffer.get(), kGameBytes) != kGameBytes) return nullptr;
  return buffer;
}

// The hand's hold turn: a value of the local player's record that a load clears.
void clear_local_hand_hold(uint8_t player) {
  if (Player* p = player_get(player)) p->hand_hold_turn = 0;
}

// A save of another size or version restarts its level as a one-player game. 1 when it
// started; 0 when the level's files refuse, checked before anything of the running game
// changes, so that a damaged save never leaves play half in another level.
int restart_saved_level(uint8_t level) {
  const bool can_start = prepare_level_files(level);
  release_level_files();
  if (!can_start) {
    report_error("FILE", __LINE__, "Level cannot start: its files are missing or malformed");
    return 0;
  }
  eyelens_free_memory();
  clear_local_hand_hold(local_player_number);
  local_player_number = 0;
  game_kind = kGameKindOnePlayer;
  game.header.network_flags &= static_cast<uint8_t>(~kNetworkGame);
  game.players[0].kind = kPlayerKindGaoler;
  game.level_campaign.current_level = level;
  game.header.next_level = level;
  load_extra_levels();
  free_extra_levels();
  return network_start_game();
}

void rebuild_after_structure_change() {
  clear_local_hand_hold(local_player_number);
  init_thing_tables();
  // The mesh is rebuilt from the map as it was saved; the routes did not change by that,
  // so the creatures keep them as the game that saved them would have.
  const uint8_t routes_changed = game.level_values.routes_changed;
  init_navigation_map();
  game.level_values.routes_changed = routes_changed;
  clear_renderer_load_state();
  for (Player& p : game.players)
    if (p.flags & kPlayerInUse) set_player_view_mode(p, p.view_mode);
  reset_room_update_positions();
  load_texture_set_file();
  reset_texture_animation();
  reset_gui_state();
  restore_menus_after_load();
  clear_map_flags(local_player_number);
  restore_computer_players();
  stop_all_sounds_restart_music();
}

}  // namespace

void reload_texture_set() { rebuild_after_structure_change(); }

void refresh_after_load() {
  init_thing_tables();
  rebuild_after_structure_change();
  play_announcer_message(kAnnounceGameLoaded, 0, 1);
  panmap_update_area(0, 0, 256, 256);
  game.gui_values.full_moon = moon_phase > -0.05f && moon_phase < 0.05f;
  for (Player& player : game.players) check_player_palettes(player);
  if (Player* local = player_get(local_player_number)) {
    local->flags &= static_cast<uint8_t>(~(kPlayerChatTyping | kPlayerOptionsOverView));
    local->hand_animation = 0;
    local->hand_hold_turn = 0;
    local->power_charge = 0;
    set_player_palette_normal(*local);
    if (local->victory_state != kVictoryNone) {
      collect_level_statistics();
      if (Dungeon* d = dungeon_get(local_player_number)) {
        d->statistics_valid[0] = 1;
        d->statistics_valid[1] = 0;
      }
    }
  }
  eyelens_reinit(game.header.lens_kind_in_use);
  free_swipe_graphics();
  if (game.header.flags14 & kExtraLevelGame) {  // an extra-level game
    load_extra_levels();
    get_extra_level_name(game.level_campaign.current_level, level_name_text, sizeof level_name_text);
    free_extra_levels();
  }
}

void load_save_catalogue(SaveCatalogueEntry* catalogue) {
  char name[kProgramDirectoryChars + 32];
  uint8_t buffer[kCatalogueBytes + 512];  // room for a packed file's leeway
  bool read = catalogue_file_name(name, sizeof name) && KyFileUnpackedLength(name) == kCatalogueBytes &&
              KyFileLoad(name, buffer, sizeof buffer) == kCatalogueBytes;
  if (!read) {
    // A catalogue that is there but refused is kept aside; an empty one serves.
    if (catalogue_file_name(name, sizeof name) && KyFileExists(name)) keep_refused_file(name, "not 136 bytes");
    std::memset(buffer, 0, kCatalogueBytes);
  }
  std::memcpy(catalogue, buffer, kCatalogueBytes);
  for (int i = 0; i < kSaveSlots; ++i) catalogue[i].name[kSaveNameChars] = '\0';
}

bool save_save_catalogue(const SaveCatalogueEntry* catalogue) {
  char name[kProgramDirectoryChars + 32];
  return catalogue_file_name(name, sizeof name) && replace_file(name, catalogue, kCatalogueBytes);
}

void set_save_catalogue_entry(SaveCatalogueEntry* catalogue, int slot, const char* name) {
  if (!slot_valid(slot)) return;
  SaveCatalogueEntry& e = catalogue[slot];
  e.in_use = 1;
  std::memset(e.name, 0, sizeof e.name);
  std::strncpy(e.name, name ? name : "", kSaveNameChars);
}

bool saved_game_file_name(int slot, char* out, int size) {
  char rel[32];
  std::snprintf(rel, sizeof rel, variant::kExpansion ? "SAVE\\XP1G%04d.SAV" : "SAVE\\GAME%04d.SAV", slot);
  return program_file_name(out, size, rel);
}

namespace {

// Each build keeps its own continue file, so that neither ends the other's campaign. Both
// builds once wrote the expansion's name; a base build's file found there (known by its
// size) is moved to the base build's name before either build reads or writes.
constexpr const char* kSharedContinueFile = "SAVE\\CONTINUE.SAV";
constexpr const char* kBaseContinueFile = "SAVE\\GAMECONT.SAV";
constexpr int64_t kBaseGameBytes = 1382437;
static_assert(variant::kExpansion || kBaseGameBytes == kGameBytes);

bool continue_file_name(char* out, int size) {
  return program_file_name(out, size, variant::kExpansion ? kSharedContinueFile : kBaseContinueFile);
}

void move_base_continue_file_to_its_name() {
  char shared[kProgramDirectoryChars + 32], base[kProgramDirectoryChars + 32];
  if (!program_file_name(shared, sizeof shared, kSharedContinueFile) ||
      !program_file_name(base, sizeof base, kBaseContinueFile))
    return;
  if (host::file_size(shared) != kBaseGameBytes || host::file_exists(base)) return;
  if (!host::file_rename(shared, base)) report_error("FILE", __LINE__, "Cannot move the base build's continue file");
}

void fill_save_header() {
  game.header.level_number = static_cast<uint8_t>(game.level_campaign.current_level);
  game.header.version1 = kSaveVersion1;
  game.header.version2 = kSaveVersion2;
}

}  // namespace

int32_t save_continue_game(uint32_t level, int flag) {
  if (!flag) report_error("FILE", __LINE__, "Why are we here when it's not a new level");
  fill_save_header();
  game.header.zero = flag ? static_cast<uint8_t>(level) : 0;
  char name[kProgramDirectoryChars + 32];
  move_base_continue_file_to_its_name();
  int32_t written = continue_file_name(name, sizeof name) && replace_file(name, &game, kGameBytes) ? kGameBytes : -1;
  game.header.zero = 0;
  return written;
}

int32_t read_continue_level() {
  char name[kProgramDirectoryChars + 32];
  move_base_continue_file_to_its_name();
  if (!continue_file_name(name, sizeof name) || !KyFileExists(name)) return -1;
  // A file of another size is not this build's: it is left as it lies.
  if (KyFileSize(name) != kGameBytes) return -1;
  KyFileHandle handle = KyFileOpen(name, 2);
  if (handle == -1) return -1;
  uint8_t header[kHeaderBytes];
  int32_t got = KyFileRead(handle, header, kHeaderBytes);
  KyFileClose(handle);
  if (got != kHeaderBytes) return -1;
  uint32_t v1, v2;
  std::memcpy(&v1, header + 1, 4);
  std::memcpy(&v2, header + 5, 4);
  if (v1 != kSaveVersion1 || v2 != kSaveVersion2 || header[9] > 21) {
    keep_refused_file(name, "wrong version or continue level");
    return -1;
  }
  return header[9];
}

int save_game(int slot) {
  if (!slot_valid(slot)) return 0;
  char name[kProgramDirectoryChars + 32];
  fill_save_header();
  game.header.zero = 0;
  if (saved_game_file_name(slot, name, sizeof name) && KyFileSave(name, &game, kGameBytes) == kGameBytes &&
      save_save_catalogue(game.save_catalogue)) {
    play_announcer_message(kAnnounceGameSaved, 0, 1);
    return 1;
  }
  // Whatever the caller marked, the catalogue stays as the disk has it.
  load_save_catalogue(game.save_catalogue);
  show_text_box(kTextSaveFailed);
  return 0;
}

int load_game(int slot) {
  if (!slot_valid(slot)) return 0;
  char name[kProgramDirectoryChars + 32];
  int32_t handle = saved_game_file_name(slot, name, sizeof name) ? KyFileOpen(name, 2) : -1;
  uint8_t header[kHeaderBytes];
  if (handle == -1 || KyFileRead(handle, header, kHeaderBytes) != kHeaderBytes) {
    if (handle != -1) KyFileClose(handle);
    free_catalogue_slot(slot);
    return 0;
  }
  int32_t size = KyFileSeek(handle, 0, 2);
  if (size != kGameBytes || !version_loads_in_place(header)) {
    KyFileClose(handle);
    return restart_saved_level(header[0]);
  }
  std::unique_ptr<uint8_t[]> saved = read_whole_save(handle);
  KyFileClose(handle);
  if (!saved) return 0;
  return load_saved_structure(saved.get());
}

int load_saved_structure(const uint8_t* saved) {
  // The sanity pass reads the game structure itself: check the save in place and put
  // the running game back when it is refused. The buffer is kept from one load to the
  // next: fresh pages for each took longer than the copies.
  static const auto running = std::make_unique_for_overwrite<uint8_t[]>(kGameBytes);
  std::memcpy(running.get(), &game, kGameBytes);
  std::memcpy(&game, saved, kGameBytes);
  if (!game_structure_indices_valid()) {
    std::memcpy(&game, running.get(), kGameBytes);
    report_error("FILE", __LINE__, "Saved game refused: an index out of range or a broken list");
    return 0;
  }
  // The running game keeps its lens buffers until the save is accepted; their state is in
  // the running game's header, so they are freed there before the saved game comes in.
  std::memcpy(&game, running.get(), kGameBytes);
  eyelens_free_memory();
  std::memcpy(&game, saved, kGameBytes);
  revealed_map_forgotten();
  // The recording's file belonged to the machine that saved the game.
  game.packet_recording.file_open = 0;
  game.packet_recording.file_handle = 0;
  refresh_after_load();
  return 1;
}
