/*
 * Carries the players' commands through a game turn and through recordings of it. In a turn the
 * packets are exchanged with the other machines, their checksum bytes are compared, the set is
 * recorded, the human players' commands are carried out in player order, the packets are cleared,
 * and a game marked out of sync is resynchronised. A replay fills the same game.packets array from
 * a file instead. The start functions build the players, from the network slots or from a
 * recording's header. They share game.packets, the recording state behind rec() and the local
 * player's number.
 */
#include "core/local_player.h"
#include "kernel/PACKET.h"

#include <cstdio>
#include <cstring>

#include "computer/compturn.h"
#include "gui/network_lobby.h"
#include "gui/text_output.h"
#include "host/files.h"
#include "kernel/INITS.h"
#include "core/STRUCTS.h"
#include "kernel/game_support.h"
#include "kernel/player_actions.h"
#include "kernel/level_start.h"
#include "core/program_state.h"
#include "core/report_error.h"
#include "core/settings.h"
#include "kernel/player_views.h"
#include "kernel/resync.h"
#include "network/KyNetwork.h"
#include "network/lockstep_exchange.h"
#include "network/net_player_slots.h"
#include "platform/Kyfile.h"
#include "script/Scrsupp.h"

char packet_message[128];

namespace {

constexpr const char* kModule = "PACKET";
// Four exchanged slots of 17 bytes make 68 bytes; the 4 checksum bytes that follow bring a record
// to 72. The assertion stops the build when a change to Packet would silently change the file
// format.
constexpr uint32_t kRecordedPacketBytes = kExchangeSlots * sizeof(Packet);
static_assert(kRecordedPacketBytes + 4 == kPacketFileRecordSize);

PacketRecording& rec() { return game.packet_recording; }

// A slot that is in use and not under computer control. The exchange, the comparison and the
// carrying out of packets all choose their players by this test, so setting kPlayerComputer takes
// a player out of all three.
bool is_human(const Player& p) { return (p.flags & kPlayerInUse) && !(p.flags & kPlayerComputer); }

void clear_packets() { std::memset(game.packets, 0, sizeof game.packets); }

// Writes the low byte first whatever the machine's own byte order, so recordings move between
// machines: 0x01020304 is stored as 04 03 02 01.
void put_u32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
// The reverse of put_u32. Each byte is widened to unsigned before its shift, because a byte of
// 0x80 or more shifted by 24 would not fit in a signed int.
uint32_t get_u32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

int count_network_slots_in_use() {
  int n = 0;
  for (const NetPlayerInfo& info : net_player_info)
    if (info.active != 0) ++n;
  return n;
}

// A network replay does not count here: with network_replay set, the packets are still exchanged.
bool replay_running() { return rec().load_active && !rec().network_replay; }

// Sends the local packet and receives the others, then looks for players who left. A failed
// exchange is reported and the turn goes on, so the search for lost players below still runs.
void exchange_packets() {
  const int before = count_network_slots_in_use();
  if (!replay_running()) {
    Packet* local = nullptr;
    if (Player* p = player_get(local_player_number)) local = player_packet(*p);
    if (local == nullptr || KyNetwork_Exchange(local) != 0) report_error(kModule, __LINE__, "KyNetwork_Exchange failed");
  }
  // An unchanged number of active slots ends the work here, so the scan of the players runs only
  // in a turn in which the number moved.
  if (count_network_slots_in_use() == before) return;
  for (int i = 0; i < kExchangeSlots; ++i) {
    Player& p = game.players[i];
    // Skips players who are not human, whose slot lies outside the exchanged ones, or whose slot
    // is still active. What remains is a human whose machine is gone, and the computer takes that
    // player over.
    if (!is_human(p) || p.packet_slot >= kExchangeSlots || net_player_info[p.packet_slot].active != 0) continue;
    p.flags |= kPlayerComputer;
    toggle_computer_assist(i);
  }
}

// Appends one record to the recording. It runs after the exchange and before the commands are
// carried out, so the record holds the packets as received and a checksum of the things as they
// stood before those commands. A replay compares at the matching moment.
void record_turn() {
  if (!rec().save_active || !rec().file_open) return;
  uint8_t record[kPacketFileRecordSize];
  std::memcpy(record, game.packets, kRecordedPacketBytes);
  // Zero stands in the record when checksums are off; the header's checksums byte tells the loader
  // not to compare it.
  const uint32_t checksum = rec().checksum_active ? static_cast<uint32_t>(things_checksum()) : 0;
  put_u32(record + kRecordedPacketBytes, checksum);
  const KyFileHandle file = static_cast<KyFileHandle>(rec().file_handle);
  // Each turn reaches the device before the next is played, so a recording cut short by
  // a crash still replays up to it.
  if (KyFileSeek(file, 0, 2) < 0 || KyFileWrite(file, record, sizeof record) != static_cast<int32_t>(sizeof record) ||
      !host::file_sync(file))
    report_error(kModule, __LINE__, "Unable to flush PacketSave File");
}

// Carries out one player's packet in stages: held bindings, validity, chat, game-wide actions,
// then the handler for the player's current view. An earlier stage that takes the packet keeps it
// from the later ones.
void process_player_packet(int player) {
  Player& p = game.players[player];
  Packet* packet = player_packet(p);
  if (packet == nullptr) return;
  // Bits 5 and 6 of the flag byte become 0 or 1: 0x60 sets both, 0x20 just the first. They are
  // read before the action is checked, so they are updated even when the action is dropped.
  p.binding27_held = (packet->flag_byte >> 5) & 1;
  p.binding28_held = (packet->flag_byte >> 6) & 1;
  const bool valid = packet_action_valid(player, *packet) != 0;
  if (!valid) {
    char text[64];
    std::snprintf(text, sizeof text, "Invalid action %d from player %d dropped", packet->action, player);
    report_error(kModule, __LINE__, text);
    // Only the action is dropped. The packet still passes on, so its control bits can reach the
    // view handler below.
    packet->action = PCKT_NONE;
  }
  // While a player types a message, a character packet belongs to the chat line and goes no
  // further. The same action from a player who is not typing takes the normal path.
  if ((p.flags & kPlayerChatTyping) && packet->action == PCKT_CHAT_CHAR) {
    process_chat_character(player, packet->param1);
    return;
  }
  // A non-zero result means the action was dealt with for the whole game, and the view handler
  // must not see it as well.
  if (process_global_packet_action(player) != 0) return;
  switch (p.view_type) {
    case 1: process_dungeon_view(player); break;
    case 2: process_possession_view(player); break;
    case 3: process_view_type_action(player, 3); break;
    case 4: process_parchment_view(player); break;
    default: break;
  }
}

// Reads the record of the given turn, normally straight on from the one before. Returns false when
// a whole record cannot be read, and then the contents of the caller's buffer must not be used.
bool read_record(uint32_t turn, uint8_t (&record)[kPacketFileRecordSize]) {
  // Turn 0 starts right after the 15-byte header; turn 3 starts at 15 + 72 * 3 = 231.
  const uint32_t offset = kPacketFileHeaderSize + kPacketFileRecordSize * turn;
  const KyFileHandle file = static_cast<KyFileHandle>(rec().file_handle);
  // The position is tracked in file_position, not asked of the file. A request out of sequence is
  // reported and then mended with a seek, so reading continues at the right record.
  if (rec().file_position != offset) {
    report_error(kModule, __LINE__, "Packet Saving Seek Offset is wrong");
    KyFileSeek(file, static_cast<int32_t>(offset), 0);
    rec().file_position = offset;
  }
  const int32_t got = KyFileRead(file, record, sizeof record);
  if (got != static_cast<int32_t>(sizeof record)) {
    report_error(kModule, __LINE__, "Out of turns to load");
    return false;
  }
  rec().file_position += kPacketFileRecordSize;
  return true;
}

// Tells whether a packet in the record has an action or a control bit; other fields and the
// checksum do not count. Paused replays use this to pass over empty turns.
bool record_carries_something(const uint8_t* record) {
  for (int slot = 0; slot < kExchangeSlots; ++slot) {
    Packet packet;
    // Copied out, since the byte buffer gives no alignment that a Packet could rely on.
    std::memcpy(&packet, record + slot * sizeof(Packet), sizeof packet);
    if (packet.action != 0 || packet.control_bits != 0) return true;
  }
  return false;
}

}  // namespace

