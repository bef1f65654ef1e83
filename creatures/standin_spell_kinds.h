#pragma once
// STAND-IN until the spell table is built: whether a spell kind is aimed at a thing
// (cast as a spell shot) rather than at a place.
bool spell_is_aimed_at_thing(int spell_kind);
