// The game's entry and its main loop.
#include "core/local_player.h"
#include "kernel/GAME.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "creatures/kind_swaps.h"
#include "creatures/player_instances.h"
#include "gui/NEWGUI.h"
#include "gui/dbcfont.h"
#include "gui/FRONTEND.h"
#include "gui/mouse_clicks.h"
#include "gui/text_output.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/files.h"
#include "core/GameStructure.h"
#include "kernel/PACKET.h"
#include "kernel/player_actions.h"
#include "kernel/SETUP.h"
#include "core/packet_file_state.h"
#include "core/program_state.h"
#include "core/STRUCTS.h"
#include "kernel/UPDATE.h"
#include "core/report_error.h"
#include "core/run_random.h"
#include "core/install_config.h"
#include "core/settings.h"
#include "core/colour_tables.h"
#include "kernel/level_start.h"
#include "kernel/local_input.h"
#include "core/startup_report.h"
#include "kernel/thing_delete.h"
#include "network/KyNetwork.h"
#include "platform/Kyerror.h"
#include "platform/Kyfile.h"
#include "platform/Kymouse.h"
#include "platform/Kywin.h"
#include "platform/Sddsdk.h"
#include "render/camera.h"
#include "render/palettes.h"
#include "render/frame_drawing.h"
#include "render/eyelens.h"
#include "sound/SNDHEAP.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"

FrameRate frame_rate;
uint32_t previous_frame_end = 0;
static TurnObserver turn_observer = nullptr;

