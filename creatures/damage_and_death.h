#pragma once
// What harms and grows a creature: damage, healing, experience and levels, slaps,
// speed and size, eating, and death with its remains.
#include <cstddef>
#include <cstdint>

#include "core/thing.h"

struct Dungeon;

void creature_apply_damage(Thing& creature, int32_t damage, int attacking_player);
// 0 when applied, else the damage.
int32_t creature_take_damage(Thing& thing, int32_t damage, int attacking_player);
// The new health.
int32_t creature_reduce_health(Thing& creature, int32_t amount);
void creature_heal(Thing& creature, int32_t amount);
int creature_check_level_up(Thing& creature);
void creature_mark_level_up(Thing& creature);
// 0 nothing done, 1 level raised, -1 replaced by its grown-up kind.
int creature_process_level_up(Thing& creature);
void set_creature_level_stats(Thing& creature, int level);
void set_creature_level(Thing& creature, int level);
void toggle_dungeon_tendency(int player, int tendency);
void slap_creature(int player, Thing& creature);
int32_t get_creature_speed(const Thing& creature);
void set_creature_size(Thing& creature);
void creature_eat_food(Thing& food, Thing& creature);
// How a creature dies: whether it leaves a body, whether the kill counts for the killer,
// and whether the killer may take it prisoner instead. Combine with |.
enum class KillFlags : uint8_t { none = 0, no_remains = 0x01, credited = 0x02, never_imprison = 0x04 };
constexpr KillFlags operator|(KillFlags a, KillFlags b) { return KillFlags(uint8_t(a) | uint8_t(b)); }
constexpr bool has_flag(KillFlags set, KillFlags flag) { return (uint8_t(set) & uint8_t(flag)) != 0; }
// Always 1. A killer player of -1 means none.
int kill_creature(Thing& victim, Thing* killer, int killer_player, KillFlags how);
void make_creature_remains(Thing& victim, int no_remains);
Thing* creature_to_corpse(Thing& creature, int corpse_mode);
void dungeon_dead_list_remove(int dungeon, int kind, int level);

// H + H x level x 35 / 100 for the kind's base health H, at most 32767 (reported).
int32_t creature_max_health_at(int kind, int level);
// The installation language that hides the heroes' gore (blood, slap effects, the
// plain-remains rule), honoured only in a one-player game that is neither recorded nor
// replayed: the language is this machine's own, so nothing synchronised may follow it.
bool hero_gore_censored();
// A 32-bit counter of the dungeon at its expansion-build offset.
void add_dungeon_counter(Dungeon& dungeon, std::size_t xp_offset, int32_t n);
uint32_t dungeon_counter(const Dungeon& dungeon, std::size_t xp_offset);
