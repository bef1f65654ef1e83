#pragma once
// Area re-triangulation of the navigation mesh and its connectivity regions.
#include <cstdint>

#include "world/NAVIGATE.h"

extern NavRegion nav_regions[NAV_REGIONS_MAX];
extern int32_t hull_ring[NAV_HULL_RING_MAX];
extern int32_t hull_ring_count;
extern int32_t region_queue_max_depth;
extern int32_t nav_recorded_count;
extern NavPoint nav_recorded_points[NAV_RECORDED_POINTS_MAX];
extern int32_t nav_verbose;

// The navigation map the mesh was last built from (set by triangulate_area).
extern const uint8_t* nav_map_in_use;

void nav_regions_clear();
void nav_triangle_leave_region(int t);
void nav_triangle_region_stale(int t);
void nav_triangle_set_region(int t, int region);

void triangulate_area(const uint8_t* map, int x1, int y1, int x2, int y2);
void triangulate_map(const uint8_t* map);
// Drops the states kept from earlier whole-map builds: the next build starts afresh.
// A resumed build and a fresh one give the same mesh; the tests compare the two.
void nav_forget_whole_map_builds();
// corner_points, when given, receives the mesh points at the rectangle's corners in the
// order delaunay_seeded takes them.
void insert_rectangle(int x1, int y1, int x2, int y2, uint8_t colour, int* corner_points = nullptr);
// Colours the triangles of a rectangle already in the mesh. corners: the mesh points at
// its corners when the insertion made them (top left, bottom right, top right, bottom
// left; -1 when not), which find the triangles along its sides without a look-up by place.
void colour_rectangle(int x1, int y1, int x2, int y2, uint8_t colour, const int corners[4]);
void colour_rectangle_scan(int x1, int y1, int x2, int y2, uint8_t colour);
int triangulation_border_start(int& t, int& j);
void triangulation_border_init();
int nav_same_component(int32_t ax, int32_t ay, int32_t bx, int32_t by);
int triangles_connected(int a, int b);
void region_fill(int t);

// Trace to nav.log while nav_verbose is set (nothing sets it).
void nav_trace(const char* format, ...);
