// A save of "Four realms" with 64 KB of creature records cleared: its owner lists then run
// through cleared records, and in play they turned into loops that a computer player's
// walk never left. The load refuses it; the save it was cut from loads and plays on.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/GameStructure.h"
#include "support/temp_dir.h"
#include "tools/runner/runner.h"

namespace {

constexpr int kFourRealms = 8;
constexpr uint32_t kSaveTurn = 3000;
// From inside creature record 143 on: the records of most of the 166 creatures the game
// has by then, the imps of every player among them.
constexpr size_t kClearedFrom = offsetof(GameStructure, persons) + 143 * sizeof(Person) + 704;
constexpr size_t kClearedBytes = 65536;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(DamagedSave, ClearedCreatureRecordsAreRefusedAndTheWholeSavePlaysOn) {
  TempDir dir;
  ASSERT_EQ(runner::write_kit_data(dir.path()), "");
  runner::Options o;
  o.data_dir = dir.path();
  o.level = kFourRealms;
  o.save_turn = kSaveTurn;
  o.save_path = dir / "whole.sav";
  ASSERT_TRUE(runner::run(o, kSaveTurn).started);

  std::string bytes = read_file(o.save_path);
  ASSERT_EQ(bytes.size(), sizeof(GameStructure));
  std::memset(bytes.data() + kClearedFrom, 0, kClearedBytes);
  write_file(dir / "damaged.sav", bytes);

  runner::Options load;
  load.data_dir = dir.path();
  load.level = kFourRealms;
  load.load_path = dir / "damaged.sav";
  const runner::Result damaged = runner::run(load, 1000);
  EXPECT_FALSE(damaged.started);
  EXPECT_TRUE(damaged.turns.empty());

  load.load_path = o.save_path;
  const runner::Result whole = runner::run(load, 50);
  ASSERT_TRUE(whole.started);
  EXPECT_EQ(whole.first_turn, kSaveTurn);
  EXPECT_EQ(whole.turns.size(), 50u);
}

}  // namespace
