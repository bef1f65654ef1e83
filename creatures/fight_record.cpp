/*
 * Combat's level and table lookups, which answer 0 for a missing control record or an out-of-range
 * index; maximum health builds on the level.
 */
#include "creatures/fight_record.h"


#include <algorithm>

#include "core/STRUCTS.h"

int creature_level(const Thing& creature) {
  const Person* p = person_of(creature);
  return p ? p->experience_level : 0;
}

int32_t creature_max_health(const Thing& creature) {
  const int32_t base = creature_stats_of(creature.model).health;
  // Multiplying first leaves one truncation at the end: base 50 at level 3 gives 50 + 5250 / 100 =
  // 102.
  return base + base * creature_level(creature) * 35 / 100;
}

int32_t spell_value(int row) {
  return (row >= 0 && row < 30) ? game.settings.spell_values[row] : 0;
}

int32_t magic_value(int row, int v) {
  // Rows count from 0 but values from 1, so v = 0 yields 0.
  if (row < 0 || row >= kPowerConfigRows || v < 1 || v > kPowerConfigValues) return 0;
  return power_config_value(game.game_config, row, v);
}

// Level 9 has no value of its own in a power row: it takes level 8's.
int32_t magic_level_value(int row, int level) { return magic_value(row, 11 + std::clamp(level, 0, 8)); }
