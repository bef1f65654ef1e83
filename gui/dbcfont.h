#pragma once
// The two two-byte fonts, kept whole in memory: font12c.fon and font16c.fon.
#include <cstdint>

inline constexpr uint32_t kDbcFont12Size = 199344;
inline constexpr uint32_t kDbcFont16Size = 271712;

extern uint8_t* dbc_font12;
extern uint8_t* dbc_font16;

// Loads both fonts from `directory` (the current directory when null), freeing earlier
// copies first. 0 success, 1 a file cannot be opened, 2 no memory, 3 short read.
int dbcfont_load(const char* directory);
void dbcfont_free();
