/*
 * Runs the screens between levels as a table-driven state machine. frontend_loop calls
 * frontend_start to set up the display and enter a first state, repeats frontend_frame until a
 * step sets leave or quit_game, then calls frontend_finish to start what the last state stands
 * for. A frame takes its input, update and draw steps from the current state's row, and
 * frontend_set_state runs the old row's leave step before the new row's enter step. What one visit
 * must tell the next travels in flag bits of game.header and the player, several of them cleared
 * as they are read.
 */
#include "gui/FRONTEND.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/FRONTMAP.h"
#include "gui/FRONTTOR.h"
#include "gui/NEWGUI.h"
#include "gui/extra_levels.h"
#include "gui/frontend_credits.h"
#include "gui/frontend_keys.h"
#include "gui/frontend_menus.h"
#include "gui/frontend_widgets.h"
#include "gui/high_scores.h"
#include "gui/mouse_clicks.h"
#include "gui/network_map.h"
#include "gui/network_screens.h"
#include "gui/network_settings.h"
#include "network/KyNetwork.h"
#include "gui/statistics_screen.h"
#include "host/audio.h"
#include "host/clock.h"
#include "core/GameStructure.h"
#include "kernel/INITS.h"
#include "kernel/SETUP.h"
#include "core/install_config.h"
#include "kernel/level_start.h"
#include "kernel/PACKET.h"
#include "core/packet_file_state.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "core/startup_report.h"
#include "kernel/saved_games.h"
#include "core/settings.h"
#include "platform/Kydata.h"
#include "platform/Kyfile.h"
#include "platform/Kykeybd.h"
#include "platform/Kymouse.h"
#include "platform/Kymovie.h"
#include "platform/Kypal.h"
#include "platform/Kysystem.h"
#include "platform/Kywin.h"
#include "platform/Sddsdk.h"
#include "rooms/SPECIALS.h"
#include "sound/SNDHEAP.h"
#include "sound/SOUND3D.h"
#include "core/key_bindings.h"

int32_t frontend_state = kFrontNone;
uint8_t frontend_palette[768];
int32_t frontend_hovered = 0, frontend_hovered_last = 0;
uint32_t frontend_hover_start = 0;
bool came_through_main_menu = false;
int attract_position = 0;

namespace {
uint8_t frontend_continue_level = 0;
}
uint8_t& continue_level() { return frontend_continue_level; }

