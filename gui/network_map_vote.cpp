/*
 * Turns one player's map state into a message block and reads the exchanged blocks back as a
 * decision and as slaps. A frame builds the local block first, counts the votes after the exchange
 * and checks the slaps last, because a hit rewrites the local block and drops the vote.
 * NetMapState carries the vote, the animation frame and the slap countdown from one frame to the
 * next.
 */
#include "gui/network_map_vote.h"

#include <cstdio>
#include <cstring>

#include "gui/frontend_widgets.h"
#include "gui/level_list.h"

const uint8_t kNetMapPlayerColours[4] = {251, 58, 182, 11};
const int8_t kSlapOffsetX[kSlapFrames] = {32, 31, 30, 29, 28, 27, 26, 24, 22, 19, 15, 9};
const int8_t kSlapOffsetY[kSlapFrames] = {-11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0};

namespace {

struct Box {
  int x0, y0, x1, y1;  // x1, y1 outside
};
bool meet(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The two version fields carry signed map points here: -5 travels as 65531, and map_hand_x reads
// it back as -5.
void set_position(LobbyMessage& m, int x, int y) {
  m.version1 = uint16_t(int16_t(x));
  m.version2 = uint16_t(int16_t(y));
}

Box local_hand(const NetMapState& s, const LobbyMessage& m, const HandSizes& sizes) {
  const int x = map_hand_x(m), y = map_hand_y(m);
  if (message_kind(m) == kMapHandAnimation)
    return {x - 31, y - 27, x - 31 + sizes.animated.width, y - 27 + sizes.animated.height};
  if (s.selection < 0) return {x - 19, y - 25, x - 19 + sizes.pointing.width, y - 25 + sizes.pointing.height};
  return {x - 20, y - 14, x - 20 + sizes.voting.width, y - 14 + sizes.voting.height};
}

}  // namespace

void netmap_caption(char* out, size_t size, const LevelEntry& entry) {
  std::snprintf(out, size, "%s %d", frontend_text(406), entry.level);
}

bool netmap_build_local_block(NetMapState& s, LobbyMessage blocks[4], int local, int pointer_x, int pointer_y) {
  std::memset(blocks, 0, sizeof(LobbyMessage) * 4);
  LobbyMessage& m = blocks[local & 3];
  m.flags = 1;
  m.param1 = uint8_t(int8_t(s.selection));
  if (s.slap > 0) {
    set_message_kind(m, kMapSlapped);
    set_position(m, s.slap_x, s.slap_y);
    m.param2 = uint8_t(s.slap);
    // The blocks carry 12 down to 1. The call that sends 2 leaves 1 and returns true, so the
    // pointer is moved while one slapped block is still to come.
    return --s.slap == 1;
  }
  if (s.selection == kVoteNone) {
    set_position(m, pointer_x, pointer_y);
    if (s.hand_animation > kHandLastFrame) {
      s.hand_animation = 0;
    } else if (s.hand_animation != 0) {
      set_message_kind(m, kMapHandAnimation);
      // The frame takes the vote's place in param1, so a reader must test the kind first;
      // otherwise frame 13 would count as a vote for entry 13.
      m.param1 = uint8_t(s.hand_animation++);
    }
    return false;
  }
  if (s.selection >= 0 && s.selection < level_entry_count) {
    const LevelEntry& e = level_entries[s.selection];
    set_position(m, e.flag_x + local * s.flag_width, e.flag_y);
  }
  return false;
}

NetMapOutcome netmap_count_votes(NetMapState& s, const LobbyMessage blocks[4], int entries) {
  NetMapOutcome out;
  std::memset(s.votes, 0, sizeof s.votes);
  bool undecided = false, unique = false;
  int best = -1, best_votes = 0;
  for (int j = 0; j < 4; ++j) {
    const LobbyMessage& m = blocks[j];
    if (!message_present(m)) continue;
    const int vote = map_vote(m);
    if (message_kind(m) != kMapHandAnimation && vote == kVoteLeave) {
      out.kind = NetMapOutcome::kLeave;
      return out;
    }
    if (message_kind(m) == kMapHandAnimation || vote < 0 || vote >= entries || vote >= int(sizeof s.votes)) {
      undecided = true;
      continue;
    }
    const int count = ++s.votes[vote];
    // Votes for 3, 5 and 3 are level after the second block, and the third makes 3 the sole
    // leader. Votes for 3, 3, 5 and 5 end level, and nothing is chosen.
    if (count > best_votes) {
      best = vote;
      best_votes = count;
      unique = true;
    } else if (count == best_votes && vote != best) {
      unique = false;
    }
  }
  if (!undecided && best >= 0 && unique) {
    out.kind = NetMapOutcome::kChosen;
    out.entry = best;
  }
  return out;
}

bool netmap_check_slaps(NetMapState& s, LobbyMessage blocks[4], int local, const HandSizes& sizes) {
  LobbyMessage& mine = blocks[local & 3];
  // Each machine tests only its own hand, and the others learn of the hit from its next block. A
  // hand already hit is passed over, so a slap cannot restart halfway.
  if (message_kind(mine) == kMapSlapped) return false;
  const Box target = local_hand(s, mine, sizes);
  for (int j = 0; j < 4; ++j) {
    const LobbyMessage& m = blocks[j];
    if (j == (local & 3) || !message_present(m) || message_kind(m) != kMapHandAnimation || m.param1 != kHandSlapFrame)
      continue;
    const int x = map_hand_x(m), y = map_hand_y(m);
    if (!meet({x - 7, y - 13, x + 23, y + 7}, target)) continue;
    s.slap = kSlapFrames;
    s.selection = kVoteNone;
    s.hand_animation = 0;
    s.slap_x = map_hand_x(mine);
    s.slap_y = map_hand_y(mine);
    set_message_kind(mine, kMapSlapped);
    return true;
  }
  return false;
}
