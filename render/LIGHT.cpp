/*
 * Keeps a fixed pool of lights in the slots of game.lights and decides which of them must be cast
 * again. Creating a light claims a free slot, takes a cache row if the light is dynamic and puts
 * the slot on the static or dynamic list; deleting undoes all three. Changes to a light or the map
 * cast nothing here: they set recast flags and, for static lights, put the base values of the
 * touched area back into the static light map. Slot 0 is never handed out, so index 0 means no
 * light and also ends a list.
 */
#include "core/map_coords.h"
#include "render/LIGHT.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/report_error.h"
#include "render/light_cast.h"

namespace {

constexpr const char* kModule = "LIGHT";

// The light of an index that a caller may only use allocated: reports "<verb> light 0"
// or "<verb> unallocated light structure" and gives none otherwise.
Light* checked_light(uint32_t index, const char* verb) {
  char text[96];
  if (index == 0) {
    std::snprintf(text, sizeof text, "Attempt to %s light 0", verb);
    report_error(kModule, __LINE__, text);
    return nullptr;
  }
  Light* light = light_get(index);
  if (!light || (light->flags & kLightAllocated) == 0) {
    std::snprintf(text, sizeof text, "Attempt to %s unallocated light structure", verb);
    report_error(kModule, __LINE__, text);
    return nullptr;
  }
  return light;
}

// The dynamic flag alone picks the list, so it must be set before a light is added and still be
// the same when the light is removed.
ThingList& light_list(const Light& light) {
  return game.thing_lists[(light.flags & kLightDynamic) ? kListDynamicLights : kListStaticLights];
}

// Pushes the light onto the head of its list. Bit 0 of list_flicker records membership and the
// bits above it hold the flicker value. Adding a listed light a second time would link it into its
// own chain, so that is reported and refused.
void list_add(Light& light) {
  if (light.list_flicker & 1) {
    report_error(kModule, __LINE__, "Light is already in list");
    return;
  }
  ThingList& list = light_list(light);
  light.next = static_cast<uint16_t>(list.head);
  list.head = light.index;
  list.count += 1;
  light.list_flicker = static_cast<uint8_t>(light.list_flicker | 1);
}

// Compares boxes in whole cells, edges included. Positions have 256 steps to a cell, so x = 0x0A80
// lies in cell 10; with range 5 the light covers cells 5 to 15 and reaches an area that starts at
// 15, but not one that starts at 16.
bool reaches(const Light& light, int x0, int y0, int x1, int y1) {
  const int lx = light.x >> 8;
  const int ly = light.y >> 8;
  const int r = light.range;
  return lx + r >= x0 && lx - r <= x1 && ly + r >= y0 && ly - r <= y1;
}


// Marks the static lights whose range reaches the square of range r around a cell.
// Nothing to mark while the light maps are not kept.
void mark_static_lights_around(const Light& light) {
  if (!light_maps_kept) return;
  const int lx = light.x >> 8;
  const int ly = light.y >> 8;
  const int r = light.range;
  // A static light passed in is still allocated at this point and marks itself too, so the base
  // light is reset even where no other light is near. Callers therefore run this before they move
  // or clear the light, while its old position and range still stand.
  mark_static_lights_in_area(clamp_cell(lx - r), clamp_cell(ly - r), clamp_cell(lx + r),
                             clamp_cell(ly + r));
}

bool is_static(const Light& light) { return (light.flags & kLightDynamic) == 0; }

// A row of the map, a bit for each cell.
using RowBits = std::array<uint64_t, 4>;

// The cells of row y from x0 to x1 that hold a column.
RowBits row_columns(int y, int x0, int x1) {
  RowBits bits{};
  const MapElement* row = &game.map[y << 8];
  // Cell 70 goes to bit 6 of word 1. Cells outside x0..x1 stay 0, which reads as "no column", so
  // the caller must include the left neighbour of the first cell it wants to test.
  for (int x = x0; x <= x1; ++x) bits[x >> 6] |= uint64_t{(row[x].data & 0x7FF) != 0} << (x & 63);
  return bits;
}

// The cells of a row that, with their left neighbours (the first cell its own), hold
// columns in it and in the row above.
RowBits lit_cells(const RowBits& here, const RowBits& above) {
  RowBits both, lit;
  for (int k = 0; k < 4; ++k) both[k] = here[k] & above[k];
  for (int k = 0; k < 4; ++k) {
    // Shifting a word up by one puts each cell's left neighbour in its place; the bit lost at the
    // top of one word is carried into the next, and cell 0 stands in for its own neighbour. With
    // both = 1011 in binary, the shifted word is 10111 and lit is 0011: cell 3 drops out because
    // cell 2 is empty.
    const uint64_t from_left = k > 0 ? both[k - 1] >> 63 : both[0] & 1;
    lit[k] = both[k] & (both[k] << 1 | from_left);
  }
  return lit;
}

}  // namespace

