/*
 * Formats a network text, cut to 255 characters, for the one installed sink; without a sink
 * nothing is formatted.
 */
#include "network/net_debug.h"

#include <cstdio>

namespace {
NetDebugSink debug_sink = nullptr;
}

void net_debug_print(const char* format, ...) {
  if (debug_sink == nullptr) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  debug_sink(text);
}

void set_net_debug_sink(NetDebugSink sink) { debug_sink = sink; }
