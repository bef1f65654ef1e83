// The sound library's calls over the mixer and the back end's device. Every call
// runs on the game thread; the mutex guards the voices and streams that the
// device's thread mixes. The sample-info records are touched only here.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

#include "host/audio.h"
#include "host/audio_device.h"
#include "host/audio_mixer.h"
#include "host/files.h"

namespace host::audio {
namespace {

constexpr size_t kStreamHeadBytes = 4096;
// The most that feed_stream reads from the file in one step.
constexpr size_t kStreamChunkBytes = 16384;
// At 22050 Hz this asks for a buffer of 44100 frames. A longer file needs
// MonitorStreamedSoundTrack calls in between to go on playing.
constexpr uint32_t kStreamSeconds = 2;

// A WAV file read a chunk at a time into a stream.
struct StreamFile {
  std::FILE* file = nullptr;
  WavLayout layout;
  uint64_t remaining = 0;  // data bytes still to read

  void close() {
    if (file) std::fclose(file);
    file = nullptr;
    remaining = 0;
  }
};

struct Library {
  std::mutex mutex;  // guards voices, streams and levels against the mixer
  uint32_t rate = 0; // 0 while the device is closed
  // Index i of records, voices and sounds describes one play. The record outlives the playing,
  // which lets free_slot compare ages.
  SampleInfo records[kSampleInfoCount] = {};
  Voice voices[kSampleInfoCount];
  // Owns the samples that the voice of the same index points to, so a buffer may leave its slot
  // only together with that voice.
  std::unique_ptr<PcmSound> sounds[kSampleInfoCount];
  // The sound a new voice last replaced, kept so the next play converts into
  // its buffer instead of allocating one.
  std::unique_ptr<PcmSound> spare;
  Stream speech, redbook, movie;
  StreamFile speech_file, redbook_file;
  MixerLevels levels;
  int music_master = 127;
  int redbook_track = 0;          // the track last asked for, 0 for none
  bool redbook_missing = false;   // its file could not be played
  // Never 0, which marks a free record or an unused voice.
  uint32_t next_handle = 1;
  // Grows with each play and, unlike next_handle, is not reset by InitAudio.
  uint32_t next_serial = 1;
};

Library& lib() {
  static Library library;
  return library;
}

int clamp_level(int v) { return std::clamp(v, 0, 127); }

// Called first in each library function, before its arguments are checked, so refused calls are
// logged too. A null text is stored as an empty string.
void note(const char* name, std::initializer_list<int64_t> args, const char* text = nullptr) {
  Device& d = device();
  if (d.records()) d.record(AudioCall{name, std::vector<int64_t>(args), text ? text : ""});
}

// The device calls this from its own thread, with the Library given to open as user. The lock is
// held for the whole mix, so no voice or sample buffer changes under it.
void render(void* user, int16_t* out, int frames) {
  auto& l = *static_cast<Library*>(user);
  std::lock_guard<std::mutex> lock(l.mutex);
  mix(l.voices, kSampleInfoCount, &l.speech, &l.redbook, l.levels, l.rate, out, frames, &l.movie);
}

// Opens a WAV file for streaming and starts `stream` in its format.
bool open_stream(Library& l, const char* name, StreamFile& sf, Stream& stream) {
  std::string path;
  if (!name || !host::map_path(name, &path)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t head[kStreamHeadBytes];
  const size_t got = std::fread(head, 1, sizeof head, f);
  WavLayout layout;
  if (!parse_wav_header(head, got, layout, true) ||
      std::fseek(f, long(layout.data_offset), SEEK_SET) != 0) {
    std::fclose(f);
    return false;
  }
  // The old file is closed only once the new one has been opened and parsed, so a failure leaves
  // sf and stream as they were.
  sf.close();
  sf.file = f;
  sf.layout = layout;
  sf.remaining = layout.data_size;
  std::lock_guard<std::mutex> lock(l.mutex);
  // Carried across start, so a level set by SetStreamedSampleVolume holds for the next file as
  // well.
  const uint8_t volume = stream.volume;
  stream.start(layout.rate, uint8_t(layout.channels), size_t(layout.rate) * kStreamSeconds);
  stream.volume = volume;
  return true;
}

// Reads as much of the file as the stream has room for.
void feed_stream(Library& l, StreamFile& sf, Stream& stream) {
  if (!sf.file) return;
  // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes a frame.
  const size_t frame_bytes = size_t(sf.layout.channels) * sf.layout.bits / 8;
  std::vector<uint8_t> raw;
  std::vector<int16_t> pcm;
  // The lock is taken only to ask for space and to push; reading and converting happen outside it,
  // so a slow disk does not hold up the mixer. The space cannot shrink in between, because only
  // this thread pushes.
  for (;;) {
    size_t space;
    {
      std::lock_guard<std::mutex> lock(l.mutex);
      space = stream.space_frames();
    }
    size_t want = std::min<uint64_t>({space * frame_bytes, kStreamChunkBytes, sf.remaining});
    // Whole frames only: with 6-byte frames a chunk of 16384 bytes becomes 16380.
    want -= want % frame_bytes;
    if (want == 0) break;
    raw.resize(want);
    const size_t got = std::fread(raw.data(), 1, want, sf.file);
    // A short read, from a cut file or a read error, counts as the end: what did arrive is still
    // pushed, and the stream is then marked ended.
    sf.remaining = got < want ? 0 : sf.remaining - got;
    pcm.clear();
    convert_pcm(sf.layout, raw.data(), got, pcm);
    std::lock_guard<std::mutex> lock(l.mutex);
    stream.push(pcm.data(), pcm.size() / sf.layout.channels);
    if (got < want) break;
  }
  if (sf.remaining == 0) {
    sf.close();
    std::lock_guard<std::mutex> lock(l.mutex);
    // Set only after the last push, so stream_playing stays true until the buffered rest is
    // drained.
    stream.ended = true;
  }
}

void stop_stream(Library& l, StreamFile& sf, Stream& stream) {
  // The file needs no lock, as the mixer sees only the stream. Resetting both positions below
  // drops sound that was buffered but not yet played.
  sf.close();
  std::lock_guard<std::mutex> lock(l.mutex);
  stream.active = false;
  stream.ended = true;
  stream.read_frame = stream.write_frame = 0;
}

bool stream_playing(Library& l, const Stream& stream) {
  std::lock_guard<std::mutex> lock(l.mutex);
  return stream.active && !stream.drained();
}

// Applies `change` to every playing voice of that owner and sample.
template <typename Change>
void for_matching_voices(Library& l, uint32_t owner, int sample, Change change) {
  std::lock_guard<std::mutex> lock(l.mutex);
  for (int i = 0; i < kSampleInfoCount; ++i) {
    Voice& v = l.voices[i];
    if (v.handle && v.playing && v.owner == owner && v.sample == sample) change(v);
  }
}

// The slot for a new voice: a free record, else the one of the voice that
// stopped longest ago; -1 when every voice is still playing.
int free_slot(Library& l) {
  std::lock_guard<std::mutex> lock(l.mutex);
  int best = -1;
  for (int i = 0; i < kSampleInfoCount; ++i) {
    if (l.records[i].handle == 0) return i;
    // Age goes by the order of starting: of two stopped voices with serials 7 and 5, the one with
    // 5 is replaced, even if it fell silent later.
    if (!l.voices[i].playing &&
        (best < 0 || l.records[i].start_serial < l.records[best].start_serial))
      best = i;
  }
  return best;
}

void close_all(Library& l) {
  // Must come first: the loop below clears voices and frees their samples without the lock, which
  // relies on the device's thread no longer calling render. Sound, redbook and speech volumes are
  // left alone and carry over to the next InitAudio.
  device().close();
  stop_stream(l, l.speech_file, l.speech);
  stop_stream(l, l.redbook_file, l.redbook);
  {
    std::lock_guard<std::mutex> lock(l.mutex);
    l.movie = Stream{};
  }
  for (int i = 0; i < kSampleInfoCount; ++i) {
    l.voices[i] = Voice{};
    l.sounds[i].reset();
    l.records[i] = SampleInfo{};
  }
  l.spare.reset();
  l.rate = 0;
  l.redbook_track = 0;
  l.redbook_missing = false;
}

// The library behind a driver handle, or null for another handle or a closed one.
Library* driver_library(SoundDriver driver) {
  Library& l = lib();
  // The handle is the library's own address and stays the same across InitAudio calls, so the rate
  // is what tells an open library from a closed one.
  return driver == static_cast<SoundDriver>(&l) && l.rate ? &l : nullptr;
}

}  // namespace

// Starts the movie's stream afresh, replacing any earlier one. The rate must be 1 to 192000 with
// one or two channels; at 48000 Hz the stream gets room for 96000 frames.
bool movie_track_start(SoundDriver driver, uint32_t rate, uint8_t channels) {
  Library* l = driver_library(driver);
  if (!l || rate == 0 || rate > 192000 || channels < 1 || channels > 2) return false;
  std::lock_guard<std::mutex> lock(l->mutex);
  l->movie.start(rate, channels, size_t(rate) * kStreamSeconds);
  return true;
}

// Returns the count that the stream's push reports, or 0 when the library is closed or no track is
// started.
size_t movie_track_push(SoundDriver driver, const int16_t* samples, size_t frames) {
  Library* l = driver_library(driver);
  if (!l || !samples) return 0;
  std::lock_guard<std::mutex> lock(l->mutex);
  return l->movie.active ? l->movie.push(samples, frames) : 0;
}

size_t movie_track_space(SoundDriver driver) {
  Library* l = driver_library(driver);
  if (!l) return 0;
  std::lock_guard<std::mutex> lock(l->mutex);
  return l->movie.active ? l->movie.space_frames() : 0;
}

uint64_t movie_track_played(SoundDriver driver) {
  Library* l = driver_library(driver);
  if (!l) return 0;
  std::lock_guard<std::mutex> lock(l->mutex);
  // The mixer's read position, not the amount pushed, so it trails the pushes by whatever is still
  // buffered.
  return l->movie.read_frame;
}

void movie_track_stop(SoundDriver driver) {
  Library* l = driver_library(driver);
  if (!l) return;
  std::lock_guard<std::mutex> lock(l->mutex);
  l->movie = Stream{};
}

}  // namespace host::audio

using namespace host::audio;

void SetupAudioOptionDefaults(AudioOptions* options) {
  note("SetupAudioOptionDefaults", {});
  // The struct is reset first, so fields not set below lose the caller's values.
  if (!options) return;
  *options = AudioOptions{};
  options->sample_format = 1622;
  options->output_channels = 2;
  options->max_samples = 16;
  options->stereo = 1;
  options->sixteen_bit = 1;
  options->use_samples = 1;
  options->use_streams = 1;
  options->use_redbook = 1;
}

// The options are not read. Calling it while open closes everything first, and handles start again
// from 1.
void InitAudio(AudioOptions* options) {
  note("InitAudio", {});
  Library& l = lib();
  if (l.rate) close_all(l);
  l.next_handle = 1;
  // The device's thread starts mixing at once, so the rate is set under the lock.
  uint32_t rate = device().open(&render, &l);
  std::lock_guard<std::mutex> lock(l.mutex);
  l.rate = rate;
}

int GetSoundInstalled() {
  note("GetSoundInstalled", {});
  return lib().rate ? 1 : 0;
}

void FreeAudio() {
  note("FreeAudio", {});
  close_all(lib());
}

SoundDriver GetSoundDriver() {
  note("GetSoundDriver", {});
  return lib().rate ? static_cast<SoundDriver>(&lib()) : nullptr;
}

// Converts the WAV image into a buffer of its own, so the voice does not refer to the caller's
// data afterwards. Returns null when the library is closed, the data is null or not a usable WAV,
// or every slot is still playing. The returned record belongs to the library, and a later play may
// overwrite it.
SampleInfo* PlaySampleFromAddress(uint32_t owner, int sample, int volume, int pan, int pitch,
                                  int loops, uint8_t play_kind, const void* data, uint32_t info,
                                  uint32_t data_size) {
  note("PlaySampleFromAddress",
       {owner, sample, volume, pan, pitch, loops, play_kind, info, int64_t(data_size)});
  Library& l = lib();
  if (!l.rate || !data) return nullptr;
  // Without a size from the caller, the file's own RIFF size bounds the read.
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t size = data_size;
  if (data_size == kSampleSizeUnknown) {
    if (std::memcmp(bytes, "RIFF", 4) != 0) return nullptr;
    // The RIFF size leaves out its own 8-byte header: bytes 24 08 00 00 (hex) read as 0x0824 =
    // 2084, so the image is 2092 bytes. The top byte is made unsigned before the shift to keep it
    // out of the sign bit.
    size = size_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24) + 8;
  }
  WavLayout layout;
  if (!parse_wav_header(bytes, size, layout) || layout.data_size == 0) return nullptr;
  const int slot = free_slot(l);
  if (slot < 0) return nullptr;
  std::unique_ptr<PcmSound> sound = l.spare ? std::move(l.spare) : std::make_unique<PcmSound>();
  sound->rate = layout.rate;
  sound->channels = uint8_t(layout.channels);
  // clear keeps the capacity, which is the gain from reusing the spare.
  sound->samples.clear();
  // Done before the lock is taken, so a long sample does not hold up the mixer.
  convert_pcm(layout, bytes + layout.data_offset, layout.data_size, sound->samples);

