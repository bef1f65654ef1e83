// The network map's vote and slaps on exchanged blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/level_list.h"
#include "gui/network_map_vote.h"

namespace {

class NetMapVote : public ::testing::Test {
 protected:
  void SetUp() override {
    level_entry_count = 3;
    for (int i = 0; i < 3; ++i) level_entries[i] = {uint8_t(i + 1), 4, 100 * (i + 1), 200, "x"};
    std::memset(blocks_, 0, sizeof blocks_);
  }
  void TearDown() override { level_entry_count = 0; }
  // Place p votes `vote` (kind 0) or shows the hand's frame (kind 1).
  void put(int p, int vote, int kind = 0) {
    blocks_[p].flags = 1;
    set_message_kind(blocks_[p], kind);
    blocks_[p].param1 = uint8_t(int8_t(vote));
  }
  NetMapOutcome count() { return netmap_count_votes(state_, blocks_, level_entry_count); }

  LobbyMessage blocks_[4];
  NetMapState state_;
};

TEST_F(NetMapVote, TheLevelStartsOnlyWithEveryoneDecidedAndOneUniqueBest) {
  const struct {
    const char* name;
    int votes[4];  // -9 absent; 100 + f a hand animation at frame f
    NetMapOutcome::Kind kind;
    int entry;
  } cases[] = {
      {"two differ", {0, 1, -9, -9}, NetMapOutcome::kUndecided, -1},
      {"two of three agree", {2, 1, 2, -9}, NetMapOutcome::kChosen, 2},
      {"one undecided", {1, 1, kVoteNone, -9}, NetMapOutcome::kUndecided, -1},
      {"a hand animation is undecided", {1, 1, 100 + 12, -9}, NetMapOutcome::kUndecided, -1},
      {"out of range", {1, 3, -9, -9}, NetMapOutcome::kUndecided, -1},
      {"negative other than the two", {1, -5, -9, -9}, NetMapOutcome::kUndecided, -1},
      {"two pairs tie", {0, 0, 1, 1}, NetMapOutcome::kUndecided, -1},
      {"everyone agrees", {1, 1, 1, 1}, NetMapOutcome::kChosen, 1},
      {"anyone leaves", {1, 1, kVoteLeave, 1}, NetMapOutcome::kLeave, -1},
  };
  for (const auto& c : cases) {
    std::memset(blocks_, 0, sizeof blocks_);
    for (int p = 0; p < 4; ++p) {
      if (c.votes[p] == -9) continue;
      if (c.votes[p] >= 100)
        put(p, c.votes[p] - 100, kMapHandAnimation);
      else
        put(p, c.votes[p]);
    }
    const NetMapOutcome out = count();
    EXPECT_EQ(out.kind, c.kind) << c.name;
    EXPECT_EQ(out.entry, c.entry) << c.name;
  }
}

TEST_F(NetMapVote, ASlapAtFrame13ClearsAVoteWithinReachFor12Frames) {
  const HandSizes sizes{{30, 30}, {30, 30}, {30, 30}};
  state_.selection = 1;
  state_.flag_width = 10;
  netmap_build_local_block(state_, blocks_, 0, 0, 0);
  EXPECT_EQ(map_hand_x(blocks_[0]), 200);
  EXPECT_EQ(map_hand_y(blocks_[0]), 200);
  LobbyMessage& other = blocks_[1];
  other.flags = 1;
  set_message_kind(other, kMapHandAnimation);
  other.version1 = 205;
  other.version2 = 195;
  for (int frame : {12, 14}) {
    other.param1 = uint8_t(frame);
    EXPECT_FALSE(netmap_check_slaps(state_, blocks_, 0, sizes)) << frame;
  }
  other.version1 = 400;  // out of reach
  other.param1 = kHandSlapFrame;
  EXPECT_FALSE(netmap_check_slaps(state_, blocks_, 0, sizes));
  other.version1 = 205;
  EXPECT_TRUE(netmap_check_slaps(state_, blocks_, 0, sizes));
  EXPECT_EQ(state_.selection, kVoteNone);
  EXPECT_EQ(state_.slap, 12);
  int frames = 0, pointer_back_at = -1;
  while (state_.slap > 0) {
    const bool back = netmap_build_local_block(state_, blocks_, 0, 999, 999);
    ++frames;
    if (back) pointer_back_at = frames;
    EXPECT_EQ(message_kind(blocks_[0]), kMapSlapped);
    EXPECT_EQ(map_hand_x(blocks_[0]), 200);  // held where it was hit
    EXPECT_EQ(map_vote(blocks_[0]), kVoteNone);
  }
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(pointer_back_at, 11);
  netmap_build_local_block(state_, blocks_, 0, 999, 998);
  EXPECT_EQ(message_kind(blocks_[0]), kLobbyNone);
  EXPECT_EQ(map_hand_x(blocks_[0]), 999);
}

TEST_F(NetMapVote, TheHandAnimationRunsFrames9To16ThenStops) {
  state_.hand_animation = kHandFirstFrame;
  std::vector<int> frames;
  for (int i = 0; i < 10; ++i) {
    netmap_build_local_block(state_, blocks_, 2, 50, 60);
    frames.push_back(message_kind(blocks_[2]) == kMapHandAnimation ? blocks_[2].param1 : 0);
  }
  EXPECT_EQ(frames, (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16, 0, 0}));
}

}  // namespace
