#pragma once
// The front end's files with the faults their readers must refuse, built from good
// ones: for the readers' tests, and the seeds of their fuzz harnesses
// (fuzz/corpus/<harness>/<name>, kept equal to these by FrontendSeeds.*).
#include <string>

#include "tools/datakit/kernel_fuzz_seeds.h"

namespace datakit {

// HISCORES.DAT: the default table (720 bytes) and its malformed forms.
std::string high_scores_file();
std::string high_scores_cut();           // 719 bytes
std::string high_scores_lengthened();    // 721 bytes
std::string high_scores_unterminated();  // entry 3's name fills its field
std::string high_scores_unordered();     // entry 5 above entry 4

// The level list: `lines` good lines (1,1,10,10,L ... n,1,10,10,L), each with its LF.
std::string level_list_lines(int lines);
std::string level_list_without_last_lf();
std::string level_list_zero_field();  // a good line, then "12, ;: name", then a good one

// An extra-levels list one byte over the 65,535 a .LIF may have.
std::string oversize_extra_level_list();
// XLVCOMP.DAT of `bytes` bytes, every level marked done.
std::string completion_table(size_t bytes);

// GHWIND overlays that point or run past their file.
std::string wind_table_cut();       // the line table without its last entry
std::string wind_offset_past_end(); // the last line's offset at the body's end
std::string wind_run_past_end();    // a first run longer than the body

// Inputs of the front-end harnesses, each file behind the harness's choice byte.
FuzzSeeds high_scores_fuzz_seeds();
FuzzSeeds level_list_fuzz_seeds();
FuzzSeeds frontend_files_fuzz_seeds();
FuzzSeeds frontend_pictures_fuzz_seeds();

}  // namespace datakit