  const uint32_t handle = l.next_handle++;
  // After 4294967295 the counter wraps to 0, which is skipped because IsSamplePlaying reads 0 as
  // no handle.
  if (l.next_handle == 0) l.next_handle = 1;
  {
    std::lock_guard<std::mutex> lock(l.mutex);
    Voice& v = l.voices[slot];
    v = Voice{};
    v.handle = handle;
    v.owner = owner;
    v.sample = sample;
    v.volume = uint8_t(clamp_level(volume));
    v.pan = uint8_t(clamp_level(pan));
    // Clamped before narrowing: 70000 becomes 65535 instead of wrapping to 4464, and 0 becomes 1.
    v.pitch = uint16_t(std::clamp(pitch, 1, 65535));
    v.loops = uint8_t(std::clamp(loops, 0, 255));
    v.sound = sound.get();
    v.playing = true;
    // The replaced sound is kept rather than freed. Voice and buffer change under one lock, so the
    // mixer never sees a voice that points to the wrong samples.
    l.spare = std::move(l.sounds[slot]);
    l.sounds[slot] = std::move(sound);
  }
  SampleInfo& r = l.records[slot];
  // Holds the values the play started with; the SetSample calls change only the voice.
  r = SampleInfo{};
  r.handle = handle;
  r.owner = owner;
  r.volume = uint8_t(clamp_level(volume));
  r.pan = uint8_t(clamp_level(pan));
  r.pitch = uint16_t(std::clamp(pitch, 1, 65535));
  r.loops = uint8_t(std::clamp(loops, 0, 255));
  r.play_kind = play_kind;
  r.info = info;
  r.sample = uint16_t(sample);
  r.voice = uint8_t(slot);
  r.start_serial = l.next_serial++;
  return &r;
}

