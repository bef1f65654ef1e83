/*
 * Accepts the start-up sound settings and counts bank openings and marks in one global record,
 * which callers can read back.
 */
#include "sound/standin_startup_sound.h"

#include "platform/Kyfile.h"

StandinStartupSound standin_startup_sound;

int sound3d_reset() { return 1; }
int sound3d_set_max_samples(int n) {
  // Held to 1..16: 0 becomes 1 and 40 becomes 16.
  standin_startup_sound.max_samples = n < 1 ? 1 : n > 16 ? 16 : n;
  return 1;
}
int sound3d_set_max_distance(int distance) {
  standin_startup_sound.max_distance = distance < 1 ? 1 : distance > 65536 ? 65536 : distance;
  return 1;
}
int open_sound_bank(uint8_t* heap, uint32_t heap_size, const char* sound_bank,
                    const char* speech_bank, int) {
  if (!heap || heap_size == 0) return 0;
  // Both files must exist; a refusal leaves banks_opened unchanged.
  if (!KyFileExists(sound_bank) || !KyFileExists(speech_bank)) return 0;
  ++standin_startup_sound.banks_opened;
  return 1;
}
void close_sound_bank() {}
void mark_playing_samples() { ++standin_startup_sound.marks; }
void process_hidden_greeting_keys() {}