namespace {

void report(int line, const char* message) { report_error("FRONTEND", line, message); }

constexpr uint32_t kIdleMs = 30000;

// Set by a state's update step to end the loop after the current frame. It keeps its value once
// the loop has ended, so frontend_start has to clear it.
bool leave = false;
// Asks frontend_frame to fade the palette up once the new screen's first frame has been swapped
// in. States that show nothing of their own withdraw it in their enter step.
bool palette_pending = false;
// A text the main menu shows in a message box until a click or a key: why the level or
// saved game just chosen did not start. 0 none.
int32_t main_menu_notice = 0;
// The message goes on a click pressed after it was drawn. A click made while the game
// was busy loading reaches the first frame after it with its press and release together
// and would take the message away before the player had seen it.
enum class NoticeClick { kUnseen, kShown, kPressed };
// Goes from kUnseen to kShown when the box is drawn, to kPressed on a click after that, and the
// release then removes the box.
NoticeClick notice_click = NoticeClick::kUnseen;
void set_main_menu_notice(int32_t text) {
  main_menu_notice = text;
  notice_click = NoticeClick::kUnseen;
}
uint32_t idle_since = 0;
int32_t idle_x = 0, idle_y = 0;

bool nocd() { return game.header.flags18 & kNoCdTracks; }
bool key_held(int scan) { return key_down_in_frame(scan); }

// The front end always has a player to show: the first when the local number names none.
Player& local_player_or_first() { return game.players[local_player_number < kPlayerCount ? local_player_number : 0]; }

// --- attract table and greetings ------------------------------------------------------

struct AttractEntry {
  int32_t kind;  // 0 movie, 1 recording, 2 state, 3 end
  int32_t state;
  const char* file;
};
// Credits first, then the movie, then back to the start: the entry of kind 3 is never played, only
// looked at from the one before it.
constexpr AttractEntry kAttractTable[] = {{2, kFrontCredits, nullptr}, {0, 0, "INTROMIX.SMK"}, {3, 0, nullptr}};

struct DateGreeting {
  uint8_t day, month;
  const char* text;
};
// Seasonal wishes rather than names: the credits name no one.
constexpr DateGreeting kDateGreetings[] = {
    {1, 1, "A new year under the earth"}, {14, 2, "Hearts are warm down here"},
    {31, 10, "The dead walk tonight"},     {24, 12, "Even imps rest tonight"},
    {25, 12, "Gifts of gold in the vault"}, {31, 12, "The old year is buried"},
    {0, 0, nullptr},
};

// --- screen modes ------------------------------------------------------------------------

bool setup_play_mode() {
  // Callers need only the result: when no mode can be had, quit_game is already set here.
  const int mode = settings.screen_mode == kScreenModeLow ? 1 : 13;
  if (setup_screen_mode(mode)) return true;
  // The low mode stands in for a display that cannot be had, never for a refused file.
  if (mode == 13 && startup_report::exit_status() == 0) {
    // The low mode goes into the saved settings before it is tried, so later runs ask for it
    // straight away.
    settings.screen_mode = kScreenModeLow;
    save_settings();
    if (setup_screen_mode(1)) return true;
  }
  quit_game = true;
  return false;
}

void clear_and_show() {
  KyScreenClear(0);
  KyScreenSwap();
}

void show_pointer() { KyMouseSetSpriteAndHotspot(front_sprite(1), 0, 0); }
void reset_idle() {
  // The pointer's place is kept with the time because input_main_menu detects activity by
  // comparing the two positions.
  idle_since = host::clock_ms();
  idle_x = mouse_clicks.pointer_x;
  idle_y = mouse_clicks.pointer_y;
}

// --- per-state actions ---------------------------------------------------------------------

void enter_main_menu() {
  show_pointer();
  read_continue_header();
  open_menu_by_index(18);
  reset_idle();
  came_through_main_menu = true;
  // Without this bit choose_first_state takes the one-player branch after the next level.
  game.header.network_flags &= uint8_t(~kNetworkGame);
}
// Runs whenever the front end leaves kFrontNone, which is once per visit, since frontend_finish
// always goes back to that state. The palette read here, 256 colours of three bytes, is the one
// the first screen fades up to.
void leave_state_zero() {
  reset_gui_state();
  char path[400];
  ldata_path(path, sizeof path, "FRONT.PAL");
  if (KyFileLoad(path, frontend_palette, sizeof frontend_palette) != 768)
    report(__LINE__, "Unable to load FRONTEND PALETTE");
  load_high_scores();
  KyMouseSetPosition(320, 240);
  mouse_update_clicks();
}
// The art was taken when the front end started; refused now, it has changed under the
// running game, which ends as it would have then.
void reload_art() {
  if (!load_frontend_art()) quit_game = true;
}

void close18() { close_menu_by_type(18); }
void close19() { close_menu_by_type(19); }
void close25() {
  StopStreamedSample();
  close_menu_by_type(25);
}
void close26() { close_menu_by_type(26); }
void close36() {
  close_menu_by_type(36);
  save_settings();
}
void close39() {
  close_menu_by_type(39);
  if (!nocd()) StopRedbookTrack();
}
void close40() {
  close_menu_by_type(40);
  free_extra_levels();
}
void leave_credits() {
  if (!nocd()) StopRedbookTrack();
}
// The unload comes first because it also puts the front end's own palette back in place of the
// map's.
void leave_map() {
  frontmap_unload();
  reload_art();
}
void leave_torture() {
  fronttor_unload();
  reload_art();
}

void enter_load() {
  open_menu_by_index(19);
  show_pointer();
}
void enter_map() {
  // A map that cannot be loaded is skipped rather than fatal. The state is written directly, so
  // leave_map does not run; update_leave then ends the loop in the same or next frame, and
  // frontend_finish starts game.header.next_level, which frontmap_load sets before it reads any
  // picture.
  if (!frontmap_load()) frontend_state = kFrontStartLevel;
}
void enter_transient() { palette_pending = false; }
// A slow link gets longer to wait for the other side while both load the level.
void enter_start_net_level() {
  if (game.header.flags14 & kSerialLink) KyNetwork_SetExchangeTimeout(30);
  palette_pending = false;
}
void enter_net_session() {
  frontnet_session_setup();
  game.header.network_flags &= uint8_t(~kNetworkGame);
}
void enter_net_lobby() {
  frontnet_net_lobby_init();
  // The bit stays set through the level, so that choose_first_state knows on return that a network
  // game was played. Going back to the session screen clears it.
  game.header.network_flags |= kNetworkGame;
}
void enter_statistics() {
  open_menu_by_index(25);
  show_pointer();
  start_statistics_timer();
  statistics_entered();
}
void enter_high_scores() {
  insert_pending_score();
  open_menu_by_index(26);
  show_pointer();
  forget_typed_key();
}
void enter_torture() {
  show_pointer();
  fronttor_load();
}
void enter_keys() {
  key_capture_reset();
  open_menu_by_index(36);
}
void enter_options() { open_menu_by_index(39); }
void enter_extra() {
  show_pointer();
  open_menu_by_index(40);
  load_extra_levels();
  show_pointer();
}
void enter_net_map() { frontmap_net_load(); }
void leave_net_map() {
  frontmap_net_unload();
  reload_art();
}
void input_lobby() {
  handle_gui_input(0);
  frontnet_lobby_input();
}
void update_net_map() { leave = frontmap_net_update() != 0; }

void input_menu() { handle_gui_input(0); }
void input_main_menu() {
  if (main_menu_notice) {
    // The whole click goes to the box, so no button under it runs on the release.
    reset_idle();
    // The key is taken even while the box is still unseen, so one typed during loading is dropped
    // and does not close the box later.
    const uint8_t key = keyboard_state.pending_key.exchange(0);
    // Sampled before the click is handled: a press and release that arrive together after the box
    // was drawn still close it in a single frame.
    const bool seen = notice_click != NoticeClick::kUnseen;
    if (seen && (mouse_clicks.left.clicked || mouse_clicks.right.clicked)) notice_click = NoticeClick::kPressed;
    const bool released = mouse_clicks.left.released || mouse_clicks.right.released;
    if ((notice_click == NoticeClick::kPressed && released) || (seen && key)) main_menu_notice = 0;
    for (ButtonClicks* b : {&mouse_clicks.left, &mouse_clicks.right}) b->clicked = b->released = b->double_clicked = 0;
    return;
  }
  if (mouse_clicks.pointer_x != idle_x || mouse_clicks.pointer_y != idle_y) reset_idle();
  handle_gui_input(0);
}
void draw_main_menu() {
  draw_gui();
  if (!main_menu_notice) return;
  frontend_error_box(frontend_text(main_menu_notice));
  // Only a real drawing counts as seen. While the window is inactive or the screen cannot be
  // locked, run_draw does not get here and clicks leave the box up.
  if (notice_click == NoticeClick::kUnseen) notice_click = NoticeClick::kShown;
}
void input_picture() {
  if (key_held(57) || key_held(28) || key_held(1) || mouse_clicks.left.clicked) {
    // All three keys are marked used, whichever was down, so that none of them acts on the main
    // menu as well.
    mark_key_used(57);
    mark_key_used(28);
    mark_key_used(1);
    mouse_clicks.left.clicked = 0;
    frontend_set_state(kFrontMainMenu);
  }
}
void input_credits() {
  input_picture();
  // input_picture may just have left for the main menu; the credits must then not handle input for
  // a screen that is gone.
  if (frontend_state == kFrontCredits) credits_input();
}
void input_high_scores() {
  handle_gui_input(0);
  high_score_name_input();
}
void input_keys() {
  // Key capture is offered the input first, and the menu gets it only when capture returns false,
  // so a key being assigned does not also work a button.
  if (!key_capture_input()) handle_gui_input(0);
}

void update_main_menu() {
  const uint32_t now = host::clock_ms();
  // The distance is taken in whichever direction is positive. With idle_since 1000 and a clock
  // reading 900 it is 100 ms, where a plain unsigned subtraction would wrap to over four billion
  // and start the attract mode at once.
  const uint32_t idle = now >= idle_since ? now - idle_since : idle_since - now;
  if (idle > kIdleMs) frontend_set_state(kFrontAttract);
}
void update_leave() { leave = true; }
void update_quit() {
  leave = true;
  quit_game = true;
}
// The result is 1 only after a zoom has ended and entered its end state, so the loop stops with
// that state current and frontend_finish can act on it.
void update_map() { leave = frontmap_input() != 0; }
void update_credits() {
  if (!nocd()) PlayRedbookTrack(7);
}
void update_options() {
  if (!nocd()) PlayRedbookTrack(3);
}

void draw_keys() {
  draw_gui();
  if (key_capture_waiting()) frontend_error_box(frontend_text(470));
}

// One state's steps. A null pointer means the state has nothing to do in that step, and the run
// functions check for it.
struct StateRow {
  int32_t state;
  void (*enter)();
  void (*leave)();
  void (*input)();
  void (*update)();
  void (*draw)();
};

// Rows are found by their state value, not by index, as the enum has gaps (15, 20, 22, 23 and 28).
// A new state needs a row here or frontend_set_state refuses it. The intro, attract and outro rows
// have no draw step because run_draw handles those three itself.
const StateRow kStates[] = {
    {kFrontNone, [] { KyMouseSetSpriteAndHotspot(nullptr, 0, 0); }, leave_state_zero, nullptr, nullptr, nullptr},
    {kFrontMainMenu, enter_main_menu, close18, input_main_menu, update_main_menu, draw_main_menu},
    {kFrontLoadGame, enter_load, close19, input_menu, load_list_clamp, draw_gui},
    {kFrontCampaignMap, enter_map, leave_map, frontmap_update, update_map, frontmap_draw},
    {kFrontNetService, frontnet_service_setup, frontnet_service_leave, input_menu, frontnet_service_update, draw_gui},
    {kFrontNetSession, enter_net_session, frontnet_session_leave, input_menu, frontnet_session_update, draw_gui},
    {kFrontNetLobby, enter_net_lobby, frontnet_lobby_leave, input_lobby, frontnet_net_lobby_update, draw_gui},
    {kFrontStartLevel, enter_transient, nullptr, nullptr, update_leave, nullptr},
    {kFrontStartNetLevel, enter_start_net_level, nullptr, nullptr, update_leave, nullptr},
    {kFrontQuit, enter_transient, nullptr, nullptr, update_quit, nullptr},
    {kFrontLoadSaved, enter_transient, nullptr, nullptr, update_leave, nullptr},
    {kFrontIntro, enter_transient, nullptr, nullptr, nullptr, nullptr},
    {kFrontFullMoon, picture_screen_enter, picture_screen_leave, input_picture, nullptr, picture_screen_draw},
    {kFrontCredits, credits_enter, leave_credits, input_credits, update_credits, credits_draw},
    {kFrontAttract, enter_transient, nullptr, nullptr, nullptr, nullptr},
    {kFrontSerial, frontnet_serial_setup, frontnet_serial_leave, input_menu, serial_settings_clamp, draw_gui},
    {kFrontStatistics, enter_statistics, close25, input_menu, statistics_update, draw_gui},
    {kFrontHighScores, enter_high_scores, close26, input_high_scores, nullptr, draw_gui},
    {kFrontTorture, enter_torture, leave_torture, fronttor_update, fronttor_door_anim, fronttor_draw},
    {kFrontOutro, enter_transient, nullptr, nullptr, nullptr, nullptr},
    {kFrontNetMap, enter_net_map, leave_net_map, frontmap_net_input, update_net_map, frontmap_net_draw},
    {kFrontRecorded, enter_transient, nullptr, nullptr, update_leave, nullptr},
    {kFrontDefineKeys, enter_keys, close36, input_keys, nullptr, draw_keys},
    {kFrontOptions, enter_options, close39, input_menu, update_options, draw_gui},
    {kFrontGreeting, picture_screen_enter, picture_screen_leave, input_picture, nullptr, picture_screen_draw},
    {kFrontExtraLevels, enter_extra, close40, input_menu, clamp_extra_levels_scroll, draw_gui},
};

const StateRow* row_of(int32_t state) {
  for (const StateRow& r : kStates)
    if (r.state == state) return &r;
  return nullptr;
}

void fade_to_black() {
  KyPaletteFade(nullptr, 8, 1);
  KyScreenClear(0);
}

// --- the first state ------------------------------------------------------------------------

int32_t first_state_after_won(Player& p) {
  // The torture bit is cleared as it is read, so the reward is shown once and the next choice
  // falls through to the map or statistics. With continue_level at 7, a won ordinary level gives
  // statistics and a won bonus level the map. Above 20 an ordinary level leads to the outro, whose
  // movie goes on to statistics.
  const uint32_t level = game.level_campaign.current_level;
  if (continue_level() <= 20) {
    if (p.flags2 & kPlayerTortureEarned) {
      p.flags2 &= uint8_t(~kPlayerTortureEarned);
      return kFrontTorture;
    }
    return is_bonus_level(level) ? kFrontCampaignMap : kFrontStatistics;
  }
  return is_bonus_level(level) ? kFrontCampaignMap : kFrontOutro;
}

// The tests run from most to least specific: a request left by the last game (extra levels, main
// menu) wins over how the level ended. Each request bit is cleared when honoured, or every later
// visit would end on the same screen.
int32_t first_state_one_player(Player& p) {
  if (game.header.flags14 & kExtraLevelGame) {
    game.header.flags14 &= uint8_t(~kExtraLevelGame);
    return kFrontExtraLevels;
  }
  if (game.header.flags15 & kBackToMainMenu) {
    game.header.flags15 &= uint8_t(~kBackToMainMenu);
    return kFrontMainMenu;
  }
  if ((p.leave_flags & kPlayerLeftLevel) || p.victory_state == 0) return kFrontCampaignMap;
  if (game.header.flags18 & kReplayRunning) {
    game.header.flags18 &= uint8_t(~kReplayRunning);
    return kFrontMainMenu;
  }
  const uint32_t level = game.level_campaign.current_level;
  switch (p.victory_state) {
    case 1: return first_state_after_won(p);
    // Levels 50 to 79 go back to the main menu; for the others the campaign map offers the level
    // again.
    case 2: return level >= 50 && level <= 79 ? kFrontMainMenu : kFrontCampaignMap;
    case 3: return kFrontStatistics;
    default: return kFrontCampaignMap;
  }
}

// --- the frame's steps ------------------------------------------------------------------------

void run_input() {
  const StateRow* r = row_of(frontend_state);
  if (r && r->input) r->input();
}

void run_update() {
  // The row is looked up afresh in each step, since the input step may already have changed the
  // state. The update that runs is then the new screen's.
  const StateRow* r = row_of(frontend_state);
  if (r && r->update) r->update();
}

void run_draw() {
  switch (frontend_state) {
    // The movie states are handled before the screen is locked because playing one changes the
    // screen mode and then the state.
    case kFrontIntro: frontend_play_movie("INTROMIX.SMK", kFrontMainMenu); return;
    case kFrontAttract: frontend_attract_step(); return;
    case kFrontOutro: frontend_play_movie("OUTROMIX.SMK", kFrontStatistics); return;
    default: break;
  }
  const StateRow* r = row_of(frontend_state);
  // Only a lock that returned 1 is paired with an unlock. Without it the frame is simply not
  // redrawn.
  if (!r || !r->draw || KyScreenLock() != 1) return;
  r->draw();
  KyScreenUnlock();
}

void start_first_level_directly() {
  if (!setup_play_mode()) return;
  set_local_player(0);
  game_kind = kGameKindOnePlayer;
  game.players[0].kind = kPlayerKindGaoler;
  game.level_campaign.current_level = game.header.next_level;
  if (!network_start_game()) quit_game = true;  // nothing to return to
}

// False when the level or saved game chosen could not start: the front end comes back
// with its main menu saying so.
bool start_chosen(int32_t last) {
  // Taken before set_local_player can change the number. Only the network case uses it, and that
  // case keeps the player's number as it is.
  Player& p = local_player_or_first();
  switch (last) {
    case kFrontStartLevel:
      set_local_player(0);
      game_kind = kGameKindOnePlayer;
      game.header.network_flags &= uint8_t(~kNetworkGame);
      game.players[0].kind = kPlayerKindGaoler;
      game.level_campaign.current_level = game.header.next_level;
      if (!network_start_game()) {
        // The network bit was cleared above, so the next choose_first_state reaches the one-player
        // branch, where this bit is read.
        game.header.flags15 |= kBackToMainMenu;
        set_main_menu_notice(kTextLevelCannotStart);
        return false;
      }
      break;
    case kFrontStartNetLevel:
      game.level_campaign.current_level = game.header.next_level;
      game.header.network_flags |= kNetworkGame;
      game_kind = kGameKindNetwork;
      p.kind = kPlayerKindGaoler;
      network_start_game();
      break;
    case kFrontLoadSaved: {
      game.header.network_flags &= uint8_t(~kNetworkGame);
      if (game.header.load_slot == 254) {
        report(__LINE__, "Why are we here");
        break;
      }
      // Kept aside so that the number can be written back after the load, whatever the load does
      // to the header.
      const uint8_t slot = game.header.load_slot;
      clear_and_show();
      // A save the loader refuses sends the next visit to the main menu.
      if (!load_game(slot)) {
        game.header.flags15 |= kBackToMainMenu;
        set_main_menu_notice(kTextLoadFailed);
        return false;
      }
      game.header.load_slot = slot;
      break;
    }
    case kFrontRecorded:
      game.header.flags18 |= kReplayRunning;
      packet_replay_start();
      break;
    default: break;
  }
  return true;
}

}  // namespace

