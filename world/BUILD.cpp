#include "world/BUILD.h"

#include "render/LIGHT.h"
#include "world/NAVIGATE_map.h"
#include "world/ceiling.h"
#include "world/world_services.h"

void map_area_changed(int x0, int y0, int x1, int y1) {
  update_navigation_map_area(x0, y0, x1, y1);
  ceiling_update_area(x0, y0, x1, y1);
  mark_dynamic_lights_in_area(x0, y0, x1, y1);
}
