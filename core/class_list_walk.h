#pragma once
// Walks a class list in list order, like following the class_next links from the head,
// but from a copy of the order kept since the last walk: the next thing is known before
// the current one is read, so the reads of many things overlap instead of waiting on
// each link in turn. Each link is still compared with the copy as the walk passes it;
// where the list has changed the walk goes on by the links and the copy is rewritten
// from there, so the visits are always those of the links. The copy is local to this
// machine and never part of the game.
//
// The visitor gives true to stop, and may not change the list it walks. At most
// kThingSlots things are visited. Gives the thing the visitor stopped on, or null.
#include <cstdint>

#include "core/STRUCTS.h"
#include "core/thing.h"

struct ClassListOrder {
  uint16_t index[kThingSlots];
  int32_t length = 0;
};

ClassListOrder& class_list_order(int list);

template <typename Visit>
Thing* walk_class_list(int list, Visit visit) {
  const ThingList* l = thing_list_get(list);
  if (l == nullptr) return nullptr;
  ClassListOrder& order = class_list_order(list);
  uint32_t index = uint32_t(l->head);
  int n = 0;
  // Each thing's place comes from the copy; its link only decides whether the copy still
  // holds for the next one.
  if (order.length > 0 && order.index[0] == index) {
    for (;;) {
      Thing& t = game.things[order.index[n]];
      if (visit(t)) return &t;
      index = t.class_next;
      if (++n == order.length || order.index[n] != index) break;
    }
  }
  for (; n < kThingSlots; ++n) {
    Thing* t = thing_get(index);
    if (t == nullptr) break;
    order.index[n] = uint16_t(index);
    if (visit(*t)) {
      order.length = n + 1;
      return t;
    }
    index = t->class_next;
  }
  order.length = n;
  return nullptr;
}
