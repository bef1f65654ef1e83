// Casting lights into the light maps: the offset table of cells around a light, the
// shadow test over ShadowAngles, the cache rows of dynamic lights and the per-turn
// refresh of the final map around the local camera.
//
// Light values are u16 with 256 per intensity unit; every product is taken in 64 bits
// and a value above 65,535 is stored as 65,535.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/distance.h"
#include "core/angles.h"
#include "core/settings.h"
#include "platform/Kymath.h"
#include "render/LIGHT.h"
#include "world/MAPWHO.h"

namespace {

// The offset table stops at ring 15, so a light whose range is larger, up to kMaxRange, still
// reaches no cell beyond that ring.
constexpr int kMaxRing = 15;
constexpr int kMaxRange = 31;
// The cache row's square is 32 bits wide, so it covers ranges up to 15.
constexpr int kMaxCachedRange = 15;

struct LightMaps {
  uint16_t* target;
  int32_t step_value;  // the ambient level: step × 256
};

int32_t light_distance(int32_t dx, int32_t dy) {
  return static_cast<int32_t>(approx_distance_ints(0, 0, dx, dy));
}

int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

bool in_map(int x, int y) { return x >= 0 && x < 256 && y >= 0 && y < 256; }

// Outside the map counts as rock.
bool cell_solid(int x, int y, int height_level) {
  if (!in_map(x, y)) return true;
  const uint32_t column = map_column_index(game.map[(y << 8) | x]);
  // Only a column higher than the light's level blocks it: a height of 3 stops light at levels 0
  // to 2 and lets level 3 pass.
  return (game.columns[column].height_bits >> 4) > height_level;
}

// Lights do not add up: a cell keeps the brightest value offered to it, so the order in which
// lights are cast does not change the map.
void raise_cell(uint16_t* map, int x, int y, int64_t value) {
  if (value <= 0) return;
  uint16_t& cell = map[(y << 8) | x];
  const uint16_t v = static_cast<uint16_t>(std::min<int64_t>(value, 65535));
  if (v > cell) cell = v;
}

uint32_t rotate_right_13(uint32_t v) { return (v >> 13) | (v << 19); }

// ---- the offset table ----

int find_offset(int used, int dx, int dy) {
  for (int e = 0; e < used; ++e)
    if (game.light_offsets[e].dx == dx && game.light_offsets[e].dy == dy) return e;
  return -1;
}

// Closes the gap by moving the later entries down, which keeps their order, and clears the slot
// freed at the end.
void remove_offset(int& used, int e) {
  std::memmove(&game.light_offsets[e], &game.light_offsets[e + 1],
               sizeof(LightOffset) * static_cast<size_t>(used - e - 1));
  --used;
  game.light_offsets[used] = LightOffset{};
}

void add_offset(int& used, int ring, int dx, int dy) {
  if (used >= static_cast<int>(std::size(game.light_offsets))) return;
  LightOffset& e = game.light_offsets[used++];
  e.used = 1;
  e.ring = static_cast<uint8_t>(ring);
  e.dx = static_cast<int8_t>(dx);
  e.dy = static_cast<int8_t>(dy);
  // Measured from cell corner to cell corner in 1/256 cells, so an entry three cells along one
  // axis gets the distance for 768.
  e.distance = light_distance(abs32(dx) * 256, abs32(dy) * 256);
}

// The order matters to cast_light: nearer cells are visited first, so a wall has marked its shadow
// before the cells behind it are tested. Entries at equal distance keep their ring order.
void sort_offsets_by_distance(int used) {
  for (int pass = 0; pass < used; ++pass)
    for (int e = 0; e + 1 < used - pass; ++e)
      if (game.light_offsets[e].distance > game.light_offsets[e + 1].distance)
        std::swap(game.light_offsets[e], game.light_offsets[e + 1]);
}

// ---- shadows ----

int32_t corner_angle(const Light& light, int32_t px, int32_t py) {
  // The mask wraps the result into the 2048-step circle, so it can index shadow_angles directly.
  return KyArcTan(px - light.x, py - light.y) & 2047;
}

// A stretch of the angle circle. start may be greater than end, which means that the stretch runs
// through angle 0.
struct Span {
  int32_t start;
  int32_t end;
};

// Counts clockwise from the north-east, with north at smaller y. A cell in the light's own column
// falls in 1 or 2, and one in its own row in 2 or 3.
int quadrant(int x, int y, int cx, int cy) {
  if (x >= cx) return y < cy ? 1 : 2;
  return y >= cy ? 3 : 4;
}

// The corners (in cells) whose angles bound the cell seen from the light.
struct SpanCorners {
  int sx, sy, ex, ey;
};

// A cell in line with the light is bounded by the two corners of its facing edge, a diagonal one
// by its two outermost corners. Start comes before end going clockwise, as mark_shadow_span needs.
SpanCorners span_corners(int x, int y, int cx, int cy) {
  if (x == cx) return y < cy ? SpanCorners{0, 1, 1, 1} : SpanCorners{1, 0, 0, 0};
  if (y == cy) return x < cx ? SpanCorners{1, 1, 1, 0} : SpanCorners{0, 0, 0, 1};
  static constexpr SpanCorners kByQuadrant[4] = {
      {0, 0, 1, 1}, {1, 0, 0, 1}, {1, 1, 0, 0}, {0, 1, 1, 0}};
  return kByQuadrant[quadrant(x, y, cx, cy) - 1];
}

Span cell_angle_span(const Light& light, int x, int y) {
  const int cx = light.x >> 8;
  const int cy = light.y >> 8;
  const SpanCorners c = span_corners(x, y, cx, cy);
  // A cell straight north of the light starts one unit west of its corner.
  const int32_t nudge = (x == cx && y < cy) ? -1 : 0;
  Span s{corner_angle(light, (x + c.sx) * 256 + nudge, (y + c.sy) * 256),
         corner_angle(light, (x + c.ex) * 256, (y + c.ey) * 256)};
  // Each end is drawn in by one step, so 100..140 becomes 101..139. Ends that lie exactly on an
  // axis (0, 512, 1024, 1536) stay put.
  if (s.start % 512 != 0) s.start = (s.start + 1) & 2047;
  if (s.end % 512 != 0) s.end = (s.end - 1) & 2047;
  return s;
}

// ---- casting ----

struct Cast {
  const Light& light;
  uint16_t* target;
  int64_t value;   // v: the light's value at its own position
  int64_t radius;  // R
  int32_t step_value;
  bool cached;
  bool by_entry_distance;  // static lights use the table's distances
  // One bit for each lit cell, one word for each map row, in a square centred on the light. It has
  // to start as zeros because set_cache_bit only sets bits.
  uint32_t words[32];
  bool shadowed = false;  // a span is marked: until then no cell's angle is worth working out
};

int cached_range(const Light& light) { return std::min<int>(light.range, kMaxCachedRange); }

// Falls in a straight line from the full value at the light to 0 at the radius: value 16384 and
// radius 2560 give 8192 at distance 1280. Past the radius it turns negative. The radius must not
// be 0, which light_apply checks first.
int64_t falloff(const Cast& cast, int32_t d) { return cast.value * (cast.radius - d) / cast.radius; }

void set_cache_bit(Cast& cast, int dx, int dy) {
  const int r = cached_range(cast.light);
  // The leftmost column is the top bit. With r = 15, dx = -15 sets bit 31 and dx = 0 sets bit 16,
  // in word 15 + dy. reapply_from_cache reads the same layout.
  cast.words[r + dy] |= 1u << (31 - (dx + r));
}

// Whether the cell is lit; marks its span when it is solid.
bool cell_visible(Cast& cast, int x, int y, int h) {
  const Light& light = cast.light;
  const int cx = light.x >> 8;
  const int cy = light.y >> 8;
  const bool solid = cell_solid(x, y, h);
  if (cast.shadowed) {
    // The test uses the direction of the cell's north-west corner, the point where its light value
    // applies.
    const int32_t theta = KyArcTan(x * 256 - light.x, y * 256 - light.y);
    if (theta < 2048 && game.shadow_angles[theta]) {
      const Span span = cell_angle_span(light, x, y);
      // A solid cell partly in shadow widens the shadow, though it stays unlit itself. If both
      // ends are already dark there is nothing to add.
      if (!(game.shadow_angles[span.start] && game.shadow_angles[span.end]) && solid)
        mark_shadow_span(span.start, span.end);
      return false;
    }
  }
  if (!solid) return true;
  const Span span = cell_angle_span(light, x, y);
  mark_shadow_span(span.start, span.end);
  cast.shadowed = true;
  // Decides whether light reaches the north-west corner of a solid cell. To the south-east that
  // corner faces the light. To the north-east or south-west it lies on a side edge, which is
  // reached only if the neighbour to the west or north is open. To the north-west it is on the far
  // side and stays dark.
  switch (quadrant(x, y, cx, cy)) {
    case 2: return true;
    case 1: return !cell_solid(x - 1, y, h);
    case 3: return !cell_solid(x, y - 1, h);
    default: return false;
  }
}

void cast_light(Cast& cast) {
  const Light& light = cast.light;
  // The shadow table is shared by all casts, so the marks of the previous light must go first.
  std::memset(game.shadow_angles, 0, sizeof game.shadow_angles);
  const int cx = light.x >> 8;
  const int cy = light.y >> 8;
  const int h = light.z >> 8;
  // A light inside rock lights nothing. If it is cached, its empty words are still stored, so
  // later turns light nothing either.
  if (cell_solid(cx, cy, h)) return;
  raise_cell(cast.target, cx, cy, falloff(cast, light_distance(abs32(light.x - cx * 256), abs32(light.y - cy * 256))));
  if (cast.cached) set_cache_bit(cast, 0, 0);
  // The count comes from the game structure, so it is held within the table before it is used as a
  // loop bound.
  const int used = std::clamp<int>(static_cast<int>(game.light_work.offset_table_used), 0,
                                   static_cast<int>(std::size(game.light_offsets)));
  for (int i = 0; i < used; ++i) {
    const LightOffset& e = game.light_offsets[i];
    if (e.ring > light.range) break;
    const int x = cx + e.dx;
    const int y = cy + e.dy;
    // Cells off the map are skipped before the visibility test and so cast no shadow. Visible or
    // not, a solid cell on the map gets its chance to mark one.
    if (!in_map(x, y) || !cell_visible(cast, x, y, h)) continue;
    // Static lights are measured as if they stood on their cell's corner, dynamic ones from their
    // exact position, so the glow shifts as they move within a cell.
    const int32_t d = cast.by_entry_distance ? e.distance
                                             : light_distance(abs32(light.x - x * 256), abs32(light.y - y * 256));
    const int64_t w = falloff(cast, d);
    // Ends the whole cast rather than skipping one cell: entries come in order of distance, and
    // light no stronger than the ambient level is not worth storing.
    if (w <= cast.step_value) break;
    if (cast.cached) set_cache_bit(cast, e.dx, e.dy);
    raise_cell(cast.target, x, y, w);
  }
}

// Row 0 or a row out of bounds means no cache, which makes light_apply cast the light afresh.
LightCache* cache_row_of(const Light& light) {
  return light.cache_row > 0 && light.cache_row < kLightCacheRows ? &game.light_cache[light.cache_row] : nullptr;
}

// The 32 words fill the 128 bytes after the row's first byte, which is left untouched. They are
// copied bytewise because they start at an odd offset in the row.
void store_cache(LightCache& row, const uint32_t (&words)[32]) { std::memcpy(row.bytes + 1, words, sizeof words); }

// Only the set of lit cells is reused. Brightness is worked out anew from the current value and
// radius, so a flickering light changes without another shadow test.
void reapply_from_cache(const Light& light, const LightCache& row, int64_t value) {
  uint32_t words[32];
  std::memcpy(words, row.bytes + 1, sizeof words);
  // The square is laid out by range, so it lines up only while the range equals the one at the
  // time of the cast.
  const int r = cached_range(light);
  const int cx = light.x >> 8;
  const int cy = light.y >> 8;
  const int64_t radius = light.radius;
  for (int j = 0; j <= 2 * r; ++j)
    for (int k = 0; k <= 2 * r; ++k) {
      if ((words[j] & (1u << (31 - k))) == 0) continue;
      const int x = cx - r + k;
      const int y = cy - r + j;
      if (!in_map(x, y)) continue;
      const int32_t d = light_distance(abs32(k - r) * 256, abs32(j - r) * 256);
      raise_cell(game.cell_light_map, x, y, value * (radius - d) / radius);
    }
}

// ---- application ----

struct LightStrength {
  int64_t value;       // v
  int64_t brightness;  // b, for the range only
};

LightStrength light_strength(const Light& light) {
  const int64_t intensity = light.intensity;
  if ((light.list_flicker >> 1) == 0) return {intensity * 256, intensity * 256};
  uint32_t& seed = game.light_work.light_seed;
  seed = rotate_right_13(seed * 9377u + 9439u);
  // The value swings between one intensity unit below and one above: intensity 10 gives 2304 to
  // 2816. The brightness returned for the range is a fixed 2817, so flicker does not alter the
  // range or the layout of the cached square.
  return {(intensity - 1) * 256 + seed % 513, intensity * 256 + 257};
}

uint8_t light_range(const Light& light, int64_t brightness, int32_t step_value) {
  int64_t radius = light.radius;
  // A dynamic light's range is taken from at least its minimum radius and intensity, which are
  // kept in whole cells and units.
  if (light.flags & kLightDynamic) {
    radius = std::max<int64_t>(radius, int64_t{light.min_radius} * 256);
    brightness = std::max<int64_t>(brightness, int64_t{light.min_intensity} * 256);
  }
  if (brightness < step_value) return 0;
  const int64_t cells = radius / 256;
  if (cells == 0) return 1;
  const int64_t per_cell = brightness / cells;
  if (per_cell == 0) return kMaxRange;
  // Counts the cells until the light has faded to the ambient level. Brightness 16384 over 10
  // cells loses 1638 a cell; with an ambient 2048 that is 14336 / 1638 = 8, plus 1, so 9.
  return static_cast<uint8_t>(std::min<int64_t>((brightness - step_value) / per_cell + 1, kMaxRange));
}

int32_t step_value() { return game.light_work.light_ambient_step * 256; }

// Compares squares, not circles, using the range that the last light_apply left in the light.
bool overlaps(const Light& light, int centre_x, int centre_y, int hx, int hy) {
  return abs32(centre_x - (light.x >> 8)) < hx + light.range && abs32(centre_y - (light.y >> 8)) < hy + light.range;
}

template <typename T>
void animate_value(T& value, uint8_t& direction, int32_t step, int32_t max, int32_t min) {
  // Direction 1 rises and any other value falls. A step past a limit stops on it and turns round:
  // 95 with step 10 and maximum 100 becomes 100, then 90 the next time.
  if (direction == 1) {
    const int32_t next = value + step;
    if (next > max) {
      value = static_cast<T>(max);
      direction = 2;
    } else {
      value = static_cast<T>(next);
    }
  } else {
    const int32_t next = value - step;
    if (next < min) {
      value = static_cast<T>(min);
      direction = 1;
    } else {
      value = static_cast<T>(next);
    }
  }
}

// Any change raises kLightRecast, so that light_apply casts again instead of reusing cells found
// for the old state.
void animate_light(Light& light) {
  if (light.flags & kLightRadiusAnimates) {
    uint16_t radius = light.radius;
    animate_value(radius, light.radius_direction, light.radius_step, light.radius_max, light.radius_min);
    light.radius = radius;
    light.flags |= kLightRecast;
  }
  if (light.flags & kLightIntensityAnimates) {
    animate_value(light.intensity, light.intensity_direction, light.intensity_step, light.intensity_max,
                  light.intensity_min);
    light.flags |= kLightRecast;
  }
  if (light.turning_speed != 0) {
    light.turning_value = static_cast<uint16_t>(light.turning_value + light.turning_speed);
    light.flags |= kLightRecast;
  }
}

// Calls f on every light of a list, in list order; a broken link ends the walk.
template <typename F>
void for_each_listed_light(int list, F f) {
  int32_t i = game.thing_lists[list].head;
  // Slot 0 ends the list, and the guard stops a list that loops back on itself. The next link is
  // read before f runs, so f may change it.
  for (int guard = 0; i > 0 && i < kLightSlots && guard < kLightSlots; ++guard) {
    Light& light = game.lights[i];
    i = light.next;
    f(light);
  }
}

}  // namespace

