#pragma once
// The sound library: samples played from memory, a streamed speech track, CD
// audio tracks and music, over our own mixer. The game calls these functions by
// their library names. The SDL back end plays through the sound card; the null
// back end (tests) records every call and mixes only when a test asks.
//
// Threads: every function here is called from the game thread. The mixer runs on
// the audio device's thread and sees only its own voice table; the sample-info
// records below are written only on the game thread.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The start options. The game keeps this record inside its game structure, so it
// holds no pointers: the two directory-name words are 4-byte slots that the
// library does not read (its files live under kAudioDirectory).
struct AudioOptions {
  uint32_t sound_directory;    // +0  slot of the sample directory's name
  uint32_t reserved_4;         // +4
  uint32_t stream_directory;   // +8  slot of the streamed sound directory's name
  uint16_t sample_format;      // +12 bank format code (1622)
  uint16_t output_channels;    // +14
  uint8_t max_samples;         // +16 samples that may play at once
  uint8_t stereo;              // +17
  uint8_t sixteen_bit;         // +18
  uint8_t use_midi;            // +19
  uint8_t use_samples;         // +20
  uint8_t use_cd_rom;          // +21
  uint8_t user_soundfont;      // +22
  uint8_t reserved_23;         // +23
  uint8_t use_streams;         // +24
  uint8_t use_redbook;         // +25
};
static_assert(sizeof(AudioOptions) == 26);
static_assert(offsetof(AudioOptions, sample_format) == 12);
static_assert(offsetof(AudioOptions, max_samples) == 16);
static_assert(offsetof(AudioOptions, use_redbook) == 25);

// One voice's record, as the sound layer walks them from the first to the last.
// The caller reads +0, +18 and owns bits 0 and 2 of +23; the library never
// changes +23 while the record belongs to a voice.
struct SampleInfo {
  uint32_t handle;        // +0  non-zero while the record is in use
  uint32_t owner;         // +4
  uint8_t volume;         // +8
  uint8_t pan;            // +9
  uint16_t pitch;         // +10
  uint8_t loops;          // +12
  uint8_t play_kind;      // +13
  uint32_t info;          // +14 the bank's info word
  uint16_t sample;        // +18 sample number
  uint8_t voice;          // +20 the mixer voice slot
  uint8_t reserved_21[2]; // +21
  uint8_t flags;          // +23 the caller's bits
  uint32_t start_serial;  // +24 order in which voices started
  uint8_t reserved_28;    // +28
};
static_assert(sizeof(SampleInfo) == 29);
static_assert(offsetof(SampleInfo, sample) == 18);
static_assert(offsetof(SampleInfo, flags) == 23);

#pragma pack(pop)

// The library's directory (relative to the current directory) for CD tracks.
inline constexpr const char* kAudioDirectory = "SOUND";
// The per-track audio files that stand in for CD audio: TRACK02.WAV and so on.
inline constexpr const char* kRedbookTrackPattern = "SOUND/TRACK%02d.WAV";
inline constexpr int kSampleInfoCount = 32;
inline constexpr uint8_t kLoopForever = 255;
// PlaySampleFromAddress without a known size of the data at the address.
inline constexpr uint32_t kSampleSizeUnknown = 0xFFFFFFFFu;

using SoundDriver = void*;

// Start-up and shutdown.
void SetupAudioOptionDefaults(AudioOptions* options);
void InitAudio(AudioOptions* options);
int GetSoundInstalled();
void FreeAudio();
SoundDriver GetSoundDriver();

// Samples from memory. `data` is a RIFF WAVE PCM file (8 or 16 bits, mono or
// stereo, any rate); it is copied when the voice starts, so the caller may move
// or free it at once. `data_size` bounds every read of it (the bank's length).
SampleInfo* PlaySampleFromAddress(uint32_t owner, int sample, int volume, int pan,
                                  int pitch, int loops, uint8_t play_kind,
                                  const void* data, uint32_t info,
                                  uint32_t data_size = kSampleSizeUnknown);
SampleInfo* GetFirstSampleInfoStructure();
SampleInfo* GetLastSampleInfoStructure();
int IsSamplePlaying(uint32_t owner, int sample, uint32_t handle);
void StopSample(uint32_t owner, int sample);
void StopAllSamples();
void SetSampleVolume(uint32_t owner, int sample, int volume, int unused);
void SetSamplePan(uint32_t owner, int sample, int pan, int unused);
void SetSamplePitch(uint32_t owner, int sample, int pitch, int unused);

// Master volumes, 0..127.
void SetSoundMasterVolume(int volume);
void SetMusicMasterVolume(int volume);
int GetCurrentSoundMasterVolume();

// Music: this library has no synthesiser, so no soundfont loads and music stays off.
int LoadMusic(int bank);
int LoadAwe32Soundfont(const char* name);
void StartMusic(int music, int volume);
void StopMusic();

// CD audio from per-track files; a missing file plays nothing.
void PlayRedbookTrack(int track);
void StopRedbookTrack();
void SetRedbookVolume(int volume);

// Streamed speech: a WAV file read in chunks by MonitorStreamedSoundTrack, which
// the game calls once a frame.
void PlayStreamedSample(const char* name, int format, int unused, int mode);
void StopStreamedSample();
int StreamedSampleFinished();
void SetStreamedSampleVolume(int volume);
void MonitorStreamedSoundTrack();
