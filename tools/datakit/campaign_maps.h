#pragma once
// The campaign map's files for the data kit: GHMAP00-20 pictures (1280 × 960) and
// palettes, the GHWIND overlays and the GHFLAG00 flag sprites. They are large, so the
// demo directory's writer leaves them to gh_datakit and the tests that need them.
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

std::string write_campaign_maps(const std::string& dir, bool id_coded = false);

// GHWIND: a table of 720 line offsets, then each line's runs {u32 pixels, bytes, u32 gap}.
std::vector<uint8_t> wind_overlay();

}  // namespace datakit
