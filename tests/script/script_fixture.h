#pragma once
// A fresh level for the script parser: a cleared game structure with the kit's
// action points 1-5 and hero gates 1-2, no computer players set up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/GameStructure.h"
#include "script/COMMAND.h"
#include "script/script_standins.h"
#include "tools/datakit/scripts.h"
#include "script/script_state.h"
#include "script/script_tables.h"
#include "support/error_capture.h"

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&game, 0, sizeof game);  // as a level start leaves it
    reset_level_script();
    standin_journal().clear();
    standin_computer_reset();
    standin_swap_reset();
    datakit::lay_script_markers();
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