void set_packet_action(Packet& packet, uint8_t action, uint16_t param1, uint16_t param2) {
  packet.action = action;
  // The cast keeps the 16 bits and changes how they read: 65535 is stored as -1. A reader that
  // wants the unsigned value has to convert it back.
  packet.param1 = static_cast<int16_t>(param1);
  packet.param2 = static_cast<int16_t>(param2);
}

// The packet has room for one action, so a second call before the packets are cleared replaces the
// first.
void send_local_action(uint8_t action, uint16_t param1, uint16_t param2) {
  if (Player* local = local_player())
    if (Packet* packet = player_packet(*local)) set_packet_action(*packet, action, param1, param2);
}

// Bits are added to those already there, so several controls can be set in one turn. They last
// until the packets are cleared.
void packet_add_control(Packet& packet, uint16_t bits) { packet.control_bits = static_cast<uint16_t>(packet.control_bits | bits); }

namespace {

// Whether the checksum bytes of the human players' packets differ from the first one's.
bool human_checksums_differ() {
  bool have_reference = false;
  uint8_t reference = 0;
  bool differ = false;
  for (const Player& p : game.players) {
    if (!is_human(p)) continue;
    const Packet* packet = player_packet(p);
    if (packet == nullptr) continue;
    // The first human player found gives the reference value, so with fewer than two human players
    // there is nothing to differ and the result is false.
    if (!have_reference) {
      reference = packet->checksum;
      have_reference = true;
    } else if (packet->checksum != reference) {
      differ = true;
    }
  }
  return differ;
}

}  // namespace

