#pragma once
// Objects (things of class 1): the per-model and per-state update functions that
// update_object runs, the static tables that sort object models into classes, the
// predicates on them, what the hand takes, gold taken from a cell, and dragging.
#include <array>
#include <cstdint>

#include "core/model_tables.h"
#include "core/thing.h"

// Gold of gold objects (models 3, 6, 43, 52-56): the s32 at the start of the class data.
inline int32_t thing_gold(const Thing& t) { return static_cast<int32_t>(thing_data_u32(t, 0)); }
inline void set_thing_gold(Thing& t, int32_t gold) {
  set_thing_data_u32(t, 0, static_cast<uint32_t>(gold));
}

inline constexpr int kObjectModelClassRows = 136;  // models 0..135
inline constexpr int kObjectUpdateModels = 140;    // models 0..139
inline constexpr int kObjectUpdateStates = 6;      // states 0..5

inline constexpr int kObjectStateDropped = 4;
inline constexpr int kObjectStateDestroyedHeart = 3;

// Class data of the objects that use it.
inline constexpr int kHeartFlashAt = 0;      // u8: turns left of the hit flash
inline constexpr uint8_t kHeartHitFlashTurns = 20;
inline constexpr int kHeartDirectionAt = 1;  // s8
inline constexpr int kOrbitCreatureAt = 0;   // u16
inline constexpr int kOrbitSlotAt = 2;       // u8
inline constexpr int kLairCreatureAt = 0;    // u16
inline constexpr int kLairSizeAt = 2;        // s16
inline constexpr int kLairTargetAt = 4;      // s16
inline constexpr int kLightningLevelAt = 0;  // s8
// Banner states.
inline constexpr uint8_t kBannerRaising = 1, kBannerRaised = 2, kBannerLowering = 3, kBannerMoving = 4;

using ObjectUpdateFunction = int (*)(Thing& object);
struct ObjectUpdateTables {
  ObjectUpdateFunction by_state[kObjectUpdateStates];
  ObjectUpdateFunction by_model[kObjectUpdateModels];
};
extern const ObjectUpdateTables object_update_tables;

// Model class tables and their reverses.
using ObjectClassTable = std::array<uint8_t, kObjectModelClassRows>;
extern const ObjectClassTable object_power_kind;
extern const ObjectClassTable object_special_kind;
inline constexpr int kFirstBoxText = 420;  // the name of special box kind 1; kinds 2..8 follow
extern const ObjectClassTable object_workshop_kind;
extern const ObjectClassTable object_box_class;
extern const uint8_t power_book_model[20];
extern const uint8_t trap_box_model[8];
extern const uint8_t door_box_model[8];
extern const uint8_t sight_close_turns[9];
// The entry of a class table for a model, 0 for a model above the table.
uint8_t object_class_entry(const ObjectClassTable& table, int model);

int update_call_to_arms_object(Thing& banner);
int update_orbit_object(Thing& object);
int update_lair_object(Thing& lair);
int update_lightning_object(Thing& object);
int update_dropped_object(Thing& object);

void call_to_arms_object_raise(Thing& banner);
void call_to_arms_object_lower(Thing& banner);
void call_to_arms_object_lower_to_move(Thing& banner);

void creature_drag_thing(Thing& creature, Thing& thing);
void creature_drop_dragged_thing(Thing& creature, Thing& thing);

int object_is_gold(const Thing& thing);
// Gold or a treasury hoard, by model alone.
int object_is_gold_or_hoard(const Thing& thing);
int object_is_food_of_player(const Thing& thing, int player);
int thing_remove_if_food(Thing& thing);
int object_is_spellbook(const Thing& thing);
int object_is_special_box(const Thing& thing);
int object_is_workshop_box(const Thing& thing);
int object_is_trap_box(const Thing& thing);
int object_is_lair(int model);
// The creature kind whose lair totem the model is (1..30), 0 for other models.
int object_lair_kind(int model);
bool object_is_pickable_by_player(const Thing& object, int player);
Thing* object_pick_up(Thing& object, int player);
// Gold taken off the gold objects of a map cell; amount −1 takes all.
int32_t take_gold_from_cell(int x, int y, int32_t amount);
