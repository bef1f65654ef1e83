// Which row writer runs: the widest the dispatch allows, unless a test chose another.
#include "rooms/reveal_rows.h"

#include "host/instruction_sets.h"
#include "rooms/reveal_rows_avx2.h"
#include "rooms/reveal_rows_avx512.h"

namespace {

// Settles which writer puts seen slabs on the map and enters it. The writer asked for sits in one
// variable, and each choice steps down from it until the dispatch allows one;
// dispatch_reveal_writer also notes that choice.
host::InstructionSet needs(RevealWriter writer) {
  if (writer == RevealWriter::avx512) return host::InstructionSet::avx512_vbmi;
  return writer == RevealWriter::avx2 ? host::InstructionSet::avx2 : host::InstructionSet::baseline;
}

RevealWriter writer_asked = RevealWriter::avx512;

host::DispatchRecord reveal_record{"reveal rows"};

}  // namespace

bool reveal_writer_runs(RevealWriter writer) { return host::dispatch_allows(needs(writer)); }

RevealWriter reveal_writer() {
  // The step down relies on the order of the enum: with avx512 asked for and only AVX2 allowed, 2
  // becomes 1 and the loop ends there.
  RevealWriter writer = writer_asked;
  while (!reveal_writer_runs(writer)) writer = RevealWriter(int(writer) - 1);  // plain always runs
  return writer;
}

void use_reveal_writer(RevealWriter writer) { writer_asked = writer; }

RevealWriter dispatch_reveal_writer() {
  const RevealWriter writer = reveal_writer();
  reveal_record.note(needs(writer));
  return writer;
}

void write_seen_rows(const RevealRows& rows, RevealedSlabs& index, SlabRowBits& untag) {
  if (reveal_writer() == RevealWriter::avx512) write_seen_rows_avx512(rows, index, untag);
  else write_seen_rows_avx2(rows, index, untag);
}
