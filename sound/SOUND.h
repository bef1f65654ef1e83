#pragma once
// The game's sound layer over positional sound: samples played on things (each
// thing gets an emitter of its own on its first sample), one emitter for sounds
// without a place, one for the announcer's speech, the room ambience, and the
// creatures' voices and footsteps. Everything here is local to this machine: the
// emitter byte of a thing and the footstep state of a creature are never read by
// game logic, and with sound off nothing starts and no synchronised byte changes.
#include <cstdint>

#include "core/thing.h"
#include "sound/creature_sound_set.h"

// Whether a sample may start now: sound on and a master volume above 0.
bool sound_layer_on();

int thing_play_sample(Thing& thing, int sample, int pitch, int loops, int play_kind, int flags,
                      int32_t priority, int volume);
void thing_stop_sample(Thing& thing, int sample);
int thing_sample_playing(const Thing& thing, int sample);

int play_non_3d_sample(int sample);
int play_non_3d_sample_once(int sample);
int play_speech_sample(int sample);
int speech_is_playing();

// The level start hands over the room ambient sound thing.
void set_ambient_sound_thing(uint16_t index);
uint16_t ambient_sound_thing();
void set_room_ambient_sound(const Coord3d& position, int sample);

const SoundSetPair* get_creature_sound_set(const Thing& creature, int occasion);
void thing_play_creature_sound(Thing& creature, int occasion, int32_t priority, int non_positional);
void thing_stop_creature_sound(Thing& creature, int occasion);
void play_creature_sound_at_effect(Thing& creature, int occasion, int32_t priority);
void update_creature_footsteps(Thing& creature);
// One footstep of a walking creature (a kind without footsteps makes none).
void play_creature_footstep(Thing& creature, int volume);

void stop_all_thing_emitters();
void stop_all_sounds_restart_music();

// The game's obstruction test for positional sound, installed by the view code on
// every change of view: nothing in the dungeon muffles a sound.
int sound_always_clear(int32_t lx, int32_t ly, int32_t lz, int32_t ex, int32_t ey, int32_t ez);

// This build has no hidden greeting: the key sequence is not followed.
void process_hidden_greeting_keys();

// The emitters of the layer itself (0 while not made), for tests.
int non_3d_emitter();
int speech_emitter();
// The seed of the footstep splashes, for tests.
void set_footstep_seed(uint32_t seed);
