#pragma once
// Whole-file loads of an exact size for the picture files the renderer reads from the
// DATA directory below the program directory: anything shorter or longer is refused
// and the destination is left as it was.
#include <cstdint>

// "program_directory\relative" into out (relative alone when no directory is known).
void program_data_name(char* out, int out_size, const char* relative);
// True when the file holds exactly size bytes, now copied to out.
bool load_exact_file(const char* relative, uint8_t* out, uint32_t size);
