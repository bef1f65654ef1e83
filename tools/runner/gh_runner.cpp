// gh_runner: runs a level of a kit data directory headless and prints every turn's
// checksums, one line a turn, then a summary line
// "reports N out_of_sync N samples N walking N" (samples: those that reached the sound
// device; walking: creature-turns in the walk pose within nine cells of the local camera).
//
//   gh_runner --data DIR [--write-kit] [--level N] [--turns N] [--local P] [--humans MASK]
//             [--clock MS] [--display-seed S] [--record FILE | --replay FILE]
//             [--dump TURN FILE] [--hold TURN FILE] [--diverge TURN] [--print-reports] [--hash-every N] [--nosound] [--tint-every N] [--powers] [--imps] [--draw]
//             [--first-person] [--map-lens] [--gui-clicks] [--rooms] [--tools] [--hand] [--entrances] [--kinds] [--last-heart]
//             [--save TURN FILE] [--save-every N PREFIX] [--load FILE] [--check-lists N]
//             [--udp-host SESSION | --udp-join SESSION | --serial-host DEVICE | --serial-join DEVICE]
//             [--session-host SESSION | --session-join SESSION]
//
// --udp-host and --udp-join play a network game (--humans with more than one player)
// between processes over UDP: this process is the machine of --local, hosting the
// session or joining it by name (the host's --local is 0); the addresses are those of
// the data directory's SAVE\DATAGRAM.CFG, loopback without it. --serial-host and
// --serial-join play a two-player game over a serial cable whose end is DEVICE (the
// host's --local is 0, the joiner's 1). --session-host and --session-join play as
// --udp-host and --udp-join do, over the session service (ENet) with the data
// directory's SAVE\SESSION.CFG. Once its players have met, every runner closes the session
// to new players, as the program does when its network map opens.
// A network runner says on standard error when it is in its session, hosting it or
// having joined it ("gh_runner: in session S as slot N"), and --hold says when it holds
// ("gh_runner: holding after turn T"): the process tests go by these lines, not by time.
// --hold waits after that turn, answering the other machines, until FILE exists.
// --save writes a saved game after that many turns; --save-every writes one whenever the
// game turns played, T, are a multiple of N, to PREFIX<T>.sav; --load starts from one (a
// one-player game of the local player) and numbers its turns on from the save's (its
// first line is turn T).
// --check-lists runs a load's check of the structure's indices and lists after every game
// turn T with T + 1 a multiple of N; at the first that fails the game stops, a last line
// "lists_broken T WHAT" names what was broken, and the exit code is 3. A saved game,
// picture or dump it was asked for and could not write ("gh_runner: cannot write ...")
// makes the exit code 4; the game plays on to its end first.
// When the level ended before the turns ran out, a last line "level_end TURN victory V"
// gives the turn it ended after and the local player's victory state (1 won, 2 lost).
// After the summary line comes one line per Gaoler: "player P creatures N imps N
// room_kinds N rooms KIND:COUNT,... gold N mined N dug N kills N deaths N heart N".
// --powers gives every Gaoler every power and plays the powers script; --gui-clicks plays
// the in-game menus' buttons; --imps plays the imps scenario (kit level 6);
// --rooms plays the rooms script (kit level 10);
// --tools plays kit level 11 with the tools script, --hand kit level 18 with the hand
// and possession script, --entrances kit level 16 without input, and --kinds kit
// level 20 with the room kinds script, --last-heart kit level 21 to its end (the humans
// finish the level once it has a winner) (a later --level still chooses). --picture writes the local player's frame of
// that turn as a PNG; alone it plays without input, so the camera stays on the heart.
// Every line is "turn checksum things_checksum sync_hash"; the hash of the structure
// without its machine-local bytes is 0 on turns it is not computed for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/runner/runner.h"