int compare_packet_checksums() {
  const bool differ = human_checksums_differ();
  if (differ) game.header.network_flags |= kOutOfSync;
  else game.header.network_flags = static_cast<uint8_t>(game.header.network_flags & ~kOutOfSync);
  // Cleared in each comparison, so process_packets finds this bit at its end only if it was set
  // later in the same turn.
  game.header.network_flags = static_cast<uint8_t>(game.header.network_flags & ~kSeedOutOfSync);
  return differ ? 1 : 0;
}

// The order matters: comparing and recording need the exchanged packets, and both must see them
// before the commands change the game or an invalid action is blanked out.
void process_packets() {
  set_default_text_colour();
  // A one-player game has nobody to exchange with; its packets are used as they already lie in
  // game.packets.
  if (game_kind != kGameKindOnePlayer) exchange_packets();
  compare_packet_checksums();
  record_turn();
  for (int player = 0; player < kPlayerCount; ++player)
    if (is_human(game.players[player])) process_player_packet(player);
  // Without this, a command would be carried out again next turn by a player who sends nothing
  // new.
  clear_packets();
  // Left to the end, so that the commands of this turn have been carried out before the game state
  // is put right.
  if (game.header.network_flags & (kOutOfSync | kSeedOutOfSync)) {
    std::snprintf(packet_message, sizeof packet_message, "OUT OF SYNC (GameTurn %u)", game.game_turn);
    resync_game();
  }
}

// Creates the recording and writes its header. On failure file_open stays 0, which makes
// record_turn do nothing, and the game is played unrecorded.
void open_packet_file_for_save() {
  PacketFileHeader header{};
  header.level_number = game.level_campaign.current_level;
  for (int i = 0; i < kPlayerCount; ++i) {
    const Player& p = game.players[i];
    if (!(p.flags & kPlayerInUse)) continue;
    // One bit for each player number: with players 0 and 1 in use and player 1 run by the
    // computer, players_mask is 3 and computer_mask is 2.
    header.players_mask = static_cast<uint8_t>(header.players_mask | (1 << i));
    if (p.flags & kPlayerComputer) header.computer_mask = static_cast<uint8_t>(header.computer_mask | (1 << i));
  }
  header.checksums = rec().checksum_active;
  // Ends the name within its field, whatever filled it, before it is used as a string.
  rec().file_name[sizeof rec().file_name - 1] = '\0';
  // A new file, not the old one cut short: a name linked to another file leaves it alone.
  host::file_delete(rec().file_name);
  const KyFileHandle file = KyFileOpen(rec().file_name, 0);
  if (file < 0) {
    report_error(kModule, __LINE__, "Cannot open gaoler packet file for save");
    rec().file_open = 0;
    return;
  }
  // The header is laid out by hand in 15 bytes: three 4-byte values, then three single bytes.
  // Writing the structure itself could add padding and shift the records behind it.
  uint8_t bytes[kPacketFileHeaderSize];
  put_u32(bytes + 0, 0);
  put_u32(bytes + 4, header.level_number);
  put_u32(bytes + 8, 0);
  bytes[12] = header.players_mask;
  bytes[13] = header.computer_mask;
  bytes[14] = header.checksums;
  rec().file_handle = static_cast<uint32_t>(file);
  rec().file_open = 1;
  if (KyFileWrite(file, bytes, sizeof bytes) != static_cast<int32_t>(sizeof bytes))
    report_error(kModule, __LINE__, "Unable to flush PacketSave File");
}