namespace {

// Puts the install path in front of a file name, except for names starting with '*', which pass
// through untouched. The result is a static buffer that the next call overwrites, so it must be
// used before another file is named.
const char* with_install_path(LoadRecord* entry) {
  static char name[kInstallPathChars + 40];
  if (entry->name[0] == '*') return entry->name;
  std::snprintf(name, sizeof name, "%s\\%s", install_path, entry->name);
  return name;
}

}  // namespace

void use_install_path_for_files() { KySetFileNameHook(with_install_path); }
void use_plain_file_names() { KySetFileNameHook(nullptr); }

// --- interfaces ------------------------------------------------------------------------------

void ldata_path(char* out, int size, const char* name) { std::snprintf(out, size_t(size), "%s\\LDATA\\%s", install_path, name); }

bool read_ldata(const char* name, std::vector<uint8_t>& out, int32_t limit) {
  char path[400];
  ldata_path(path, sizeof path, name);
  // The unpacked length is asked for first, so a file over the limit is refused before any memory
  // is taken: with a limit of 768, one of 769 bytes fails and out is untouched. When the load
  // itself falls short, out has already been resized, so callers must go by the result and not by
  // out's size.
  const int32_t size = KyFileUnpackedLength(path);
  if (size <= 0 || size > limit) return false;
  out.resize(size_t(size));
  return KyFileLoad(path, out.data(), uint32_t(size)) == size;
}

