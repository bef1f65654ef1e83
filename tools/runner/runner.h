#pragma once
// The headless runner: starts a level of a demo data directory the way the program
// does (switches, fonts, set-up's data loads, then the level start and what the loop
// does on entering it) on the in-memory host, without intro or front end (sound plays
// on the null device unless switched off), feeds scripted packets turn by turn (or a
// recording), and gives back every turn's checksums. The lock-step tests run it in
// separate processes and
// compare what it returns.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/packet_record.h"

namespace runner {

struct Options {
  std::string data_dir;           // a demo data directory (write_kit_data): install path and program directory
  int32_t level = 1;
  uint8_t local_player = 0;
  uint8_t humans = 0x01;          // bit i: player i is a human in the game; more than one: network game
  uint32_t clock_start_ms = 0;    // the machine's clock at start
  uint32_t display_seed = 0;      // the machine's display seed after the level start
  std::string record_path;        // record the game to this packet file
  std::string replay_path;        // replay this packet file instead of the script
  int32_t dump_turn = -1;         // write the game structure after this turn ...
  std::string dump_path;          // ... to this file
  bool print_reports = false;     // every report to stderr, with its turn
  uint32_t hash_every = 0;        // the synchronised-bytes hash every n turns and at the end (0 never)
  uint32_t tint_every = 0;        // every n turns the local player is hit and changes palette (0 never)
  bool no_sound = false;          // as the "nosound" switch: the sound library is not started
  bool draw = false;              // draws the local player's frame after every turn
  bool grant_all_powers = false;  // every Gaoler holds every power after the start (the kit
                                  // scripts grant them once script execution runs)
};

// Writes the packet of a human player for a turn: action, parameters, pointer,
// control bits, flag byte. The checksum byte is not the script's.
using Script = std::function<void(uint32_t turn, int player, Packet& packet)>;

struct Turn {
  uint8_t checksum;         // the turn's checksum byte
  int32_t things_checksum;  // the things checksum after the turn
  uint64_t sync_hash;       // the synchronised bytes of the structure after the turn, or 0
};

struct Result {
  bool started = false;
  std::vector<Turn> turns;
  int out_of_sync_reports = 0;  // reports of a recording or a peer out of step
  int reports = 0;              // every report
  int samples_started = 0;      // samples that reached the sound device
};

// The default script: camera moves, map zoom, work states, clicks with map positions, speech,
// alliance toggles and a few actions with out-of-range parameters, per player.
void scripted_packet(uint32_t turn, int player, Packet& packet);

// The powers script: each human casts, by packet, every power that a packet casts
// (obey, hold audience, armageddon, closing the sight, ending the call to arms, and the
// powers cast on a creature) at its own and its rivals' creatures, in a fixed cycle.
void powers_packet(uint32_t turn, int player, Packet& packet);

// The tools script of kit level 11: each human digs, builds and sells, casts, picks up
// and drops, and possesses, through packets, in its own half of the map.
void tools_packet(uint32_t turn, int player, Packet& packet);

// No input at all: kit level 16 plays by itself (creatures arrive, work, fight heroes).
void quiet_packet(uint32_t turn, int player, Packet& packet);

// Writes the demo data directory that run() starts the program and its levels in.
std::string write_kit_data(const std::string& dir);

// Runs the level for `turns` turns (a replay stops when its recording runs out).
Result run(const Options& options, uint32_t turns, const Script& script = scripted_packet);

// A hash of the game structure without its machine-local bytes (docs/lockstep.md):
// equal on every machine of a game that is in lock step.
uint64_t sync_hash();

// One line per turn: "turn checksum things_checksum sync_hash".
std::string format_turns(const Result& result);

}  // namespace runner