void build_light_offset_table() {
  std::memset(game.light_offsets, 0, sizeof game.light_offsets);
  int used = 0;
  for (int ring = 1; ring <= kMaxRing; ++ring)
    for (int a = 0; a < 2048; ++a) {
      // Angle 0 points north and angles run clockwise. The point on the ring is found in 1/256
      // cells, then cut towards zero to a cell offset.
      const int64_t sx = (int64_t{angle_sin(a)} * ring * 256) >> 16;
      const int64_t sy = -(int64_t{angle_cos(a)} * ring) >> 8;
      const int dx = static_cast<int>(sx / 256);
      const int dy = static_cast<int>(sy / 256);
      if (dx == 0 && dy == 0) continue;
      const int found = find_offset(used, dx, dy);
      if (found >= 0 && game.light_offsets[found].ring == ring) continue;
      // A cell met again in a wider ring moves to that ring, so each cell is listed once with the
      // last ring touching it. Cell (1, 0) ends in ring 2, where a point such as (1.98, 0.28) is
      // cut down to it.
      if (found >= 0) remove_offset(used, found);
      add_offset(used, ring, dx, dy);
    }
  game.light_work.offset_table_used = static_cast<uint32_t>(used);
  sort_offsets_by_distance(used);
}

void mark_shadow_span(int32_t start, int32_t end) {
  start &= 2047;
  end &= 2047;
  // The end angle itself is not marked. A span from 2040 to 5 wraps and marks 2040..2047 and 0..4;
  // equal ends mark nothing.
  if (start <= end) {
    std::memset(game.shadow_angles + start, 1, static_cast<size_t>(end - start));
  } else {
    std::memset(game.shadow_angles + start, 1, static_cast<size_t>(2048 - start));
    std::memset(game.shadow_angles, 1, static_cast<size_t>(end));
  }
}

