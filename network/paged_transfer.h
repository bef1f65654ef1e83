#pragma once
// Paged transfer of one large block between two players: the receiver asks for up to
// window + 1 pages at a time (CTS), the sender sends them (DATA), the receiver confirms
// the whole (END) or gives up (ABORT). Every command is a type-7 message.
#include <cstdint>

// Paged transfer of one block to or from the player in `slot`.
// Send: 0 when the receiver confirmed, else -1 (size at least 1).
// Receive: the size received; 0 on a refusal or time-out; -1 without a provider.
int KyNetwork_Send(uint32_t slot, const void* data, uint32_t size);
int32_t KyNetwork_Receive(uint32_t slot, void* buffer, uint32_t capacity);

void* UnidirectionalMsgCallback(uint32_t sender, uint32_t length, void* user);