void open_packet_file_for_load(const char* name) {
  // The callers here pass the stored name itself. Copying a string onto itself with strncpy is
  // undefined, so that case is skipped.
  if (name != rec().file_name) {
    std::strncpy(rec().file_name, name != nullptr ? name : "", sizeof rec().file_name - 1);
    rec().file_name[sizeof rec().file_name - 1] = '\0';
  }
  // Cleared first and set again as the last step, so each early return leaves the file marked as
  // not open.
  rec().file_open = 0;
  const KyFileHandle file = KyFileOpen(rec().file_name, 2);
  if (file < 0) {
    report_error(kModule, __LINE__, "Cannot open gaoler packet file for load");
    return;
  }
  uint8_t bytes[kPacketFileHeaderSize] = {};
  const int32_t got = KyFileRead(file, bytes, sizeof bytes);
  const int32_t length = KyFileSize(rec().file_name);
  if (got != static_cast<int32_t>(sizeof bytes) || length < static_cast<int32_t>(kPacketFileHeaderSize)) {
    report_error(kModule, __LINE__, "Cannot open gaoler packet file for load");
    KyFileClose(file);
    return;
  }
  PacketFileHeader& header = rec().header;
  header.zero0 = get_u32(bytes + 0);
  header.level_number = get_u32(bytes + 4);
  header.zero8 = get_u32(bytes + 8);
  header.players_mask = bytes[12];
  header.computer_mask = bytes[13];
  header.checksums = bytes[14];
  rec().file_handle = static_cast<uint32_t>(file);
  rec().file_position = kPacketFileHeaderSize;
  // Counts whole records: 735 bytes give (735 - 15) / 72 = 10 turns, and so do 760, since a record
  // cut short at the end is left out.
  rec().turns_in_file = static_cast<uint32_t>(length - static_cast<int32_t>(kPacketFileHeaderSize)) / kPacketFileRecordSize;
  // A recording made without checksums holds zeros in their place, and comparing against those
  // would report false differences.
  if (rec().checksum_active && header.checksums == 0) {
    report_error(kModule, __LINE__, "PacketSave checksum not available, disabling");
    rec().checksum_active = 0;
  }
  // A start of -1 means that no range was chosen, and the whole recording is logged: a file of 10
  // turns gives the range 0 to 11.
  if (rec().log_from_turn == -1) {
    rec().log_from_turn = 0;
    rec().log_to_turn = static_cast<int32_t>(rec().turns_in_file + 1);
  }
  rec().file_open = 1;
}

