// The announcer's messages and queue. Message n plays speech sample n; message 0
// has no sample and is never played.
#include "sound/announcer.h"

#include "core/GameStructure.h"
#include "core/random.h"
#include "sound/SOUND.h"

namespace {

struct AnnouncerMessage {
  int32_t first;
  int32_t count;
  uint32_t next_allowed_turn;
};

struct Announcer {
  AnnouncerMessage messages[kAnnouncerMessages];
  AnnouncerQueueEntry queue[kAnnouncerQueueLength];
  int32_t current_message;
};

Announcer make_announcer() {
  Announcer a{};
  // Each message starts with one sample of its own number and no waiting time. Message 0 keeps a
  // count of 0.
  for (int m = 1; m < kAnnouncerMessages; ++m) a.messages[m] = {m, 1, 0};
  return a;
}

Announcer announcer = make_announcer();

// Entry j of the speech list holds speech sample j.
int speech_sample_of(int entry) { return entry >= 0 && entry < kAnnouncerMessages ? entry : 0; }

void queue_message(int message, int interval) {
  // A repeat of the message being spoken is dropped, as is one already waiting, whose first
  // interval stands. When all the slots are taken the message is lost.
  if (message == announcer.current_message) return;
  for (const AnnouncerQueueEntry& e : announcer.queue)
    if (e.waiting && e.message == message) return;
  for (AnnouncerQueueEntry& e : announcer.queue) {
    if (e.waiting) continue;
    e = {1, message, interval};
    return;
  }
}

}  // namespace

void play_announcer_message(int message, int interval, int may_wait) {
  if (message <= 0 || message >= kAnnouncerMessages || !sound_layer_on()) return;
  AnnouncerMessage& m = announcer.messages[message];
  // After a start at turn 1000 with interval 200, the message is refused up to turn 1199 and
  // allowed at 1200.
  if (m.count <= 0 || game.game_turn < m.next_allowed_turn) return;
  if (speech_is_playing()) {
    if (may_wait) queue_message(message, interval);
    return;
  }
  const uint32_t r = display_random(0);
  const int sample = speech_sample_of(m.first + int(r % uint32_t(m.count)));
  if (sample == 0) return;
  if (play_speech_sample(sample)) {
    announcer.current_message = message;
    m.next_allowed_turn = game.game_turn + uint32_t(interval);  // wraps like the turn counter
  } else if (may_wait) {
    queue_message(message, interval);
  }
}

void process_announcer_queue() {
  if (speech_is_playing()) return;
  // Forgetting the finished message lets it be queued again.
  announcer.current_message = 0;
  AnnouncerQueueEntry* q = announcer.queue;
  if (!q[0].waiting) return;
  // The head is copied and removed before it is played, because a failed start puts it back at the
  // end of the queue. If its interval has not passed, it is dropped.
  const AnnouncerQueueEntry head = q[0];
  int moved = 0;
  for (int i = 0; i + 1 < kAnnouncerQueueLength; ++i) {
    q[i] = q[i + 1];
    ++moved;
    if (!q[i].waiting) break;
  }
  // Only a full queue leaves a duplicate in the last slot: A B C D shifts to B C D D, and the
  // second D is cleared.
  if (moved == kAnnouncerQueueLength - 1 && q[kAnnouncerQueueLength - 2].waiting) q[kAnnouncerQueueLength - 1] = {};
  play_announcer_message(head.message, head.interval, 1);
}

// Leaves the current message and the turn limits alone; reset_announcer clears those too.
void clear_announcer_queue() {
  for (AnnouncerQueueEntry& e : announcer.queue) e = {};
}

void reset_announcer() { announcer = make_announcer(); }

const AnnouncerQueueEntry* announcer_queue() { return announcer.queue; }
int32_t announcer_current_message() { return announcer.current_message; }
uint32_t announcer_next_allowed_turn(int message) {
  return message >= 0 && message < kAnnouncerMessages ? announcer.messages[message].next_allowed_turn : 0;
}
