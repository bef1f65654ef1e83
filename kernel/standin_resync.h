#pragma once
// STAND-IN for resynchronisation, until it is built: packet processing asks for it when
// the turn's checksums differ; the call is noted (kernel/standin_journal.h).

void resync_game();
