/*
 * Sorts object models into classes and gives several object kinds their turn-by-turn behaviour:
 * banners, orbiting objects, lairs, lightning and things just dropped. The update functions are
 * reached through the by-state and by-model tables at the end; those written here return 1 while
 * the object lives on and 0 or -1 once they have deleted it, after which the caller must not touch
 * it. Picking up takes two steps, a test on model, ground and owner and then the act itself. Gold
 * is a count in the object's class data, so a transfer has to settle both sides: what a hoard or
 * pile takes must leave the giver, or the giver must be deleted.
 */
#include "kernel/objects.h"

#include <array>

#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/angles.h"
#include "core/local_player.h"
#include "core/player.h"
#include "kernel/cell_things.h"
#include "core/model_tables.h"
#include "core/random.h"
#include "core/report_error.h"
#include "core/run_random.h"
#include "kernel/dungeon_heart.h"
#include "kernel/thing_create.h"
#include "core/records/person.h"
#include "kernel/thing_delete.h"
#include "render/LIGHT.h"
#include "render/graphic_frames.h"
#include "rooms/HAND.h"
#include "rooms/ROOM.h"
#include "rooms/SPECIALS.h"
#include "rooms/doors.h"
#include "rooms/hatchery.h"
#include "rooms/room_building.h"
#include "rooms/temple.h"
#include "rooms/traps.h"
#include "sound/SOUND.h"
#include "world/MAPWHO.h"
#include "world/MOVE.h"
#include "world/SLAB.h"
#include "world/collide.h"

