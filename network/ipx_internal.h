#pragma once
// What the datagram transport's source files share: the tags and a bounded name copy.
#include <cstddef>

#include "network/ipx_packets.h"

namespace ipx {

inline constexpr char kTagQueryHost[] = "HVQH";
inline constexpr char kTagHostInfo[] = "HVHI";
inline constexpr char kTagConnectJoin[] = "HVCJ";
inline constexpr char kTagNewPlayer[] = "HVNP";
inline constexpr char kTagQueryPlayers[] = "HVQP";
inline constexpr char kTagHostPlayers[] = "HVHP";
inline constexpr char kTagSessionAdd[] = "HVSA";
inline constexpr char kTagSessionDelete[] = "HVSD";
inline constexpr char kTagSessionAck[] = "HVSK";
inline constexpr char kTagData[] = "HVDG";
inline constexpr char kTagDataPlain[] = "HVDN";
inline constexpr char kTagDataAck[] = "HVDA";

// Copies at most `room` bytes of `in` (stopping at its NUL), cut to 31 characters and
// terminated; the rest of `out` is cleared.
void copy_name(char out[kIPXNameBytes], const char* in, size_t room);

}  // namespace ipx
