#pragma once
// The AVX-512 writer of the seen rows: 64 bytes of a map row a pass. Compiled for
// every processor through target attributes; called only where the dispatch allows it
// (host/instruction_sets.h), which the sanitized build checks.
#include "rooms/reveal_rows.h"
#include "world/revealed_slabs.h"

void write_seen_rows_avx512(const RevealRows& rows, RevealedSlabs& index, SlabRowBits& untag);
