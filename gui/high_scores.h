#pragma once
// The ten best scores (DATA\HISCORES.DAT, 10 × 72 bytes, best first), the pending
// score's insertion and the typed name, and reading the continue file's level.
#include <cstdint>

#pragma pack(push, 1)
struct HighScore {
  int32_t score;
  char name[64];
  int32_t level;
};
#pragma pack(pop)
static_assert(sizeof(HighScore) == 72);

inline constexpr int kHighScores = 10;
inline constexpr int kHighScoreBytes = kHighScores * 72;
inline constexpr int kHighScoreNameChars = 63;

extern HighScore high_scores[kHighScores];
extern int high_score_naming;  // the entry being named, -1 none
extern char high_score_name[64];
extern int high_score_name_length;

// The file's checks: exact size, terminated names, scores not rising. Null when the
// bytes are a table, else the fault.
const char* check_high_scores(const uint8_t* bytes, int64_t size);
void default_high_scores();
// Reads the table; a refused file is reported, kept as .BAD, and the defaults written.
void load_high_scores();
bool save_high_scores();
// Inserts the local dungeon's pending score (entering the high-score screen).
void insert_pending_score();
// Puts a score in (when it beats the tenth) and makes it the entry being named; its
// index or -1.
int insert_high_score(int32_t score, int32_t level);
// One key of the name entry (set-1 code; shift held).
void high_score_key(int key, bool shift);
void high_score_name_input();
void install_high_score_menu();

// Reads the continue file's level (once per run) into the header's byte 9.
void read_continue_header();
void forget_continue_header();  // tests: read it again next time
