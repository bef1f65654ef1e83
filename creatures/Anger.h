#pragma once
// Anger values: four reasons (4 the general one), the annoyed and very annoyed flags,
// and the owner's count of annoyed creatures.
#include <cstdint>

#include "core/thing.h"

inline constexpr int kAngerReasonGeneral = 4;

void set_creature_anger(Thing& creature, int32_t value, int reason);
void set_creature_anger_all(Thing& creature, int32_t value);
void add_creature_anger(Thing& creature, int32_t amount, int reason);
void add_creature_anger_all(Thing& creature, int32_t amount);
void add_creature_anger_counted(Thing& creature, int32_t amount, int reason);
int creature_is_annoyed(const Thing& creature);
int creature_is_very_annoyed(const Thing& creature);
int get_creature_anger_reason(const Thing& creature);
int get_creature_anger_reason_strength(const Thing& creature, int& reason, int& strength);
int set_creature_anger_if_not_annoyed(Thing& creature, int reason);
