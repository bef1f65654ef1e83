#pragma once
// The front end: one state machine between levels (main menu and its screens, the
// campaign map, torture, statistics, high scores, movies and the attract mode). The
// outer loop calls frontend_loop before every level; it returns once a level is to
// start or the program is to end, or false when the level or saved game chosen did not
// start (the loop then runs it again: its main menu tells the player). Tests step it
// with frontend_start, frontend_frame and frontend_finish.
#include <cstdint>
#include <vector>

struct Button;

enum FrontendState : int32_t {
  kFrontNone = 0,
  kFrontMainMenu = 1,
  kFrontLoadGame = 2,
  kFrontCampaignMap = 3,
  kFrontNetService = 4,
  kFrontNetSession = 5,
  kFrontNetLobby = 6,
  kFrontStartLevel = 7,
  kFrontStartNetLevel = 8,
  kFrontQuit = 9,
  kFrontLoadSaved = 10,
  kFrontIntro = 11,
  kFrontFullMoon = 12,
  kFrontCredits = 13,
  kFrontAttract = 14,
  kFrontSerial = 16,
  kFrontStatistics = 17,
  kFrontHighScores = 18,
  kFrontTorture = 19,
  kFrontOutro = 21,
  kFrontNetMap = 24,
  kFrontRecorded = 25,
  kFrontDefineKeys = 26,
  kFrontOptions = 27,
  kFrontGreeting = 29,
  kFrontExtraLevels = 30,
};

extern int32_t frontend_state;
// The campaign level to go on with, as the continue file has it: 0 none, 1..20 the
// campaign.
uint8_t& continue_level();
// The front end's palette (768 bytes) and the hovered button's content, this frame
// and the last.
extern uint8_t frontend_palette[768];
extern int32_t frontend_hovered, frontend_hovered_last;
extern uint32_t frontend_hover_start;
extern bool came_through_main_menu;

bool frontend_loop();
// False when the loop has nothing to show (a level was started directly, or the
// front end could not be set up); then frontend_finish is not to be called.
bool frontend_start();
// One frame; false once the loop is to end.
bool frontend_frame();
// Starts what the last state chose; false when it could not start.
bool frontend_finish();

int32_t frontend_set_state(int32_t state);
void frontend_button_set_state(Button& button);
void frontend_button_hover(Button& button);
int frontend_play_movie(const char* path, int32_t next_state);
void frontend_attract_step();
void frontend_fade_palette(const uint8_t* palette, int steps, int mode);
void use_install_path_for_files();
void use_plain_file_names();
// Today's greeting, or null.
const char* get_date_greeting();
void set_local_player(int player);
// Forms "install\LDATA\name" into out.
void ldata_path(char* out, int size, const char* name);
// Reads an LDATA file whole (unpacked); false when it is missing, empty, larger than
// `limit` or short.
bool read_ldata(const char* name, std::vector<uint8_t>& out, int32_t limit);
// The attract table's position, and the first-state choice (for tests).
extern int attract_position;
int32_t choose_first_state();
