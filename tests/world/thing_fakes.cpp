#include "thing_fakes.h"

// Weak, so that the kernel's own definitions take over once they are linked.

#include <cstring>

#include "world/MAPWHO.h"
#include "world/world_services.h"

namespace fakes {
uint8_t slab_change_rule[256];
uint8_t liquid_flag[256];
int effects_created;
int last_effect_kind;

void reset_world() {
  std::memset(&game, 0, sizeof game);
  std::memset(slab_change_rule, 0, sizeof slab_change_rule);
  std::memset(liquid_flag, 0, sizeof liquid_flag);
  effects_created = 0;
  last_effect_kind = 0;
}

int things_in_use() {
  int n = 0;
  for (int i = 1; i < kThingSlots; ++i) n += (game.things[i].flags & kThingInUse) ? 1 : 0;
  return n;
}
}  // namespace fakes

namespace {
Thing* make_thing(const Coord3d& pos, uint8_t thing_class, uint16_t model, uint16_t owner,
                  int32_t parent) {
  for (int i = 1; i < kThingSlots; ++i) {
    Thing& t = game.things[i];
    if (t.flags & kThingInUse) continue;
    t = Thing{};
    t.flags = kThingInUse;
    t.index = static_cast<uint16_t>(i);
    t.thing_class = thing_class;
    t.model = static_cast<uint8_t>(model);
    t.owner = static_cast<int8_t>(owner);
    t.pos = pos;
    t.parent = parent < 0 ? 0xFFFF : static_cast<uint16_t>(parent);
    place_thing_in_mapwho(t);
    return &t;
  }
  return nullptr;
}
}  // namespace

__attribute__((weak)) Thing* create_object(const Coord3d& pos, uint16_t model, uint16_t owner, int32_t parent) {
  return make_thing(pos, kThingObject, model, owner, parent);
}

__attribute__((weak)) Thing* create_effect_generator(const Coord3d& pos, uint16_t kind, uint16_t range, uint16_t owner,
                               int32_t parent) {
  Thing* t = make_thing(pos, kThingEffectGenerator, kind, owner, parent);
  if (t) set_thing_data_u16(*t, 0, range);
  return t;
}

__attribute__((weak)) int object_model_slab_change_rule(uint32_t model) {
  return model < 256 ? fakes::slab_change_rule[model] : 0;
}

__attribute__((weak)) bool object_model_is_liquid_sensitive(uint32_t model) {
  return model < 256 && fakes::liquid_flag[model] != 0;
}

__attribute__((weak)) void restart_object_animation(Thing&) {}

__attribute__((weak)) void free_thing(Thing& thing, int) {
  remove_thing_from_mapwho(thing);
  thing = Thing{};
}

__attribute__((weak)) void free_all_structures() {
  for (Thing& t : game.things) t = Thing{};
}