bool lights_on = true;
bool light_maps_kept = true;

// An index in range gives its slot whether or not that slot is allocated, so callers test
// kLightAllocated themselves.
Light* light_get(uint32_t index) {
  return index == 0 || index >= kLightSlots ? nullptr : &game.lights[index];
}

bool light_is_allocated(uint32_t index) {
  const Light* light = light_get(index);
  return light && (light->flags & kLightAllocated);
}

// Takes the lowest free slot. Returns its index, or 0 when no slot or, for a dynamic light, no
// cache row is free.
uint16_t light_create(const LightDescription& d) {
  for (int i = 1; i < kLightSlots; ++i) {
    Light& light = game.lights[i];
    if (light.flags & kLightAllocated) continue;
    // Cleared before the cache search, so a failure there leaves the slot unallocated and nothing
    // has to be undone.
    light = Light{};
    if (d.dynamic) {
      // The first byte of a cache row doubles as its in-use mark. Row 0 is skipped because
      // cache_row 0 stands for a light without a row.
      int row = 1;
      while (row < kLightCacheRows && game.light_cache[row].bytes[0] != 0) ++row;
      if (row == kLightCacheRows) {
        report_error(kModule, __LINE__, "Cannot allocate cache for dynamic light");
        return 0;
      }
      game.light_cache[row].bytes[0] = 1;
      light.cache_row = static_cast<uint16_t>(row);
    }
    light.flags = static_cast<uint8_t>(kLightAllocated | kLightOn | kLightRecast |
                                       (d.dynamic ? kLightDynamic : 0));
    light.index = static_cast<uint16_t>(i);
    light.radius = d.radius;
    light.intensity = d.intensity;
    // The shift leaves bit 0 clear, as list_add expects: flicker 3 is stored as 6 and becomes 7
    // once the light is listed.
    light.list_flicker = static_cast<uint8_t>(d.flicker << 1);
    light.turning_value = d.turning_value;
    light.value_26 = d.value_26;
    light.slab = d.slab;
    light.x = d.x;
    light.y = d.y;
    light.z = d.z;
    list_add(light);
    return light.index;
  }
  return 0;
}

// Index 0 is reported, while an index that is out of range or not allocated is passed over
// silently.
void light_delete(uint32_t index) {
  if (index == 0) {
    report_error(kModule, __LINE__, "Attempt to delete light 0");
    return;
  }
  Light* light = light_get(index);
  if (!light || (light->flags & kLightAllocated) == 0) return;
  if (light->cache_row != 0 && light->cache_row < kLightCacheRows)
    std::memset(&game.light_cache[light->cache_row], 0, sizeof(LightCache));
  // Marking and unlinking both read the light's flags, position, index and next, so they must come
  // before the slot is cleared.
  if (is_static(*light)) mark_static_lights_around(*light);
  if (light->list_flicker & 1) light_list_remove(*light, light_list(*light));
  *light = Light{};
}

// Goes through light_delete for each light, so the lists and cache rows are released along with
// the slots. The offset table is built first if tables_built shows that it has not been.
void light_reset_all() {
  if (game.light_work.tables_built == 0) {
    build_light_offset_table();
    game.light_work.tables_built = 1;
  }
  for (int i = 1; i < kLightSlots; ++i)
    if (game.lights[i].flags & kLightAllocated) light_delete(static_cast<uint32_t>(i));
}

