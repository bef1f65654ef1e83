#pragma once
// The movie decoder and the session service carry large libraries (FFmpeg, ENet), so
// each lives in a host library of its own that only the programs playing movies or
// offering sessions link: host_movie and host_session. Those define the defaults
// below; a program without them gets the stand-ins of host/posix/movie.cpp and
// host/posix/session_service.cpp, which refuse to open anything and say why.
#include "host/movie.h"
#include "host/session_service.h"

namespace host {

MovieDecoder& default_movie_decoder();
const SessionServiceOps& default_session_service();

}  // namespace host