// Fills game.packets with the recorded packets of a turn, in the place of an exchange. When the
// file is not open, the turn is past its end or a read fails, the packets stay as they were.
void load_packets_for_turn(uint32_t turn) {
  Player* local_player = player_get(local_player_number);
  Packet* local = local_player != nullptr ? player_packet(*local_player) : nullptr;
  // Taken now because the copy below overwrites the local packet, and this machine's own checksum
  // is needed for the last comparison.
  const uint8_t own_checksum = local != nullptr ? local->checksum : 0;
  if (!rec().file_open || turn >= rec().turns_in_file) {
    report_error(kModule, __LINE__, "Out of turns to load");
    return;
  }
  uint8_t record[kPacketFileRecordSize];
  if (!read_record(turn, record)) return;
  // While the game is paused, empty records are passed over up to the next one that carries
  // something, or to the last. Called for turn 40 with 40 and 41 empty and a command in 42, it
  // loads 42 and moves replay_turn on by 2.
  while ((game.header.flags12 & kGamePaused) && !record_carries_something(record) &&
         turn + 1 < rec().turns_in_file) {
    game.replay_turn += 1;
    turn += 1;
    if (!read_record(turn, record)) return;
  }
  std::memcpy(game.packets, record, kRecordedPacketBytes);
  const int32_t recorded_checksum = static_cast<int32_t>(get_u32(record + kRecordedPacketBytes));
  // Counts one for each call that loads packets, not for the empty records passed over above.
  if (rec().fast_forward_turns > 0) rec().fast_forward_turns -= 1;
  if (!rec().checksum_active) return;
  // The stronger test comes first: the things themselves against the recorded sum. The local
  // packet's checksum byte is compared only when that agrees, so one turn gives at most one
  // message.
  if (things_checksum() != recorded_checksum) {
    std::snprintf(packet_message, sizeof packet_message, "PacketSave checksum - Out of sync (GameTurn %u)",
                  game.game_turn);
    report_error(kModule, __LINE__, packet_message);
  } else if (local != nullptr && local->checksum != own_checksum) {
    std::snprintf(packet_message, sizeof packet_message, "Opps we are really Out Of Sync (GameTurn %u)",
                  game.game_turn);
    report_error(kModule, __LINE__, packet_message);
  }
}

namespace {

// Fills in what is known about the player before init_player runs, so that it finds the number,
// kind, slot and view already set.
void setup_player(int number, uint8_t kind, uint8_t view_option, uint8_t slot) {
  Player& p = game.players[number];
  p.player_number = static_cast<uint8_t>(number);
  p.flags |= kPlayerInUse;
  p.kind = kind;
  p.packet_slot = slot;
  p.dungeon_view_mode = view_option != 0 ? kViewFront : kViewIsometric;
  init_player(number, 0);
}

// A failure is reported but not returned; the start continues with whatever packets are in the
// buffer.
void exchange_start_packet() {
  Packet* local = player_get(local_player_number) != nullptr ? player_packet(game.players[local_player_number]) : nullptr;
  if (local == nullptr || KyNetwork_Exchange(local) != 0) report_error(kModule, __LINE__, "KyNetwork_Exchange failed");
}

// The sum of the positions of the things in use, in its low byte.
uint8_t start_checksum() {
  uint32_t sum = 0;
  // Counting starts at 1, so thing slot 0 is not part of the sum.
  for (int i = 1; i < kThingSlots; ++i) {
    const Thing& t = game.things[i];
    if (!(t.flags & kThingInUse)) continue;
    sum += static_cast<uint32_t>(t.pos.x) + t.pos.y + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(t.pos.z)));
  }
  // Only the low byte survives, so overflow of the sum does not matter: 0x1234 gives 0x34. The
  // sign extension of z changes high bits alone and does not show here.
  return static_cast<uint8_t>(sum);
}

