#pragma once
// The network map (state 24): map picture 0 with a flag for every level of the level
// list that holds the players present, one hand per player seen by all, the vote and
// the slaps of network_map_vote.cpp, and the zoom into the chosen flag.

// The network map (state 24): `several` is set by the lobby's start.
extern bool network_map_several;
void frontmap_net_load();
void frontmap_net_unload();
void frontmap_net_input();
int frontmap_net_update();
void frontmap_net_draw();