namespace {

// Gold lying loose, as a pot, a small heap or a pile.
bool loose_gold_model(int m) { return m == kModelGoldPot || m == kModelGoldSmall || m == kModelGoldPile; }
// A treasure room's gold hoards, one model per size.
bool hoard_model(int m) { return m >= 52 && m <= 56; }

constexpr char kModule[] = "OBJECTS";
constexpr int kTreasureRoom = 2;

// ---- model class tables ----

using ClassTable = std::array<uint8_t, kObjectModelClassRows>;

// Models 11..23 become kinds 1..13, 45..48 become 14..17 and 134 becomes 19; kind 18 has no model.
// power_book_model holds the reverse mapping, so a change here needs the same change there.
constexpr ClassTable make_power_kinds() {
  ClassTable t{};
  for (int m = 11; m <= 23; ++m) t[m] = static_cast<uint8_t>(m - 10);
  for (int m = 45; m <= 48; ++m) t[m] = static_cast<uint8_t>(m - 31);
  t[134] = 19;
  return t;
}
constexpr ClassTable make_special_kinds() {
  ClassTable t{};
  for (int m = 86; m <= 93; ++m) t[m] = static_cast<uint8_t>(m - 85);
  return t;
}
// Traps and doors are both numbered from 1, so model 94 and model 106 each give 1. The box class
// table is needed to tell which of the two a number means.
constexpr ClassTable make_workshop_kinds() {
  ClassTable t{};
  for (int m = 94; m <= 99; ++m) t[m] = static_cast<uint8_t>(m - 93);
  for (int m = 106; m <= 109; ++m) t[m] = static_cast<uint8_t>(m - 105);
  return t;
}
constexpr ClassTable make_box_classes() {
  ClassTable t{};
  for (int m = 94; m <= 99; ++m) t[m] = kThingTrap;
  for (int m = 106; m <= 109; ++m) t[m] = kThingDoor;
  return t;
}

// ---- banner ----

constexpr uint16_t kBannerGraphics[4][3] = {
    {867, 868, 869}, {873, 874, 875}, {879, 880, 881}, {885, 886, 887}};
constexpr int kBannerSample = 83;

uint16_t banner_graphic(const Thing& banner, int which) {
  const int owner = banner.owner >= 0 && banner.owner < 4 ? banner.owner : 0;
  return kBannerGraphics[owner][which];
}

// The frame a new banner animation starts from, mirroring the one running.
int banner_start_frame(const Thing& banner, bool raising) {
  // Turning round in mid-animation must keep the banner at about the same height. With 10 frames
  // and frame 3 showing, the opposite animation starts at frame 7; one in the same direction just
  // goes on from frame 3.
  const int mirrored = banner.frame_count - banner.current_frame;
  switch (banner.state) {
    case kBannerRaising: return raising ? banner.current_frame : mirrored;
    case kBannerLowering:
    case kBannerMoving: return raising ? mirrored : banner.current_frame;
    // A standing banner, or one with no state yet, plays the new animation from its beginning.
    default: return 0;
  }
}

void set_banner_animation(Thing& banner, int which, int start_frame) {
  set_thing_sprite_animation(banner, banner_graphic(banner, which), 256,
                             object_model_info(kModelBanner).sprite_size, 0, start_frame, 2);
}

// ---- orbit objects ----

constexpr int32_t abs32(int32_t v) { return v < 0 ? -v : v; }

// Adds to the change already waiting instead of replacing it, so several pushes before the next
// move add up. The flag marks the change as pending.
void add_velocity_change(Thing& thing, const Velocity3& v) {
  thing.velocity_change.x = static_cast<int16_t>(thing.velocity_change.x + v.x);
  thing.velocity_change.y = static_cast<int16_t>(thing.velocity_change.y + v.y);
  thing.velocity_change.z = static_cast<int16_t>(thing.velocity_change.z + v.z);
  thing.move_flags |= kMoveVelocityPending;
}

bool thing_in_limbo(const Thing& thing) {
  return (thing.flags & kThingInLimbo) || (thing.move_flags & kMoveCarriedOff);
}

// ---- lightning ----

constexpr uint8_t kLightningElement[4] = {83, 90, 91, 92};

// ---- dropped gold ----

int32_t gold_of(const Thing& t) { return thing_gold(t); }

// Puts what it can of the object's gold into the hoard on the slab's centre cell,
// making one when there is none; gives what was taken.
int32_t fill_hoard_on_slab(Room& room, int slab_x, int slab_y, int32_t gold) {
  // A slab is 3 cells wide and a cell 256 units, so slab 10 has its centre cell at 31 and the
  // middle of that cell at 31 * 256 + 128 = 8064.
  const uint16_t cx = static_cast<uint16_t>(slab_x * 3 + 1), cy = static_cast<uint16_t>(slab_y * 3 + 1);
  if (Thing* hoard = find_gold_hoard_on_cell(cx, cy)) return add_gold_to_hoard(*hoard, room, gold);
  Coord3d pos{static_cast<uint16_t>(cx * 256 + 128), static_cast<uint16_t>(cy * 256 + 128), 0};
  pos.z = static_cast<uint16_t>(get_floor_height(pos));
  Thing* hoard = create_gold_hoard(room, pos, gold);
  // The new hoard's own count is read back because it may hold less than was offered. Without a
  // hoard the answer is 0 and the caller keeps its gold.
  return hoard ? gold_of(*hoard) : 0;
}

// The object's gold goes to the hoards of the room, slab under it first; gives what is
// left with the object.
int32_t drop_gold_in_treasury(Thing& object, Room& room) {
  int32_t gold = gold_of(object);
  // 768 units make one slab, so position 8000 lies on slab 10. This slab is tried before the
  // room's list, which keeps the gold close to where it fell.
  gold -= fill_hoard_on_slab(room, object.pos.x / 768, object.pos.y / 768, gold);
  uint32_t slab = room.first_slab;
  // The list ends at slab 0. The guard stops the walk after as many steps as the map has slabs, so
  // a ring in the links cannot hang the game.
  for (int guard = 0; gold > 0 && slab != 0 && guard < 85 * 85; ++guard) {
    const int sx = static_cast<int>(slab % 85), sy = static_cast<int>(slab / 85);
    gold -= fill_hoard_on_slab(room, sx, sy, gold);
    slab = slab_at(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy)).next_slab;
  }
  // The remainder is written back before returning, because a caller that keeps the object goes on
  // to read its gold again.
  set_thing_gold(object, gold);
  return gold;
}

bool temple_cube(uint16_t cube) { return cube >= 294 && cube <= 302; }

}  // namespace

const ObjectClassTable object_power_kind = make_power_kinds();
const ObjectClassTable object_special_kind = make_special_kinds();
const ObjectClassTable object_workshop_kind = make_workshop_kinds();
const ObjectClassTable object_box_class = make_box_classes();

