// The movie decoder over libavformat and libavcodec. The file is read through
// the host's own file layer (names, case and errors as for every other file) by
// a custom I/O context; only the one container the game's movies use is tried.
// The sound track is decoded as its packets arrive and handed to the sound
// library's driver a little ahead of the pictures, so the mixer never waits for
// it; timing follows the file's own frame period on the host clock.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version_major.h>
#include <libavformat/avformat.h>
#include <libavformat/version_major.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/mem.h>
#include <libavutil/version.h>
}

#include "host/audio_device.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/movie.h"
#include "host/posix/back_ends.h"

namespace host {
namespace {

using audio::movie_track_played;
using audio::movie_track_push;
using audio::movie_track_space;
using audio::movie_track_start;
using audio::movie_track_stop;

// Sizes and counts read from a file are refused beyond these.
constexpr uint32_t kMaxSide = 4096;
constexpr uint32_t kMaxFrames = 1u << 20;
// The frame period is kept between these (µs): a file cannot stall the program.
constexpr int64_t kShortestPeriod = 1000;
constexpr int64_t kLongestPeriod = 1000000;
constexpr size_t kHeaderBytes = 104;
constexpr size_t kFramesField = 12;
constexpr size_t kRateField = 16;
constexpr size_t kTreeBytesField = 52;
constexpr int kIoBufferBytes = 32768;
// How far ahead of the pictures the sound track is decoded.
constexpr int64_t kSoundLeadUs = 250000;
constexpr size_t kMaxPicturesAhead = 64;

// FFmpeg's libraries are loaded when the first movie opens, not at the program's start:
// with what they bring in (over a hundred shared libraries) they would cost every start
// and some 20 MB resident in a program that plays a movie now and then. Each is asked for
// by the major version of the headers this file is compiled with.
#define GH_AV_FUNCTIONS(X)                                                                          \
  X(av_find_input_format) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_free)            \
  X(av_freep) X(av_log_set_level) X(av_malloc) X(av_packet_alloc) X(av_packet_free)                 \
  X(av_packet_move_ref) X(av_packet_unref) X(av_read_frame) X(av_strerror) X(avcodec_alloc_context3) \
  X(avcodec_find_decoder) X(avcodec_flush_buffers) X(avcodec_free_context) X(avcodec_open2)          \
  X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_send_packet)                   \
  X(avformat_alloc_context) X(avformat_close_input) X(avformat_open_input) X(avio_alloc_context)     \
  X(avio_context_free)

struct AvFunctions {
#define GH_AV_POINTER(name) decltype(&::name) name = nullptr;
  GH_AV_FUNCTIONS(GH_AV_POINTER)
#undef GH_AV_POINTER
};
AvFunctions av;

constexpr const char* kAvLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

