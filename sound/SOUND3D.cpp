// Positional sound over the sound heap. Distances are squared in 64 bits: three
// axes of 65,535 overflow 32. The square root is taken only of what lies within
// hearing, which fits in 32 bits.
#include "sound/SOUND3D.h"

#include <algorithm>
#include <cstdlib>

#include "core/angles.h"
#include "core/distance.h"
#include "core/report_error.h"
#include "core/sine_table.h"
#include "platform/Kymath.h"
#include "sound/SNDHEAP.h"

namespace {

constexpr const char* kModule = "SOUND3D";

// The default obstruction test: 1 means nothing is in the way, so the volume is not halved.
int always_heard(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 1; }

struct Layer {
  // An emitter stays at the index equal to its handle, so a record can point at it and be matched
  // to it by address.
  SoundEmitter emitters[kSoundEmitters + 1];  // [0] is never used
  PlayingSample playing[kPlayingSamples];
  SoundListener listener;
  int32_t max_samples = kPlayingSamples;
  int32_t hearing_distance = 65535;
  int32_t full_volume_distance = 0;
  ObstructionCallback obstruction = always_heard;
};
Layer layer;

uint32_t owner_of(uint32_t handle) { return handle + kEmitterOwnerBase; }

struct Delta {
  int64_t x, y, z;
};
Delta delta_to(const SoundEmitter& e) {
  const SoundListener& l = layer.listener;
  return {int64_t(e.x) - l.x, int64_t(e.y) - l.y, int64_t(e.z) - l.z};
}
uint64_t squared(const Delta& d) { return uint64_t(d.x * d.x + d.y * d.y + d.z * d.z); }

// The 3D distance, clamped to 0 .. hearing - 1.
int32_t heard_distance(const Delta& d) {
  const int64_t h = layer.hearing_distance;
  const uint64_t sq = squared(d);
  if (sq >= uint64_t(h * h)) return int32_t(h - 1);
  return std::min(int32_t(KySqrt(uint32_t(sq))), int32_t(h - 1));
}

// Pan leaves the centre, 64, as the flat distance grows beyond the full volume distance. The
// division needs h > f, which sound3d_volume_pan_pitch checks before calling. With a table value
// of 65536 and r - f at half of h - f, the pan is 64 + 32 = 96.
int32_t pan_of(const SoundEmitter& e, const Delta& d, int32_t excess) {
  const SoundListener& l = layer.listener;
  const int64_t f = layer.full_volume_distance, h = layer.hearing_distance;
  if (excess < 128 || (l.listener_flags & 1)) return 64;
  const int64_t r = approx_distance_ints(l.x, l.y, e.x, e.y);
  if (r < f) return 64;
  const int32_t t = KyArcTan(int32_t(d.x), int32_t(d.y));
  // The mask turns a negative turn into a table index: direction -1 with a difference of 512 gives
  // 1536.
  const int32_t turn = (get_turn_direction(l.angles[0], t) * get_angle_difference(l.angles[0], t)) & 2047;
  const int64_t pan = 64 + (int64_t(sine_table[turn]) * (r - f) / 65536) * 64 / (h - f);
  return int32_t(std::clamp<int64_t>(pan, 0, 127));
}

// Lowers the pitch by up to 20 percent while a moved emitter recedes; an approach aims at 100.
// Each call goes half way to the target and stores the new distance, so asking changes the
// emitter. If the distance grew by 128, the target is 90 and a pitch of 100 becomes 95.
int32_t pitch_of(SoundEmitter& e, const Delta& d) {
  if (!(e.flags & kEmitterMoved)) return 100;
  const int64_t m = std::llabs(d.x) + std::llabs(d.y) + std::llabs(d.z);
  const int64_t v = std::clamp<int64_t>(m - int64_t(e.last_distance), 0, 256);
  e.target_pitch_percent = uint8_t(v == 0 ? 100 : 100 - v * 20 / 256);
  e.pitch_percent = uint8_t(e.pitch_percent + (e.target_pitch_percent - e.pitch_percent) / 2);
  e.last_distance = uint32_t(m);
  return e.pitch_percent;
}

PlayingSample* record_of(int index) { return &layer.playing[index]; }

void free_record(PlayingSample& r) { r = PlayingSample{}; }

// The owner comes from the saved handle because a released record has no emitter. The voice must
// be stopped first, as freeing wipes what identifies it.
void stop_record(PlayingSample& r) {
  stop_heap_sample(owner_of(r.emitter_handle), r.sample, r.bank);
  free_record(r);
}

// The record a new sample takes: a reused one of the same sample, a free one, or
// the lowest priority one when the newcomer outranks it; none otherwise.
PlayingSample* record_for(const SoundEmitter& e, int sample, int bank, int play_kind, int32_t priority) {
  const int n = layer.max_samples;
  // Kinds 2 and 3 restart a sample already playing on this emitter in its old record instead of
  // stacking a second copy.
  if (play_kind == 2 || play_kind == 3) {
    for (int i = 0; i < n; ++i) {
      PlayingSample& r = layer.playing[i];
      if (r.in_use && r.emitter == &e && r.sample == sample && r.bank == bank) {
        stop_heap_sample(owner_of(e.handle), sample, bank);
        return &r;
      }
    }
  }
  for (int i = 0; i < n; ++i)
    if (!layer.playing[i].in_use) return record_of(i);
  int lowest = 0;
  for (int i = 1; i < n; ++i)
    if (layer.playing[i].priority < layer.playing[lowest].priority) lowest = i;
  // Equal priority does not displace: a newcomer of 5 against a lowest of 5 gets no record, and
  // start_sample returns 0.
  if (priority <= layer.playing[lowest].priority) return nullptr;
  stop_record(layer.playing[lowest]);
  return record_of(lowest);
}

int start_sample(SoundEmitter& e, int sample, int bank, int pitch, int volume, int loops, int play_kind,
                 int flags, int32_t priority) {
  const HeardAs heard = sound3d_volume_pan_pitch(e);
  // A request of 256 keeps the heard volume; 128 at a heard volume of 127 gives 63. The record
  // also keeps the request itself, so follow_emitter can rescale it without compounding earlier
  // results.
  const int32_t library_volume = int32_t(int64_t(volume) * heard.volume / 256);
  PlayingSample* r = record_for(e, sample, bank, play_kind, priority);
  if (!r) return 0;
  SampleInfo* voice = play_heap_sample(owner_of(e.handle), sample, library_volume, heard.pan, pitch, loops,
                                       uint8_t(play_kind), bank);
  if (!voice) {
    // The record may be a reused one whose old voice was just stopped, so it is wiped rather than
    // left counted as in use.
    free_record(*r);
    return 0;
  }
  *r = PlayingSample{priority, 0, uint16_t(sample), uint8_t(bank), uint16_t(pitch), uint16_t(heard.pan),
                     uint16_t(library_volume), voice, voice->handle, &e, e.handle, uint8_t(loops),
                     uint8_t(flags), 1, uint8_t(get_sample_info(sample, bank)), volume};
  e.flags |= kEmitterPlaying;
  return 1;
}

bool out_of_hearing(const SoundEmitter& e) {
  if (e.mode & kEmitterNonPositional) return false;
  const int64_t h = layer.hearing_distance;
  return squared(delta_to(e)) > uint64_t(h * h);
}

// Ages the records, drops finished voices and the silent or unheard ones.
void age_and_drop() {
  for (int i = 0; i < layer.max_samples; ++i) layer.playing[i].age += 1;
  for (int i = 0; i < kPlayingSamples; ++i) {
    PlayingSample& r = layer.playing[i];
    if (!r.in_use) continue;
    if (!r.voice) {
      report_error(kModule, __LINE__, "Attempt to query invalid sample");
      continue;
    }
    if (IsSamplePlaying(0, 0, r.voice_handle)) {
      if (r.voice->handle == r.voice_handle) r.voice->flags |= kVoicePlaying;
    } else {
      if (r.voice->handle == r.voice_handle) r.voice->flags &= uint8_t(~kVoicePlaying);
      free_record(r);
      continue;
    }
    // A released sample has no emitter and plays to its end wherever the listener goes. The volume
    // tested is the one worked out at the start.
    if (r.emitter && (r.volume == 0 || out_of_hearing(*r.emitter))) stop_record(r);
  }
}

void follow_emitter(SoundEmitter& e) {
  bool any = false;
  for (const PlayingSample& r : layer.playing) any |= r.in_use && r.emitter == &e;
  if (!any) {
    // sound3d_update skips the emitter from here on, until start_sample sets the flag again.
    e.flags &= uint8_t(~kEmitterPlaying);
    return;
  }
  const HeardAs heard = sound3d_volume_pan_pitch(e);
  // Cleared only after the hearing is worked out, because pitch_of reads it. Unless the position
  // is set again, the next update uses 100 percent.
  e.flags &= uint8_t(~kEmitterMoved);
  const uint32_t owner = owner_of(e.handle);
  for (const PlayingSample& r : layer.playing) {
    if (!r.in_use || r.emitter != &e) continue;
    // The fixed volume flag holds the pan as well; the pitch has its own flag.
    if (!(r.sample_flags & kSampleFixedVolume)) {
      SetSampleVolume(owner, r.sample, int32_t(int64_t(r.requested_volume) * heard.volume / 256), 0);
      SetSamplePan(owner, r.sample, heard.pan, 0);
    }
    if (!(r.sample_flags & kSampleFixedPitch)) SetSamplePitch(owner, r.sample, r.pitch * heard.pitch_percent / 100, 0);
  }
}

template <typename Each>
void for_records_of(const SoundEmitter& e, Each each) {
  for (PlayingSample& r : layer.playing)
    if (r.in_use && r.emitter == &e) each(r);
}

}  // namespace

