// The network map's vote and slaps on exchanged blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/frontend_widgets.h"
#include "gui/level_list.h"
#include "gui/network_map_vote.h"

namespace {

// Feeds hand-made blocks for four places to the map's vote and slap code, and checks the outcome
// and the local player's state. netmap_build_local_block() turns the local state into that
// player's block, netmap_count_votes() reads a set of blocks into one outcome, and
// netmap_check_slaps() compares the other hands with the local one and may change the state. The
// slap tests therefore build the local block before they check for a slap. Votes are indexes into
// the global level_entries, which is refilled before each test.
class NetMapVote : public ::testing::Test {
 protected:
  void SetUp() override {
    level_entry_count = 3;
    // Entry i is level i + 1 with its flag at x = 100 * (i + 1), y = 200, so a vote for entry 1
    // means level 2 and a flag at 200,200.
    for (int i = 0; i < 3; ++i) level_entries[i] = {uint8_t(i + 1), 4, 100 * (i + 1), 200, "x"};
    std::memset(blocks_, 0, sizeof blocks_);
  }
  void TearDown() override { level_entry_count = 0; }
  // Place p votes `vote` (kind 0) or shows the hand's frame (kind 1).
  void put(int p, int vote, int kind = 0) {
    blocks_[p].flags = 1;
    set_message_kind(blocks_[p], kind);
    // The vote travels as one byte but is signed, so the cast keeps negative values: -5 is sent as
    // 251.
    blocks_[p].param1 = uint8_t(int8_t(vote));
  }
  NetMapOutcome count() { return netmap_count_votes(state_, blocks_, level_entry_count); }

  LobbyMessage blocks_[4];
  NetMapState state_;
};

TEST_F(NetMapVote, TheLevelStartsOnlyWithEveryoneDecidedAndOneUniqueBest) {
  // An unusable vote makes its player undecided and is not simply dropped: with votes 1 and 3,
  // dropping the 3 would let entry 1 win alone. Two votes against one choose an entry, two against
  // two do not, and a single leave outweighs three equal votes.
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
    // Absent places are skipped below, so without this they would keep the block of the case
    // before.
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
  // A voting hand rests on its flag, so the block gives entry 1's 200,200 although the pointer
  // passed in is at 0,0.
  state_.selection = 1;
  state_.flag_width = 10;
  netmap_build_local_block(state_, blocks_, 0, 0, 0);
  EXPECT_EQ(map_hand_x(blocks_[0]), 200);
  EXPECT_EQ(map_hand_y(blocks_[0]), 200);
  LobbyMessage& other = blocks_[1];
  other.flags = 1;
  set_message_kind(other, kMapHandAnimation);
  // In map messages the two version fields carry the hand's x and y; this hand is 5 pixels away
  // from the local one on each axis.
  other.version1 = 205;
  other.version2 = 195;
  for (int frame : {12, 14}) {
    other.param1 = uint8_t(frame);
    EXPECT_FALSE(netmap_check_slaps(state_, blocks_, 0, sizes)) << frame;
  }
  // The frame is now right and the distance wrong, so each condition is seen to fail by itself.
  other.version1 = 400;  // out of reach
  other.param1 = kHandSlapFrame;
  EXPECT_FALSE(netmap_check_slaps(state_, blocks_, 0, sizes));
  other.version1 = 205;
  EXPECT_TRUE(netmap_check_slaps(state_, blocks_, 0, sizes));
  EXPECT_EQ(state_.selection, kVoteNone);
  EXPECT_EQ(state_.slap, 12);
  int frames = 0, pointer_back_at = -1;
  // Each build uses up one of the 12 slapped frames, which is what ends the loop. The return value
  // is true at the 11th build and not at the 12th, and the pointer position passed in is ignored
  // throughout.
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

// The slapping hand reaches a box around its point, and hits the local hand when that
// box meets the local hand's sprite (pointing, animated or voting, each of its own
// size and offset): one pixel across each edge of the meeting is a miss.
TEST_F(NetMapVote, ASlapReachesExactlyToTheEdgesOfEachKindOfHand) {
  // The sizes are those of the pointing, animated and voting hands. The hitting points span the
  // sprite's width plus 29 and its height plus 19: for the pointing hand 159 to 211 is 53 = 24 +
  // 29, and 169 to 219 is 51 = 32 + 19.
  const HandSizes sizes{{24, 32}, {40, 20}, {30, 36}};
  const struct {
    const char* hand;
    int selection, animation;
    int right, left, bottom, top;  // the slapper's last point that hits, on each side
  } hands[] = {
      {"pointing", kVoteNone, 0, 211, 159, 219, 169},
      {"animated", kVoteNone, kHandFirstFrame, 215, 147, 205, 167},
      {"voting", 0, 0, 216, 158, 234, 180},
  };
  // Moves entry 0's flag from x = 100 to where the pointer will be, so all three hands are tested
  // at the same point.
  level_entries[0].flag_x = 200;
  level_entries[0].flag_y = 200;
  for (const auto& h : hands) {
    const struct {
      int x, y;
      bool hit;
    } points[] = {
        {h.right, 200, true}, {h.right + 1, 200, false}, {h.left, 200, true},   {h.left - 1, 200, false},
        {200, h.bottom, true}, {200, h.bottom + 1, false}, {200, h.top, true}, {200, h.top - 1, false},
    };
    for (const auto& p : points) {
      // A hit clears the vote and starts the slapped frames, so each point needs a new state.
      state_ = NetMapState{};
      state_.selection = h.selection;
      state_.hand_animation = h.animation;
      netmap_build_local_block(state_, blocks_, 0, 200, 200);
      // The edge numbers hold only for a local hand at 200,200, so the test stops if it is
      // elsewhere.
      ASSERT_EQ(map_hand_x(blocks_[0]), 200) << h.hand;
      ASSERT_EQ(map_hand_y(blocks_[0]), 200) << h.hand;
      LobbyMessage& slapper = blocks_[1];
      slapper = {};
      slapper.flags = 1;
      set_message_kind(slapper, kMapHandAnimation);
      slapper.param1 = kHandSlapFrame;
      slapper.version1 = uint16_t(p.x);
      slapper.version2 = uint16_t(p.y);
      EXPECT_EQ(netmap_check_slaps(state_, blocks_, 0, sizes), p.hit) << h.hand << " at " << p.x << "," << p.y;
    }
  }
}

TEST_F(NetMapVote, TheHandAnimationRunsFrames9To16ThenStops) {
  // The first build sends the starting frame itself, so ten builds give the eight frames 9 to 16
  // and then two blocks without an animation, noted as 0. The slap frame, 13, is the fifth.
  state_.hand_animation = kHandFirstFrame;
  std::vector<int> frames;
  for (int i = 0; i < 10; ++i) {
    netmap_build_local_block(state_, blocks_, 2, 50, 60);
    frames.push_back(message_kind(blocks_[2]) == kMapHandAnimation ? blocks_[2].param1 : 0);
  }
  EXPECT_EQ(frames, (std::vector<int>{9, 10, 11, 12, 13, 14, 15, 16, 0, 0}));
}

// A flag's label is language text 406 and the level's number; the list's name is not shown.
TEST_F(NetMapVote, TheCaptionNamesTheLevelByItsNumber) {
  char caption[80];
  netmap_caption(caption, sizeof caption, {12, 2, 0, 0, "Twelve"});
  EXPECT_EQ(std::string(caption), std::string(frontend_text(406)) + " 12");
}

}  // namespace