// The fields not set here stay zero, which makes the light static and leaves it without a cache
// row. Returns 0 on failure, as light_create does.
uint16_t light_create_for_slab(const Coord3d& pos, uint8_t intensity, uint16_t radius,
                               uint32_t slab_number) {
  LightDescription d{};
  d.radius = radius;
  d.intensity = intensity;
  d.x = pos.x;
  d.y = pos.y;
  d.z = pos.z;
  d.slab = static_cast<uint16_t>(slab_number);
  return light_create(d);
}

// Both the slab number and the rectangle must match, so a light with the same number elsewhere
// stays. The loop walks slots rather than a list, so deleting on the way does not disturb it.
void light_delete_bound_to_slab(uint32_t slab_number, int x0, int y0, int x1, int y1) {
  for (int i = 1; i < kLightSlots; ++i) {
    const Light& light = game.lights[i];
    if ((light.flags & kLightAllocated) == 0 || light.slab != slab_number) continue;
    const int cx = light.x >> 8;
    const int cy = light.y >> 8;
    if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) light_delete(static_cast<uint32_t>(i));
  }
}

// Lights that are turned off are marked as well, since only the allocated and dynamic flags are
// tested.
void mark_static_lights_in_area(int x0, int y0, int x1, int y1) {
  bool marked = false;
  for (int i = 1; i < kLightSlots; ++i) {
    Light& light = game.lights[i];
    if ((light.flags & kLightAllocated) == 0 || (light.flags & kLightDynamic)) continue;
    if (!reaches(light, x0, y0, x1, y1)) continue;
    light.flags = static_cast<uint8_t>(light.flags | kLightRecast | kLightStaticRecast);
    marked = true;
  }
  // Resetting wipes what was cast into the area, so it is done only when some marked light is
  // there to be cast again.
  if (marked) reset_static_base_light(x0, y0, x1, y1);
}

void mark_dynamic_lights_in_area(int x0, int y0, int x1, int y1) {
  for (int i = 1; i < kLightSlots; ++i) {
    Light& light = game.lights[i];
    if ((light.flags & kLightAllocated) && (light.flags & kLightDynamic) &&
        reaches(light, x0, y0, x1, y1))
      light.flags = static_cast<uint8_t>(light.flags | kLightRecast);
  }
  mark_static_lights_in_area(x0, y0, x1, y1);
}

// A cell is lit when it and its neighbours to the left, above and above-left hold
// columns (a neighbour past the map's edge is the edge cell itself). The test runs on
// rows of bits, each row's read once: the level start relights the whole map twice.
void reset_static_base_light(int x0, int y0, int x1, int y1) {
  const int xa = clamp_cell(x0), xb = clamp_cell(x1);
  const int ya = clamp_cell(y0), yb = clamp_cell(y1);
  if (xa > xb || ya > yb) return;
  // An ambient step of 32 gives 8192 and a step of 10 gives 2560.
  const auto base = static_cast<uint16_t>(static_cast<uint32_t>(game.light_work.light_ambient_step) * 256u);
  // One extra column on the left and one extra row above are read, because each cell's test looks
  // at them. On the map's edge the maximum with 0 makes the edge cell its own neighbour.
  const int left = std::max(xa - 1, 0);
  RowBits above = row_columns(std::max(ya - 1, 0), left, xb);
  for (int y = ya; y <= yb; ++y) {
    const RowBits here = row_columns(y, left, xb);
    const RowBits lit = lit_cells(here, above);
    uint16_t* light = &game.light_work.static_light_map[y * 256];
    for (int x = xa; x <= xb; ++x) light[x] = static_cast<uint16_t>(base * ((lit[x >> 6] >> (x & 63)) & 1));
    above = here;
  }
}

