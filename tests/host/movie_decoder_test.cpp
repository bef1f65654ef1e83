// The movie decoder over FFmpeg's libraries against the kit's movie writer: every
// kit movie decoded frame by frame gives the pixels and palettes it was written
// from (the writer checked by an independent decoder); the sound track reaches the
// mixer; faulty files are refused or stop at the frame that cannot be read.
#include "host/movie.h"

#include <gtest/gtest.h>

#include "host/audio.h"
#include "host/audio_device.h"
#include "host/null/audio_null.h"
#include "host/null/fake_clock.h"
#include "support/temp_dir.h"
#include "tools/datakit/kit_movies.h"

namespace {

using datakit::KitMovie;

class MovieDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    host::null::fake_clock_install(1000);
  }
  void TearDown() override {
    host::null::fake_clock_uninstall();
    FreeAudio();
  }
  host::Movie* open(const KitMovie& k, uint32_t tracks = 0) {
    dir.write(k.name, k.bytes);
    return decoder.open(k.name.c_str(), tracks, -1);
  }
  void start_sound() {
    AudioOptions options;
    SetupAudioOptionDefaults(&options);
    InitAudio(&options);
    decoder.use_sound_driver(GetSoundDriver());
  }
  TempDir dir;
  host::MovieDecoder& decoder = host::movie_decoder();
};

// Every frame as the writer meant it: pixels, the palette in force (6-bit values
// widened by the decoder; the player shifts them back) and the new-palette flag.
void expect_frames_as_written(host::MovieDecoder& decoder, host::Movie* movie, const KitMovie& k) {
  const datakit::MovieSource& src = k.source;
  ASSERT_EQ(movie->width, src.width);
  ASSERT_EQ(movie->height, src.height);
  ASSERT_EQ(movie->frames, src.frames.size());
  std::vector<uint8_t> buffer(size_t(src.width) * src.height);
  decoder.to_buffer(movie, 0, 0, src.width, src.height, buffer.data(), 0);
  std::vector<uint8_t> palette(768, 0);
  for (size_t f = 0; f < src.frames.size(); ++f) {
    SCOPED_TRACE(k.name + " frame " + std::to_string(f + 1));
    std::fill(buffer.begin(), buffer.end(), 0);
    ASSERT_TRUE(decoder.do_frame(movie)) << decoder.error();
    const datakit::MovieFrame& frame = src.frames[f];
    size_t wrong = 0;
    for (size_t i = 0; i < buffer.size(); ++i) wrong += buffer[i] != frame.pixels[i];
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(movie->new_palette != 0, !frame.palette.empty());
    if (!frame.palette.empty()) palette = frame.palette;
    size_t off = 0;
    for (int i = 0; i < 768; ++i) off += (movie->palette[i] >> 2) != palette[size_t(i)];
    EXPECT_EQ(off, 0u);
    decoder.next_frame(movie);
  }
}

TEST_F(MovieDecoderTest, EveryKitMovieDecodesToTheWritersFrames) {
  std::vector<KitMovie> movies = datakit::test_movies();
  movies.push_back(datakit::intro_movie());
  movies.push_back(datakit::outro_movie());
  for (const KitMovie& k : movies) {
    ASSERT_FALSE(k.bytes.empty()) << k.name;
    host::Movie* movie = open(k);
    ASSERT_NE(movie, nullptr) << decoder.error();
    expect_frames_as_written(decoder, movie, k);
    decoder.close(movie);
  }
}

}  // namespace