void light_apply(Light& light) {
  const LightStrength s = light_strength(light);
  const int32_t step = step_value();
  // Set before the early return because overlaps reads it on later turns and the cast and cache
  // both depend on it.
  light.range = light_range(light, s.brightness, step);
  if (light.radius == 0 || s.value <= 0) return;
  const bool dynamic = light.flags & kLightDynamic;
  LightCache* row = dynamic ? cache_row_of(light) : nullptr;
  // The cache serves only dynamic lights that have a row and have not changed. Static lights are
  // always cast in full, into their own map.
  const bool recast = !dynamic || (light.flags & (kLightNoCache | kLightRecast)) || row == nullptr;
  if (!recast) {
    reapply_from_cache(light, *row, s.value);
    return;
  }
  const bool cached = dynamic && row != nullptr && !(light.flags & kLightNoCache);
  Cast cast{light, dynamic ? game.cell_light_map : game.light_work.static_light_map,
            s.value, light.radius, step, cached, !dynamic, {}};
  cast_light(cast);
  if (cached) {
    store_cache(*row, cast.words);
    // Cleared only once the new cells are stored. Without a cache row the flag makes no
    // difference, since such a light is cast every time.
    light.flags = static_cast<uint8_t>(light.flags & ~kLightRecast);
  }
}

