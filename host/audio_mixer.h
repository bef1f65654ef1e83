#pragma once
// The mixer of the sound library, as plain functions over plain records so that
// it can be tested without a sound card: voices and streams in, stereo 16-bit
// frames out. Nothing here locks; the library holds its lock around mix().
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::audio {

inline constexpr uint8_t kVoiceLoopsForever = 255;

// Where a RIFF WAVE file keeps its PCM data.
struct WavLayout {
  uint32_t rate = 0;
  uint16_t channels = 0;  // 1 or 2
  uint16_t bits = 0;      // 8 or 16
  size_t data_offset = 0;
  size_t data_size = 0;   // whole frames only, and within the bytes given
};

// Reads the chunks of a RIFF WAVE PCM file of `size` bytes. With `partial` the
// data chunk may run past `size` (a streamed file whose head alone was read);
// otherwise data_size is cut to what lies within `size`. False for anything that
// is not PCM of 8 or 16 bits, 1 or 2 channels, at 1 to 192000 frames a second.
bool parse_wav_header(const uint8_t* data, size_t size, WavLayout& out, bool partial = false);

// Appends `bytes` of PCM data in the layout's format to `out` as signed 16-bit
// samples, channels interleaved as in the file. A trailing partial frame is dropped.
void convert_pcm(const WavLayout& layout, const uint8_t* src, size_t bytes,
                 std::vector<int16_t>& out);

// A sample converted to 16 bits; 1 or 2 interleaved channels.
struct PcmSound {
  uint32_t rate = 0;
  uint8_t channels = 1;
  std::vector<int16_t> samples;
  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

struct Voice {
  uint32_t handle = 0;  // 0: free
  uint32_t owner = 0;
  int sample = 0;
  uint8_t volume = 0;   // 0..127
  uint8_t pan = 64;     // 0 left, 64 centre, 127 right
  uint16_t pitch = 100; // percent of the sample's own rate
  uint8_t loops = 0;    // further plays after this one; 255 for ever
  bool playing = false;
  uint64_t position = 0;  // source frames, 16.16 fixed point
  const PcmSound* sound = nullptr;  // owned by the library, freed on the game thread
};

// A track fed in chunks: the game thread appends converted samples, the mixer
// takes them. `ended` says no more input will come.
struct Stream {
  bool active = false;
  bool ended = false;
  uint32_t rate = 0;
  uint8_t channels = 1;
  uint8_t volume = 127;
  std::vector<int16_t> ring;  // capacity_frames × channels
  size_t capacity_frames = 0;
  uint64_t read_frame = 0;    // frames taken, ever
  uint64_t write_frame = 0;   // frames given, ever
  uint32_t fraction = 0;      // 16.16 part of the read position

  void start(uint32_t rate, uint8_t channels, size_t capacity_frames);
  size_t space_frames() const { return capacity_frames - size_t(write_frame - read_frame); }
  // Appends whole frames (as many as fit); returns the frames taken.
  size_t push(const int16_t* samples, size_t frames);
  bool drained() const { return ended && read_frame == write_frame; }
};

struct MixerLevels {
  int sound_master = 127;   // samples and streamed speech
  int redbook = 127;        // CD tracks
};

// Gains of the pan law, 0..128 each: centre gives both sides full gain, the
// far side falls linearly to 0 at the ends.
int pan_gain_left(int pan);
int pan_gain_right(int pan);

// Writes `frames` stereo frames (left, right) at `out_rate` into `out`, mixing
// every playing voice and the streams, and advances them. A voice that ends
// stops playing; it keeps its handle until the library reuses the slot. The
// movie's track plays at the sound master level, as speech does.
void mix(Voice* voices, int voice_count, Stream* speech, Stream* redbook,
         const MixerLevels& levels, uint32_t out_rate, int16_t* out, int frames,
         Stream* movie = nullptr);

}  // namespace host::audio
