// STAND-INS for the room services of the imps' jobs (see the header).
#include "rooms/standin_imp_room_calls.h"

int trap_kind_shot_count(int) { return 1; }
int trap_kind_visibility_bits(int) { return 0; }
