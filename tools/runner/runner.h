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

#include "core/packet_record.h"
#include "core/records/room_record.h"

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
  int32_t hold_turn = -1;         // after this turn wait, still answering the other machines, ...
  std::string hold_path;          // ... until this file exists
  bool print_reports = false;     // every report to stderr, with its turn
  uint32_t hash_every = 0;        // the synchronised-bytes hash every n turns and at the end (0 never)
  uint32_t tint_every = 0;        // every n turns the local player is hit and changes palette (0 never)
  bool no_sound = false;          // as the "nosound" switch: the sound library is not started
  bool draw = false;              // draws the local player's frame after every turn
  int32_t picture_turn = -1;      // draw the frame after this turn (as --draw does) ...
  std::string picture_path;       // ... and write it to this PNG file
  bool grant_all_powers = false;  // every Gaoler holds every power after the start (the kit
                                  // scripts grant them once script execution runs)
  int32_t save_turn = -1;         // after this many turns write a saved game ...
  std::string save_path;          // ... to this file
  std::string load_path;          // start from this saved game instead of a new one
  uint32_t save_every = 0;        // every n game turns write a saved game ...
  std::string save_prefix;        // ... to PREFIX<T>.sav, T the turns played (its load's first turn)
  uint32_t check_lists_every = 0; // every n game turns check the structure's indices and lists
                                  // as a load does, and stop at the first that is broken
  int32_t diverge_turn = -1;      // after this turn change this machine's game seed (a network
                                  // game must notice and resynchronise)
  std::string udp_session;        // a network game between processes over UDP, in this session ...
  bool session_service = false;   // ... run over the session service (ENet) instead of datagrams ...
  std::string serial_device;      // ... or over a serial cable on this device (port COM1) ...
  bool net_host = false;          // ... which this process hosts (else it joins it)
};

// Writes the packet of a human player for a turn: action, parameters, pointer,
// control bits, flag byte. The checksum byte is not the script's.
using Script = std::function<void(uint32_t turn, int player, Packet& packet)>;

struct Turn {
  uint8_t checksum;         // the turn's checksum byte
  int32_t things_checksum;  // the things checksum after the turn
  uint64_t sync_hash;       // the synchronised bytes of the structure after the turn, or 0
};

// What a Gaoler has at the end of a run.
struct PlayerTable {
  int player = 0;
  int creatures = 0;            // not counting imps
  int imps = 0;
  int rooms_of_kind[kRoomKinds] = {};
  int32_t gold = 0;             // reserve and treasure rooms
  int32_t gold_mined = 0;
  int32_t slabs_dug = 0;
  int kills = 0;                // rivals' creatures its own killed
  int deaths = 0;               // its creatures killed by rivals
  int gaoler_kills = 0;         // other Gaolers' creatures its own creatures killed or knocked out
  int heart_health = -1;        // -1: no heart
  int room_kinds() const;       // kinds with at least one room, the heart's and entrances' not counted
};

struct Result {
  bool started = false;
  uint32_t first_turn = 0;      // turns played before this run (a loaded save's)
  std::vector<PlayerTable> table;  // every Gaoler in use, at the end
  std::vector<Turn> turns;
  int out_of_sync_reports = 0;  // reports of a recording or a peer out of step
  int reports = 0;              // every report
  int samples_started = 0;      // samples that reached the sound device
  int walking_near_camera = 0;  // creature-turns in the walk pose within nine cells of the local camera
  int32_t level_end_turn = -1;  // the turn after which the level ended (left or quit), else -1
  uint8_t local_victory = 0;    // the local player's victory state at the end
  int32_t lists_broken_turn = -1;  // the turn after which the list check first failed, else -1 ...
  std::string lists_broken;        // ... and what it found broken
  std::string unwritten;  // the first saved game, picture or dump it could not write, else empty
};

// The default script: camera moves, map zoom, work states, clicks with map positions, speech,
// alliance toggles and a few actions with out-of-range parameters, per player.
void scripted_packet(uint32_t turn, int player, Packet& packet);

// The powers script: each human casts, by packet, every power that a packet casts
// (obey, hold audience, armageddon, closing the sight, ending the call to arms, and the
// powers cast on a creature) at its own and its rivals' creatures, in a fixed cycle.
void powers_packet(uint32_t turn, int player, Packet& packet);
// The first-person script: player 0 possesses its first creature by packet (again
// whenever it is thrown out) and walks it with the default script's camera moves; the
// others play the default script in the dungeon view.
void first_person_packet(uint32_t turn, int player, Packet& packet);
// The map-and-lens script: every 240 turns player 0 fades into the parchment map and
// out again, then possesses a creature (one with a lens when it has one) and leaves it.
void map_and_lens_packet(uint32_t turn, int player, Packet& packet);

