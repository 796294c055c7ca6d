// game_bench's main: after the table, the busy stage's frame against the same work done by hand
// on Bullet, Detour and GLM (reference_busy_stage.cpp), both measured in this run.

#include <iomanip>

#include "bench/run_summary.h"

int main(int argc, char** argv) {
  return cs::bench::RunWithSummary(argc, argv, [](const cs::bench::RunTimes& t, std::ostream& out) {
    const char* engine = "BM_FrameBusyStage";
    const char* reference = "BM_ReferenceBusyStage";
    if (!t.Has(engine) || !t.Has(reference)) {
      out << "busy stage engine/reference: needs both " << engine << " and " << reference << '\n';
      return;
    }
    out << "busy stage frame, engine/reference: " << std::fixed << std::setprecision(2)
        << t.Seconds(engine) / t.Seconds(reference) << " (" << std::setprecision(1)
        << t.Seconds(engine) * 1e6 << " us / " << t.Seconds(reference) * 1e6 << " us)\n";
  });
}