// A handle is only a slot number, so one kept after its emitter is deleted will match whichever
// emitter takes the slot next.
SoundEmitter* sound_emitter_get(int handle) {
  if (handle < 1 || handle > kSoundEmitters) return nullptr;
  SoundEmitter& e = layer.emitters[handle];
  return (e.flags & kEmitterInUse) ? &e : nullptr;
}

HeardAs sound3d_volume_pan_pitch(SoundEmitter& e) {
  // Sounds without a place also bypass the listener's volume scale.
  if (e.mode & kEmitterNonPositional) return {127, 64, 100};
  const Delta d = delta_to(e);
  const int32_t distance = heard_distance(d);
  const int64_t f = layer.full_volume_distance, h = layer.hearing_distance;
  const int32_t pitch = pitch_of(e, d);
  // Without this exit the falloff below could divide by zero. The pitch is taken first, so the
  // stored distance stays current here too.
  if (h <= f) return {int32_t(127 * layer.listener.volume_scale >> 6), 64, pitch};
  const int32_t excess = std::max<int32_t>(0, int32_t(distance - f));
  const bool clear = (e.mode & kEmitterNeverObstructed) ||
                     layer.obstruction(layer.listener.x, layer.listener.y, layer.listener.z, e.x, e.y, e.z);
  // Volume falls in a straight line from the full volume distance to the hearing distance. With f
  // = 0, h = 65535 and an excess of 32767, the quotient is 63 and the volume 64 at a scale of 64.
  int32_t volume = int32_t((127 - excess * 127 / (h - f)) * layer.listener.volume_scale >> 6);
  if (!clear) volume >>= 1;
  return {volume, pan_of(e, d, excess), pitch};
}

