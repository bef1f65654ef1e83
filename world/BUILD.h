#pragma once
// Refreshing what is derived from the map after its shape changed.

// Navigation map, ceiling heights and lights over a rectangle of map cells.
void map_area_changed(int x0, int y0, int x1, int y1);