void set_local_player(int player) {
  // A number out of range changes nothing, so the former local player stays.
  if (player < 0 || player >= kPlayerCount) return;
  local_player_number = uint8_t(player);
  Player& p = game.players[player];
  p.player_number = uint8_t(player);
  p.view_x = p.view_y = 0;
  p.view_width = 640;
  p.view_height = 480;
}

const char* get_date_greeting() {
  KyDate today{};
  KyGetLocalDate(&today);
  // The entry with day 0 ends the table. The text returned is a literal and stays valid.
  for (const DateGreeting* g = kDateGreetings; g->day != 0; ++g)
    if (g->day == today.day && g->month == today.month) return g->text;
  return nullptr;
}

// More than a query: it clears the torture bit and the request bits it honours, and may start a
// network service, so one visit should call it once. On a first visit a full moon goes before a
// greeting, so on 31 October with a full moon the moon picture is shown.
int32_t choose_first_state() {
  Player& p = local_player_or_first();
  if (game.header.flags18 & kFirstFrontEndVisit) {
    if (game.gui_values.full_moon) return kFrontFullMoon;
    return get_date_greeting() ? kFrontGreeting : kFrontMainMenu;
  }
  if (game.header.network_flags & kNetworkGame) {
    if (p.flags2 & kPlayerTortureEarned) {
      p.flags2 &= uint8_t(~kPlayerTortureEarned);
      return kFrontTorture;
    }
    if (p.leave_flags & kPlayerLeftLevel) return start_selected_network_service() ? kFrontNetSession : kFrontMainMenu;
    return kFrontStatistics;
  }
  return first_state_one_player(p);
}