// Reverse of the class tables, indexed by kind; 0 marks a kind without a model.
const uint8_t power_book_model[20] = {0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                      21, 22, 23, 45, 46, 47, 48, 0, 134};
const uint8_t trap_box_model[8] = {0, 94, 95, 96, 97, 98, 99, 0};
const uint8_t door_box_model[8] = {0, 106, 107, 108, 109, 0, 0, 0};
const uint8_t sight_close_turns[9] = {4, 4, 5, 5, 6, 6, 7, 7, 8};

// The update tables run to model 139 but the class tables stop at 135, so models 136..139, like
// negative ones, must be answered here without an array read.
uint8_t object_class_entry(const ObjectClassTable& table, int model) {
  return model >= 0 && model < kObjectModelClassRows ? table[model] : 0;
}

// ---- predicates ----

int object_is_gold(const Thing& t) {
  // Hoards are left out on purpose of the callers: taking gold from a cell or settling a drop must
  // not treat a hoard as loose gold. The thing's class is not tested, so a caller with mixed
  // things checks that first.
  return loose_gold_model(t.model) || t.model == kModelSpilledGold;
}
int object_is_gold_or_hoard(const Thing& t) {
  return loose_gold_model(t.model) || hoard_model(t.model);
}
int object_is_food_of_player(const Thing& t, int player) { return t.owner == player && t.model == kModelFood; }
int thing_remove_if_food(Thing& t) {
  if (t.model != kModelFood) return 0;
  food_thing_remove(t);
  return 1;
}
int object_is_spellbook(const Thing& t) {
  return t.thing_class == kThingObject && object_class_entry(object_power_kind, t.model) != 0;
}
int object_is_special_box(const Thing& t) {
  return t.thing_class == kThingObject && object_class_entry(object_special_kind, t.model) != 0;
}
int object_is_workshop_box(const Thing& t) {
  return t.thing_class == kThingObject && object_class_entry(object_workshop_kind, t.model) != 0;
}
int object_is_trap_box(const Thing& t) {
  return t.thing_class == kThingObject && object_class_entry(object_box_class, t.model) == kThingTrap;
}
// Models 57..85 give 1..29 and model 126 gives 30. Model 125 shares the lair update but gives 0
// here, since it is no lair.
int object_lair_kind(int model) { return model >= 57 && model <= 85 ? model - 56 : model == 126 ? 30 : 0; }
int object_is_lair(int model) { return object_lair_kind(model) != 0; }

// The rule depends on the model: loose gold needs own or neutral ground, food only the right
// owner, a hoard own ground, own gold and a treasure room, and a special box own ground with
// nobody dragging it.
bool object_is_pickable_by_player(const Thing& o, int player) {
  const int slab_owner_here = slab_owner(slab_at_cell(o.pos.x >> 8, o.pos.y >> 8));
  const bool own_ground = slab_owner_here == player;
  const int m = o.model;
  if (loose_gold_model(m))
    return own_ground || slab_owner_here == neutral_player();
  if (m == kModelFood) return o.owner == player;
  if (hoard_model(m)) {
    const Room* room = room_at_thing_position(o);
    return own_ground && o.owner == player && room != nullptr && room->kind == kTreasureRoom;
  }
  if (m >= 86 && m <= 93)
    return own_ground && !(o.flags & kThingDragged) && !(o.move_flags & kMoveBeingDragged);
  return false;
}

// Gives the thing that ends up in the hand: the object itself for loose gold and food, or whatever
// is split off a hoard. Special boxes are used on the spot and give null, as do models that cannot
// be taken, so the caller must expect null.
Thing* object_pick_up(Thing& o, int player) {
  const int m = o.model;
  if (loose_gold_model(m)) {
    if (gold_of(o) != 0) {
      Coord3d pos = o.pos;
      // Half a cell's width above the gold. The effect element carries the same amount in its
      // class data as the object does.
      pos.z = static_cast<uint16_t>(pos.z + 128);
      if (Thing* element = create_effect_element(pos, 41, o.owner)) set_thing_gold(*element, gold_of(o));
    }
    return &o;
  }
  if (m == kModelFood) {
    thing_play_sample(o, 109 + static_cast<int>(display_random(3)), 100, 0, 3, 0, 2, 256);
    set_thing_sprite_animation(o, 122, 256, -1, 255, 0, 2);
    take_food_out_of_hatchery(o);
    return &o;
  }
  if (hoard_model(m)) return split_gold_from_hoard(o, player);
  if (m >= 86 && m <= 93) {
    special_box_use(o, player);
    return nullptr;
  }
  report_error(kModule, __LINE__, "PICKING UP INVALID OBJECT");
  return nullptr;
}

