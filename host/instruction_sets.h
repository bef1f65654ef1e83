#pragma once
// The one place that decides which instruction sets beyond x86-64's own (SSE2) the routines
// compiled for wider sets may use: those this processor has, up to a ceiling that a test
// switch can lower to AVX2 or to the plainest, so that a machine with the wide sets also
// runs what a machine with fewer runs. Every family of such routines dispatches through
// dispatch_allows() and notes the set it ran in a DispatchRecord, which a benchmark prints.
// Header only: every floor and every host library may use it without a link of its own.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The sanitized builds (the asan and fuzz presets) check each call of a wide entry point.
#if GH_SANITIZED
#define GH_CHECK_DISPATCH 1
#endif

namespace host {

// Each set includes the ones before it (every processor with AVX-512 VBMI has AVX2).
enum class InstructionSet : uint8_t {
  baseline,     // x86-64: SSE2; every processor runs it, so it needs no check
  avx2,
  avx512_vbmi,  // AVX-512 F, BW and VBMI: 64-byte registers and byte permutes
};

inline const char* instruction_set_name(InstructionSet set) {
  switch (set) {
    case InstructionSet::baseline: return "x86-64";
    case InstructionSet::avx2: return "AVX2";
    case InstructionSet::avx512_vbmi: return "AVX-512 VBMI";
  }
  return "?";
}

// The widest set this processor runs (the operating system saving its registers included).
inline InstructionSet processor_instruction_set() {
  static const InstructionSet widest = [] {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
      return InstructionSet::avx512_vbmi;
    if (__builtin_cpu_supports("avx2")) return InstructionSet::avx2;
#endif
    return InstructionSet::baseline;
  }();
  return widest;
}

namespace instruction_set_detail {
inline InstructionSet ceiling = InstructionSet::avx512_vbmi;  // constant-initialised
}

// The widest set the dispatch may choose from now on (a test switch: see docs/ci.md).
// Families read it at each dispatch, so a hold set at any time takes effect at once.
inline void hold_dispatch_to(InstructionSet widest) { instruction_set_detail::ceiling = widest; }

// Whether a routine compiled for the set may run: the processor has it and no hold is below it.
inline bool dispatch_allows(InstructionSet set) {
  return set <= instruction_set_detail::ceiling && set <= processor_instruction_set();
}

inline InstructionSet dispatch_widest() {
  const InstructionSet processor = processor_instruction_set();
  return instruction_set_detail::ceiling < processor ? instruction_set_detail::ceiling : processor;
}

// The first thing each entry point compiled for a wider set does, from code compiled for
// the baseline: a plain wrapper around the wide body, never the wide function itself, whose
// prologue may already use the wide registers (under ASan it does). In the sanitized build a
// call the dispatch does not allow stops the program, naming the routine: with the dispatch
// held to the plainest set, a call that bypasses the dispatch fails on any machine.
inline void check_dispatch_allows(InstructionSet set, const char* routine) {
#if defined(GH_CHECK_DISPATCH)
  if (dispatch_allows(set)) return;
  std::fprintf(stderr, "%s needs %s, which the dispatch does not allow now (it allows %s): a call that bypasses the dispatch\n",
               routine, instruction_set_name(set), instruction_set_name(dispatch_widest()));
  std::abort();
#else
  (void)set;
  (void)routine;
#endif
}

// One per family of dispatched routines, at namespace scope: the sets its dispatch ran.
class DispatchRecord {
 public:
  explicit DispatchRecord(const char* name) : name_(name), next_(first()) { first() = this; }
  DispatchRecord(const DispatchRecord&) = delete;
  DispatchRecord& operator=(const DispatchRecord&) = delete;

  // Called where the family dispatches; costs a read once the set is noted.
  void note(InstructionSet set) {
    const uint8_t bit = uint8_t(1u << int(set));
    if (!(ran_.load(std::memory_order_relaxed) & bit)) ran_.fetch_or(bit, std::memory_order_relaxed);
  }
  bool ran(InstructionSet set) const { return ran_.load(std::memory_order_relaxed) & (1u << int(set)); }
  const char* name() const { return name_; }
  const DispatchRecord* next() const { return next_; }

  // Every family linked into the program, the last registered first.
  static const DispatchRecord* all() { return first(); }

 private:
  static DispatchRecord*& first() {
    static DispatchRecord* head = nullptr;
    return head;
  }
  const char* name_;
  DispatchRecord* next_;
  std::atomic<uint8_t> ran_{0};
};

// One line: what the processor has, what the dispatch allows, and each family linked into
// the program with the sets its dispatch ran.
inline void print_dispatch_record(std::FILE* out) {
  std::string line = std::string("instruction sets: the processor has ") + instruction_set_name(processor_instruction_set()) +
                     ", the dispatch allows " + instruction_set_name(dispatch_widest());
  for (const DispatchRecord* r = DispatchRecord::all(); r; r = r->next()) {
    std::string sets;
    for (InstructionSet set : {InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512_vbmi})
      if (r->ran(set)) sets += (sets.empty() ? "" : " and ") + std::string(instruction_set_name(set));
    line += std::string("; ") + r->name() + " ran " + (sets.empty() ? "nothing" : sets);
  }
  std::fprintf(out, "%s\n", line.c_str());
}

}  // namespace host
