#pragma once
// The imp states that carry things: crates to traps and to the workshop, spellbooks to
// the research room, bodies to the graveyard and unconscious enemies to the prison.
#include "core/thing.h"

// State functions, entered only through the state table.
int imp_pick_up_crate_for_trap_state(Thing& creature);
int imp_arm_trap_state(Thing& creature);
int drop_carried_thing_cleanup(Thing& creature);
int imp_pick_up_crate_for_workshop_state(Thing& creature);
int imp_drop_crate_in_workshop_state(Thing& creature);

int imp_pick_up_unconscious_state(Thing& creature);
int imp_drop_unconscious_in_prison_state(Thing& creature);
int imp_drop_unconscious_cleanup(Thing& creature);

int imp_pick_up_spellbook_state(Thing& creature);
int imp_drop_spellbook_state(Thing& creature);
int imp_pick_up_body_state(Thing& creature);
int imp_drop_body_state(Thing& creature);
