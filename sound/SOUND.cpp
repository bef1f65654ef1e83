// The sound layer. Emitter handles held by things are checked before use: a handle
// outside 1..127 or one whose emitter is gone is reported and dropped, so a stale
// byte (from a saved game, say) never addresses another thing's emitter.
#include "sound/SOUND.h"

#include <cstdlib>

#include "creatures/creature_graphics.h"
#include "creatures/effects.h"
#include "core/records/person.h"
#include "host/audio.h"
#include "core/GameStructure.h"
#include "core/STRUCTS.h"
#include "core/program_state.h"
#include "core/random.h"
#include "core/report_error.h"
#include "sound/SOUND3D.h"
#include "sound/announcer.h"

namespace {

constexpr const char* kModule = "SOUND";
constexpr int32_t kNon3dPriority = 2147483646;
constexpr int32_t kSpeechPriority = 2147483647;
constexpr int kFlagFixedPitch = 1;
constexpr int kFlagNonPositional = 8;

struct LayerState {
  int non_3d_emitter = 0;
  int speech_emitter = 0;
  uint16_t ambient_thing = 0;
  uint32_t footstep_seed = 0x5EED;  // the splashes' own generator, never synchronised
};
LayerState state;

void report(int line, const char* message) { report_error(kModule, line, message); }

// The thing's emitter, or 0 after reporting and dropping a stale handle.
int thing_emitter(Thing& thing) {
  const int handle = thing.sound_emitter;
  if (handle == 0) return 0;
  if (sound_emitter_in_use(handle)) return handle;
  report(__LINE__, "Thing has a sound emitter that is not in use");
  thing.sound_emitter = 0;
  return 0;
}

// A layer emitter that still exists, or 0 after reporting its loss.
int live_layer_emitter(int& handle, const char* lost) {
  if (handle != 0 && !sound_emitter_in_use(handle)) {
    report(__LINE__, lost);
    handle = 0;
  }
  return handle;
}

bool within_hearing(const Coord3d& pos) {
  const SoundListener& l = sound3d_listener();
  const int64_t dx = int64_t(pos.x) - l.x, dy = int64_t(pos.y) - l.y, dz = int64_t(pos.z) - l.z;
  const int64_t h = sound3d_hearing_distance();
  return dx * dx + dy * dy + dz * dz < h * h;
}

uint32_t footstep_random() {
  state.footstep_seed = seed_step(state.footstep_seed);
  return state.footstep_seed;
}

int play_on_non_3d(int sample) {
  int& handle = state.non_3d_emitter;
  if (live_layer_emitter(handle, "Non 3d Emitter has been deleted!"))
    return sound_emitter_play(handle, sample, 0, 100, 256, 0, 3, kFlagNonPositional, kNon3dPriority);
  handle = sound_emitter_create(0, 0, 0, sample, 0, 100, 256, 0, kFlagNonPositional, kNon3dPriority);
  return handle != 0;
}

// Whether any sample of the pair plays on the thing.
bool pair_playing(const Thing& thing, const SoundSetPair& pair) {
  for (int32_t s = 0; s < pair.count; ++s)
    if (thing_sample_playing(thing, pair.first + s)) return true;
  return false;
}

int random_sample_of(const SoundSetPair& pair) {
  return pair.first + int(display_random(0) % uint32_t(pair.count));
}

// A sound set worth playing: the pair exists and holds samples.
const SoundSetPair* usable_set(const Thing& creature, int occasion) {
  const SoundSetPair* pair = get_creature_sound_set(creature, occasion);
  return pair && pair->count > 0 && pair->first > 0 ? pair : nullptr;
}

bool near_local_camera(const Thing& creature, int* volume) {
  Player* local = player_get(local_player_number);
  const Camera* camera = local ? player_camera(*local) : nullptr;
  if (!camera) return false;
  const int dx = std::abs(int(creature.pos.x >> 8) - int(camera->x >> 8));
  const int dy = std::abs(int(creature.pos.y >> 8) - int(camera->y >> 8));
  *volume = local->view_mode == 1 ? 256 : 50;
  return dx <= 9 && dy <= 9;
}

int footstep_pitch(int kind) {
  if (kind == 19 || kind == 24) return 400;
  return kind == 27 ? 300 : 100;
}

bool fly_airborne(const Thing& creature) {
  return creature.model == 19 && (creature.physics_flags & kPhysNoGravity) && creature.pos.z > creature.floor_height;
}

Thing* room_ambient_thing() {
  Thing* t = thing_get(state.ambient_thing);
  return t && (t->flags & kThingInUse) && t->thing_class == kThingAmbientSound ? t : nullptr;
}

// A loaded game holds its own ambient sound thing: the first of its class.
void find_room_ambient_thing() {
  state.ambient_thing = 0;
  for (const Thing& t : game.things) {
    if ((t.flags & kThingInUse) && t.thing_class == kThingAmbientSound) {
      state.ambient_thing = t.index;
      return;
    }
  }
}

}  // namespace