SampleInfo* GetFirstSampleInfoStructure() {
  note("GetFirstSampleInfoStructure", {});
  return &lib().records[0];
}

SampleInfo* GetLastSampleInfoStructure() {
  note("GetLastSampleInfoStructure", {});
  // The last record itself, not one past it, so a walk from the first has to include it.
  return &lib().records[kSampleInfoCount - 1];
}

int IsSamplePlaying(uint32_t owner, int sample, uint32_t handle) {
  note("IsSamplePlaying", {owner, sample, handle});
  Library& l = lib();
  std::lock_guard<std::mutex> lock(l.mutex);
  for (const Voice& v : l.voices) {
    if (!v.handle || !v.playing) continue;
    // A non-zero handle decides alone and owner and sample are ignored; with 0 any playing voice
    // of that pair counts.
    if (handle ? v.handle == handle : (v.owner == owner && v.sample == sample)) return 1;
  }
  return 0;
}

void StopSample(uint32_t owner, int sample) {
  note("StopSample", {owner, sample});
  // Only the flag changes: samples and record stay until free_slot gives the slot away.
  for_matching_voices(lib(), owner, sample, [](Voice& v) { v.playing = false; });
}

void StopAllSamples() {
  note("StopAllSamples", {});
  Library& l = lib();
  std::lock_guard<std::mutex> lock(l.mutex);
  // Speech, redbook and movie streams go on playing.
  for (Voice& v : l.voices) v.playing = false;
}