// What is taken is counted in 32 bits: the piles of one cell may hold more than a 16-bit
// count, and gold past it would vanish from the cell without reaching the taker.
int32_t take_gold_from_cell(int x, int y, int32_t amount) {
  int32_t taken = 0;
  bool done = false;
  walk_cell_things(x, y, [&](Thing& t) {
    if (t.thing_class != kThingObject || !object_is_gold(t)) return false;
    const int32_t gold = gold_of(t);
    // With 500 wanted and piles of 300 and 400, the first is deleted and the second keeps 400 -
    // 200 = 200, so the result is 500. An amount of -1 skips this test and empties the cell. If
    // the piles run out first, the smaller sum is returned.
    if (amount != -1 && amount - taken < gold) {
      set_thing_gold(t, gold - (amount - taken));
      add_gold_to_pile(t, 0);
      done = true;
      return true;
    }
    taken += gold;
    // The thing is deleted inside the walk, so nothing may read it after this point and its gold
    // has to be counted before.
    delete_thing(t);
    return false;
  });
  return done ? amount : taken;
}

// ---- dragging ----

void creature_drag_thing(Thing& creature, Thing& thing) {
  Person* person = person_of(creature);
  if (person == nullptr) return;
  person->drag_link = thing.index;
  thing.flags |= kThingDragged;
  thing.move_flags |= kMoveBeingDragged;
  // Ownership is given up for good: dropping does not restore it. Gold dragged to a treasure room
  // is therefore neutral, which the drop rules accept for any room owner.
  thing.owner = static_cast<int8_t>(neutral_player());
  if (thing.light != 0) light_turn_off(thing.light);
}

void creature_drop_dragged_thing(Thing& creature, Thing& thing) {
  Person* person = person_of(creature);
  if (person == nullptr) return;
  if (person->drag_link == 0) {
    report_error(kModule, __LINE__, "NOT DRAGGING ANYTHING");
  } else if (person->drag_link == thing.index) {
    // The link and both drag flags are cleared together, as picking up tests the flags while
    // dropping tests the link.
    person->drag_link = 0;
    thing.flags = static_cast<uint8_t>(thing.flags & ~kThingDragged);
    thing.move_flags = static_cast<uint8_t>(thing.move_flags & ~kMoveBeingDragged);
    // The thing is moved to the creature before its light comes back on, so the light is not lit
    // at the old place.
    move_thing_in_map(thing, creature.pos);
    if (thing.light != 0) light_turn_on(thing.light);
    return;
  }
  report_error(kModule, __LINE__, "Attempt to drop thing that was not dragged");
}

// ---- banner ----

void call_to_arms_object_raise(Thing& banner) {
  // The start frame is worked out from the old state, so this call must come before the state
  // changes. The two lowering functions keep the same order.
  set_banner_animation(banner, 0, banner_start_frame(banner, true));
  banner.state = kBannerRaising;
  thing_stop_sample(banner, kBannerSample);
  thing_play_sample(banner, kBannerSample, 100, 0, 3, 0, 6, 256);
}

void call_to_arms_object_lower(Thing& banner) {
  set_banner_animation(banner, 2, banner_start_frame(banner, false));
  banner.state = kBannerLowering;
}

// Looks the same as a plain lowering; only the state differs, and it makes the update raise the
// banner again elsewhere instead of deleting it.
void call_to_arms_object_lower_to_move(Thing& banner) {
  set_banner_animation(banner, 2, banner_start_frame(banner, false));
  banner.state = kBannerMoving;
}

