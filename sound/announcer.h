#pragma once
// The announcer: speech messages for the local player, one at a time, with a
// queue of four that waits while it speaks. Local only; never saved.
#include <cstdint>

inline constexpr int kAnnouncerMessages = 126;
inline constexpr int kAnnouncerQueueLength = 4;

#pragma pack(push, 1)
struct AnnouncerQueueEntry {
  uint8_t waiting;
  int32_t message;
  int32_t interval;
};
#pragma pack(pop)
static_assert(sizeof(AnnouncerQueueEntry) == 9);

void play_announcer_message(int message, int interval, int may_wait);
void process_announcer_queue();
void clear_announcer_queue();
void reset_announcer();

// For tests: the queue, the message last started and a message's next turn.
const AnnouncerQueueEntry* announcer_queue();
int32_t announcer_current_message();
uint32_t announcer_next_allowed_turn(int message);
