// Packed files whatever leeway their packer left: 0 (the stream may need more to unpack
// in place), 8 and 64 (more than a buffer of the unpacked size has). Pictures,
// palettes, data lists, the language text and level files all load, set-up runs to its
// end and the level starts.
#include <gtest/gtest.h>

#include <string>

#include "core/GameStructure.h"
#include "kernel/level_start.h"
#include "startup_fixture.h"
#include "support/error_capture.h"
#include "tools/datakit/rnc_packer.h"
#include "tools/datakit/startup_files.h"

namespace {

const char* const kPackedFiles[] = {
    "DATA/LEGAL.RAW",    "DATA/LOADING.RAW",  // pictures loaded into buffers of their size
    "DATA/LEGAL.PAL",    "DATA/LOADING.PAL",  // palettes, likewise
    "DATA/palette.dat",  "DATA/creature.tab", "DATA/gui.dat", "DATA/font2-0.tab",  // data lists
    "DATA/XP1TEXT.DAT",  // the language text
    "LEVELS/MAP00001.dat", "LEVELS/map00001.slb", "LEVELS/MAP00001.tng", "LEVELS/MAP00001.clm",
    "LEVELS/map00001.txt",  // level files
};

void pack_with_leeway(TempDir& dir, const char* name, uint8_t leeway) {
  std::vector<uint8_t> packed = datakit::rnc_pack(dir.read(name));
  ASSERT_FALSE(packed.empty()) << name;
  packed[16] = leeway;
  dir.write(name, packed);
}

using PackedStartup = StartupTest;

TEST_F(PackedStartup, EveryKindOfLoadTakesAnyLeeway) {
  for (uint8_t leeway : {0, 8, 64}) {
    SCOPED_TRACE(int(leeway));
    TempDir fresh;
    ASSERT_EQ(datakit::write_demo_directory(fresh.path()), "");
    for (const char* name : kPackedFiles) pack_with_leeway(fresh, name, leeway);
    fresh.enter();
    std::snprintf(program_directory, sizeof program_directory, "%s", fresh.path().c_str());
    ErrorCapture errors;
    sound_off = true;
    game.program_values.no_intro = 1;
    ASSERT_EQ(game_setup(), 1);
    EXPECT_STREQ(text_strings[951], "Text 951");
    const auto* frame = host::null::display_frame();
    ASSERT_NE(frame, nullptr);
    const auto loading = datakit::make_loading_picture();
    EXPECT_TRUE(std::equal(loading.begin() + 320 * 40, loading.end(), frame->pixels.begin() + 320 * 40));
    game.level_campaign.current_level = 1;
    game.players[0].kind = kPlayerKindGaoler;
    EXPECT_EQ(network_start_game(), 1);
    EXPECT_FALSE(errors.saw("Cannot load SCRIPT file"));
    game_shutdown();
    reset_program_values();
    dir_.enter();
  }
}

}  // namespace
