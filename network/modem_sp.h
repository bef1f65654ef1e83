#pragma once
// The transport for two players over dial-up modems: the serial transport's frames,
// with the link made and broken by AT commands. The host sets its modem to answer;
// the joining player dials. Every failure leaves its reason in the options record.
#include <cstdint>

#include "network/serial_sp.h"

// Given by the front end to KyNetwork_Create and KyNetwork_Join on modem links.
struct ModemOptions {
  int32_t responseWaitSeconds;  // 0: the handler's 10 s
  int32_t dialWaitSeconds;      // 0: the handler's 40 s
  char lastResponse[kModemLineChars];
  char phoneNumber[kModemLineChars];
  int32_t resultCode;  // 1..7 a response, -1 none, -2 connected but the join failed, -7 aborted
  ModemAbortCheck initAbort;
  ModemAbortCheck dialAbort;
};

enum ModemResult : int32_t {
  kModemOk = 1,
  kModemConnect = 2,
  kModemRing = 3,
  kModemBusy = 4,
  kModemError = 5,
  kModemNoCarrier = 6,
  kModemNoDialTone = 7,
  kModemNoResponse = -1,
  kModemJoinFailed = -2,
  kModemAborted = -7,
};

class ModemSP : public SerialSP {
 public:
  using SerialSP::SerialSP;
  ~ModemSP() override;

  int Start(const char* session_name, const char* player_name, uint32_t max_players, void* options) override;
  int Start(const ServiceProviderSession* session, const char* player_name, void* options) override;
  int Stop() override;
  int Release() override;

 private:
  void ApplyOptions(const ModemOptions* options);
  // Raises the lines and initialises the modem: true on OK, else the reason is stored.
  bool InitModem(ModemOptions* options);
  void StoreResponse(ModemOptions* options, int32_t code);
};

int GenericModemInit(const uint8_t* application_guid, const uint8_t* service_guid, void* link_settings);

int GenericModemInit(const uint8_t* application_guid, const uint8_t* service_guid, void* link_settings);