// Returns the state in force afterwards, which can differ from the one asked for: an unknown state
// is refused, and an enter step may move on by itself, as the campaign map does once
// continue_level is past 20.
int32_t frontend_set_state(int32_t state) {
  const StateRow* next = row_of(state);
  if (!next) {
    report(__LINE__, "Unhandled FRONTEND state");
    return frontend_state;  // the screen stays as it is
  }
  const StateRow* current = row_of(frontend_state);
  if (current && current->leave) current->leave();
  if (frontend_state != kFrontNone) fade_to_black();
  // Both assignments come before the enter step, which may withdraw the fade or change the state
  // again. Set afterwards, they would undo its choice.
  palette_pending = true;
  frontend_state = state;
  if (next->enter) next->enter();
  return frontend_state;
}

// The button's max field holds the state to go to.
void frontend_button_set_state(Button& button) { frontend_set_state(button.max); }

void frontend_button_hover(Button& button) {
  // content is read here as a number, not followed as a pointer; a text field's identifier is
  // taken from max.
  frontend_hovered = button.kind == kButtonTextField ? button.max : int32_t(reinterpret_cast<intptr_t>(button.content));
  // Compared with the previous frame's button, so the time keeps running while the pointer rests
  // on one button and starts again on another or after a frame over none.
  if (frontend_hovered != frontend_hovered_last) frontend_hover_start = host::clock_ms();
}

