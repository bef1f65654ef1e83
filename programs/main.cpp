// The entry of both programs; which one is chosen by GH_VARIANT_XP.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "kernel/GAME.h"
#include "kernel/INITS.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/packet_record.h"
#include "kernel/game_support.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "gui/statistics_screen.h"
#include "platform/Kywin.h"
#include "programs/variant.h"

namespace {

// The game's reports go to standard error, for the person at the terminal, as
// "Error: MODULE(LINE): message". Each place reports once a run: a fault met every
// frame would otherwise bury the rest.
void print_report(const char* module, int line, const char* message) {
  static std::mutex lock;  // reports may come from more than one thread
  static std::set<std::pair<std::string, int>> places;
  std::lock_guard<std::mutex> guard(lock);
  if (!places.emplace(module, line).second) return;
  std::fprintf(stderr, "Error: %s(%d): %s\n", module, line, message);
  std::fflush(stderr);
}

// Notes are the game's reports of paths that are no fault: nothing for the terminal.
void drop_note(const char*, int, const char*) {}

// -turnlog FILE: a tester's switch, not the game's (the game never sees it). Every turn
// played adds "turn checksum things_checksum paused" to FILE, then for each realm in
// play " pN:marked,room_slabs,held,imps,gold" (slabs marked for digging, room slabs
// built, things in the hand, imps, gold), so the turns of the machines of a network
// game can be compared line by line and each player's actions seen in them. Each time
// the statistics screen is entered it adds "statistics" and "|label=figure" for each row
// the screen shows, headline first, as a player reads them. Each line is flushed as it
// is written.
FILE* turn_log = nullptr;

int marked_slabs(const Dungeon& d) {
  int n = 0;
  for (int i = 0; i < d.imp_task_length && i < 300; ++i) n += d.imp_tasks[3 * i] == 1 || d.imp_tasks[3 * i] == 2;
  return n;
}

void log_turn() {
  const Player* local = player_get(local_player_number);
  const Packet* packet = local ? player_packet(*local) : nullptr;
  std::fprintf(turn_log, "%u %u %d %d", game.game_turn, packet ? unsigned(packet->checksum) : 0u, things_checksum(),
               (game.header.flags12 & kGamePaused) ? 1 : 0);
  for (int i = 0; i < 4; ++i) {
    if (!(game.players[i].flags & kPlayerInUse)) continue;
    const Dungeon& d = game.dungeons[i];
    std::fprintf(turn_log, " p%d:%d,%d,%d,%d,%d", i, marked_slabs(d), int(d.room_slabs_built), int(d.hand_count),
                 int(d.imp_count), int(d.total_gold));
  }
  std::fputc('\n', turn_log);
  std::fflush(turn_log);
}

void log_statistics_row(const char* label, int32_t value) { std::fprintf(turn_log, "|%s=%d", label, int(value)); }

void log_statistics() {
  std::fputs("statistics", turn_log);
  for_each_statistics_row(log_statistics_row);
  std::fputc('\n', turn_log);
  std::fflush(turn_log);
}

bool is_turn_log_switch(const char* word) {
  return (word[0] == '-' || word[0] == '/') && strcasecmp(word + 1, "turnlog") == 0;
}

// Takes -turnlog FILE out of the words; false, said as the game says a bad switch, when
// FILE is missing or cannot be written.
bool take_turn_log_switch(int& argc, char** argv) {
  const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
  const char* program = slash ? slash + 1 : argc > 0 ? argv[0] : "";
  for (int i = 1; i < argc; ++i) {
    if (!is_turn_log_switch(argv[i])) continue;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s: %s needs a file name\n", program, argv[i]);
      return false;
    }
    turn_log = std::fopen(argv[i + 1], "w");
    if (!turn_log) {
      std::fprintf(stderr, "%s: %s %s: the file cannot be written\n", program, argv[i], argv[i + 1]);
      return false;
    }
    set_turn_observer(log_turn);
    set_statistics_observer(log_statistics);
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return true;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  set_error_sink(print_report);
  set_note_sink(drop_note);
  // The ceiling pass has sound parameters from the start; the game's set-up replaces them
  // with the ones of play.
  init_ceiling_defaults();
  if (!take_turn_log_switch(argc, argv)) return 2;
  static char command_line[CommandLine::kBufferSize];
  join_arguments(argc, argv, command_line, sizeof command_line);
  return KyWinMain(command_line, game_main);
}