namespace {

constexpr int kSwitchChars = 32;
constexpr int kErrorLogAppend = 1;
constexpr uint32_t kFastForwardDrawEvery = 64;

void report(int line, const char* message) { report_error("GAME", line, message); }

// The word after its lead character, cut to 32 characters.
void switch_text(const char* word, char* out) {
  std::snprintf(out, kSwitchChars + 1, "%s", word);
}

bool same_word(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// A decimal number of 1 or more, else 0.
int32_t turn_rate_value(const char* word) {
  char text[kSwitchChars + 1];
  switch_text(word, text);
  if (!std::isdigit(static_cast<unsigned char>(text[0]))) return 0;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (*end != 0 || errno == ERANGE || v < 1 || v > INT32_MAX) return 0;
  return int32_t(v);
}

void set_program_directory(const char* first_word) {
  const char* cut = nullptr;
  for (const char* p = first_word; p && *p; ++p) {
    if (*p == '\\' || *p == '/') cut = p;
  }
  if (!cut) {
    // A bare program name: the program was found through the search path or started
    // in its own directory.
    std::snprintf(program_directory, sizeof program_directory, "%s", ".");
    return;
  }
  size_t n = size_t(cut - first_word);
  if (n >= sizeof program_directory) n = sizeof program_directory - 1;
  std::memcpy(program_directory, first_word, n);
  program_directory[n] = 0;
}

void set_defaults() {
  game.program_values.turns_per_second = 20;
  packet_file::set_quit_turn(-1);
  game.program_values.no_intro = 0;
  game.program_values.skip_frames = 0;
  game.header.one_player_only = 0;
  game.header.flags14 &= uint8_t(~(kTarnSwitch | kUserSoundFont));
  game.header.flags18 &= uint8_t(~(kReplayRunning | kNoCdTracks));
  game.header.flags18 |= kFirstFrontEndVisit;
  game.level_campaign.campaign_level = 1;
  game.packet_recording.checksum_active = 1;
  game.packet_recording.replay_view_player = 0;
}

void store_level_start_time(uint32_t now) {
  if (local_player_number >= kPlayerCount) return;
  uint8_t* record = reinterpret_cast<uint8_t*>(&game.dungeons[local_player_number]);
  std::memcpy(record + kDungeonStartTime, &now, 4);
  std::memcpy(record + kDungeonEndTime, &now, 4);
}

constexpr const char* kSwitchList = "known: -nointro -nocd -1player -s -nosound -fps N -usersfont -tarn";

// Names the word that stopped the reading; the reading then ends as for any bad word.
template <class... Args>
bool bad_switch(const char* format, Args... args) {
  startup_report::fail(startup_report::kBadSwitch, format, args...);
  return false;
}

// Which of the two fonts could not be read, for the user.
void tell_font_failure() {
  for (const char* name : {"font12c.fon", "font16c.fon"}) {
    if (!host::file_exists(name) || host::file_size(name) <= 0) {
      startup_report::fail_file(name, "");
      return;
    }
  }
  startup_report::fail(startup_report::kSetUpFailed, "the fonts font12c.fon and font16c.fon cannot be read");
}

bool fast_forwarding() { return packet_file::fast_forward_turns() > 0; }

// Whether this frame is drawn; also keeps the frame-rate measurement.
bool decide_frame_drawn() {
  if (game.header.flags12 & kGamePaused) return true;
  bool drawn;
  uint32_t now = host::clock_ms();
  if (!fast_forwarding()) {
    ++frame_rate.frames;
    uint32_t elapsed = now - frame_rate.window_start;
    if (elapsed >= 1000) {
      frame_rate.measured = double(frame_rate.frames) * 1000.0 / double(elapsed);
      frame_rate.shown = int32_t(frame_rate.measured * 256.0);
      frame_rate.window_start = now;
      frame_rate.frames = 0;
    }
    int32_t skip = game.program_values.skip_frames;
    drawn = skip <= 0 || game.game_turn % uint32_t(skip) == 0;
  } else {
    drawn = game.game_turn % kFastForwardDrawEvery == 0;
    if (drawn) {
      frame_rate.turns += kFastForwardDrawEvery;
      uint32_t elapsed = now - frame_rate.turns_start;
      if (elapsed >= 5000) {
        frame_rate.measured = double(frame_rate.turns) * 1000.0 / double(elapsed);
        frame_rate.shown = int32_t(frame_rate.measured * 256.0);
        frame_rate.turns_start = now;
        frame_rate.turns = 0;
      }
    }
  }
  if (!drawn && KyAppIsActive() == 0) drawn = true;
  return drawn;
}


// Outside a network game a close request ends the program, and an inactive window
// holds the game until it is active again. In a network game the others play on: a
// close request leaves the level as the player's quit does, through the turn every
// machine plays, and the front end then ends the program.
void check_window() {
  if (network_game()) {
    if (KyAppIsRunning() == 0) send_local_action(PCKT_QUIT_LEVEL);
    return;
  }
  for (;;) {
    if (KyAppIsRunning() == 0) {
      quit_game = true;
      return;
    }
    if (KyAppIsActive() != 0 || quit_game || leave_level) return;
    host::sleep_ms(10);
  }
}

void draw_sync_warnings() {
  bool out = (game.header.network_flags & kOutOfSync) != 0;
  bool seed_out = (game.header.network_flags & kSeedOutOfSync) != 0;
  if (!out && !seed_out) return;
  if (KyScreenLock() != 1) return;
  int32_t scale = screen_metrics.scale > 0 ? screen_metrics.scale : 1;
  char message[64];
  if (out) {
    std::snprintf(message, sizeof message, "OUT OF SYNC (GameTurn %u)", game.game_turn);
    report(__LINE__, message);
    if (graphics_window.screen_buffer) draw_text_block(300 / scale, 200 / scale, "OUT OF SYNC");
  }
  if (seed_out) {
    std::snprintf(message, sizeof message, "SEED OUT OF SYNC (GameTurn %u)", game.game_turn);
    report(__LINE__, message);
    if (graphics_window.screen_buffer)
      draw_text_block(300 / scale, 220 / scale, "SEED OUT OF SYNC");
  }
  KyScreenUnlock();
}

// In the 640 x 480 mode the 640 x 400 picture sits in the middle: moved down by 40
// rows, the top 40 rows cleared.
void centre_high_picture() {
  if (draw_state.mode_index != MODE_640_480_8) return;
  if (KyScreenLock() != 1) return;
  uint8_t* screen = graphics_window.screen_buffer;
  int32_t pitch = graphics_window.pitch;
  if (screen && pitch >= 640 && graphics_window.physical_height >= 440) {
    std::memmove(screen + 40 * int64_t(pitch), screen, size_t(pitch) * 400);
    std::memset(screen, 0, size_t(pitch) * 40);
  }
  KyScreenUnlock();
}

void wait_until(uint32_t period) {
  for (;;) {
    uint32_t elapsed = host::clock_ms() - previous_frame_end;
    if (elapsed >= period) break;
    host::sleep_ms(period - elapsed);
  }
  previous_frame_end = host::clock_ms();
}

void pace_frame() {
  if (packet_file::active() && fast_forwarding()) return;
  if (game.header.flags13 & kOneTurnASecond) {
    wait_until(1000);
  } else if (game.program_values.skip_frames == 0) {
    int32_t rate = game.program_values.turns_per_second;
    wait_until(rate > 0 ? uint32_t(1000 / rate) : 0);
  }
}

void close_packet_file() {
  if (!game.packet_recording.file_open) return;
  KyFileClose(static_cast<KyFileHandle>(game.packet_recording.file_handle));
  game.packet_recording.file_open = 0;
  game.packet_recording.file_handle = 0;
}

}  // namespace

// --- the entry ------------------------------------------------------------------------------

bool read_switches(int word_count, char** words) {
  for (int i = 1; i < word_count; ++i) {
    const char* word = words[i];
    if (word[0] != '-' && word[0] != '/') return bad_switch("%s is not a switch (switches begin with - or /)", word);
    char text[kSwitchChars + 1];
    switch_text(word + 1, text);
    if (same_word(text, "nointro")) {
      game.program_values.no_intro = 1;
    } else if (same_word(text, "nocd")) {
      game.header.flags18 |= kNoCdTracks;
    } else if (same_word(text, "1player")) {
      game.header.one_player_only = 1;
    } else if (same_word(text, "s") || same_word(text, "nosound")) {
      sound_off = true;
    } else if (same_word(text, "fps")) {
      if (i + 1 >= word_count) return bad_switch("%s needs a number of turns a second", word);
      int32_t rate = turn_rate_value(words[++i]);
      if (rate < 1) return bad_switch("%s %s: the turns a second must be a whole number of 1 or more", word, words[i]);
      game.program_values.turns_per_second = rate;
    } else if (same_word(text, "usersfont")) {
      game.header.flags14 |= kUserSoundFont;
    } else if (same_word(text, "tarn")) {
      game.header.flags14 |= kTarnSwitch;
    } else {
      return bad_switch("unknown switch %s (%s)", word, kSwitchList);
    }
  }
  return true;
}

int game_start(int word_count, char** words) {
  std::snprintf(window_name, sizeof window_name, "%s", "Gloomhold");
  KySetWindowIconId(110);
  run_random_seed(host::clock_ms());
  sound_off = false;
  set_program_directory(word_count > 0 ? words[0] : nullptr);
  startup_report::set_program_name(word_count > 0 ? words[0] : nullptr);
  startup_report::reset();
  KyErrorLogOpen(nullptr, nullptr, kErrorLogAppend);
  set_defaults();
  if (!read_switches(word_count, words)) return kStartSwitchesRefused;
  game.header.next_level = 1;
  game.level_campaign.campaign_level = 1;
  local_player_number = 0;
  if (dbcfont_load(nullptr) != 0) {
    std::fputs("DBC Initialize \n", stdout);
    std::fflush(stdout);
    tell_font_failure();
    std::exit(1);
  }
  return game_setup() ? kStartReady : kStartSetUpFailed;
}

void game_end() {
  dbcfont_free();
  game_shutdown();
}

int game_main(int word_count, char** words) {
  const int started = game_start(word_count, words);
  if (started == kStartSwitchesRefused) return startup_report::exit_status();
  if (started == kStartReady) game_loop();
  game_end();
  // A set-up that could not finish is a failure, whatever the loop did not do.
  return startup_report::exit_status();
}

// --- the loop ---------------------------------------------------------------------------------

void game_loop_frame() {
  if ((game.header.flags14 & kSerialLink) && game.game_turn == 4) KyNetwork_SetExchangeTimeout(0);
  bool drawn = decide_frame_drawn();
  mouse_update_clicks();
  process_hidden_greeting_keys();
  read_modifier_keys();
  const uint32_t turn_before = game.game_turn;
  update_game_turn();
  if (turn_observer && game.game_turn != turn_before) turn_observer();
  if (drawn) {
    KyScreenClear(0);
    if (KyScreenLock() == 1) {
      if (local_player_number < kPlayerCount) {
        const Player& p = game.players[local_player_number];
        set_engine_window(p.view_x, p.view_y, p.view_width, p.view_height);
      }
      redraw_display();
      KyScreenUnlock();
    }
  }
  check_window();
  draw_sync_warnings();
  if (!sound_off && !fast_forwarding()) {
    MonitorStreamedSoundTrack();
    mark_playing_samples();
  }
  if (drawn) {
    centre_high_picture();
    KyScreenSwap();
  }
  pace_frame();
  if (int32_t(game.game_turn) == packet_file::quit_turn()) quit_game = true;
}

void set_turn_observer(TurnObserver observer) { turn_observer = observer; }

void end_level_cleanup() {
  reset_creature_swaps();
  KyMouseSetSpriteAndHotspot(nullptr, 0, 0);
  KyScreenClear(0);
  KyScreenSwap();
  // A silent game never started the library, so it is not asked to stop anything.
  if (!sound_off) {
    StopRedbookTrack();
    StopMusic();
  }
  close_all_menus();
  free_all_structures();
  clear_all_mapwho_lists();
  leave_level = false;
  eyelens_free_memory();
  close_packet_file();
}

void enter_level() {
  if (game_kind == kGameKindOnePlayer) {
    if (game.header.load_slot != 0xFF) {
      game.header.load_slot = 0xFF;
      game.header.flags12 &= uint8_t(~kGamePaused);
    } else if (local_player_number < kPlayerCount) {
      set_player_instance(game.players[local_player_number], 11, 0);
    }
  }
  previous_frame_end = host::clock_ms();
  store_level_start_time(previous_frame_end);
  // The input keeps its own state from frame to frame (a press on the mini-map waits for
  // its release); a level starts without what the last one left.
  reset_local_input();
  KyScreenClear(0);
  KyScreenSwap();
  if (local_player_number < kPlayerCount)
    set_player_palette(game.players[local_player_number], kPaletteMain);
  // Header bit 12.1 is the front end's direct-start bit, which nothing leaves set for
  // play, so lenses get their buffers at every level start; a loaded game has them already.
  if (!(game.header.flags18 & kLensMemoryAvailable)) eyelens_alloc_memory();
}

void game_loop() {
  while (!quit_game) {
    mouse_update_clicks();
    const bool started = frontend_loop();
    if (quit_game) break;
    if (!started) continue;  // back to the front end, which says why
    enter_level();
    while (!leave_level && !quit_game) game_loop_frame();
    end_level_cleanup();
  }
}
