// Which row writer runs: the widest this processor has, unless a test chose another.
#include "rooms/reveal_rows_avx2.h"
#include "rooms/reveal_rows_avx512.h"

#include "rooms/reveal_rows.h"

namespace {

bool processor_has(RevealWriter writer) {
  __builtin_cpu_init();
  switch (writer) {
    case RevealWriter::plain: return true;
    case RevealWriter::avx2: return __builtin_cpu_supports("avx2");
    case RevealWriter::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi");
  }
  return false;
}

RevealWriter& writer_in_use() {
  static RevealWriter writer = processor_has(RevealWriter::avx512) ? RevealWriter::avx512
                               : processor_has(RevealWriter::avx2) ? RevealWriter::avx2
                                                                   : RevealWriter::plain;
  return writer;
}

}  // namespace

bool reveal_writer_runs(RevealWriter writer) { return processor_has(writer); }
RevealWriter reveal_writer() { return writer_in_use(); }
void use_reveal_writer(RevealWriter writer) {
  if (reveal_writer_runs(writer)) writer_in_use() = writer;
}

void write_seen_rows(const RevealRows& rows, RevealedSlabs& index, SlabRowBits& untag) {
  if (writer_in_use() == RevealWriter::avx512) write_seen_rows_avx512(rows, index, untag);
  else write_seen_rows_avx2(rows, index, untag);
}
