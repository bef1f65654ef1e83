#pragma once
// STAND-INS for the sound services that start-up and the game loop call, until the
// sound subsystem is built: nothing is heard; the bank is opened only to see that
// its files are there, and the calls are counted.
#include <cstdint>

int sound3d_reset();
int sound3d_set_max_samples(int n);
int sound3d_set_max_distance(int distance);
int open_sound_bank(uint8_t* heap, uint32_t heap_size, const char* sound_bank,
                    const char* speech_bank, int sample_slots);
void close_sound_bank();
void mark_playing_samples();
void process_hidden_greeting_keys();

struct StandinStartupSound {
  int max_samples = 0;
  int max_distance = 0;
  int banks_opened = 0;
  int marks = 0;
};
extern StandinStartupSound standin_startup_sound;
