// The base build's script language: the same tables without the expansion's three
// commands and its creature swap slots.
#include <gtest/gtest.h>

#include "core/GameStructure.h"
#include "script/COMMAND.h"
#include "core/records/script_tables.h"
#include "support/error_capture.h"
#include "tools/datakit/scripts.h"

namespace {

TEST(BaseScript, LacksTheExpansionCommands) {
  size_t rows = 0;
  while (script_commands[rows].word) ++rows;
  // The table ends at the first row whose word is null, so adding or removing a command changes
  // this count.
  EXPECT_EQ(rows, 47u);
  reset_level_script();
  ErrorCapture errors;
  parse_script_line("QUICK_OBJECTIVE(1,\"x\",PLAYER0)");
  parse_script_line("QUICK_INFORMATION(1,\"x\")");
  parse_script_line("SWAP_CREATURE(NEW_CREATURE_A,ORC)");
  // Lines handed straight to parse_script_line do not advance the reported line number, so all
  // three errors say 1.
  EXPECT_TRUE(errors.saw("(script:1) Invalid command, 'QUICK_OBJECTIVE'"));
  EXPECT_TRUE(errors.saw("(script:1) Invalid command, 'QUICK_INFORMATION'"));
  EXPECT_TRUE(errors.saw("(script:1) Invalid command, 'SWAP_CREATURE'"));
  // A refused QUICK_OBJECTIVE must leave neither a command row nor its text in slot 1.
  EXPECT_EQ(+script_tables().value_count, 0);
  EXPECT_STREQ(script_quick_text(1), "");
}

TEST(BaseScript, HasNoCreatureSwapSlots) {
  ErrorCapture errors;
  // Calling the handler directly skips the command table, so the refusal here comes from the
  // creature name.
  parse_swap_creature("NEW_CREATURE_A", "ORC");
  EXPECT_TRUE(errors.saw("(script:1) invalid new creature, NEW_CREATURE_A"));
}

TEST(BaseScript, TheKitScriptsParseCleanly) {
  for (int level : datakit::script_levels()) {
    reset_level_script();
    datakit::lay_script_markers();
    // As at a level start, each dungeon belongs to its player.
    for (int d = 0; d < kPlayerCount; ++d) game.dungeons[d].owner = static_cast<int8_t>(d);
    // A new capture for each level lets a failure name the level whose script raised it.
    ErrorCapture errors;
    std::string text = datakit::level_script_text(level);
    parse_script_text(text.data(), text.size());
    for (auto& e : errors.all()) ADD_FAILURE() << level << ": " << e.message;
  }
  static_assert(sizeof(ScriptTables) == 5884);
}

}  // namespace
