// The kit's movies where the program plays them, through the real decoder on the
// in-memory display and the fake clock: the intro at start-up, the intro as the
// attract mode's second entry, the outro before the statistics. A picture caught
// mid-movie must be one of the movie's own frames.
#include <gtest/gtest.h>

#include <vector>

#include <chrono>
#include <thread>

#include "gui/FRONTEND.h"
#include "host/clock.h"
#include "host/null/display_null.h"
#include "host/null/fake_clock.h"
#include "core/report_error.h"
#include "kernel/startup_fixture.h"
#include "tools/datakit/kit_movies.h"

namespace {

std::vector<std::string> reports;
void keep_report(const char* module, int, const char* message) {
  reports.push_back(std::string(module) + ": " + message);
}

// Every sleep looks at the picture: each new one of the movie's size is kept (the
// loading screen, of the same size, fades in with sleeps of its own).
host::null::Frame caught;
std::vector<host::null::Frame> seen;
uint32_t movie_pictures = 0;
uint32_t clock_now() { return host::null::fake_clock_now(); }
void clock_sleep(uint32_t ms) {
  host::null::fake_clock_advance(ms);
  std::this_thread::sleep_for(std::chrono::microseconds(100));  // the window thread's turn
  const host::null::Frame* f = host::null::display_frame();
  if (f && f->width == 320 && f->height == 200 && f->pixels != caught.pixels) {
    caught = *f;
    seen.push_back(*f);
    ++movie_pictures;
  }
}
const host::ClockOps kWatchingClock{clock_now, clock_sleep};

class FrontendMoviesTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    host::set_clock(&kWatchingClock);
    reports.clear();
    caught = {};
    seen.clear();
    movie_pictures = 0;
    set_error_sink(keep_report);
  }
  void TearDown() override {
    set_error_sink(nullptr);
    if (started_) {
      frontend_set_state(kFrontNone);
      game_end();
    }
    StartupTest::TearDown();
  }
  void start(bool intro) {
    words_ = {dir_.path() + "/gloomhold_xp", "-nosound"};
    if (!intro) words_.push_back("-nointro");
    std::vector<char*> argv;
    for (auto& w : words_) argv.push_back(w.data());
    ASSERT_EQ(game_start(int(argv.size()), argv.data()), kStartReady);
    started_ = true;
  }
  // Pictures caught mid-movie are the movie's frames.
  void expect_movie_shown(const datakit::KitMovie& k) {
    EXPECT_GE(movie_pictures, k.source.frames.size() - 2);
    bool found = false;
    for (const host::null::Frame& picture : seen)
      for (const datakit::MovieFrame& f : k.source.frames) found = found || f.pixels == picture.pixels;
    seen.clear();
    EXPECT_TRUE(found) << k.name;
    for (const std::string& r : reports) EXPECT_EQ(r.find("Smacker error"), std::string::npos) << r;
    for (const std::string& r : reports) EXPECT_NE(r.rfind("Kymovie", 0), 0u) << r;
  }
  bool started_ = false;
};

// One start for all three (a start costs more than the movies): the intro at
// start-up; the outro, then the statistics; the attract mode's credits, then its
// intro, then the main menu again.
TEST_F(FrontendMoviesTest, TheKitsMoviesPlayWhereTheProgramPlaysThem) {
  start(true);
  {
    SCOPED_TRACE("at start-up");
    expect_movie_shown(datakit::intro_movie());
  }
  game.header.flags18 &= uint8_t(~kFirstFrontEndVisit);
  game.header.flags15 |= kBackToMainMenu;  // the main menu
  ASSERT_TRUE(frontend_start());
  frontend_frame();

  movie_pictures = 0;
  seen.clear();
  frontend_set_state(kFrontOutro);
  frontend_frame();
  EXPECT_EQ(frontend_state, kFrontStatistics);
  {
    SCOPED_TRACE("the outro");
    expect_movie_shown(datakit::outro_movie());
  }

  frontend_set_state(kFrontMainMenu);
  frontend_frame();
  attract_position = 0;
  movie_pictures = 0;
  seen.clear();
  host::null::fake_clock_advance(30001);
  frontend_frame();
  EXPECT_EQ(frontend_state, kFrontCredits);
  EXPECT_EQ(movie_pictures, 0u);
  frontend_set_state(kFrontMainMenu);
  frontend_frame();
  host::null::fake_clock_advance(30001);
  frontend_frame();  // into the attract mode
  frontend_frame();  // its movie
  EXPECT_EQ(frontend_state, kFrontMainMenu);
  {
    SCOPED_TRACE("the attract mode");
    expect_movie_shown(datakit::intro_movie());
  }
}

}  // namespace
