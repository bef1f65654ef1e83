#pragma once
// The network's debug print: every warning and trace text of the network goes
// here and, as the game ships, nowhere further. Tests install a sink to read them.
#include <cstdarg>

void net_debug_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

using NetDebugSink = void (*)(const char* text);
void set_net_debug_sink(NetDebugSink sink);  // null: texts go nowhere
