#include "render/LIGHT.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/report_error.h"

namespace {

constexpr const char* kModule = "LIGHT";

ThingList& light_list(const Light& light) {
  return game.thing_lists[(light.flags & kLightDynamic) ? kListDynamicLights : kListStaticLights];
}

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

void list_remove(Light& light) {
  if ((light.list_flicker & 1) == 0) return;
  ThingList& list = light_list(light);
  if (list.head == light.index) {
    list.head = light.next;
  } else {
    uint32_t i = static_cast<uint32_t>(list.head);
    Light* prev = nullptr;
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
      report_error(kModule, __LINE__, text);
      return;
    }
    prev->next = light.next;
  }
  light.next = 0;
  light.list_flicker = static_cast<uint8_t>(light.list_flicker & ~1);
  list.count -= 1;
  if (list.count < 0) report_error(kModule, __LINE__, "List has < 0 structures");
}

bool reaches(const Light& light, int x0, int y0, int x1, int y1) {
  const int lx = light.x >> 8;
  const int ly = light.y >> 8;
  const int r = light.range;
  return lx + r >= x0 && lx - r <= x1 && ly + r >= y0 && ly - r <= y1;
}

int clamp_cell(int v) { return std::clamp(v, 0, 255); }

bool column_at_cell(int x, int y) {
  return (game.map[(clamp_cell(y) << 8) | clamp_cell(x)].data & 0x7FF) != 0;
}

}  // namespace

Light* light_get(uint32_t index) {
  return index == 0 || index >= kLightSlots ? nullptr : &game.lights[index];
}

bool light_is_allocated(uint32_t index) {
  const Light* light = light_get(index);
  return light && (light->flags & kLightAllocated);
}

uint16_t light_create(const LightDescription& d) {
  for (int i = 1; i < kLightSlots; ++i) {
    Light& light = game.lights[i];
    if (light.flags & kLightAllocated) continue;
    light = Light{};
    if (d.dynamic) {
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

void light_delete(uint32_t index) {
  if (index == 0) {
    report_error(kModule, __LINE__, "Attempt to delete light 0");
    return;
  }
  Light* light = light_get(index);
  if (!light || (light->flags & kLightAllocated) == 0) return;
  if (light->cache_row != 0 && light->cache_row < kLightCacheRows)
    std::memset(&game.light_cache[light->cache_row], 0, sizeof(LightCache));
  if ((light->flags & kLightDynamic) == 0) {
    const int lx = light->x >> 8;
    const int ly = light->y >> 8;
    const int r = light->range;
    mark_static_lights_in_area(clamp_cell(lx - r), clamp_cell(ly - r), clamp_cell(lx + r),
                               clamp_cell(ly + r));
  }
  list_remove(*light);
  *light = Light{};
}

void light_reset_all() {
  for (int i = 1; i < kLightSlots; ++i)
    if (game.lights[i].flags & kLightAllocated) light_delete(static_cast<uint32_t>(i));
}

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

void light_delete_bound_to_slab(uint32_t slab_number, int x0, int y0, int x1, int y1) {
  for (int i = 1; i < kLightSlots; ++i) {
    const Light& light = game.lights[i];
    if ((light.flags & kLightAllocated) == 0 || light.slab != slab_number) continue;
    const int cx = light.x >> 8;
    const int cy = light.y >> 8;
    if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) light_delete(static_cast<uint32_t>(i));
  }
}

void mark_static_lights_in_area(int x0, int y0, int x1, int y1) {
  bool marked = false;
  for (int i = 1; i < kLightSlots; ++i) {
    Light& light = game.lights[i];
    if ((light.flags & kLightAllocated) == 0 || (light.flags & kLightDynamic)) continue;
    if (!reaches(light, x0, y0, x1, y1)) continue;
    light.flags = static_cast<uint8_t>(light.flags | kLightRecast | kLightStaticRecast);
    marked = true;
  }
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

void reset_static_base_light(int x0, int y0, int x1, int y1) {
  const uint32_t base = static_cast<uint32_t>(game.light_work.light_ambient_step) * 256u;
  for (int y = clamp_cell(y0); y <= clamp_cell(y1); ++y)
    for (int x = clamp_cell(x0); x <= clamp_cell(x1); ++x) {
      const bool lit = column_at_cell(x, y) && column_at_cell(x - 1, y) &&
                       column_at_cell(x, y - 1) && column_at_cell(x - 1, y - 1);
      game.light_work.static_light_map[y * 256 + x] = static_cast<uint16_t>(lit ? base : 0);
    }
}
