#pragma once
// STAND-IN for the temple's refused-job test that an annoyed creature asks, until the
// rooms declare it.
#include "kernel/thing.h"
#include "rooms/room_record.h"

// 1 when the kind does not refuse the job of the room's kind.
int creature_kind_lacks_room_job(const Thing& creature, const Room& room);