int update_call_to_arms_object(Thing& banner) {
  Player* player = player_get(banner.owner);
  // A banner lives only while its player's link points at it. One that was replaced or has lost
  // its player deletes itself here.
  if (player == nullptr || player->banner_thing != banner.index) {
    delete_thing(banner);
    return -1;
  }
  // Is 1 on the last frame: with 10 frames, frame 9 leaves 1. Lowering and moving act only then.
  const int left = banner.frame_count - banner.current_frame;
  switch (banner.state) {
    case kBannerRaising:
      if (banner.current_frame >= banner.frame_count - 1) {
        banner.state = kBannerRaised;
        set_banner_animation(banner, 1, 0);
      }
      return 1;
    case kBannerLowering:
      if (left != 1) return 1;
      player->banner_thing = 0;
      delete_thing(banner);
      return -1;
    case kBannerMoving: {
      if (left != 1) return 1;
      const Dungeon* d = dungeon_get(banner.owner);
      if (d == nullptr) return 1;
      // The target is read when the lowering ends, not when it starts, so a call moved again
      // meanwhile sends the banner to the newest place.
      Coord3d pos{static_cast<uint16_t>(d->call_to_arms_x * 256 + 128),
                  static_cast<uint16_t>(d->call_to_arms_y * 256 + 128), 0};
      pos.z = static_cast<uint16_t>(get_thing_height_at(banner, pos));
      move_thing_in_map(banner, pos);
      call_to_arms_object_raise(banner);
      return 1;
    }
    default: return 1;
  }
}

// ---- orbit objects ----

int update_orbit_object(Thing& o) {
  Thing* u = thing_get(thing_data_u16(o, kOrbitCreatureAt));
  if (u == nullptr) return 1;
  if (thing_in_limbo(*u)) {
    o.draw_flags |= kDrawHidden;
    return 1;
  }
  Velocity3 v{};
  // Within 512 units, two cells, on each axis the object steers towards the middle of the
  // creature's body. Farther off it is put straight back beside the creature, so it cannot be left
  // behind by a fast move or a jump.
  if (abs32(int32_t(o.pos.x) - u->pos.x) <= 512 && abs32(int32_t(o.pos.y) - u->pos.y) <= 512 &&
      abs32(int32_t(o.pos.z) - u->pos.z) <= 512) {
    Coord3d target = u->pos;
    target.z = static_cast<uint16_t>(target.z + u->solid_height / 2);
    o.heading = static_cast<uint16_t>(get_angle_xy(o.pos, target) & 2047);
    o.pitch = static_cast<int16_t>(get_angle_xyz(o.pos, target));
    v = get_direction_vector(o.heading, o.pitch, 32);
  } else {
    const int slot = thing_data_u8(o, kOrbitSlotAt);
    // A full circle is 2048, so 682 is about a third: slots 0, 1 and 2 sit at 0, 682 and 1364, 32
    // units out. Each slot is also half a body height above the one before.
    const int32_t a = slot * 682;
    Coord3d pos = u->pos;
    pos.x = static_cast<uint16_t>(pos.x + ((angle_sin(a) * 32) >> 16));
    pos.y = static_cast<uint16_t>(pos.y - (((angle_cos(a) * 32) >> 8) >> 8));
    pos.z = static_cast<uint16_t>(pos.z + slot * (u->solid_height / 2));
    move_thing_in_map(o, pos);
    o.heading = u->heading;
    o.pitch = u->pitch;
    v = get_direction_vector(u->heading, u->pitch, 32);
  }
  add_velocity_change(o, v);
  o.draw_flags = static_cast<uint8_t>(o.draw_flags & ~kDrawHidden);
  return 1;
}

// ---- lairs ----

int update_lair_object(Thing& lair) {
  const ObjectModelInfo& info = object_model_info(lair.model);
  int32_t target = info.sprite_size;
  if (Thing* creature = thing_get(thing_data_u16(lair, kLairCreatureAt))) {
    // Grows with the creature's level: level 4 gives 360. When the creature is gone the target
    // falls back to the model's own size.
    if (const Person* person = person_of(*creature)) target = 300 + 15 * person->experience_level;
  }
  set_thing_data_u16(lair, kLairTargetAt, static_cast<uint16_t>(target));
  int32_t size = static_cast<int16_t>(thing_data_u16(lair, kLairSizeAt));
  // Moves 32 a turn and snaps to the target once within a step, so it cannot swing around it. From
  // 100 towards 360 it goes 132, 164 and on to 356, then 360.
  if (size + 32 < target) size += 32;
  else if (size - 32 > target) size -= 32;
  else size = target;
  set_thing_data_u16(lair, kLairSizeAt, static_cast<uint16_t>(size));
  // The current frame is passed on so that the size change does not restart the animation.
  set_thing_sprite_animation(lair, info.graphic, info.anim_speed, size, 0, lair.current_frame, info.draw_kind);
  return 1;
}

// ---- lightning ----