// Puts the sample limit, full volume distance and obstruction test back to their defaults, so
// those setters must be called after it. Records are cleared without stopping their voices in the
// library.
int sound3d_reset() {
  const int32_t hearing = layer.hearing_distance;  // a setting of the start-up, not of a restart
  layer = Layer{};
  layer.hearing_distance = hearing;
  for (int i = 1; i <= kSoundEmitters; ++i) layer.emitters[i].handle = uint16_t(i);
  // The fresh layer holds 0 here, which would silence every positional sound.
  layer.listener.volume_scale = 64;
  return 1;
}

int sound3d_set_max_distance(int32_t d) {
  // At the upper bound the squared distance is 2^32, so whatever passes the test in heard_distance
  // still fits the 32-bit argument of the root.
  layer.hearing_distance = std::clamp(d, 1, 65536);
  return 1;
}
int sound3d_set_max_samples(int32_t n) {
  layer.max_samples = std::clamp(n, 1, kPlayingSamples);
  return 1;
}
int sound3d_set_full_volume_distance(int32_t d) {
  layer.full_volume_distance = d;
  return 1;
}
int sound3d_set_obstruction_callback(ObstructionCallback callback) {
  layer.obstruction = callback ? callback : always_heard;
  return 1;
}
int sound3d_set_listener_position(int32_t x, int32_t y, int32_t z) {
  layer.listener.x = uint16_t(x);
  layer.listener.y = uint16_t(y);
  layer.listener.z = uint16_t(z);
  return 1;
}
int sound3d_set_listener_angles(int32_t a, int32_t b, int32_t c) {
  // The mask wraps angles into range, negative ones included: -1 becomes 2047.
  layer.listener.angles[0] = uint16_t(a & 2047);
  layer.listener.angles[1] = uint16_t(b & 2047);
  layer.listener.angles[2] = uint16_t(c & 2047);
  return 1;
}

