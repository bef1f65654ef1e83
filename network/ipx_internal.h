/*
 * Names packet tags as strings whose letters must match the entries in kIPXTags.
 */
#pragma once
// What the datagram transport's source files share: the packet tags.
#include <cstddef>

#include "network/ipx_packets.h"

namespace ipx {

// Five bytes with the terminating zero: copying all five into a header's tag would overwrite the
// first byte of sender.
inline constexpr char kTagQueryHost[] = "HVQH";
inline constexpr char kTagHostInfo[] = "HVHI";
inline constexpr char kTagConnectJoin[] = "HVCJ";
inline constexpr char kTagNewPlayer[] = "HVNP";
inline constexpr char kTagQueryPlayers[] = "HVQP";
inline constexpr char kTagHostPlayers[] = "HVHP";
inline constexpr char kTagSessionAdd[] = "HVSA";
inline constexpr char kTagSessionDelete[] = "HVSD";
inline constexpr char kTagSessionAck[] = "HVSK";
// Carries no application GUID; the message starts at byte 12 instead.
inline constexpr char kTagData[] = "HVDG";
inline constexpr char kTagDataPlain[] = "HVDN";
inline constexpr char kTagDataAck[] = "HVDA";

}  // namespace ipx
