#pragma once
// STAND-INS for the object model class tables and their predicates, until objects
// are built: spellbooks name a power, workshop boxes a trap or door kind.
#include <cstdint>

#include "kernel/thing.h"

int object_power_kind(int model);
int object_workshop_kind(int model);
int object_box_class(int model);
int power_book_model(int power);
bool object_is_spellbook(const Thing& thing);
bool object_is_workshop_box(const Thing& thing);