int update_lightning_object(Thing& o) {
  o.health = 2;
  // Each turn covers the next 16 steps: at age 3 they are 48..63. The 16 angles make one full
  // circle while the radius grows 8 units a step, which draws a widening spiral.
  const int32_t b = static_cast<int32_t>(game.game_turn - o.creation_turn) * 16;
  const int owner = o.owner >= 0 && o.owner < 4 ? o.owner : 0;
  for (int32_t i = b; i < b + 16; ++i) {
    const int32_t a = (i % 16) * 128;
    const int32_t x = o.pos.x + ((angle_sin(a) * 8 * i) >> 16);
    const int32_t y = o.pos.y - (((angle_cos(a) * 8 * i) >> 8) >> 8);
    // Tested in 32 bits before the narrowing below, since a point past the map's edge would
    // otherwise wrap to the opposite side.
    if (x < 0 || y < 0 || x >= 65536 || y >= 65536) continue;
    if (map_element_at(uint32_t(x) >> 8, uint32_t(y) >> 8).flags & kCellSolid) continue;
    Coord3d pos{static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0};
    pos.z = static_cast<uint16_t>(get_floor_height(pos) + 128);
    create_effect_element(pos, kLightningElement[owner], o.owner);
  }
  const int level = static_cast<int8_t>(thing_data_u8(o, kLightningLevelAt));
  const int32_t reach = power_config_value(game.game_config, 10, 11 + level);
  // With a reach of 10 the limit is 5 * 256 = 1280 units; 8 * b first passes it at b = 176, so the
  // object goes at age 11, after drawing that turn's ring.
  if ((reach / 2) * 256 < 8 * b) {
    delete_thing(o);
    return 0;
  }
  return 1;
}

// ---- dropped objects ----

int update_dropped_object(Thing& o) {
  if (!thing_on_floor(o)) return 1;
  if (temple_cube(get_top_cube_at(o.pos.x >> 8, o.pos.y >> 8))) {
    // Outside any room the cubes are only floor: an ordinary drop.
    if (Room* temple = room_at_thing_position(o)) {
      offer_object_in_temple(o, temple->owner);
      delete_thing(o);
      return -1;
    }
  }
  if (object_is_gold(o)) {
    if (gold_of(o) == 0) {
      delete_thing(o);
      return -1;
    }
    Room* room = room_at_thing_position(o);
    // Neutral gold may enter any player's treasure room, other gold only its owner's. What does
    // not fit falls through to the rules for ordinary floor.
    if (room != nullptr && room->kind == kTreasureRoom &&
        (room->owner == o.owner || o.owner == neutral_player())) {
      if (drop_gold_in_treasury(o, *room) <= 0) {
        delete_thing(o);
        return -1;
      }
    }
    if (o.model == kModelSpilledGold) {
      add_gold_to_pile_at(gold_of(o), o.pos);
      delete_thing(o);
      return -1;
    }
    if (Thing* like = find_like_thing_on_cell(o)) {
      add_gold_to_pile(*like, gold_of(o));
      delete_thing(o);
      return -1;
    }
  }
  // Leaving the dropped state hands the object back to whatever state was waiting.
  o.state = o.pending_state;
  return 1;
}

// ---- the tables ----

namespace {
// Entries not set here stay null, so a caller must test an entry before calling it. Every index
// must stay below the table sizes in the header.
constexpr ObjectUpdateTables make_update_tables() {
  ObjectUpdateTables t{};
  t.by_state[1] = chicken_update;
  t.by_state[2] = food_growth_update;
  t.by_state[kObjectStateDropped] = update_dropped_object;
  t.by_model[kModelHeart] = update_dungeon_heart;
  t.by_model[kModelBanner] = update_call_to_arms_object;
  t.by_model[kModelArmourOrbit] = update_orbit_object;
  t.by_model[kModelDiseaseOrbit] = update_orbit_object;
  // The torture device keeps its user where a lair keeps its creature, and grows with
  // it the same way.
  for (int m = 57; m <= 85; ++m) t.by_model[m] = update_lair_object;
  t.by_model[125] = update_lair_object;
  t.by_model[126] = update_lair_object;
  t.by_model[kModelSight] = update_sight_object;
  t.by_model[kModelLightning] = update_lightning_object;
  return t;
}
}  // namespace

const ObjectUpdateTables object_update_tables = make_update_tables();
