#pragma once
// The navigation mesh: a triangulation of the square of map-cell corners from
// (-256, -256) to (512, 512), each triangle coloured with the navigation byte of the
// area it covers. Editing primitives and point location; area re-triangulation and
// regions are in world/NAVIGATE_area.h, path search in world/NAVIGATE_path.h. The
// tables are static, not part of the game structure and not saved: every machine
// rebuilds the mesh from the navigation map after a level start, a load or a
// resynchronisation, so the mesh is part of what every machine must compute alike.
#include <cstdint>

constexpr int NAV_POINTS_MAX = 4500;
constexpr int NAV_TRIANGLES_MAX = 9000;
constexpr int NAV_REGIONS_MAX = 300;
constexpr int NAV_HULL_RING_MAX = 100;
constexpr int NAV_RECORDED_POINTS_MAX = 200;
constexpr int NAV_FLIP_STACK_MAX = 1000;
constexpr int NAV_WAYPOINTS_MAX = 256;

constexpr uint8_t NAV_COLOUR_FREE = 255;
constexpr uint16_t NAV_POINT_FREE_Y = 0x8000;

// A mesh point, in map-cell-corner units. A free point has y = -32768 and holds the
// index of the next free point in x.
struct NavPoint {
  int16_t x;
  int16_t y;
};

// A triangle; edge j runs from p[j] to p[(j + 1) % 3] and its interior lies to the
// left of each edge (with y growing downwards). n[j] is the neighbour across edge j,
// -1 on the outer hull. A free triangle holds the next free one in n[0].
struct NavTriangle {
  uint16_t p[3];
  int16_t n[3];
  uint8_t colour;           // navigation byte; low four bits 15 = solid; 255 = free
  uint8_t edge_flags;       // bit j: edge j may be flipped; bit j + 3: edge j locked
  uint16_t region_edgebits; // bits 6..15 region, bits 2j..2j+1 width class of edge j
};

struct NavRegion {
  int16_t count;  // triangles tagged with the region
  uint8_t valid;  // 1 after a fill, 0 = stale
};

extern NavPoint nav_points[NAV_POINTS_MAX];
extern NavTriangle nav_triangles[NAV_TRIANGLES_MAX];
extern int32_t pt_high, pt_live, pt_free;
extern int32_t tri_high, tri_live, tri_free;
extern int32_t triangle_find_cache[4][4];
extern uint8_t mesh_initialised;

// Pass stamps shared by the shaping pass and the path search.
extern uint8_t nav_pass_stamp[NAV_TRIANGLES_MAX];
extern uint8_t nav_pass;
// Counts the insertions refused because a table was full.
extern int32_t nav_table_full_count;
void nav_new_pass();

inline int nav_next(int j) { return j == 2 ? 0 : j + 1; }
inline int nav_prev(int j) { return j == 0 ? 2 : j - 1; }
inline bool nav_colour_solid(uint8_t colour) { return (colour & 0x0F) == 0x0F; }
inline int nav_region_of(int t) { return nav_triangles[t].region_edgebits >> 6; }
inline int nav_edgebits_of(int t) { return nav_triangles[t].region_edgebits & 0x3F; }
bool nav_triangle_live(int t);

// --- storage and editing ----------------------------------------------------------
void triangulation_init(int x1, int y1, int x2, int y2);
int tri_new();
int point_new(int x, int y);
void update_edgebits(int t);
int triangle_find_first_used(int32_t x, int32_t y);
int rotate_to_wedge(int32_t x, int32_t y, int& t, int& j);
int triangle_find(int32_t x, int32_t y);
int triangle_find_corner(int x, int y, int& t, int& j);
int triangle_find_edge_towards(int ax, int ay, int bx, int by, int& t, int& j);
// The same from mesh point a, found by its index rather than its place.
int triangle_find_edge_from_point(int a, int bx, int by, int& t, int& j);
void edge_points(int t, int n, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
int32_t triangle_area2(int t);
int tri_split3(int t, int x, int y);
int tri_split2(int t, int j, int p);
int insert_point(int x, int y);
int edge_rotateAC(int t, int j);
int make_3or4point(int& t, int& j);
int delete_point(int t, int j);
int delete_point_on_straight_boundary(int t, int j);
void make_edge(int ax, int ay, int bx, int by);
// make_edge between two mesh points given by index (-1: nothing is made).
void make_edge_between(int a, int b);
void lock_edge(int ax, int ay, int bx, int by);
void edge_setlock_record(int ax, int ay, int bx, int by);
int edge_wants_flip(int t, int j);
// The shaping pass round the rectangle's corners. corner_points, when given, holds the mesh
// points at (x1, y1), (x1, y2), (x2, y1) and (x2, y2) (-1 for one not known), which are
// then found by index rather than by place.
int delaunay_seeded(int x1, int y1, int x2, int y2, const int* corner_points = nullptr);

// The corner index of point p in triangle t, or -1.
int nav_corner_of(int t, int p);
// The edge index j of t with t.n[j] == n, or -1.
int nav_edge_to(int t, int n);
// Walks the fan of point t.p[j] by one triangle, across edge j (clockwise on screen)
// or across the edge arriving at the point (anticlockwise). False at the hull.
bool nav_fan_step_cw(int& t, int& j);
bool nav_fan_step_ccw(int& t, int& j);

// --- path search ---------------------------------------------------------------------
struct NavWaypoint {
  int32_t x;
  int32_t y;
};

// A path, 1/256 cell; count 0 means no path. The final waypoint is the finish.
struct NavPath {
  int32_t start_x;
  int32_t start_y;
  int32_t finish_x;
  int32_t finish_y;
  int32_t count;
  NavWaypoint waypoints[NAV_WAYPOINTS_MAX];
};

constexpr int NAV_GATES_MAX = 256;
struct NavGate {
  int32_t x0, y0, x1, y1;
  int32_t state;
  int32_t cross_x, cross_y;
};
struct NavGateRoute {
  int32_t start_x, start_y, finish_x, finish_y;
  int32_t count;
  NavGate gates[NAV_GATES_MAX];
};
