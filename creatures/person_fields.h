#pragma once
// Every field of the creature control record (core/records/person.h) as a row: where it
// lies, how wide it is, whether it is signed, which subsystem owns its meaning, and
// when it is valid. Shared stretches hold fields that are never valid at once: ones
// valid only in disjoint sets of states, or only for creatures of different roles.
#include <cstdint>

enum class PersonValidity : uint8_t {
  kAlways,        // valid for every creature at every time
  kRole,          // valid for creatures of one role (`when` names it)
  kStates,        // valid only in the states listed in `when`
  kStatesExcept,  // valid in every state but those listed in `when`
};

struct PersonField {
  const char* name;
  uint16_t offset;
  uint16_t width;  // bytes
  bool is_signed;
  const char* owner;
  PersonValidity validity;
  const char* when;  // a role name, or state numbers separated by commas
};

extern const PersonField kPersonFields[];
extern const int kPersonFieldCount;