// Loads the libraries and their functions once; why they cannot be, or empty. The
// libraries stay loaded for the rest of the program.
std::string load_av_functions() {
  void* handles[std::size(kAvLibraries)] = {};
  for (size_t i = 0; i < std::size(kAvLibraries); ++i) {
    handles[i] = dlopen(kAvLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      const char* why = dlerror();
      return std::string("the movie libraries cannot be loaded: ") + (why ? why : kAvLibraries[i]);
    }
  }
  auto find = [&handles](const char* name) -> void* {
    for (void* h : handles)
      if (void* f = dlsym(h, name)) return f;
    return nullptr;
  };
#define GH_AV_FIND(name)                                                                \
  av.name = reinterpret_cast<decltype(av.name)>(find(#name));                           \
  if (!av.name) return "the movie libraries have no " #name;
  GH_AV_FUNCTIONS(GH_AV_FIND)
#undef GH_AV_FIND
  av.av_log_set_level(AV_LOG_QUIET);
  return {};
}

const std::string& load_libraries() {
  static const std::string why = load_av_functions();
  return why;
}

uint32_t read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string library_error(int code) {
  char text[128] = {};
  av.av_strerror(code, text, sizeof text);
  return text;
}

// The file's own description: its frame period and its frame size and type tables.
struct FileTables {
  uint32_t frames = 0;
  int64_t period_us = 0;
  std::vector<uint32_t> sizes;
  std::vector<uint8_t> types;  // bit 0: the frame brings a palette
  std::vector<uint64_t> ends;  // where each frame's record ends in the file, by the tables
};

// A frame period in µs from the header's rate word.
int64_t period_from_rate(int32_t rate) {
  int64_t us = rate > 0 ? int64_t(rate) * 1000 : rate < 0 ? -int64_t(rate) * 10 : 100000;
  return std::clamp(us, kShortestPeriod, kLongestPeriod);
}

struct Figures {
  uint32_t opened_ms = 0;
  int64_t open_ms = 0, blit_ms = 0, read_ms = 0, decode_ms = 0;
  int64_t bytes_read = 0;
  int32_t frames_done = 0;
  int64_t slowest[2] = {-1, -1};
  int32_t slowest_frame[2] = {0, 0};
  int64_t memory = 0;

  void frame_took(int64_t ms, uint32_t frame) {
    if (ms > slowest[0]) {
      slowest[1] = slowest[0], slowest_frame[1] = slowest_frame[0];
      slowest[0] = ms, slowest_frame[0] = int32_t(frame);
    } else if (ms > slowest[1]) {
      slowest[1] = ms, slowest_frame[1] = int32_t(frame);
    }
  }
};

struct Destination {
  uint32_t x = 0, y = 0, pitch = 0, height = 0;
  uint8_t* buffer = nullptr;
};

struct OpenMovie : Movie {
  std::string name;
  FileHandle file = kNoFile;
  int64_t file_bytes = 0;
  FileTables tables;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  int video_index = -1, sound_index = -1;
  AVPacket* packet = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* samples = nullptr;
  std::deque<AVPacket*> pictures_ahead;
  SoundDriver driver = nullptr;  // null while no sound is played
  uint64_t sound_frames_given = 0;
  std::vector<int16_t> pcm;
  Destination dest;
  uint32_t current = 1;   // the frame the player is on, from 1
  uint32_t decoded = 0;   // the frame `picture` holds, 0 for none
  uint64_t stepped = 0;   // frames stepped since the first picture, across loops
  bool started = false;
  uint32_t start_ms = 0;
  Figures figures;
};

// --- the custom I/O context over the host's files ------------------------------------------

int read_file(void* opaque, uint8_t* buffer, int size) {
  auto* m = static_cast<OpenMovie*>(opaque);
  const uint32_t t0 = clock_ms();
  const int64_t got = file_read(m->file, buffer, uint64_t(std::max(size, 0)));
  m->figures.read_ms += uint32_t(clock_ms() - t0);
  if (got < 0) return AVERROR(EIO);
  if (got == 0) return AVERROR_EOF;
  m->figures.bytes_read += got;
  return int(got);
}

int64_t seek_file(void* opaque, int64_t offset, int whence) {
  auto* m = static_cast<OpenMovie*>(opaque);
  if (whence & AVSEEK_SIZE) return m->file_bytes;
  whence &= ~AVSEEK_FORCE;
  const int origin = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? 1 : whence == SEEK_END ? 2 : -1;
  if (origin < 0) return AVERROR(EINVAL);
  const int64_t at = file_seek(m->file, offset, origin);
  return at < 0 ? AVERROR(EINVAL) : at;
}

// --- opening ---------------------------------------------------------------------------------

// Reads the header's frame count and rate and the two frame tables; "" or why not.
std::string read_tables(OpenMovie& m) {
  uint8_t header[kHeaderBytes];
  if (file_read(m.file, header, sizeof header) != int64_t(sizeof header)) return "too short for a movie header";
  FileTables& t = m.tables;
  t.frames = read32(header + kFramesField);
  if (t.frames == 0 || t.frames > kMaxFrames) return "a frame count of " + std::to_string(t.frames);
  t.period_us = period_from_rate(int32_t(read32(header + kRateField)));
  std::vector<uint8_t> bytes(size_t(t.frames) * 5);
  if (file_read(m.file, bytes.data(), bytes.size()) != int64_t(bytes.size()))
    return "too short for its frame tables";
  t.sizes.resize(t.frames);
  for (uint32_t i = 0; i < t.frames; ++i) t.sizes[i] = read32(&bytes[size_t(i) * 4]);
  t.types.assign(bytes.begin() + ptrdiff_t(t.frames) * 4, bytes.end());
  uint64_t end = kHeaderBytes + bytes.size() + read32(header + kTreeBytesField);
  for (uint32_t size : t.sizes) t.ends.push_back(end += size & ~3u);
  return file_seek(m.file, 0, 0) == 0 ? "" : "cannot be read again from its start";
}

AVCodecContext* open_codec(const AVCodecParameters* par, std::string& why) {
  const AVCodec* codec = av.avcodec_find_decoder(par->codec_id);
  AVCodecContext* c = codec ? av.avcodec_alloc_context3(codec) : nullptr;
  if (!c) {
    why = "no decoder for its coding";
    return nullptr;
  }
  c->thread_count = 1;
  int err = av.avcodec_parameters_to_context(c, par);
  if (err >= 0) err = av.avcodec_open2(c, codec, nullptr);
  if (err < 0) {
    why = library_error(err);
    av.avcodec_free_context(&c);
  }
  return c;
}

void close_container(OpenMovie& m) {
  for (AVPacket* p : m.pictures_ahead) av.av_packet_free(&p);
  m.pictures_ahead.clear();
  av.avformat_close_input(&m.format);
  if (m.io) av.av_freep(&m.io->buffer);
  av.avio_context_free(&m.io);
}

// Opens the container on the file from its start; "" or why not.
std::string open_container(OpenMovie& m) {
  if (file_seek(m.file, 0, 0) != 0) return "cannot be read from its start";
  auto* buffer = static_cast<uint8_t*>(av.av_malloc(kIoBufferBytes));
  m.io = buffer ? av.avio_alloc_context(buffer, kIoBufferBytes, 0, &m, read_file, nullptr, seek_file) : nullptr;
  m.format = m.io ? av.avformat_alloc_context() : nullptr;
  if (!m.format) {
    if (m.io) av.av_freep(&m.io->buffer);
    else av.av_free(buffer);
    av.avio_context_free(&m.io);
    return "out of memory";
  }
  m.format->pb = m.io;
  m.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  const AVInputFormat* smk = av.av_find_input_format("smk");
  if (!smk) return "the movie library reads no such movies";
  const int err = av.avformat_open_input(&m.format, m.name.c_str(), smk, nullptr);
  if (err < 0) return "not a movie (" + library_error(err) + ")";
  return "";
}

// Picks the picture and (when wanted) the sound stream, and skips the rest.
std::string choose_streams(OpenMovie& m, bool want_sound) {
  for (unsigned i = 0; i < m.format->nb_streams; ++i) {
    AVStream* s = m.format->streams[i];
    const AVCodecParameters* par = s->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && m.video_index < 0 && par->codec_id == AV_CODEC_ID_SMACKVIDEO) {
      m.video_index = int(i);
      continue;
    }
    const bool sound_kind = par->codec_id == AV_CODEC_ID_PCM_U8 || par->codec_id == AV_CODEC_ID_PCM_S16LE ||
                            par->codec_id == AV_CODEC_ID_SMACKAUDIO;
    const int channels = par->ch_layout.nb_channels;
    if (want_sound && m.sound_index < 0 && par->codec_type == AVMEDIA_TYPE_AUDIO && sound_kind &&
        (channels == 1 || channels == 2) && par->sample_rate > 0 && par->sample_rate <= 192000) {
      m.sound_index = int(i);
      continue;
    }
    s->discard = AVDISCARD_ALL;
  }
  return m.video_index < 0 ? "holds no picture" : "";
}

std::string open_codecs(OpenMovie& m) {
  const AVCodecParameters* par = m.format->streams[m.video_index]->codecpar;
  if (par->width <= 0 || par->height <= 0 || uint32_t(par->width) > kMaxSide || uint32_t(par->height) > kMaxSide)
    return "a frame of " + std::to_string(par->width) + " x " + std::to_string(par->height) + " pixels";
  m.width = uint32_t(par->width);
  m.height = uint32_t(par->height);
  std::string why;
  m.video = open_codec(par, why);
  if (!m.video) return "its pictures cannot be decoded (" + why + ")";
  if (m.sound_index >= 0) {
    AVStream* s = m.format->streams[m.sound_index];
    m.sound = open_codec(s->codecpar, why);
    if (!m.sound || !movie_track_start(m.driver, uint32_t(m.sound->sample_rate),
                                       uint8_t(m.sound->ch_layout.nb_channels))) {
      av.avcodec_free_context(&m.sound);
      s->discard = AVDISCARD_ALL;
      m.sound_index = -1;
    }
  }
  if (m.sound_index < 0) m.driver = nullptr;
  m.packet = av.av_packet_alloc();
  m.picture = av.av_frame_alloc();
  m.samples = av.av_frame_alloc();
  return m.packet && m.picture && m.samples ? "" : "out of memory";
}

void free_movie(OpenMovie& m) {
  if (m.driver) movie_track_stop(m.driver);
  close_container(m);
  av.avcodec_free_context(&m.video);
  av.avcodec_free_context(&m.sound);
  av.av_packet_free(&m.packet);
  av.av_frame_free(&m.picture);
  av.av_frame_free(&m.samples);
  if (m.file != kNoFile) file_close(m.file);
  m.file = kNoFile;
}

// --- sound -----------------------------------------------------------------------------------

int16_t sample_at(const AVFrame* f, int channel, int i) {
  const int channels = f->ch_layout.nb_channels;
  switch (f->format) {
    case AV_SAMPLE_FMT_U8: return int16_t((f->data[0][i * channels + channel] - 128) << 8);
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(f->data[0])[i * channels + channel];
    case AV_SAMPLE_FMT_U8P: return int16_t((f->data[channel][i] - 128) << 8);
    case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const int16_t*>(f->data[channel])[i];
    default: return 0;
  }
}

// Decodes one packet of the sound track and hands its samples to the driver. A
// packet that does not decode is left out; the pictures go on.
void play_sound_packet(OpenMovie& m, AVPacket* p) {
  if (av.avcodec_send_packet(m.sound, p) < 0) return;
  while (av.avcodec_receive_frame(m.sound, m.samples) >= 0) {
    const int channels = m.samples->ch_layout.nb_channels;
    if (channels == m.sound->ch_layout.nb_channels && m.samples->nb_samples > 0) {
      m.pcm.resize(size_t(m.samples->nb_samples) * size_t(channels));
      for (int i = 0; i < m.samples->nb_samples; ++i)
        for (int c = 0; c < channels; ++c) m.pcm[size_t(i * channels + c)] = sample_at(m.samples, c, i);
      m.sound_frames_given += movie_track_push(m.driver, m.pcm.data(), size_t(m.samples->nb_samples));
    }
    av.av_frame_unref(m.samples);
  }
}

// µs of sound handed to the driver and not yet played.
int64_t sound_ahead_us(const OpenMovie& m) {
  const uint64_t played = movie_track_played(m.driver);
  const uint64_t waiting = m.sound_frames_given > played ? m.sound_frames_given - played : 0;
  return int64_t(waiting * 1000000 / uint64_t(m.sound->sample_rate));
}

// --- pictures --------------------------------------------------------------------------------

// Reads one packet: sound is played, a picture is queued. 0, or the library's error.
int read_one(OpenMovie& m) {
  const int err = av.av_read_frame(m.format, m.packet);
  if (err < 0) return err;
  if (m.packet->stream_index == m.video_index) {
    AVPacket* kept = av.av_packet_alloc();
    if (!kept) {
      av.av_packet_unref(m.packet);
      return AVERROR(ENOMEM);
    }
    av.av_packet_move_ref(kept, m.packet);
    m.pictures_ahead.push_back(kept);
  } else if (m.packet->stream_index == m.sound_index && m.sound) {
    play_sound_packet(m, m.packet);
  }
  av.av_packet_unref(m.packet);
  return 0;
}

// Makes sure the next picture's packet is read, and the sound runs far enough ahead.
int read_ahead(OpenMovie& m) {
  while (m.pictures_ahead.empty()) {
    const int err = read_one(m);
    if (err < 0) return err;
  }
  while (m.driver && m.pictures_ahead.size() < kMaxPicturesAhead && sound_ahead_us(m) < kSoundLeadUs &&
         movie_track_space(m.driver) > 0)
    if (read_one(m) < 0) break;  // the end, or a fault the next picture will meet
  return 0;
}

std::string decode_next_picture(OpenMovie& m) {
  // The library would decode a frame cut short by the file's end as if whole.
  if (m.tables.ends[m.decoded] > uint64_t(m.file_bytes)) return "the file ends inside it";
  if (!m.format) return "the file cannot be read again";
  const uint32_t t0 = clock_ms();
  int err = read_ahead(m);
  if (err == AVERROR_EOF) return "the file ends before it";
  if (err < 0) return library_error(err);
  AVPacket* p = m.pictures_ahead.front();
  m.pictures_ahead.pop_front();
  err = av.avcodec_send_packet(m.video, p);
  av.av_packet_free(&p);
  if (err >= 0) err = av.avcodec_receive_frame(m.video, m.picture);
  m.figures.decode_ms += uint32_t(clock_ms() - t0);
  if (err < 0) return library_error(err);
  if (m.picture->width != int(m.width) || m.picture->height != int(m.height) || !m.picture->data[0] ||
      !m.picture->data[1])
    return "a picture of another size";
  return "";
}

// The palette in force after the frame just decoded; a frame passed over (a screen
// that could not be locked) still counts towards the new-palette flag.
void take_palette(OpenMovie& m) {
  const size_t i = m.decoded - 1;
  if (i < m.tables.types.size() && (m.tables.types[i] & 1)) m.new_palette = 1;
  const auto* colours = reinterpret_cast<const uint32_t*>(m.picture->data[1]);
  for (int c = 0; c < 256; ++c) {
    m.palette[c * 3] = uint8_t(colours[c] >> 16);
    m.palette[c * 3 + 1] = uint8_t(colours[c] >> 8);
    m.palette[c * 3 + 2] = uint8_t(colours[c]);
  }
}

// Copies the picture to the destination, clipped to it.
void blit(OpenMovie& m) {
  const Destination& d = m.dest;
  if (!d.buffer || d.x >= d.pitch || d.y >= d.height) return;
  const uint32_t t0 = clock_ms();
  const uint32_t rows = std::min(m.height, d.height - d.y);
  const uint32_t columns = std::min(m.width, d.pitch - d.x);
  for (uint32_t r = 0; r < rows; ++r)
    std::memcpy(d.buffer + size_t(d.y + r) * d.pitch + d.x,
                m.picture->data[0] + ptrdiff_t(r) * m.picture->linesize[0], columns);
  m.figures.blit_ms += uint32_t(clock_ms() - t0);
}

// --- the figures of the statistics file -------------------------------------------------------

// The largest number of bytes in one second's run of frames, and its first frame.
void busiest_second(const OpenMovie& m, int32_t& bytes, int32_t& frame) {
  const size_t per_second = size_t(std::max<int64_t>(1, (1000000 + m.tables.period_us / 2) / m.tables.period_us));
  int64_t window = 0, best = -1;
  for (size_t i = 0; i < m.tables.sizes.size(); ++i) {
    window += m.tables.sizes[i] & ~3u;
    if (i >= per_second) window -= m.tables.sizes[i - per_second] & ~3u;
    const size_t first = i >= per_second ? i - per_second + 1 : 0;
    if (window > best) best = window, frame = int32_t(first + 1);
  }
  bytes = int32_t(std::min<int64_t>(best, INT32_MAX));
}

int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

class AvMovieDecoder : public MovieDecoder {
 public:
  Movie* open(const char* name, uint32_t track_mask, int32_t) override {
    auto m = std::make_unique<OpenMovie>();
    m->name = name ? name : "";
    if (const std::string& why = load_libraries(); !why.empty()) {
      error_ = m->name + ": " + why;
      return nullptr;
    }
    m->figures.opened_ms = clock_ms();
    const std::string why = open_movie(*m, track_mask != 0);
    if (!why.empty()) {
      error_ = m->name + ": " + why;
      free_movie(*m);
      return nullptr;
    }
    error_.clear();
    m->figures.open_ms = uint32_t(clock_ms() - m->figures.opened_ms);
    m->figures.memory = int64_t(m->width) * m->height + kIoBufferBytes + int64_t(m->tables.frames) * 5;
    open_.push_back(std::move(m));
    return open_.back().get();
  }

  void close(Movie* movie) override {
    for (auto it = open_.begin(); it != open_.end(); ++it)
      if (it->get() == movie) {
        free_movie(**it);
        open_.erase(it);
        return;
      }
  }

  bool do_frame(Movie* movie) override {
    OpenMovie* m = find(movie);
    if (!m) return false;
    const uint32_t t0 = clock_ms();
    if (!m->started) {
      m->started = true;
      m->start_ms = t0;
    }
    if (m->decoded < m->current) m->new_palette = 0;
    while (m->decoded < m->current) {
      const std::string why = decode_next_picture(*m);
      if (!why.empty()) {
        error_ = m->name + ": frame " + std::to_string(m->decoded + 1) + " cannot be decoded: " + why;
        return false;
      }
      ++m->decoded;
      take_palette(*m);
    }
    blit(*m);
    ++m->figures.frames_done;
    m->figures.frame_took(uint32_t(clock_ms() - t0), m->current);
    return true;
  }

  void summary(Movie* movie, MovieSummary* out) override {
    if (!out) return;
    *out = MovieSummary{};
    OpenMovie* m = find(movie);
    if (!m) return;
    const Figures& f = m->figures;
    out->total_time = clamp32(uint32_t(clock_ms() - f.opened_ms));
    out->ms100_per_frame = clamp32(m->tables.period_us / 10);
    out->total_open_time = clamp32(f.open_ms);
    out->total_frames = f.frames_done;
    out->total_blit_time = clamp32(f.blit_ms);
    out->total_read_time = clamp32(f.read_ms);
    out->total_decomp_time = clamp32(f.decode_ms);
    out->total_read_speed = clamp32(f.bytes_read * 1000 / std::max<int64_t>(f.read_ms, 1));
    out->slowest_frame_time = clamp32(std::max<int64_t>(f.slowest[0], 0));
    out->slowest2_frame_time = clamp32(std::max<int64_t>(f.slowest[1], 0));
    out->slowest_frame_num = f.slowest_frame[0];
    out->slowest2_frame_num = f.slowest_frame[1];
    int64_t total = 0;
    for (uint32_t s : m->tables.sizes) total += s & ~3u;
    out->average_frame_size = clamp32(total / int64_t(m->tables.frames));
    busiest_second(*m, out->highest_1sec_rate, out->highest_1sec_frame);
    out->highest_mem_amount = clamp32(f.memory);
  }

  void next_frame(Movie* movie) override {
    OpenMovie* m = find(movie);
    if (!m) return;
    ++m->stepped;
    if (m->current < m->frames) {
      ++m->current;
      return;
    }
    // Round again from the first frame: the container is read anew.
    m->current = 1;
    m->decoded = 0;
    close_container(*m);
    av.avcodec_flush_buffers(m->video);
    if (m->sound) av.avcodec_flush_buffers(m->sound);
    const std::string why = open_container(*m);
    if (!why.empty()) error_ = m->name + ": " + why;
  }

  void to_buffer(Movie* movie, uint32_t x, uint32_t y, uint32_t pitch, uint32_t height, uint8_t* buffer,
                 uint32_t) override {
    if (OpenMovie* m = find(movie)) m->dest = {x, y, pitch, height, buffer};
  }

  int wait(Movie* movie) override {
    OpenMovie* m = find(movie);
    if (!m || !m->started) return 0;
    const int64_t elapsed_us = int64_t(uint32_t(clock_ms() - m->start_ms)) * 1000;
    return elapsed_us < int64_t(m->stepped) * m->tables.period_us ? 1 : 0;
  }

  void use_sound_driver(SoundDriver driver) override { driver_ = driver; }
  const char* error() const override { return error_.c_str(); }

 private:
  std::string open_movie(OpenMovie& m, bool want_sound) {
    m.file = file_open(m.name, FileMode::kReadExisting);
    if (m.file == kNoFile) return "cannot be opened";
    m.file_bytes = file_seek(m.file, 0, 2);
    if (m.file_bytes < 0 || file_seek(m.file, 0, 0) != 0) return "cannot be read";
    if (std::string why = read_tables(m); !why.empty()) return why;
    m.frames = m.tables.frames;
    m.driver = want_sound ? driver_ : nullptr;
    if (std::string why = open_container(m); !why.empty()) return why;
    if (std::string why = choose_streams(m, m.driver != nullptr); !why.empty()) return why;
    return open_codecs(m);
  }

  OpenMovie* find(Movie* movie) {
    for (auto& m : open_)
      if (m.get() == movie) return m.get();
    return nullptr;
  }

  std::vector<std::unique_ptr<OpenMovie>> open_;
  SoundDriver driver_ = nullptr;
  std::string error_;
};

}  // namespace

MovieDecoder& default_movie_decoder() {
  static AvMovieDecoder decoder;
  return decoder;
}

}  // namespace host
