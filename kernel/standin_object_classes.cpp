// STAND-INS for the object model class tables (see the header).
#include "kernel/standin_object_classes.h"

// Powers 1 to 13 sit on models 11 to 23 and 14 to 17 on 45 to 48, so model 45 gives 14.
int object_power_kind(int model) {
  if (model >= 11 && model <= 23) return model - 10;
  if (model >= 45 && model <= 48) return model - 31;
  return model == 134 ? 19 : 0;
}
int object_workshop_kind(int model) {
  if (model >= 94 && model <= 99) return model - 93;
  if (model >= 106 && model <= 109) return model - 105;
  return 0;
}
// Uses the same model ranges as object_workshop_kind, so the two must change together.
int object_box_class(int model) {
  if (model >= 94 && model <= 99) return kThingTrap;
  if (model >= 106 && model <= 109) return kThingDoor;
  return 0;
}
// Inverse of object_power_kind: power 14 gives model 45, while 18 has no book and gives 0.
int power_book_model(int power) {
  if (power >= 1 && power <= 13) return power + 10;
  if (power >= 14 && power <= 17) return power + 31;
  return power == 19 ? 134 : 0;
}
bool object_is_spellbook(const Thing& t) {
  return t.thing_class == kThingObject && object_power_kind(t.model) != 0;
}
bool object_is_workshop_box(const Thing& t) {
  return t.thing_class == kThingObject && object_workshop_kind(t.model) != 0;
}
