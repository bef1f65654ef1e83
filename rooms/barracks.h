#pragma once
// Barracks, parties and guard posts: creatures rest in a barracks, form a party behind
// one taken under direct control there, follow their leader in formation or join its
// room work, and pace a guard post.
#include "core/thing.h"

int barracks_gather_party(Thing& creature);
void party_member_update(Thing& creature);

int barracks_enter_state(Thing& creature);
int barracks_state(Thing& creature);
int party_follow_state(Thing& creature);
int guard_post_enter_state(Thing& creature);
int guard_post_state(Thing& creature);