namespace {

bool number(const char* text, long long lo, long long hi, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 0);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: gh_runner --data DIR [--write-kit] [--level N] [--turns N] [--local P] [--humans MASK]\n"
               "                 [--clock MS] [--display-seed S] [--record FILE | --replay FILE] [--dump TURN FILE]\n"
               "                 [--picture TURN PNG] [--diverge TURN] [--hold TURN FILE]\n"
               "                 [--print-reports] [--hash-every N] [--nosound] [--tint-every N] [--powers] [--imps] [--draw]\n"
               "                 [--first-person] [--map-lens] [--gui-clicks] [--rooms] [--tools] [--hand] [--entrances] [--kinds] [--last-heart] [--save TURN FILE] [--load FILE]\n"
               "                 [--save-every N PREFIX] [--check-lists N]\n"
               "                 [--udp-host SESSION | --udp-join SESSION | --serial-host DEVICE | --serial-join DEVICE]\n"
               "                 [--session-host SESSION | --session-join SESSION]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  runner::Options o;
  long long turns = 100;
  bool write_kit = false;
  runner::Script script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    long long v = 0;
    if (a == "--write-kit") write_kit = true;
    else if (a == "--powers") o.grant_all_powers = true;
    else if (a == "--imps") script = runner::imp_works_packet;
    else if (a == "--gui-clicks") script = runner::gui_clicks_packet;
    else if (a == "--first-person") { script = runner::first_person_packet; o.grant_all_powers = true; }
    else if (a == "--map-lens") { script = runner::map_and_lens_packet; o.grant_all_powers = true; }
    else if (a == "--rooms") script = runner::rooms_packet;
    else if (a == "--tools") { script = runner::tools_packet; o.level = 11; }
    else if (a == "--hand") { script = runner::hand_packet; o.level = 18; }
    else if (a == "--entrances") { script = runner::quiet_packet; o.level = 16; }
    else if (a == "--last-heart") { script = runner::last_heart_packet; o.level = 21; }
    else if (a == "--kinds") { script = runner::kinds_packet; o.level = 20; }
    else if (a == "--print-reports") o.print_reports = true;
    else if (a == "--tint-every" && has_value && number(argv[++i], 0, 10000000, &v)) o.tint_every = static_cast<uint32_t>(v);
    else if (a == "--nosound") o.no_sound = true;
    else if (a == "--draw") o.draw = true;
    else if (a == "--hash-every" && has_value && number(argv[++i], 0, 10000000, &v)) o.hash_every = static_cast<uint32_t>(v);
    else if (a == "--data" && has_value) o.data_dir = argv[++i];
    else if (a == "--record" && has_value) o.record_path = argv[++i];
    else if (a == "--replay" && has_value) o.replay_path = argv[++i];
    else if (a == "--load" && has_value) o.load_path = argv[++i];
    else if ((a == "--udp-host" || a == "--udp-join") && has_value && o.udp_session.empty() &&
             o.serial_device.empty()) {
      o.net_host = a == "--udp-host";
      o.udp_session = argv[++i];
    }
    else if ((a == "--session-host" || a == "--session-join") && has_value && o.udp_session.empty() &&
             o.serial_device.empty()) {
      o.net_host = a == "--session-host";
      o.session_service = true;
      o.udp_session = argv[++i];
    }
    else if ((a == "--serial-host" || a == "--serial-join") && has_value && o.udp_session.empty() &&
             o.serial_device.empty()) {
      o.net_host = a == "--serial-host";
      o.serial_device = argv[++i];
    }
    else if (a == "--save" && i + 2 < argc && number(argv[++i], 1, 10000000, &v)) {
      o.save_turn = static_cast<int32_t>(v);
      o.save_path = argv[++i];
    }
    else if (a == "--save-every" && i + 2 < argc && number(argv[++i], 1, 10000000, &v)) {
      o.save_every = static_cast<uint32_t>(v);
      o.save_prefix = argv[++i];
    }
    else if (a == "--check-lists" && has_value && number(argv[++i], 1, 10000000, &v)) o.check_lists_every = static_cast<uint32_t>(v);
    else if (a == "--level" && has_value && number(argv[++i], 0, 1023, &v)) o.level = static_cast<int32_t>(v);
    else if (a == "--turns" && has_value && number(argv[++i], 0, 10000000, &v)) turns = v;
    else if (a == "--local" && has_value && number(argv[++i], 0, 3, &v)) o.local_player = static_cast<uint8_t>(v);
    else if (a == "--humans" && has_value && number(argv[++i], 1, 15, &v)) o.humans = static_cast<uint8_t>(v);
    else if (a == "--clock" && has_value && number(argv[++i], 0, 0xFFFFFFFFll, &v)) o.clock_start_ms = static_cast<uint32_t>(v);
    else if (a == "--display-seed" && has_value && number(argv[++i], 0, 0xFFFFFFFFll, &v)) o.display_seed = static_cast<uint32_t>(v);
    else if (a == "--picture" && i + 2 < argc && number(argv[++i], 0, 10000000, &v)) { o.picture_turn = static_cast<int32_t>(v); o.picture_path = argv[++i]; }
    else if (a == "--diverge" && has_value && number(argv[++i], 0, 10000000, &v)) o.diverge_turn = static_cast<int32_t>(v);
    else if (a == "--dump" && i + 2 < argc && number(argv[++i], 0, 10000000, &v)) {
      o.dump_turn = static_cast<int32_t>(v);
      o.dump_path = argv[++i];
    } else if (a == "--hold" && i + 2 < argc && number(argv[++i], 0, 10000000, &v)) {
      o.hold_turn = static_cast<int32_t>(v);
      o.hold_path = argv[++i];
    } else return usage();
  }
  if (o.data_dir.empty() || !((o.humans >> o.local_player) & 1)) return usage();
  if (!o.load_path.empty() && !o.replay_path.empty()) return usage();
  if (write_kit) {
    const std::string err = runner::write_kit_data(o.data_dir);
    if (!err.empty()) {
      std::fprintf(stderr, "gh_runner: %s\n", err.c_str());
      return 1;
    }
  }
  const runner::Result result =
      runner::run(o, static_cast<uint32_t>(turns),
                  script                      ? script
                  : o.grant_all_powers        ? runner::powers_packet
                  : !o.picture_path.empty()   ? runner::quiet_packet
                                              : runner::scripted_packet);
  if (!result.started) {
    std::fprintf(stderr, "gh_runner: the level did not start\n");
    return 1;
  }
  std::fputs(runner::format_turns(result).c_str(), stdout);
  std::printf("reports %d out_of_sync %d samples %d walking %d\n", result.reports, result.out_of_sync_reports,
              result.samples_started, result.walking_near_camera);
  std::fputs(runner::format_table(result).c_str(), stdout);
  if (result.level_end_turn >= 0) std::printf("level_end %d victory %u\n", result.level_end_turn, result.local_victory);
  if (result.lists_broken_turn >= 0) {
    std::printf("lists_broken %d %s\n", result.lists_broken_turn, result.lists_broken.c_str());
    return 3;
  }
  return result.unwritten.empty() ? 0 : 4;
}
