#pragma once
// A fresh level for the script parser: empty tables, action points 1-5 and hero
// gates 1-2 in the level, empty dungeons, no computer players set up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/COMMAND.h"
#include "script/script_standins.h"
#include "script/script_state.h"
#include "script/script_tables.h"
#include "support/error_capture.h"

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_level_script();
    standin_journal().clear();
    standin_clear_level_markers();
    standin_computer_reset();
    standin_swap_reset();
    for (int n = 1; n <= 5; ++n) standin_set_action_point(n, true);
    standin_set_hero_gate(1, true);
    standin_set_hero_gate(2, true);
    for (int p = 0; p < kScriptPlayers; ++p) std::memset(script_dungeon(p), 0, 5388);
  }

  // Parses lines one by one, raising the line number as the loader does.
  void lines(std::initializer_list<const char*> text) {
    for (const char* l : text) {
      parse_script_line(l);
      set_script_line_number(script_line_number() + 1);
    }
  }

  static void parse_text(const std::string& text) {
    parse_script_text(text.data(), text.size());
  }

  static ScriptTables& t() { return script_tables(); }

  static size_t journal_count(const std::string& what) {
    size_t n = 0;
    for (auto& c : standin_journal())
      if (c.what == what) ++n;
    return n;
  }
};