// Starts a network game in two exchanges: the first tells the others each player's kind and view
// option, the second compares a checksum of the level just set up. Player numbers follow slot
// order on each machine, so the machines agree on them without asking.
void start_network_players(uint8_t local_kind) {
  if (KyNetwork_ChangeExchangeBuffer(game.packets, sizeof(Packet)) != 0)
    report_error(kModule, __LINE__, "Unable to reinitialise ExchangeBuffer");
  int n = 0;
  uint8_t local_number = local_player_number;
  for (int slot = 0; slot < kNetworkSlots; ++slot) {
    if (net_player_info[slot].active == 0) continue;
    // Players are numbered along the active slots without gaps: with slots 0 and 2 active, slot 2
    // becomes player 1. The slot must be stored before the exchange, which finds the local packet
    // through it.
    game.players[n].packet_slot = static_cast<uint8_t>(slot);
    if (slot == net_local_slot) local_number = static_cast<uint8_t>(n);
    ++n;
  }
  local_player_number = local_number;
  clear_packets();
  Player& local = game.players[local_player_number];
  Packet& start = game.packets[local.packet_slot < kPacketSlots ? local.packet_slot : 0];
  set_packet_action(start, PCKT_START, local_kind, settings.view_type_option);
  exchange_start_packet();
  n = 0;
  for (int slot = 0; slot < kNetworkSlots; ++slot) {
    // A slot also has to have sent its start packet; one that is active but silent gets no player.
    if (net_player_info[slot].active == 0 || game.packets[slot].action != PCKT_START) continue;
    const Packet& packet = game.packets[slot];
    setup_player(n, static_cast<uint8_t>(packet.param1 & 0xFF), static_cast<uint8_t>(packet.param2 != 0), static_cast<uint8_t>(slot));
    std::snprintf(game.players[n].name, sizeof game.players[n].name, "%s", network_player_name(slot));
    ++n;
  }
  // Taken once the players are set up, so that things made on their behalf are counted too.
  const uint8_t checksum = start_checksum();
  clear_packets();
  Packet& check = game.packets[local.packet_slot < kPacketSlots ? local.packet_slot : 0];
  set_packet_action(check, PCKT_START_CHECKSUM, 0, 0);
  // Adds the low byte of the seed, so machines with different seeds show up even when their things
  // agree. The sum wraps in a byte: 200 + 100 gives 44.
  check.checksum = static_cast<uint8_t>(checksum + (game.game_seed & 0xFF));
  exchange_start_packet();
  // Only told: the first turn's comparison marks the game out of sync, and mends it.
  if (human_checksums_differ()) report_error(kModule, __LINE__, "Checksums different");
  for (int other = 0; other < kPlayerCount; ++other) {
    // Looks at the players in use at this point; computer players for the free slots are added
    // afterwards.
    if (other == local_player_number || !(game.players[other].flags & kPlayerInUse)) continue;
    if (!players_are_allied(local_player_number, other)) continue;
    toggle_alliance_bit(local_player_number, other);
    toggle_alliance_bit(other, local_player_number);
  }
}

void give_free_slots_to_computer() {
  if (!computer_players_in_free_slots()) return;
  // A free player number gets a computer player only if the level has a heart for it, so this must
  // run after the level is loaded.
  for (int p = 0; p < kPlayerCount; ++p)
    if (!(game.players[p].flags & kPlayerInUse) && find_player_heart_object(p) != nullptr) activate_computer_player(p, 0);
}

}  // namespace

int network_start_game() {
  const int32_t level = static_cast<int32_t>(game.level_campaign.current_level);
  // Done before the game state is touched, so a refusal can return without undoing anything.
  if (!prepare_level_files(level)) {
    report_error(kModule, __LINE__, "Level cannot start: its files are missing or malformed");
    release_level_files();
    return 0;
  }
  const bool network = game_kind != kGameKindOnePlayer;
  game.player_numbers.human_players = static_cast<uint8_t>(network ? count_network_slots_in_use() : 1);
  const uint8_t local = local_player_number < kPlayerCount ? local_player_number : 0;
  // The local player's kind is kept across init_level and put back after it, because the player
  // set-up below passes it on.
  const uint8_t kind = game.players[local].kind;
  init_level();
  game.players[local].kind = kind;
  if (!network) {
    setup_player(local, kind, settings.view_type_option, game.players[local].packet_slot);
  } else {
    start_network_players(kind);
  }
  give_free_slots_to_computer();
  // The recording's header names the players as the start gave them, before the level's
  // script can add computer players of its own (the replay's script adds them again). A
  // replay never records: it reads a file of the same name.
  if (rec().save_active) open_packet_file_for_save();
  init_level_things();
  init_wander_lists();
  if (rec().load_active && rec().network_replay) {
    open_packet_file_for_load(rec().file_name);
    game.replay_turn = 0;
  }
  // Removes the start and checksum packets, so the first turn does not take them for commands.
  clear_packets();
  release_level_files();
  return 1;
}

