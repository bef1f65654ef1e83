#pragma once
// The journal that the picture's stand-ins (render/standin_*) note their calls in,
// until those parts are built; tests read it.
#include <string>
#include <vector>

std::vector<std::string>& standin_frame_calls();
void note_frame_call(const char* what);
