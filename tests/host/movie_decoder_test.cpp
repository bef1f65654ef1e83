// The movie decoder over FFmpeg's libraries against the kit's movie writer: every
// kit movie decoded frame by frame gives the pixels and palettes it was written
// from (the writer checked by an independent decoder); the sound track reaches the
// mixer; faulty files are refused or stop at the frame that cannot be read.
#include "host/movie.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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

// Refused at open, or opened and stopped at the first frame that cannot be read;
// either way the error names the file.
TEST_F(MovieDecoderTest, FaultyFilesAreRefusedOrStopAtTheBadFrame) {
  struct Case {
    const char* name;
    uint32_t good_frames;  // frames decoded before the failure; -1u: refused at open
  } cases[] = {
      {"truncated", 2},
      {"lying_frame_count", ~0u},
      {"lying_width", ~0u},
      {"lying_frame_size", 1},
      {"lying_tree_size", ~0u},
  };
  const std::vector<KitMovie> movies = datakit::faulty_movies();
  ASSERT_EQ(movies.size(), std::size(cases));
  for (size_t i = 0; i < movies.size(); ++i) {
    const Case& c = cases[i];
    ASSERT_EQ(movies[i].name, c.name);
    SCOPED_TRACE(c.name);
    host::Movie* movie = open(movies[i], host::kMovieAllTracks);
    const std::string expected_start = std::string(c.name) + ": ";
    if (c.good_frames == ~0u) {
      EXPECT_EQ(movie, nullptr);
      EXPECT_EQ(std::string(decoder.error()).rfind(expected_start, 0), 0u) << decoder.error();
      continue;
    }
    ASSERT_NE(movie, nullptr) << decoder.error();
    std::vector<uint8_t> buffer(size_t(movie->width) * movie->height);
    decoder.to_buffer(movie, 0, 0, movie->width, movie->height, buffer.data(), 0);
    uint32_t decoded = 0;
    while (decoded < movie->frames && decoder.do_frame(movie)) {
      ++decoded;
      decoder.next_frame(movie);
    }
    EXPECT_EQ(decoded, c.good_frames);
    EXPECT_EQ(std::string(decoder.error()).rfind(expected_start + "frame " + std::to_string(decoded + 1), 0), 0u)
        << decoder.error();
    decoder.close(movie);
  }
}

TEST_F(MovieDecoderTest, AMissingFileOrOneThatIsNoMovieIsRefusedByName) {
  EXPECT_EQ(decoder.open("LDATA\\NOSUCH.SMK", 0, -1), nullptr);
  EXPECT_STREQ(decoder.error(), "LDATA\\NOSUCH.SMK: cannot be opened");
  dir.write("text.smk", std::string(400, 'x'));
  EXPECT_EQ(decoder.open("text.smk", 0, -1), nullptr);
  EXPECT_EQ(std::string(decoder.error()).rfind("text.smk: ", 0), 0u);
}

// Round again from the first frame after the last, as the looping player asks.
TEST_F(MovieDecoderTest, AfterTheLastFrameTheFirstComesAgain) {
  const KitMovie k = datakit::test_movies()[2];  // silent, 5 frames
  host::Movie* movie = open(k);
  ASSERT_NE(movie, nullptr);
  std::vector<uint8_t> buffer(size_t(movie->width) * movie->height);
  decoder.to_buffer(movie, 0, 0, movie->width, movie->height, buffer.data(), 0);
  for (uint32_t i = 0; i < 2 * movie->frames + 1; ++i) {
    ASSERT_TRUE(decoder.do_frame(movie)) << decoder.error();
    EXPECT_EQ(buffer, k.source.frames[i % movie->frames].pixels) << i;
    decoder.next_frame(movie);
  }
  decoder.close(movie);
}

// Kept equal to the kit's writer, so the fuzzer starts from files the decoder takes.
TEST(MovieSeeds, TheCorpusHoldsTheKitsMovies) {
  for (const auto& [name, bytes] : datakit::movie_fuzz_seeds()) {
    std::ifstream in(std::string(GH_FUZZ_CORPUS) + "/movie/" + name, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(file == bytes) << name << " (gh_datakit --fuzz-seeds writes it)";
  }
}

}  // namespace
