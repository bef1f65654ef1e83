#pragma once
// STAND-IN for resynchronisation, until it is built: packet processing asks for it when
// the turn's checksums differ; the call is noted (rooms/standin_player_actions.h).

void resync_game();
