// Exchanged lobby and network-map blocks from peers, 48 bytes (four 12-byte blocks) an
// exchange: the lobby keeps its settings in range and its chat lines terminated and
// short, and the map picks only entries of the level list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gui/level_list.h"
#include "gui/network_lobby.h"
#include "gui/network_map_vote.h"
#include "core/GameStructure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  net_front = NetFrontState{};
  lobby_reset();
  for (NetPlayerInfo& info : net_player_info) info.active = 1;
  level_entry_count = 2;
  level_entries[0] = {2, 2, 100, 100, "a"};
  level_entries[1] = {3, 4, 300, 300, "b"};
  NetMapState map;
  const HandSizes hands{{30, 30}, {30, 30}, {30, 30}};
  for (size_t at = 0; at + sizeof net_front.blocks <= size; at += sizeof net_front.blocks) {
    std::memcpy(net_front.blocks, data + at, sizeof net_front.blocks);
    LobbyMessage map_blocks[4];
    std::memcpy(map_blocks, net_front.blocks, sizeof map_blocks);
    bool agree = false;
    lobby_apply_blocks(agree);
    lobby_after_blocks();
    if (net_front.computer_players > kComputerPlayersUnset || net_front.alliances == kAlliancesUnset) std::abort();
    if (net_front.chat_count < 0 || net_front.chat_count > kLobbyChatLines) std::abort();
    for (int p = 0; p < kLobbyPlaces; ++p)
      if (strnlen(game.players[p].chat_text, 64) > size_t(kChatLineMax)) std::abort();
    const NetMapOutcome out = netmap_count_votes(map, map_blocks, level_entry_count);
    if (out.kind == NetMapOutcome::kChosen && (out.entry < 0 || out.entry >= level_entry_count)) std::abort();
    netmap_check_slaps(map, map_blocks, 0, hands);
    if (map.slap < 0 || map.slap > kSlapFrames) std::abort();
  }
  level_entry_count = 0;
  return 0;
}
