#pragma once
// Layout checks for the packed records of the game structure. Every size and offset
// that is part of the saved-game format is asserted where the record is declared.
#include <cstddef>

#define GH_ASSERT_SIZE(T, size) static_assert(sizeof(T) == (size), #T " has the wrong size")
#define GH_ASSERT_OFFSET(T, field, off) \
  static_assert(offsetof(T, field) == (off), #T "." #field " is at the wrong offset")
