#pragma once
// What the creature instances do at their action turn: fire, cast, dig, claim,
// convert, reinforce, eat, damage rooms and walls. Each takes the creature and the
// row's two parameters; their results are not used.
#include <cstdint>

#include "core/thing.h"

namespace instance_callbacks {

void instance_fire_shot(Thing& creature, const int32_t* params);
void instance_cast_spell(Thing& creature, const int32_t* params);
void instance_dig(Thing& creature, const int32_t* params);
void instance_claim_path(Thing& creature, const int32_t* params);
void instance_effect_attack(Thing& creature, const int32_t* params);
void instance_tunnel_dig(Thing& creature, const int32_t* params);
void instance_convert(Thing& creature, const int32_t* params);
void instance_eat(Thing& creature, const int32_t* params);
void instance_nothing(Thing& creature, const int32_t* params);
void instance_damage_room(Thing& creature, const int32_t* params);
void instance_damage_wall(Thing& creature, const int32_t* params);
void instance_claim_or_shoot(Thing& creature, const int32_t* params);
void instance_reinforce(Thing& creature, const int32_t* params);

// The hit class of a shot an instance fires at the target (none: 0).
int instance_shot_hit_class(const Thing& creature, const Thing* target);

}  // namespace instance_callbacks