void SetSampleVolume(uint32_t owner, int sample, int volume, int unused) {
  note("SetSampleVolume", {owner, sample, volume, unused});
  const auto value = uint8_t(clamp_level(volume));
  // Reaches only voices playing now; a later play brings its own volume.
  for_matching_voices(lib(), owner, sample, [&](Voice& v) { v.volume = value; });
}

void SetSamplePan(uint32_t owner, int sample, int pan, int unused) {
  note("SetSamplePan", {owner, sample, pan, unused});
  const auto value = uint8_t(clamp_level(pan));
  for_matching_voices(lib(), owner, sample, [&](Voice& v) { v.pan = value; });
}

void SetSamplePitch(uint32_t owner, int sample, int pitch, int unused) {
  note("SetSamplePitch", {owner, sample, pitch, unused});
  const auto value = uint16_t(std::clamp(pitch, 1, 65535));
  for_matching_voices(lib(), owner, sample, [&](Voice& v) { v.pitch = value; });
}

void SetSoundMasterVolume(int volume) {
  note("SetSoundMasterVolume", {volume});
  Library& l = lib();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.levels.sound_master = clamp_level(volume);
}

void SetMusicMasterVolume(int volume) {
  note("SetMusicMasterVolume", {volume});
  lib().music_master = clamp_level(volume);
}

