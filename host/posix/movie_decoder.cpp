// The installed movie decoder. The default one knows no movie format, so every
// open fails and the player returns at once; the caller goes on without the movie.
#include "host/movie.h"

namespace host {
namespace {

class NoMovieDecoder : public MovieDecoder {
 public:
  Movie* open(const char*, uint32_t, int32_t) override { return nullptr; }
  void close(Movie*) override {}
  void do_frame(Movie*) override {}
  void summary(Movie*, MovieSummary* out) override {
    if (out) *out = MovieSummary{};
  }
  void next_frame(Movie*) override {}
  void to_buffer(Movie*, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t*, uint32_t) override {}
  int wait(Movie*) override { return 0; }
  void use_sound_driver(SoundDriver) override {}
};

NoMovieDecoder default_decoder;
MovieDecoder* installed = nullptr;

}  // namespace

MovieDecoder& movie_decoder() { return installed ? *installed : default_decoder; }
void set_movie_decoder(MovieDecoder* decoder) { installed = decoder; }

}  // namespace host
