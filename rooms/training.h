#pragma once
// The training room: who may train, the fee, the experience gained, walking between
// posts, striking them and sparring.
#include "core/thing.h"
#include "core/records/room_record.h"

inline constexpr int kTrainingPostModel = 31;

int creature_can_train(const Thing& creature);
int dungeon_can_pay_training(const Thing& creature);
void training_pick_position(Thing& creature, Room& room, int reset_countdown);
int training_step(Thing& creature, Room& room);
int training_start_state(Thing& creature);
int training_state(Thing& creature);