int frontend_play_movie(const char* name, int32_t next_state) {
  // When the movie's mode cannot be set, the movie is skipped but the next state is still entered,
  // so the front end does not stall on it.
  if (setup_screen_mode_minimal(1)) {
    KyMouseSetSpriteAndHotspot(nullptr, 0, 0);
    clear_and_show();
    char path[400];
    ldata_path(path, sizeof path, name);
    if (KyPlaySmackerFile(path, 0, 0x100u | (sound_off ? 1u : 0u)) != 1) report(__LINE__, "Smacker error");
  }
  // Failing to get the menu mode back ends the program; 0 is returned and the next state is not
  // entered.
  if (!setup_screen_mode_minimal(13)) {
    quit_game = true;
    return 0;
  }
  clear_and_show();
  KyPaletteSet(frontend_palette);
  // A next_state of -1 plays the movie and stays in the current state.
  if (next_state != -1) frontend_set_state(next_state);
  draw_state.left_pressed = draw_state.right_pressed = 0;
  KyMouseSetPosition(320, 240);
  return 1;
}

void frontend_attract_step() {
  // With no_intro set, a movie entry is stepped over. From position 1 the next entry is the end
  // mark, so the position wraps to 0 and the credits are shown instead.
  if (game.program_values.no_intro && kAttractTable[attract_position].kind == 0)
    attract_position = kAttractTable[attract_position + 1].kind == 3 ? 0 : attract_position + 1;
  const AttractEntry& e = kAttractTable[attract_position];
  if (e.kind == 0) frontend_play_movie(e.file, kFrontMainMenu);
  if (e.kind == 2) frontend_set_state(e.state);
  // Looks one entry ahead for the end mark, so attract_position always rests on a playable entry.
  // Two calls from 0 show the credits, then the movie, and leave it at 0 again.
  attract_position = kAttractTable[attract_position + 1].kind == 3 ? 0 : attract_position + 1;
}

