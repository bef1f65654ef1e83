#include "network/ipx_discovery.h"
#include "network/modem_sp.h"
#include "network/serial_sp.h"
#include "network/session_sp.h"

#include "network/network_services.h"

// One entry per transport, apart, so that each transport's change stays its own.
const NetworkServices kNetworkServices = {
    // The serial cable.
    .serial = GenericSerialInit,

    // The modem.
    .modem = GenericModemInit,

    // The datagram transport.
    .datagram = GenericDatagramInit,

    // The session service.
    .session = SessionServiceInit,

    // The session service's list of services.
    .enumerate_session_services = SessionServiceEnumerate,
};
