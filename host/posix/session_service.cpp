// The session service in force, and the stand-in of a program linked without
// host_session: it opens no node and no discovery socket.
#include <arpa/inet.h>

#include "host/posix/back_ends.h"
#include "host/session_service.h"

namespace host {
namespace {

// The handles and results given here are the failure values the ENet version also uses, so a
// caller's ordinary error path covers a program without a network.
SessionNode no_open(SessionAddress, uint32_t, uint32_t) { return kNoNode; }
void no_close(SessionNode) {}
bool no_local_address(SessionNode, SessionAddress*) { return false; }
int32_t no_connect(SessionNode, SessionAddress, uint32_t) { return -1; }
void no_disconnect(SessionNode, uint32_t) {}
bool no_send(SessionNode, uint32_t, const void*, uint32_t, bool) { return false; }
// False means failure, as it does from the ENet version for a missing node; true with an empty
// event would mean only that nothing arrived. The event is cleared first so that no earlier one is
// read again.
bool no_service(SessionNode, uint32_t, SessionEvent* event, void*, uint32_t) {
  *event = {};
  return false;
}
ProbeSocket no_probe_open(SessionAddress, bool) { return kNoProbe; }
void no_probe_close(ProbeSocket) {}
bool no_probe_send(ProbeSocket, const void*, uint32_t, SessionAddress) { return false; }
bool no_probe_receive(ProbeSocket, void*, uint32_t, uint32_t*, SessionAddress*) { return false; }

// Filled by position: the entries must keep the order of the members of SessionServiceOps, the
// same order kEnetOps uses.
constexpr SessionServiceOps kNoOps = {
    no_open,       no_close,      no_local_address, no_connect,     no_disconnect,    no_send,
    no_service,    no_probe_open, no_probe_close,   no_probe_send,  no_probe_receive,
};

const SessionServiceOps* installed = nullptr;

}  // namespace

// host_session's definition wins where it is linked.
__attribute__((weak)) const SessionServiceOps& default_session_service() { return kNoOps; }

// The choice is made afresh at each call, so passing null to set_session_service brings the
// default back. Only the pointer is kept: an installed table must outlive its use.
const SessionServiceOps& session_service() { return installed ? *installed : default_session_service(); }
void set_session_service(const SessionServiceOps* ops) { installed = ops; }

bool parse_session_ipv4(const char* text, uint32_t* out) {
  in_addr a{};
  if (inet_pton(AF_INET, text, &a) != 1) return false;
  *out = ntohl(a.s_addr);
  return true;
}

}  // namespace host
