#pragma once
// The network map's rules, apart from its drawing: each machine's LobbyMessage block
// on the map (kind 0 pointing, 1 hand animation with its frame in parameter 1, 2 hit
// by a slap with the frames left in parameter 2; parameter 1 otherwise the vote: -1
// none, -2 leave, else a level-list index; the hand's map position in the two 16-bit
// fields), the slaps, and the count that picks the level. Every machine runs these
// on the same exchanged blocks and so picks the same level in the same frame.
#include <cstddef>
#include <cstdint>

#include "gui/network_lobby.h"

inline constexpr int kVoteNone = -1, kVoteLeave = -2;
inline constexpr int kSlapFrames = 12;
inline constexpr int kHandSlapFrame = 13;
inline constexpr int kHandFirstFrame = 9, kHandLastFrame = 16;

// Player colours by place, and the slapped hand's offsets by frames left (0..11).
extern const uint8_t kNetMapPlayerColours[4];
extern const int8_t kSlapOffsetX[kSlapFrames];
extern const int8_t kSlapOffsetY[kSlapFrames];

struct HandSize {
  int width, height;
};
// The widths and heights of hand sprites 1, 9 and 17 (the reach of a pointing, an
// animated and a voting hand).
struct HandSizes {
  HandSize pointing, animated, voting;
};

struct NetMapState {
  bool several = false;
  int players = 1;
  int selection = kVoteNone;
  int hovered = -1;
  int hand_animation = 0;  // 0, or the frame 9..16
  int slap = 0;            // frames left, 0..12
  int slap_x = 0, slap_y = 0;
  uint8_t votes[100] = {};
  int flag_width = 0;  // flag sprite 1's width: voting hands stand side by side
};

inline int map_vote(const LobbyMessage& m) { return int8_t(m.param1); }
inline int16_t map_hand_x(const LobbyMessage& m) { return int16_t(m.version1); }
inline int16_t map_hand_y(const LobbyMessage& m) { return int16_t(m.version2); }

// The label of a level's flag: language text 406 and the level's number.
struct LevelEntry;
void netmap_caption(char* out, size_t size, const LevelEntry& entry);

// Builds the local block from the local state (all four blocks cleared first).
// `pointer` is the pointer's map point. Returns true when the slap has just ended and
// the pointer is to be put at the slap position + (32, -11).
bool netmap_build_local_block(NetMapState& s, LobbyMessage blocks[4], int local, int pointer_x, int pointer_y);

struct NetMapOutcome {
  enum Kind { kUndecided, kLeave, kChosen } kind = kUndecided;
  int entry = -1;
};
// Counts the exchanged blocks: a leave from anyone ends the map; a level is chosen when
// no block is undecided and one entry has the unique highest count. A vote outside the
// level list counts as undecided.
NetMapOutcome netmap_count_votes(NetMapState& s, const LobbyMessage blocks[4], int entries);
// The local hand is hit when another hand in frame 13 reaches it: the local vote and
// animation go and the slap runs 12 frames. True when it was hit.
bool netmap_check_slaps(NetMapState& s, LobbyMessage blocks[4], int local, const HandSizes& sizes);