// Rebuilds the players from the header's two masks and then starts the level much as
// network_start_game does, without an exchange. If the file or the level cannot be opened, it
// returns with file_open at 0.
void packet_replay_start() {
  clear_packets();
  open_packet_file_for_load(rec().file_name);
  if (!rec().file_open) return;
  const PacketFileHeader& header = rec().header;
  game.level_campaign.current_level = header.level_number & 0xFF;
  game.header.next_level = game.level_campaign.current_level;  // as the recording machine had it
  set_default_text_colour();
  game.replay_turn = 0;
  // These messages share one buffer and each replaces the one before, so the last whose condition
  // holds is the text that stays.
  std::snprintf(packet_message, sizeof packet_message, "Initialising level");
  std::snprintf(packet_message, sizeof packet_message, "Packet Loading Active (File contains %u turns)", rec().turns_in_file);
  if (rec().checksum_active) std::snprintf(packet_message, sizeof packet_message, "Packet Checksum Active");
  std::snprintf(packet_message, sizeof packet_message, "Fast Forward through %d game turns", rec().fast_forward_turns);
  if (rec().quit_turn != -1) std::snprintf(packet_message, sizeof packet_message, "Packet Quit at %d", rec().quit_turn);
  if (rec().load_active && rec().log_from_turn != rec().log_to_turn)
    std::snprintf(packet_message, sizeof packet_message, "Logging things, game turns %d -> %d", rec().log_from_turn, rec().log_to_turn);
  game_kind = kGameKindOnePlayer;
  const uint8_t view = rec().replay_view_player;
  // The chosen view must belong to a recorded human. With players_mask 0x0B and computer_mask
  // 0x08, views 0 and 1 are accepted, while 2 and 3 fall back to player 0.
  const bool view_is_human = view < kPlayerCount && ((header.players_mask >> view) & 1) && !((header.computer_mask >> view) & 1);
  local_player_number = view_is_human ? view : 0;
  if (!prepare_level_files(static_cast<int32_t>(game.level_campaign.current_level))) {
    report_error(kModule, __LINE__, "Level cannot start: its files are missing or malformed");
    release_level_files();
    KyFileClose(static_cast<KyFileHandle>(rec().file_handle));
    rec().file_open = 0;
    return;
  }
  init_level();
  game.player_numbers.human_players = 0;
  int humans = 0;
  for (int i = 0; i < kPlayerCount; ++i) {
    Player& p = game.players[i];
    const bool in_use = (header.players_mask >> i) & 1;
    p.flags = static_cast<uint8_t>(in_use ? (p.flags | kPlayerInUse) : (p.flags & ~kPlayerInUse));
    if (!in_use) continue;
    p.player_number = static_cast<uint8_t>(i);
    const bool computer = (header.computer_mask >> i) & 1;
    p.flags = static_cast<uint8_t>(computer ? (p.flags | kPlayerComputer) : (p.flags & ~kPlayerComputer));
    // Computer players get just their number and flags here; what follows is for human players.
    if (computer) continue;
    ++humans;
    game.player_numbers.human_players = static_cast<uint8_t>(humans);
    p.kind = kPlayerKindGaoler;
    // The recording does not hold the players' view-mode option; the start of the
    // recorded game took it from the settings, so the replay does the same.
    p.dungeon_view_mode = settings.view_type_option != 0 ? kViewFront : kViewIsometric;
    // Each human is initialised as in a network game. The kind goes back to one-player below when
    // there turns out to be a single human.
    game_kind = kGameKindNetwork;
    init_player(i, 0);
  }
  // Each human player reads its own slot: a one-player recording holds its packets in
  // slot 0, a network game's players 0.. hold slots 0.. in order.
  for (int i = 0; i < kPlayerCount; ++i)
    if (game.players[i].flags & kPlayerInUse) game.players[i].packet_slot = static_cast<uint8_t>(humans == 1 ? 0 : (i < kExchangeSlots ? i : 0));
  if (humans == 1) game_kind = kGameKindOnePlayer;
  // Compared as 64-bit signed values: a negative count would otherwise turn into a huge unsigned
  // one and be cut to the length of the file.
  if (static_cast<int64_t>(rec().fast_forward_turns) > static_cast<int64_t>(rec().turns_in_file))
    rec().fast_forward_turns = static_cast<int32_t>(rec().turns_in_file);
  init_level_things();
  init_wander_lists();
  release_level_files();
}
