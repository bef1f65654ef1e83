// The network settings file's reading: a record it accepts has every text field
// terminated, its port inside the offered list and its speed inside the whole list (ISDN,
// never offered, is kept), or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "gui/network_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NetworkSettings s;
  if (!parse_network_settings(data, int64_t(size), s)) {
    if (size == sizeof s) std::abort();
    return 0;
  }
  for (const char* field : {s.modem_init, s.dial_prefix, s.hang_up, s.answer, s.phone, s.player_name})
    if (std::memchr(field, 0, 20) == nullptr) std::abort();
  if ((s.port >= kSerialPorts && s.port != kNoSetting) || (s.speed >= kSerialSpeedCount && s.speed != kNoSetting))
    std::abort();
  return 0;
}
