/*
 * Keeps one remembered visiting order per list and thread, starting empty.
 */
#include "core/class_list_walk.h"

ClassListOrder& class_list_order(int list) {
  thread_local ClassListOrder orders[kThingListCount];
  return orders[list];
}