void frontend_fade_palette(const uint8_t* palette, int steps, int mode) {
  static const uint8_t black[768] = {};
  if (!palette) palette = black;
  if (mode != 1) {
    KyPaletteFade(palette, steps, mode);
    return;
  }
  KyPaletteFade(palette, steps, 1);
}

bool frontend_start() {
  people_hold_seats = true;
  const float phase = get_moon_phase();
  // The phase counts as full within 0.05 either side of zero. It is set before choose_first_state,
  // which reads it.
  game.gui_values.full_moon = phase > -0.05f && phase < 0.05f ? 1 : 0;
  game.header.load_slot = 0xFF;
  load_list_refresh();
  // After a level the continue file holds the campaign's next level.
  if (!(game.header.flags18 & kFirstFrontEndVisit)) {
    const int32_t level = read_continue_level();
    // A negative result leaves the level known so far in place.
    if (level >= 0) continue_level() = uint8_t(level);
  }
  // A recording or a direct start needs no screens. The level is started here, and false keeps
  // frontend_finish from starting a second one.
  if (game.packet_recording.load_active) {
    if (setup_play_mode()) packet_replay_start();
    return false;
  }
  if (game.header.flags12 & kStartWithoutFrontEnd) {
    start_first_level_directly();
    return false;
  }
  if (!setup_screen_mode_minimal(13)) {
    quit_game = true;
    return false;
  }
  clear_and_show();
  static const uint8_t black[768] = {};
  if (!load_frontend_art()) {
    report(__LINE__, "Unable to load frontend data");
    quit_game = true;
    return false;
  }
  // Black until the first screen is drawn, so that the art does not flash up before the fade.
  KyPaletteSet(black);
  install_frontend_menus();
  leave = false;
  frontend_set_state(choose_first_state());
  // Cleared only after the first state was chosen, as that choice depends on it.
  game.header.flags18 &= uint8_t(~kFirstFrontEndVisit);
  return true;
}