int GetCurrentSoundMasterVolume() {
  note("GetCurrentSoundMasterVolume", {});
  Library& l = lib();
  std::lock_guard<std::mutex> lock(l.mutex);
  return l.levels.sound_master;
}

int LoadMusic(int bank) {
  note("LoadMusic", {bank});
  return 0;
}

int LoadAwe32Soundfont(const char* name) {
  note("LoadAwe32Soundfont", {}, name);
  return 0;
}

void StartMusic(int music, int volume) { note("StartMusic", {music, volume}); }
void StopMusic() { note("StopMusic", {}); }

void PlayRedbookTrack(int track) {
  note("PlayRedbookTrack", {track});
  Library& l = lib();
  if (!l.rate || track < 1 || track > 99) return;
  // A repeated request leaves the track alone, playing or known to be missing.
  if (track == l.redbook_track && (l.redbook_missing || stream_playing(l, l.redbook))) return;
  // Reached for a new track, or for the same one after it has played to its end, which then starts
  // over.
  stop_stream(l, l.redbook_file, l.redbook);
  char name[32];
  std::snprintf(name, sizeof name, kRedbookTrackPattern, track);
  l.redbook_track = track;
  l.redbook_missing = !open_stream(l, name, l.redbook_file, l.redbook);
  // Fills the buffer at once instead of waiting for MonitorStreamedSoundTrack. After a failed open
  // there is no file, and this does nothing.
  feed_stream(l, l.redbook_file, l.redbook);
}

void StopRedbookTrack() {
  note("StopRedbookTrack", {});
  Library& l = lib();
  stop_stream(l, l.redbook_file, l.redbook);
  l.redbook_track = 0;
  // Forgetting the failure makes the next request look for the file again.
  l.redbook_missing = false;
}

void SetRedbookVolume(int volume) {
  note("SetRedbookVolume", {volume});
  Library& l = lib();
  std::lock_guard<std::mutex> lock(l.mutex);
  // Kept in the mixer levels rather than in the stream, so it holds from track to track.
  l.levels.redbook = clamp_level(volume);
}

void PlayStreamedSample(const char* name, int format, int unused, int mode) {
  note("PlayStreamedSample", {format, unused, mode}, name);
  Library& l = lib();
  // Stopped before anything is checked, so a call that fails still silences the previous speech.
  stop_stream(l, l.speech_file, l.speech);
  if (!l.rate || !open_stream(l, name, l.speech_file, l.speech)) return;
  feed_stream(l, l.speech_file, l.speech);
}

void StopStreamedSample() {
  note("StopStreamedSample", {});
  Library& l = lib();
  stop_stream(l, l.speech_file, l.speech);
}

int StreamedSampleFinished() {
  note("StreamedSampleFinished", {});
  // Also 1 when nothing was started or the file could not be opened, so a caller waiting for the
  // end does not hang.
  return stream_playing(lib(), lib().speech) ? 0 : 1;
}

void SetStreamedSampleVolume(int volume) {
  note("SetStreamedSampleVolume", {volume});
  Library& l = lib();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.speech.volume = uint8_t(clamp_level(volume));
}

// Has to be called regularly while a stream plays: each call tops up the free space and marks a
// stream ended once its file is read. A stream without an open file is skipped.
void MonitorStreamedSoundTrack() {
  note("MonitorStreamedSoundTrack", {});
  Library& l = lib();
  feed_stream(l, l.speech_file, l.speech);
  feed_stream(l, l.redbook_file, l.redbook);
}