bool sound_layer_on() { return !sound_off && GetSoundInstalled() && GetCurrentSoundMasterVolume() > 0; }

int thing_play_sample(Thing& thing, int sample, int pitch, int loops, int play_kind, int flags,
                      int32_t priority, int volume) {
  if (!sound_layer_on() || !within_hearing(thing.pos)) return 0;
  flags |= kFlagFixedPitch;
  if (const int handle = thing_emitter(thing))
    return sound_emitter_play(handle, sample, 0, pitch, volume, loops, play_kind, flags, priority);
  const int handle = sound_emitter_create(thing.pos.x, thing.pos.y, thing.pos.z, sample, 0, pitch, volume, loops,
                                          flags, priority);
  thing.sound_emitter = uint8_t(handle);
  return handle;
}

void thing_stop_sample(Thing& thing, int sample) {
  if (const int handle = thing_emitter(thing))
    if (sound_emitter_is_playing(handle, sample, 0)) sound_emitter_stop_sample(handle, sample, 0);
}

int thing_sample_playing(const Thing& thing, int sample) {
  return sound_emitter_is_playing(thing.sound_emitter, sample, 0);
}

int play_non_3d_sample(int sample) { return sound_layer_on() ? play_on_non_3d(sample) : 0; }

int play_non_3d_sample_once(int sample) {
  if (!sound_layer_on()) return 0;
  if (state.non_3d_emitter && sound_emitter_is_playing(state.non_3d_emitter, sample, 0)) return 0;
  return play_on_non_3d(sample);
}

int play_speech_sample(int sample) {
  if (!sound_layer_on()) return 0;
  int& handle = state.speech_emitter;
  if (live_layer_emitter(handle, "Speech Emitter has been deleted!")) {
    if (!sound_emitter_is_silent(handle)) return 0;
    return sound_emitter_play(handle, sample, 1, 100, 256, 0, 3, kFlagNonPositional, kSpeechPriority);
  }
  handle = sound_emitter_create(0, 0, 0, sample, 1, 100, 256, 0, kFlagNonPositional, kSpeechPriority);
  if (handle == 0) report(__LINE__, "Cannot create speech emitter!");
  return handle != 0;
}

int speech_is_playing() { return state.speech_emitter && sound_emitter_has_sample(state.speech_emitter); }

void set_ambient_sound_thing(uint16_t index) { state.ambient_thing = index; }
uint16_t ambient_sound_thing() { return state.ambient_thing; }

void set_room_ambient_sound(const Coord3d& position, int sample) {
  Thing* thing = room_ambient_thing();
  if (!thing) {
    report(__LINE__, "No room ambient sound object");
    return;
  }
  // Only the position: an ambient sound is in no map cell's list.
  thing->pos = position;
  const int handle = thing_emitter(*thing);
  if (sample == 0) {
    if (handle) sound_emitter_delete(handle);
    thing->sound_emitter = 0;
    return;
  }
  if (handle && sound_emitter_is_playing(handle, sample, 0)) return;
  if (handle) sound_emitter_stop_samples(handle);
  thing_play_sample(*thing, sample, 100, kLoopForever, 3, 0, 6, 256);
}

const SoundSetPair* get_creature_sound_set(const Thing& creature, int occasion) {
  return creature_sound_pair(creature.model, occasion);
}

void thing_play_creature_sound(Thing& creature, int occasion, int32_t priority, int non_positional) {
  const SoundSetPair* pair = usable_set(creature, occasion);
  if (!pair || !sound_layer_on() || pair_playing(creature, *pair)) return;
  thing_play_sample(creature, random_sample_of(*pair), 100, 0, 3, non_positional ? kFlagNonPositional : 0, priority,
                    256);
}

