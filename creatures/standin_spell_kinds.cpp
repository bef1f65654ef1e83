/*
 * Answers false whatever the kind, so callers take the at-a-place path.
 */
#include "creatures/standin_spell_kinds.h"

bool spell_is_aimed_at_thing(int) { return false; }