// The GUI-clicks script: every few turns the local player clicks a button of the
// in-game menus (rooms, powers, workshop, creatures, information, events, map zoom,
// assistant) through the real button code, which writes its packet.
void gui_clicks_packet(uint32_t turn, int player, Packet& packet);

// The imps scenario on kit level 6 (tools/runner/imp_works.cpp): imprisoning, a one-way
// alliance, then hand clicks that tag the level's earth and gold seam for digging.
void imp_works_packet(uint32_t turn, int player, Packet& packet);
// The rooms script of kit level 10 (tools/runner/rooms_scenario.cpp): player 0's hand
// picks up its first creature of a kind at `turn` and drops it at the centre of its first
// room of a kind the turn after, for each drop in turn; from turn 300 it builds a slab
// joining its training room, sells that room's middle column from the top (splitting
// it) and builds a lone temple slab. Player 1's hand drops its creature into its own
// training room; the other players send nothing.
struct RoomsScenarioDrop {
  uint32_t turn;
  int creature_kind;
  int room_kind;
};
inline constexpr int kRoomsScenarioDropCount = 8;
extern const RoomsScenarioDrop kRoomsScenarioDrops[kRoomsScenarioDropCount];
struct RoomsScenarioSecondDrop {
  int owner;
  RoomsScenarioDrop drop;
};
extern const RoomsScenarioSecondDrop kRoomsScenarioSecondPlayer;
void rooms_packet(uint32_t turn, int player, Packet& packet);
// The room kinds script of kit level 20 (tools/runner/kinds_scenario.cpp): player 0's
// hand picks up its first creature of a kind at `turn` and drops it the turn after at
// the centre of its first room of a kind, or into the temple's pool; at kKindsPossess
// it possesses the first creature dropped into the barracks, walks it forward and
// leaves it at kKindsLeavePossession. Its creatures of the kinds kKindsScenarioSlapped
// it slaps until they die. Player 1 sends nothing.
inline constexpr int kKindsScenarioPool = -1;  // a drop's room: the temple's pool
struct KindsScenarioDrop {
  uint32_t turn;
  int creature_kind;
  int room_kind;
};
inline constexpr uint32_t kKindsPossess = 70;
inline constexpr uint32_t kKindsLeavePossession = 110;
// At kKindsSellLair player 0 sells the lair slab under the totem of its first creature
// with a lair (kinds_lair_holder), a turn after choosing the selling tool.
inline constexpr uint32_t kKindsSellLair = 400;
uint16_t kinds_lair_holder();
inline constexpr int kKindsScenarioDropCount = 9;
extern const int kKindsScenarioSlapped[2];
extern const KindsScenarioDrop kKindsScenarioDrops[kKindsScenarioDropCount];
void kinds_packet(uint32_t turn, int player, Packet& packet);
// The tools script of kit level 11: each human digs, builds and sells, casts, picks up
// and drops, and possesses, through packets, in its own half of the map.
void tools_packet(uint32_t turn, int player, Packet& packet);

// The script of kit level 18 (tools/runner/hand_scenario.cpp): each human possesses the
// creature in its lava pocket from turn 4 and stays on the corpse until
// kHandLeavePossession; rides along in a chicken from kHandRideAlong to
// kHandLeaveRideAlong; picks its creature up with the hand at kHandPickUp and drops it
// under the low ceiling at kHandLowDrop, again at kHandPickUpAgain and kHandHighDrop
// under the full height; slaps it at kHandSlap. Each click takes two turns.
inline constexpr uint32_t kHandLeavePossession = 300;
inline constexpr uint32_t kHandRideAlong = 320;
inline constexpr uint32_t kHandLeaveRideAlong = 360;
inline constexpr uint32_t kHandPickUp = 380;
inline constexpr uint32_t kHandLowDrop = 390;
inline constexpr uint32_t kHandPickUpAgain = 420;
inline constexpr uint32_t kHandHighDrop = 430;
inline constexpr uint32_t kHandSlap = 460;
void hand_packet(uint32_t turn, int player, Packet& packet);

// Kit level 21's script: each human plays the default script until the level has
// settled its victory state, then finishes the level as Space on the end screen does.
void last_heart_packet(uint32_t turn, int player, Packet& packet);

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

// One line per Gaoler: "player P creatures N imps N room_kinds N rooms K:N,... gold N
// mined N dug N kills N deaths N heart N" (rooms: kind number and count).
std::string format_table(const Result& result);

}  // namespace runner