void relight_area(int x0, int y0, int x1, int y1) {
  x0 = std::clamp(x0, 0, 255);
  y0 = std::clamp(y0, 0, 255);
  x1 = std::clamp(x1, 0, 255);
  y1 = std::clamp(y1, 0, 255);
  if (x1 < x0 || y1 < y0) return;
  const int hx = (x1 - x0) / 2 + 1;
  const int hy = (y1 - y0) / 2 + 1;
  const int centre_x = x0 + hx;
  const int centre_y = y0 + hy;
  const bool quality = game.light_work.light_quality != 0;
  // Static lights are cast only when flagged, because their map persists between calls.
  if (quality)
    for_each_listed_light(kListStaticLights, [&](Light& light) {
      if (!(light.flags & (kLightRecast | kLightStaticRecast)) || !overlaps(light, centre_x, centre_y, hx, hy)) return;
      light_apply(light);
      light.flags = static_cast<uint8_t>(light.flags & ~(kLightRecast | kLightStaticRecast));
    });
  // Copying the static map wipes the dynamic light of earlier turns from the area. It must follow
  // the static pass, to pick up new light, and precede the dynamic pass, which raises cells on top
  // of it.
  for (int y = y0; y <= y1; ++y)
    std::memcpy(&game.cell_light_map[(y << 8) | x0], &game.light_work.static_light_map[(y << 8) | x0],
                sizeof(uint16_t) * static_cast<size_t>(x1 - x0 + 1));
  if (quality)
    for_each_listed_light(kListDynamicLights, [&](Light& light) {
      // A dynamic light that does not reach the area is skipped whole: it neither animates nor
      // advances the flicker seed.
      if (!overlaps(light, centre_x, centre_y, hx, hy)) return;
      animate_light(light);
      light_apply(light);
    });
}