void sound3d_update() {
  // Finished records go first, so an emitter whose last sample ended loses its playing flag in the
  // same update.
  age_and_drop();
  for (int i = 1; i <= kSoundEmitters; ++i) {
    SoundEmitter& e = layer.emitters[i];
    if ((e.flags & kEmitterInUse) && (e.flags & kEmitterPlaying)) follow_emitter(e);
  }
}

int sound_emitter_create(int32_t x, int32_t y, int32_t z, int sample, int bank, int pitch, int volume,
                         int loops, int flags, int32_t priority) {
  for (int i = 1; i <= kSoundEmitters; ++i) {
    SoundEmitter& e = layer.emitters[i];
    if (e.flags & kEmitterInUse) continue;
    // Only two bits of the flags become the emitter's mode; the whole value also goes to the
    // sample, whose fixed pitch and volume bits are others.
    e = SoundEmitter{kEmitterInUse, uint8_t(flags & (kEmitterNeverObstructed | kEmitterNonPositional)),
                     uint16_t(i), uint16_t(x), uint16_t(y), uint16_t(z), 0, 100, 100};
    if (start_sample(e, sample, bank, pitch, volume, loops, 3, flags, priority)) return i;
    // The slot is given back at once when the sample does not start; no other slot is tried.
    e.flags = 0;
    return 0;
  }
  return 0;
}

int sound_emitter_play(int handle, int sample, int bank, int pitch, int volume, int loops, int play_kind,
                       int flags, int32_t priority) {
  SoundEmitter* e = sound_emitter_get(handle);
  return e ? start_sample(*e, sample, bank, pitch, volume, loops, play_kind, flags, priority) : 0;
}

int sound_emitter_set_position(int handle, int32_t x, int32_t y, int32_t z) {
  if (SoundEmitter* e = sound_emitter_get(handle)) {
    e->x = uint16_t(x);
    e->y = uint16_t(y);
    e->z = uint16_t(z);
    e->flags |= kEmitterMoved;
  }
  return 1;
}

void sound_emitter_delete(int handle) {
  SoundEmitter* e = sound_emitter_get(handle);
  if (!e) return;
  // Records left pointing at this slot would be taken for those of the next emitter created in it.
  for_records_of(*e, stop_record);
  e->flags = 0;
}

void sound_emitter_release(int handle) {
  SoundEmitter* e = sound_emitter_get(handle);
  if (!e) return;
  for_records_of(*e, [](PlayingSample& r) {
    // An endless sample would have no emitter left to stop it through, so it ends now; the others
    // are detached and play out.
    if (r.loops == kLoopForever) stop_record(r);
    else r.emitter = nullptr;
  });
  e->flags = 0;
}

void sound_emitter_stop_sample(int handle, int sample, int bank) {
  if (SoundEmitter* e = sound_emitter_get(handle))
    for_records_of(*e, [&](PlayingSample& r) {
      if (r.sample == sample && r.bank == bank) stop_record(r);
    });
}

void sound_emitter_stop_samples(int handle) {
  if (SoundEmitter* e = sound_emitter_get(handle)) for_records_of(*e, stop_record);
}

int sound_emitter_is_playing(int handle, int sample, int bank) {
  const SoundEmitter* e = sound_emitter_get(handle);
  if (!e) return 0;
  for (const PlayingSample& r : layer.playing)
    if (r.in_use && r.emitter == e && r.sample == sample && r.bank == bank) return 1;
  return 0;
}

int sound_emitter_has_sample(int handle) {
  const SoundEmitter* e = sound_emitter_get(handle);
  if (!e) return 0;
  for (const PlayingSample& r : layer.playing)
    if (r.in_use && r.emitter == e) return 1;
  return 0;
}

// Reads the flag, not the records: after a stop it still reports sound until the next
// sound3d_update, whereas sound_emitter_has_sample changes at once.
int sound_emitter_is_silent(int handle) {
  const SoundEmitter* e = sound_emitter_get(handle);
  return !e || !(e->flags & kEmitterPlaying);
}

int sound_emitter_in_use(int handle) { return sound_emitter_get(handle) != nullptr; }

const PlayingSample* sound3d_playing_samples() { return layer.playing; }
SoundListener& sound3d_listener() { return layer.listener; }
int32_t sound3d_hearing_distance() { return layer.hearing_distance; }
int32_t sound3d_max_samples() { return layer.max_samples; }
