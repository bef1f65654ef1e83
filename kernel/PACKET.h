#pragma once
// Packets: every user command travels as one 17-byte packet per player per turn, is
// exchanged with the other machines, compared by its checksum byte, recorded when a
// recording is made, and carried out in player order once per game turn. Also the
// packet file: its header, one 72-byte record per turn, and its replay.
#include <cstdint>

#include "core/packet_record.h"

struct Player;

inline constexpr uint32_t kPacketFileRecordSize = 72;  // slots 0..3 and a things checksum
inline constexpr uint32_t kPacketFileHeaderSize = 15;

// Stores the action and its two parameters; nothing else of the packet changes.
void set_packet_action(Packet& packet, uint8_t action, uint16_t param1, uint16_t param2);
// The same on the local player's packet, when there is a local player: the only way a
// click or a key reaches the game.
void send_local_action(uint8_t action, uint16_t param1 = 0, uint16_t param2 = 0);
void packet_add_control(Packet& packet, uint16_t bits);

// One turn's packet processing; called once per game turn by update_game_turn.
void process_packets();

// The checksum comparison of the turn's packets: sets or clears the out-of-sync bit
// (and always clears the seed bit); 1 when the human players differ.
int compare_packet_checksums();

// Starts the chosen level for a new one-player or network game: 1 when it started, 0
// when its files refused (declared with the level start, kernel/level_start.h).
int network_start_game();
// Starts the level of the packet file named in the game structure for its replay.
void packet_replay_start();
void open_packet_file_for_save();
void open_packet_file_for_load(const char* name);
void load_packets_for_turn(uint32_t turn);

// The shared message buffer: the last text that packet processing, the replay start, a
// resynchronisation failure or a refused game action formatted.
extern char packet_message[128];

// Starts the level that game.level_campaign.current_level names as a new one-player or
// network game (kernel/PACKET.cpp). 1 when it started; 0 when its files refused, with
// the game untouched.
int network_start_game();
