// The sound library's mixer: WAV parsing, conversion to 16 bits and mixing.
// Shared by both back ends; the SDL back end calls mix() on its audio thread,
// the null back end when a test asks for frames.
#include "host/audio_mixer.h"

#include <algorithm>
#include <cstring>

namespace host::audio {
namespace {

// Reads RIFF/WAVE headers, turns PCM bytes into 16-bit samples and sums voices and streams into
// interleaved stereo output. The WavLayout filled by the parser tells convert_pcm how wide a frame
// is; mix() then works through the output in chunks, adding every source to a 32-bit accumulator
// before narrowing it. Play positions live in Voice and Stream, so one mix() call carries on where
// the last stopped. Nothing here takes a lock: a caller that pushes to a stream on one thread and
// mixes on another must keep the two apart.
uint32_t read_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t read_u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint32_t kMaxRate = 192000;
// volume (7 bits) × pan gain (7 bits + 1) × master (7 bits)
constexpr int kGainShift = 21;
constexpr int kMixChunk = 256;

int clamp_level(int v) { return std::clamp(v, 0, 127); }

// 16.16 source frames advanced per output frame.
uint64_t step_for(uint32_t source_rate, int pitch, uint32_t out_rate) {
  // Avoids a division by zero; the step of 1 still moves the position on.
  if (out_rate == 0) return 1;
  // Pitch is a percentage: 22050 Hz at pitch 100 into 44100 Hz gives 32768, half a source frame
  // per output frame.
  uint64_t step = (uint64_t(source_rate) << 16) * uint64_t(std::max(pitch, 1)) /
                  (100ull * out_rate);
  // A step rounded down to 0 would hold a voice on one frame for good, so it would never end.
  return step ? step : 1;
}

int16_t saturate(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

void read_frame(const int16_t* frame, uint8_t channels, int32_t& l, int32_t& r) {
  l = frame[0];
  r = channels == 2 ? frame[1] : frame[0];
}

// Adds one voice to the accumulator; false once the voice has ended.
bool mix_voice(Voice& v, uint32_t out_rate, int master, int32_t* acc, int frames) {
  const PcmSound& s = *v.sound;
  const uint64_t total = s.frames();
  if (total == 0) return false;
  const uint64_t step = step_for(s.rate, v.pitch, out_rate);
  // Full volume, pan gain and master give 127 * 128 * 127 = 2064512, just under 1 << 21, so a
  // sample of 32767 comes out as 32257. The product with a sample needs 64 bits.
  const int64_t gain_l = int64_t(v.volume) * pan_gain_left(v.pan) * master;
  const int64_t gain_r = int64_t(v.volume) * pan_gain_right(v.pan) * master;
  for (int i = 0; i < frames; ++i) {
    // Runs before the read so that the index stays inside the samples, and loops because a large
    // step can pass a short sound more than once. A loops value of 2 means three passes in all.
    while ((v.position >> 16) >= total) {
      if (v.loops == 0) return false;
      if (v.loops != kVoiceLoopsForever) --v.loops;
      // Subtracting the length instead of zeroing keeps the overshoot, so a loop point causes no
      // drift in pitch.
      v.position -= total << 16;
    }
    int32_t l, r;
    read_frame(&s.samples[size_t(v.position >> 16) * s.channels], s.channels, l, r);
    acc[2 * i] += int32_t((l * gain_l) >> kGainShift);
    acc[2 * i + 1] += int32_t((r * gain_r) >> kGainShift);
    v.position += step;
  }
  return true;
}

// When the stream runs dry the rest of the accumulator is left as it is, which sounds as silence
// from this source; the stream stays active and resumes after the next push.
void mix_stream(Stream& st, int level, uint32_t out_rate, int32_t* acc, int frames) {
  if (!st.active || st.capacity_frames == 0) return;
  const uint64_t step = step_for(st.rate, 100, out_rate);
  // 128 is the full pan gain, so a stream is as loud as a centred voice of the same volume.
  const int64_t gain = int64_t(st.volume) * 128 * level;
  for (int i = 0; i < frames && st.read_frame < st.write_frame; ++i) {
    int32_t l, r;
    read_frame(&st.ring[size_t(st.read_frame % st.capacity_frames) * st.channels], st.channels,
               l, r);
    acc[2 * i] += int32_t((l * gain) >> kGainShift);
    acc[2 * i + 1] += int32_t((r * gain) >> kGainShift);
    // The whole frames go to read_frame and the low 16 bits wait in fraction for the next output
    // frame.
    uint64_t advanced = uint64_t(st.fraction) + step;
    st.fraction = uint32_t(advanced & 0xFFFF);
    // Reading may not overtake writing: with one frame left and a step of two, the position stops
    // at write_frame.
    st.read_frame = std::min(st.read_frame + (advanced >> 16), st.write_frame);
  }
}

}  // namespace

// With partial set, data is only the beginning of a file. False also covers a header whose data
// chunk was not reached, and out may then be partly filled.
bool parse_wav_header(const uint8_t* data, size_t size, WavLayout& out, bool partial) {
  out = WavLayout{};
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
      std::memcmp(data + 8, "WAVE", 4) != 0)
    return false;
  // The RIFF size may only shorten what we look at, never lengthen it.
  size_t limit = size;
  // The RIFF size leaves out its own tag and size field, hence the 8.
  if (!partial) limit = size_t(std::min<uint64_t>(size, uint64_t(read_u32(data + 4)) + 8));
  bool have_format = false;
  size_t pos = 12;
  while (pos + 8 <= limit) {
    const uint8_t* chunk = data + pos;
    const uint64_t chunk_size = read_u32(chunk + 4);
    const size_t body = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunk_size < 16 || body + 16 > limit) return false;
      const uint16_t tag = read_u16(data + body);
      out.channels = read_u16(data + body + 2);
      out.rate = read_u32(data + body + 4);
      const uint16_t align = read_u16(data + body + 12);
      out.bits = read_u16(data + body + 14);
      // Tag 1 is plain PCM. The alignment must agree with the other fields, for example 4 for
      // 16-bit stereo.
      if (tag != 1 || (out.channels != 1 && out.channels != 2) ||
          (out.bits != 8 && out.bits != 16) || out.rate == 0 || out.rate > kMaxRate ||
          align != out.channels * out.bits / 8)
        return false;
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Without a format the frame size would be 0 and the remainder below would divide by it.
      if (!have_format) return false;
      // A partial buffer may end before the samples do, so the size the chunk claims is kept and
      // can exceed the bytes at hand.
      uint64_t available = partial ? chunk_size : std::min<uint64_t>(chunk_size, limit - body);
      const size_t frame_bytes = size_t(out.channels) * out.bits / 8;
      out.data_offset = body;
      out.data_size = size_t(available - available % frame_bytes);
      return true;
    }
    // Chunks are padded to even length, so a body of 5 bytes advances 6. The 64-bit sum capped at
    // limit keeps a huge size from wrapping pos backwards.
    pos = size_t(std::min<uint64_t>(uint64_t(body) + chunk_size + (chunk_size & 1), limit));
  }
  return false;
}

