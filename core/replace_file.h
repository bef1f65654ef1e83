#pragma once
// The one way files the player keeps are written (high scores, completed extra levels,
// settings, the save catalogue, the continue file): into NAME.TMP, flushed, then
// renamed over NAME, so that a failed write leaves the old file whole. And the one
// way a refused file is handled: reported with its name and fault, and kept aside as
// NAME.BAD before anything is written under its name again.
#include <cstdint>

// True when the whole file was written and put in place; a failure is reported.
bool replace_file(const char* name, const void* data, uint32_t size);
// Reports the refusal and renames the file to NAME.BAD (replacing an older one).
void keep_refused_file(const char* name, const char* fault);
// NAME with its extension replaced (or added): "SAVE\X.DAT" + "BAD" -> "SAVE\X.BAD".
void replace_extension(const char* name, const char* extension, char* out, int size);