// Blends the values at the four corners of the cell by the position inside it, first along y, then
// along x. At the far map edge the last row or column stands in for its missing neighbour. The
// position must lie on the map.
int32_t get_light_at_position(const Coord3d& pos) {
  const int cx = pos.x >> 8, fx = pos.x & 0xFF;
  const int cy = pos.y >> 8, fy = pos.y & 0xFF;
  const int cx1 = std::min(cx + 1, 255);
  const int cy1 = std::min(cy + 1, 255);
  auto at = [](int x, int y) { return static_cast<int32_t>(game.cell_light_map[(y << 8) | x]); };
  const int32_t a = at(cx, cy) + (((at(cx, cy1) - at(cx, cy)) * fy) >> 8);
  const int32_t b = at(cx1, cy) + (((at(cx1, cy1) - at(cx1, cy)) * fy) >> 8);
  int32_t r = a + (((b - a) * fx) >> 8);
  // Lifts dark places without overtaking brighter ones: 0 becomes 2048, 1000 becomes 3048 and 7000
  // stops at 8192.
  if (r < 8192) r = std::min(r + 2048, 8192);
  return r;
}

int find_nearest_lights(const Coord3d& pos, Coord3d out[4]) {
  const int n = std::min<int>(settings.shadow_lights, 4);
  if (n == 0) return 0;
  uint32_t distance[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
  auto consider = [&](Light& light) {
    if (!(light.flags & kLightAllocated)) return;
    const Coord3d at{light.x, light.y, light.z};
    const uint32_t d = static_cast<uint32_t>(chebyshev_distance_2d(at, pos));
    // Distance is the larger of the two axis differences and must be under 2560, ten cells. A
    // light level with the position on either axis is passed over.
    if (d >= 2560 || d >= distance[n - 1] || at.x == pos.x || at.y == pos.y) return;
    for (int s = n - 1; s > 0; --s) {
      distance[s] = distance[s - 1];
      out[s] = out[s - 1];
    }
    distance[0] = d;
    out[0] = at;
  };
  for_each_listed_light(kListStaticLights, consider);
  for_each_listed_light(kListDynamicLights, consider);
  // Unfilled slots still hold UINT32_MAX and slots fill from the front, so the first such slot
  // gives the count. Entries of out beyond it are not written.
  int found = 0;
  while (found < n && distance[found] != UINT32_MAX) ++found;
  return found;
}
