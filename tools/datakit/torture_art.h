#pragma once
// The torture screen's files for the data kit: TORTURE.RAW/PAL, DOOR01-09.DAT/TAB and
// FRONTTOR.DAT/TAB under dir/LDATA; ID-coded with the same sizes and counts.
#include <string>

namespace datakit {

std::string write_torture_art(const std::string& dir, bool id_coded);

}  // namespace datakit