// Unlinks the light from a singly linked list, which needs a search for the slot that points to
// it. If none is found, the error is reported and the light, its membership bit and the count stay
// as they were.
void light_list_remove(Light& light, ThingList& list) {
  if (list.head == light.index) {
    list.head = light.next;
  } else {
    uint32_t i = static_cast<uint32_t>(list.head);
    Light* prev = nullptr;
    // The guard ends the walk after kLightSlots steps, so a chain that loops back on itself cannot
    // hang the game.
    for (int guard = 0; i != 0 && i < kLightSlots && guard < kLightSlots; ++guard) {
      if (game.lights[i].next == light.index) {
        prev = &game.lights[i];
        break;
      }
      i = game.lights[i].next;
    }
    if (!prev) {
      char text[64];
      std::snprintf(text, sizeof text, "Could not find light %d in list", light.index);
      report_error(kModule, __LINE__, list.head == 0 ? "No prev when removing light from list" : text);
      return;
    }
    prev->next = light.next;
  }
  light.next = 0;
  light.list_flicker = static_cast<uint8_t>(light.list_flicker & ~1);
  list.count -= 1;
  if (list.count < 0) report_error(kModule, __LINE__, "List has < 0 structures");
}

void light_set_position(uint32_t index, const Coord3d& pos) {
  Light* light = light_get(index);
  if (!light || (light->flags & kLightAllocated) == 0) return;
  if (light->x == pos.x && light->y == pos.y && light->z == pos.z) return;
  // Marks the surroundings of the old position, so it has to run before the coordinates change.
  if (is_static(*light)) mark_static_lights_around(*light);
  light->x = pos.x;
  light->y = pos.y;
  light->z = pos.z;
  light->flags = static_cast<uint8_t>(light->flags | kLightRecast);
}

void light_set_intensity(uint32_t index, uint8_t value) {
  Light* light = checked_light(index, "set intensity of");
  if (!light || light->intensity == value) return;
  if (is_static(*light)) mark_static_lights_around(*light);
  light->intensity = value;
  if (light->min_intensity < value) light->flags = static_cast<uint8_t>(light->flags | kLightRecast);
}

uint8_t light_get_intensity(uint32_t index) {
  const Light* light = checked_light(index, "get intensity of");
  return light ? light->intensity : 0;
}

// Puts the light back at the head of its list; a light that is already on is left untouched.
void light_turn_on(uint32_t index) {
  Light* light = checked_light(index, "turn on");
  if (!light || (light->flags & kLightOn)) return;
  light->flags = static_cast<uint8_t>(light->flags | kLightOn);
  list_add(*light);
  light->flags = static_cast<uint8_t>(light->flags | kLightRecast);
}

// The light leaves its list but keeps its slot, settings and cache row, so light_turn_on can bring
// it back under the same index.
void light_turn_off(uint32_t index) {
  Light* light = checked_light(index, "turn off");
  if (!light || (light->flags & kLightOn) == 0) return;
  light->flags = static_cast<uint8_t>(light->flags & ~kLightOn);
  if (is_static(*light)) mark_static_lights_around(*light);
  if (light->list_flicker & 1) light_list_remove(*light, light_list(*light));
}

void light_set_size_flag(uint32_t index) {
  Light* light = checked_light(index, "set size of");
  if (light) light->flags = static_cast<uint8_t>(light->flags | kLightNoCache);
}

void light_set_minimum_size(uint32_t index, int min_radius_cells, int min_intensity) {
  Light* light = checked_light(index, "set minimum light size for");
  if (!light || (light->flags & kLightOn) == 0) return;
  light->flags = static_cast<uint8_t>(light->flags & ~kLightOn);
  if (is_static(*light)) {
    report_error(kModule, __LINE__, "Attempt to set_minimum light size to cache on non dynamic light");
    return;
  }
  light->min_radius = static_cast<uint8_t>(min_radius_cells);
  light->min_intensity = static_cast<uint16_t>(min_intensity);
}

void set_light_quality(int on) {
  game.light_work.light_ambient_step = on ? 10 : 32;
  game.light_work.light_quality = on ? 1 : 0;
  // The new ambient step shows only once the base is rewritten over the whole map. That wipes the
  // static map, so every allocated static light is then marked for casting again.
  reset_static_base_light(0, 0, 255, 255);
  for (int i = 1; i < kLightSlots; ++i) {
    Light& light = game.lights[i];
    if ((light.flags & kLightAllocated) && is_static(light))
      light.flags = static_cast<uint8_t>(light.flags | kLightRecast | kLightStaticRecast);
  }
}
