/*
 * Keeps the lobby state in net_front and turns the message blocks of the four places into changes
 * of it. Local actions are queued by lobby_send in the local place's block, and
 * lobby_fill_local_block adds the shared settings. Once blocks are filled in, lobby_apply_blocks
 * applies them in place order and empties the message kinds, and lobby_after_blocks then settles
 * what is still unset and drops what belongs to absent places. Chat travels as single keys, so a
 * line is built up in the player's chat_text and joins the chat list on Enter.
 */
#include "gui/network_lobby.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/key_bindings.h"
#include "gui/NEWGUI.h"
#include "gui/frontend_widgets.h"
#include "gui/text_output.h"
#include "core/GameStructure.h"
#include "core/report_error.h"

NetFrontState net_front;

namespace {

constexpr int kTextSerial = 874, kTextIpx = 876;

void report(int line, const char* message) { report_error("FRONTEND", line, message); }

// Equal only when both names end together, so a mere prefix does not match.
bool same_name(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Places 0-1 bit 0, 0-2 bit 1, 0-3 bit 2, 1-2 bit 3, 1-3 bit 4, 2-3 bit 5.
int alliance_bit(int a, int b) {
  // The pair is ordered first, so (3, 1) and (1, 3) share a bit: kFirst[1] + 3 - 1 - 1 = 4.
  if (a > b) std::swap(a, b);
  static constexpr int kFirst[3] = {0, 3, 5};
  return kFirst[a] + (b - a - 1);
}

bool place_ok(int place) { return place >= 0 && place < kLobbyPlaces; }

int glyph_width(char c) {
  const char glyph[2] = {c, 0};
  return get_text_width(glyph);
}

char* chat_line(int place) { return game.players[place].chat_text; }

// Applies one key to the line of the place that sent it, the local place included, since local
// keys also come through the blocks.
void edit_chat_line(int place, int key, bool shift) {
  char* line = chat_line(place);
  const size_t length = strnlen(line, kChatLineMax);
  if (key == scan::kBackspace) {
    if (length > 0) line[length - 1] = '\0';
    return;
  }
  if (key == scan::kEnter) {
    // The line is copied to the chat list before it is cleared; Enter on an empty line adds
    // nothing.
    if (length > 0) lobby_add_chat_line(place, line);
    std::memset(line, 0, sizeof game.players[place].chat_text);
    return;
  }
  const char c = keyboard_character(uint8_t(key), shift);
  select_front_font(kFontNormal);
  // The same width test stands in lobby_key. It depends on the selected font, so kFontNormal is
  // chosen before measuring.
  if (c == 0 || glyph_width(c) <= 1 || length >= size_t(kChatLineMax)) return;
  line[length] = c;
  line[length + 1] = '\0';
  // The width is known only with the character in place, so a line that became too wide loses it
  // again.
  if (get_text_width(line) >= kChatLineMaxWidth) line[length] = '\0';
}

// The message a peer sends is applied only when its values are ones the lobby can send.
void apply_message(int place, const LobbyMessage& m, int& start_place) {
  switch (message_kind(m)) {
    case kLobbyStart:
      // Blocks are applied in place order, so the lowest place that asks for a start wins.
      if (start_place < 0) start_place = place;
      break;
    case kLobbyAlliance: {
      const int a = m.param1, b = m.param2;
      // A place can change only alliances it is part of itself.
      if (place_ok(a) && place_ok(b) && a != b && (a == place || b == place)) toggle_alliance(a, b);
      break;
    }
    case kLobbyComputerPlayers:
      if (m.param1 <= 1) net_front.computer_players = m.param1;
      break;
    case kLobbyKey:
      if (m.param1 < 128) edit_chat_line(place, m.param1, m.param2 == 1);
      break;
    default: break;
  }
}

}  // namespace

// The source need not end in a zero within name_bytes, and the result always does. With size 4,
// "Alice" becomes "Ali"; a size of 0 or less writes nothing.
void copy_net_name(char* out, int size, const char* name, int name_bytes) {
  if (size <= 0) return;
  const size_t length = strnlen(name, size_t(name_bytes));
  const size_t n = length < size_t(size - 1) ? length : size_t(size - 1);
  std::memcpy(out, name, n);
  out[n] = '\0';
}

// MODEM is recognised but adds no entry, while an unknown name is reported. Names beyond two
// entries are ignored.
void service_list_add(const char* name) {
  if (net_front.service_count >= 2) return;
  int text = 0;
  if (same_name(name, "SERIAL"))
    text = kTextSerial;
  else if (same_name(name, "MODEM"))
    return;
  else if (same_name(name, "IPX"))
    text = kTextIpx;
  if (text == 0) {
    report(__LINE__, "Unrecognised Network Service");
    return;
  }
  std::snprintf(net_front.services[net_front.service_count++], 64, "%s", frontend_text(text));
}

// Session names are compared up to their first apostrophe. One listed session starting with "Ann'"
// makes the next name for Ann "Ann (2)".
void make_session_name(const char* player_name, char* out, int size) {
  int same = 0;
  for (int i = 0; i < net_front.session_count; ++i) {
    char name[kNetNameBytes];
    copy_net_name(name, sizeof name, net_front.sessions[i].name, kNetNameBytes);
    if (char* apostrophe = std::strchr(name, '\'')) *apostrophe = '\0';
    if (std::strcmp(name, player_name) == 0) ++same;
  }
  if (same == 0) {
    std::snprintf(out, size_t(size), "%s", player_name);
    return;
  }
  // The count stays whole: the name gives way when the field is short.
  char suffix[16];
  const int suffix_length = std::snprintf(suffix, sizeof suffix, " (%d)", same + 1);
  // With size 10 and " (2)", five characters are left for the name, so "Margaret" gives "Marga
  // (2)".
  const int room = size - 1 - suffix_length;
  const int name_length = int(std::strlen(player_name));
  std::snprintf(out, size_t(size), "%.*s%s", room < name_length ? (room > 0 ? room : 0) : name_length, player_name,
                suffix);
}

void lobby_reset() {
  // Unset differs from no alliances: it lets lobby_apply_blocks take over the alliances of a
  // present place.
  net_front.alliances = kAlliancesUnset;
  std::memset(net_front.chat, 0, sizeof net_front.chat);
  net_front.chat_count = net_front.chat_scroll = 0;
  net_front.active_count = 0;
  for (Player& p : game.players) std::memset(p.chat_text, 0, sizeof p.chat_text);
}

// The block holds one message at a time. False means that the last one has not yet been cleared by
// lobby_apply_blocks and the new one was not stored.
bool lobby_send(int kind, int param1, int param2) {
  LobbyMessage& local = net_front.blocks[net_front.local_place % kLobbyPlaces];
  if (message_kind(local) != kLobbyNone) return false;
  set_message_kind(local, kind);
  local.param1 = uint8_t(param1);
  local.param2 = uint8_t(param2);
  return true;
}

void lobby_key(int key, bool shift) {
  if (key <= 0 || key >= 128) return;
  select_front_font(kFontNormal);
  const char c = keyboard_character(uint8_t(key), shift);
  if (key == scan::kBackspace || key == scan::kEnter || (c != 0 && glyph_width(c) > 1)) lobby_send(kLobbyKey, key, shift);
}

void lobby_fill_local_block() {
  // Bit 0 is cleared in all blocks and set again only for the local one, so a block not filled in
  // anew does not look present.
  for (LobbyMessage& m : net_front.blocks) m.flags &= uint8_t(~1);
  LobbyMessage& local = net_front.blocks[net_front.local_place % kLobbyPlaces];
  // The upper five bits are kept. Bits 1 and 2 carry the computer player choice, so a choice of 1
  // makes the low three bits 3.
  local.flags = uint8_t((local.flags & 0xF8) | 1 | ((net_front.computer_players & 3) << 1));
  local.alliances = net_front.alliances;
  local.version1 = kLobbyVersion1;
  local.version2 = kLobbyVersion2;
}

// Returns the place that asked for a start, or -1. Versions are only compared, and messages are
// applied even when they differ.
int lobby_apply_blocks(bool& versions_agree) {
  int start_place = -1;
  int first_version = -1;
  versions_agree = true;
  for (int j = 0; j < kLobbyPlaces; ++j) {
    LobbyMessage& m = net_front.blocks[j];
    if (!message_present(m)) continue;
    const int version = m.version1 * 256 + m.version2;
    if (first_version < 0) first_version = version;
    if (version != first_version) versions_agree = false;
  }
  for (int j = 0; j < kLobbyPlaces; ++j) {
    LobbyMessage& m = net_front.blocks[j];
    if (!message_present(m)) continue;
    apply_message(j, m, start_place);
    // The first present block with set alliances supplies them; later ones are ignored.
    if (net_front.alliances == kAlliancesUnset) net_front.alliances = m.alliances;
    if (net_front.computer_players == kComputerPlayersUnset && message_computer(m) != kComputerPlayersUnset)
      net_front.computer_players = uint8_t(message_computer(m) & 1);
    net_front.versions[j][0] = m.version1;
    net_front.versions[j][1] = m.version2;
  }
  // Cleared so that no message is applied twice and lobby_send can store the next one.
  for (LobbyMessage& m : net_front.blocks) set_message_kind(m, kLobbyNone);
  return start_place;
}

// Runs after lobby_apply_blocks, because setting the alliances to 0 earlier would keep the other
// places' alliances from being taken over.
void lobby_after_blocks() {
  if (net_front.alliances == kAlliancesUnset) net_front.alliances = 0;
  const int local = int(net_front.local_place % kLobbyPlaces);
  for (int p = 0; p < kLobbyPlaces; ++p)
    if (p != local && !message_present(net_front.blocks[p]) && players_are_allied(local, p)) toggle_alliance(local, p);
  int kept = 0;
  for (int i = 0; i < net_front.chat_count; ++i) {
    const int place = net_front.chat[i].place;
    // Packs the list in place and in order; kept never passes i, so no unread line is overwritten.
    if (place_ok(place) && net_player_info[place].active) net_front.chat[kept++] = net_front.chat[i];
  }
  net_front.chat_count = kept;
}

void lobby_add_chat_line(int place, const char* text) {
  if (net_front.chat_count == kLobbyChatLines) {
    // A full list drops its oldest line to make room.
    std::memmove(net_front.chat, net_front.chat + 1, sizeof(LobbyChatLine) * (kLobbyChatLines - 1));
    --net_front.chat_count;
  }
  LobbyChatLine& line = net_front.chat[net_front.chat_count++];
  line.place = uint8_t(place);
  std::snprintf(line.text, sizeof line.text, "%s", text);
  // The view moves only when the new line would lie below the lines shown.
  if (net_front.chat_scroll + kLobbyChatShown < net_front.chat_count)
    net_front.chat_scroll = net_front.chat_count - kLobbyChatShown;
}

// Uses the versions stored by lobby_apply_blocks; version 1 and 5 for Ann reads "Ann(1.05) ". size
// must be at least 1.
void version_mismatch_text(char* out, int size) {
  int used = 0;
  out[0] = '\0';
  for (int j = 0; j < kLobbyPlaces && used < size - 1; ++j) {
    if (!message_present(net_front.blocks[j])) continue;
    char name[kNetNameBytes];
    copy_net_name(name, sizeof name, net_player_info[j].name, kNetNameBytes);
    const int n = std::snprintf(out + used, size_t(size - used), "%s(%d.%02d) ", name, net_front.versions[j][0],
                                net_front.versions[j][1]);
    if (n < 0) break;
    // snprintf returns the length it wanted, so used can pass size after a cut; the loop condition
    // then ends the loop before size - used is used again.
    used += n;
  }
}

int players_are_allied(int a, int b) {
  if (a == b) return 1;
  if (!place_ok(a) || !place_ok(b) || net_front.alliances == kAlliancesUnset) return 0;
  return (net_front.alliances >> alliance_bit(a, b)) & 1;
}

// Unset alliances become 0 first, so that the flip starts from no alliances.
void toggle_alliance(int a, int b) {
  if (a == b || !place_ok(a) || !place_ok(b)) return;
  if (net_front.alliances == kAlliancesUnset) net_front.alliances = 0;
  net_front.alliances ^= uint8_t(1 << alliance_bit(a, b));
}

int network_service_is_com() { return net_front.selected_service == 0 || net_front.selected_service == 1; }

const char* network_player_name(int slot) {
  if (!place_ok(slot)) return "";
  NetPlayerInfo& info = net_player_info[slot];
  // Ends the stored name in place, since the returned pointer leads into net_player_info itself
  // and not to a copy.
  info.name[kNetNameBytes - 1] = '\0';
  return info.name;
}

int computer_players_in_free_slots() { return net_front.computer_players == 1; }