void thing_stop_creature_sound(Thing& creature, int occasion) {
  const SoundSetPair* pair = usable_set(creature, occasion);
  if (!pair) return;
  for (int32_t s = 0; s < pair->count; ++s) thing_stop_sample(creature, pair->first + s);
}

// The effect is game state and is made on every machine; only the sample on it is
// this machine's.
void play_creature_sound_at_effect(Thing& creature, int occasion, int32_t priority) {
  const SoundSetPair* pair = usable_set(creature, occasion);
  if (!pair) return;
  Thing* effect = create_effect(creature.pos, 49, uint16_t(uint8_t(creature.owner)));
  if (!effect || !sound_layer_on() || pair_playing(creature, *pair)) return;
  thing_play_sample(*effect, random_sample_of(*pair), 100, 0, 3, 0, priority, 256);
}

void update_creature_footsteps(Thing& creature) {
  int volume = 50;
  if (!sound_layer_on() || creature.model == kFloatingSpirit || !near_local_camera(creature, &volume)) return;
  if (fly_airborne(creature)) {
    if (!thing_sample_playing(creature, 25)) thing_play_sample(creature, 25, 100, kLoopForever, 2, 0, 2, volume);
    return;
  }
  thing_stop_sample(creature, 25);
  const Person* person = person_of(creature);
  // The forward speed lasts to here only for a possessed creature: the turn spends every
  // other creature's when it moves it, so what it moved this turn counts as well.
  const bool moves = person && (person->move_speed != 0 || person->distance_moved != 0);
  if (moves && creature_walk_frame_reached(creature) != 0)
    play_creature_footstep(creature, volume);
}

// One step: the sample of the step's place in the variant, then the next place.
void play_creature_footstep(Thing& creature, int volume) {
  const SoundSetPair* set = get_creature_sound_set(creature, kOccasionFootsteps);
  if (!set || set->count == 0 || !sound_layer_on()) return;
  const SoundSetPair& steps = *set;
  Person* person = person_of(creature);
  if (!person) return;
  const int step = person->footstep_counter & 3, variant = person->footstep_variant & 3;
  const int offset = kFootstepVariants[variant][step];
  const int sample = (person->surface_flags & 0x80) ? 181 + offset : steps.first + offset;
  int next_step = step + 1, next_variant = variant;
  if (next_step > 3) {
    next_variant = int(display_random(0) & 3);
    next_step = 0;
  }
  person->footstep_counter = uint8_t(next_step);
  person->footstep_variant = uint8_t(next_variant);
  thing_play_sample(creature, sample, footstep_pitch(creature.model), 0, 3, 3, 1, volume);
  if (person->surface_flags & 0x01) {
    const uint32_t r1 = footstep_random(), r2 = footstep_random();
    thing_play_sample(creature, 21 + int(r1 % 67 % 4), 90 + int(r2 % 63237 % 20), 0, 3, 3, 1, 256);
  }
}

void stop_all_thing_emitters() {
  for (Thing& thing : game.things) {
    if (thing.sound_emitter == 0) continue;
    if (const int handle = thing_emitter(thing)) sound_emitter_delete(handle);
    thing.sound_emitter = 0;
  }
}

// After a load the things' handles are those of the machine that saved: none of
// them is used. Every emitter is freed and every handle cleared instead.
void stop_all_sounds_restart_music() {
  for (int handle = 1; handle <= kSoundEmitters; ++handle) sound_emitter_delete(handle);
  for (Thing& thing : game.things) thing.sound_emitter = 0;
  state.non_3d_emitter = 0;
  state.speech_emitter = 0;
  find_room_ambient_thing();
  reset_announcer();
  // Silenced by the master volume, the layer starts nothing: no music either.
  if (!sound_layer_on()) return;
  StartMusic(1, 127);
  static const char* const kBanks[3] = {"halvard", "rirov1", "atmos2"};
  const char* bank = kBanks[display_random(0) % 3];
  StopMusic();
  if (LoadAwe32Soundfont(bank)) StartMusic(1, 127);
}

int sound_always_clear(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 1; }

void process_hidden_greeting_keys() {}

int non_3d_emitter() { return state.non_3d_emitter; }
int speech_emitter() { return state.speech_emitter; }
void set_footstep_seed(uint32_t seed) { state.footstep_seed = seed; }