namespace {

// One frame a refresh, as a flip waits for the display: the credits scroll and the
// screens animate at the display's pace, and the loop leaves the processor alone
// between frames. The wait comes after the swap has let the pointer go, so the
// pointer's moves are not held meanwhile. An inactive window is not drawn to; the
// loop waits as long without it.
void pace_frontend_frame() {
  if (KyAppIsActive() == 0)
    host::sleep_ms(1000 / 60);
  else
    KyScreenWaitVbl();
}

}  // namespace

bool frontend_frame() {
  // A close request ends the program on every screen. A network service still up is
  // stopped first, so that the others see this player leave rather than fall silent.
  if (!KyAppIsRunning()) {
    KyNetwork_Stop();
    quit_game = true;
    return false;
  }
  mouse_update_clicks();
  take_key_presses();
  // The input step sets frontend_hovered again if the pointer is over a button, so the old value
  // must be moved away first. Zero left after it means no button.
  frontend_hovered_last = frontend_hovered;
  frontend_hovered = 0;
  run_input();
  if (quit_game) return false;
  run_update();
  if (quit_game) return false;
  // Once leave is set the state may already have released its pictures, so nothing more is drawn.
  if (!leave && KyAppIsActive()) run_draw();
  KyScreenSwap();
  pace_frontend_frame();
  if (!sound_off) {
    sound3d_update();
    mark_playing_samples();
    MonitorStreamedSoundTrack();
  }
  // The fade follows the swap: the new picture is already in place under the dark palette and
  // rises out of it.
  if (palette_pending) {
    frontend_fade_palette(frontend_palette, 8, 1);
    palette_pending = false;
  }
  // A key these two screens did not use is dropped here, so it cannot turn up later as typed input
  // elsewhere.
  if (frontend_state == kFrontMainMenu || frontend_state == kFrontLoadGame) keyboard_state.pending_key = 0;
  return !leave;
}

bool frontend_finish() {
  static const uint8_t black[768] = {};
  KyPaletteFade(black, 8, 1);
  clear_and_show();
  // Noted before the change to kFrontNone, which runs the last screen's leave step and overwrites
  // the state.
  const int32_t last = frontend_state;
  frontend_set_state(kFrontNone);
  palette_pending = false;
  // Stays true when the program is quitting, so that only a refused level or saved game reports
  // false.
  bool started = true;
  if (!quit_game && setup_play_mode()) {
    show_loading_screen();
    started = start_chosen(last);
  }
  // Cleared last, since choose_first_state and the campaign map's loading have both used it during
  // this visit.
  local_player_or_first().leave_flags &= uint8_t(~kPlayerLeftLevel);
  return started;
}

bool frontend_loop() {
  // A replay that has just run would otherwise be started again by frontend_start.
  if (game.header.flags18 & kReplayRunning) game.packet_recording.load_active = 0;
  if (!frontend_start()) return true;
  while (frontend_frame()) {
  }
  return frontend_finish();
}
