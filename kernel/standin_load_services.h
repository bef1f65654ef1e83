#pragma once
// STAND-INS for kernel services of other parts that loading a game calls (level start,
// level and player initialisation, level files, start-up), until they are built.
#include <cstdint>

// The moon phase computed at start-up (-1 new moon, 0 full moon).
extern float moon_phase;
