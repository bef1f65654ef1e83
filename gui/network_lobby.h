#pragma once
// The network front end's shared state and rules: the service list, the session and
// player lists, the lobby's alliances, computer-players setting and chat, and the
// 12-byte LobbyMessage each machine puts into every exchange in the lobby and on the
// network map. Every machine applies the same exchanged blocks with
// lobby_apply_blocks, so all of them hold the same lobby. Blocks come from peers:
// a message whose places or values are out of range is ignored.
#include <cstdint>

#include "network/KyNetwork.h"
#include "network/net_player_slots.h"

struct SerialLinkChoice;

#pragma pack(push, 1)
struct LobbyMessage {
  uint32_t exchange;  // the exchange layer's
  uint8_t flags;      // bit 0 present; bits 1-2 computer-players setting; bits 3-7 kind
  uint8_t alliances;
  uint16_t version1;
  uint16_t version2;
  uint8_t param1;
  uint8_t param2;
};
static_assert(sizeof(LobbyMessage) == 12);
#pragma pack(pop)

inline constexpr int kLobbyPlaces = 4;
inline constexpr int kLobbyChatLines = 8;
inline constexpr int kLobbyChatShown = 4;
inline constexpr int kChatLineMax = 63;
inline constexpr int kChatLineMaxWidth = 420;
inline constexpr int kLobbyNameBytes = 20;
inline constexpr uint8_t kAlliancesUnset = 255;
inline constexpr uint8_t kComputerPlayersUnset = 2;
inline constexpr uint16_t kLobbyVersion1 = 1, kLobbyVersion2 = 12;

enum LobbyKind : uint8_t {
  kLobbyNone = 0,
  kMapHandAnimation = 1,
  kMapSlapped = 2,
  kLobbyStart = 3,
  kLobbyAlliance = 4,
  kLobbyComputerPlayers = 7,
  kLobbyKey = 8,
};

inline bool message_present(const LobbyMessage& m) { return m.flags & 1; }
inline int message_kind(const LobbyMessage& m) { return m.flags >> 3; }
inline int message_computer(const LobbyMessage& m) { return (m.flags >> 1) & 3; }
inline void set_message_kind(LobbyMessage& m, int kind) { m.flags = uint8_t((m.flags & 7) | (kind << 3)); }

struct LobbyChatLine {
  uint8_t place;
  char text[64];
};

struct NetFrontState {
  char services[16][64];
  int service_count;
  int selected_service = -1;  // 0 serial, 1 modem, 2 datagram ("IPX"), 3 and up the others
  int service_scroll;
  ServiceProviderSession sessions[32];
  int session_count = 0, session_row = -1, session_scroll = 0;
  uint32_t session_id = 0xFFFFFFFF;  // of the selected session, 0xFFFFFFFF none
  char player_names[kLobbyPlaces][kLobbyNameBytes];
  int player_count, player_scroll;
  char player_name[kLobbyNameBytes];  // the name the player goes by (and names a session)
  char player_name_edit[kLobbyNameBytes];
  LobbyMessage blocks[kLobbyPlaces];
  uint8_t alliances = kAlliancesUnset;
  uint8_t computer_players = kComputerPlayersUnset;  // 0 off, 1 on, 2 not yet set
  LobbyChatLine chat[kLobbyChatLines];
  int chat_count, chat_scroll;
  int active_count;  // the most active places seen (two-player links)
  uint16_t versions[kLobbyPlaces][2];
  uint32_t local_place;
};
extern NetFrontState net_front;

// The service menu's filter: adds the entry for a service the transport reports
// ("SERIAL" and "IPX" only, at most two); other names are reported and skipped.
void service_list_add(const char* name);
// The name for a new session: the player's name, or "%s (%d)" with the count of listed
// sessions of that name (cut at the first apostrophe) + 1, cut to fit the name field.
void make_session_name(const char* player_name, char* out, int size);
// Copies a name from the network into a field with a bound and a terminator.
void copy_net_name(char* out, int size, const char* name, int name_bytes);

void lobby_reset();
// A key press becomes the local kind-8 message when the local kind is free; the
// key is consumed either way.
void lobby_key(int key, bool shift);
// Writes a message into the local block when its kind is free; false when it was lost.
bool lobby_send(int kind, int param1, int param2);
// Fills the local block's present bit, alliances, versions and setting.
void lobby_fill_local_block();
// What the exchanged blocks ask for, applied in place order; then the kind bits of
// every block are cleared. Returns the place whose start message was taken (-1 none)
// and sets `versions_agree`.
int lobby_apply_blocks(bool& versions_agree);
// After the blocks: unset alliances become 0, alliances with absent places go, and
// chat lines of places no longer active leave the log.
void lobby_after_blocks();
void lobby_add_chat_line(int place, const char* text);
// The text of show_version_mismatch: "%s(%d.%02d) " for every present place.
void version_mismatch_text(char* out, int size);

// 1 for the same place, else whether the lobby allied the two places.
int players_are_allied(int a, int b);
// Flips the pair's alliance (nothing for the same place or a place outside 0..3).
void toggle_alliance(int a, int b);
// Non-zero when the chosen service is the serial cable or the modem.
int network_service_is_com();
// The name of place `slot` in the lobby, "" when none.
const char* network_player_name(int slot);
// Non-zero when the lobby gave the free places to computer players.
int computer_players_in_free_slots();