// Appends to out, so a sound can be converted in pieces. An incomplete frame at the end of a piece
// is dropped, so pieces must be cut at frame boundaries.
void convert_pcm(const WavLayout& layout, const uint8_t* src, size_t bytes,
                 std::vector<int16_t>& out) {
  const size_t frame_bytes = size_t(layout.channels) * layout.bits / 8;
  if (frame_bytes == 0) return;
  bytes -= bytes % frame_bytes;
  const size_t first = out.size();
  if (layout.bits == 8) {
    out.resize(first + bytes);
    int16_t* dst = out.data() + first;
    // Eight-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (size_t i = 0; i < bytes; ++i) dst[i] = int16_t((int(src[i]) - 128) * 256);
  } else {
    out.resize(first + bytes / 2);
    int16_t* dst = out.data() + first;
    for (size_t i = 0; i + 1 < bytes; i += 2) dst[i / 2] = int16_t(read_u16(src + i));
  }
}

void Stream::start(uint32_t new_rate, uint8_t new_channels, size_t capacity) {
  active = true;
  ended = false;
  rate = new_rate;
  channels = new_channels;
  capacity_frames = capacity;
  ring.assign(capacity * new_channels, 0);
  // Both counters only grow while the stream runs; the ring slot is the counter modulo the
  // capacity.
  read_frame = write_frame = 0;
  fraction = 0;
}

// Takes what fits and returns that count; the caller keeps the remaining frames for a later push.
size_t Stream::push(const int16_t* samples, size_t frames) {
  frames = std::min(frames, space_frames());
  for (size_t f = 0; f < frames; ++f) {
    size_t slot = size_t((write_frame + f) % capacity_frames) * channels;
    std::memcpy(&ring[slot], samples + f * channels, channels * sizeof(int16_t));
  }
  write_frame += frames;
  return frames;
}

// Full up to the centre at 64, then falling to 0 at 127; pan 96 gives 31 * 128 / 63 = 62.
int pan_gain_left(int pan) {
  pan = clamp_level(pan);
  return pan <= 64 ? 128 : (127 - pan) * 128 / 63;
}

int pan_gain_right(int pan) {
  pan = clamp_level(pan);
  return pan >= 64 ? 128 : pan * 2;
}

void mix(Voice* voices, int voice_count, Stream* speech, Stream* redbook,
         const MixerLevels& levels, uint32_t out_rate, int16_t* out, int frames, Stream* movie) {
  const int master = clamp_level(levels.sound_master);
  // Fixed at one chunk, so the stack use does not depend on how many frames are asked for.
  int32_t acc[2 * kMixChunk];
  for (int done = 0; done < frames; done += kMixChunk) {
    const int n = std::min(kMixChunk, frames - done);
    std::fill(acc, acc + 2 * n, 0);
    for (int i = 0; i < voice_count; ++i) {
      Voice& v = voices[i];
      if (v.playing && v.sound && !mix_voice(v, out_rate, master, acc, n)) v.playing = false;
    }
    if (speech) mix_stream(*speech, master, out_rate, acc, n);
    if (redbook) mix_stream(*redbook, clamp_level(levels.redbook), out_rate, acc, n);
    if (movie) mix_stream(*movie, master, out_rate, acc, n);
    // Saturating after the last source lets loud sources of opposite sign cancel instead of being
    // clipped one by one.
    for (int i = 0; i < 2 * n; ++i) out[2 * done + i] = saturate(acc[i]);
  }
}

}  // namespace host::audio
