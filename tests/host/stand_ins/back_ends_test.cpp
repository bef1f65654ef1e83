// A program linked without host_movie and host_session (as this one is) has neither
// FFmpeg nor ENet: the movie decoder and the session service in force refuse to open
// anything and say why, and installing nothing keeps them so.
#include <gtest/gtest.h>

#include <string>

#include "host/movie.h"
#include "host/session_service.h"

namespace {

TEST(HostStandIns, TheMovieDecoderOpensNothingAndSaysItIsNotBuiltIn) {
  host::set_movie_decoder(nullptr);
  host::MovieDecoder& decoder = host::movie_decoder();
  EXPECT_EQ(decoder.open("MOVIES/INTRO.SMK", host::kMovieAllTracks, 0), nullptr);
  EXPECT_EQ(std::string(decoder.error()), "MOVIES/INTRO.SMK: this program is built without the movie decoder");
}

TEST(HostStandIns, TheSessionServiceOpensNoNodeAndNoProbe) {
  host::set_session_service(nullptr);
  const host::SessionServiceOps& service = host::session_service();
  EXPECT_EQ(service.open({0x7F000001, 0}, 4, 4), host::kNoNode);
  EXPECT_EQ(service.probe_open({0x7F000001, 0}, true), host::kNoProbe);
  host::SessionEvent event;
  event.kind = host::SessionEventKind::kPacket;
  EXPECT_FALSE(service.service(host::kNoNode, 0, &event, nullptr, 0));
  EXPECT_EQ(event.kind, host::SessionEventKind::kNothing);
}

}  // namespace
