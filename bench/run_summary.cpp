/*
 * Runs the registered benchmarks and then lets the caller print figures derived from them.
 * RunWithSummary passes a console reporter to the library; as results arrive, the reporter prints
 * them as usual and stores seconds and counters in a RunTimes. When the run ends, Finalize hands
 * that store to the caller's callback, which writes to the same stream as the table.
 */
#include "bench/run_summary.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <utility>
#include <vector>

namespace cs::bench {
namespace {

// "BM_X/200/iterations:600_median" -> "BM_X/200"
std::string BaseName(std::string name) {
  // Cutting at the first match drops all that follows, so "BM_X/200/iterations:600/repeats:5" is
  // already "BM_X/200" here; the second cut serves names that only have repeats.
  if (const size_t at = name.find("/iterations:"); at != std::string::npos) name.erase(at);
  if (const size_t at = name.find("/repeats:"); at != std::string::npos) name.erase(at);
  return name;
}

class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  explicit SummaryReporter(const Summary& summary) : summary_(summary) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      // Mean, deviation and other aggregates share the median's base name and would overwrite it.
      if (aggregate && run.aggregate_name != "median") continue;
      std::map<std::string, double> counters;
      for (const auto& [key, counter] : run.counters)
        counters[key] = counter.value;
      // The multiplier is the number of units in a second: 250 us / 1e6 = 0.00025 s.
      const double seconds =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      times_.Add(BaseName(run.run_name.str()), seconds, std::move(counters), aggregate);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    GetOutputStream() << "\n";
    summary_(times_, GetOutputStream());
    GetOutputStream().flush();
  }

 private:
  const Summary& summary_;
  RunTimes times_;
};

}  // namespace

bool RunTimes::Has(const std::string& name) const {
  return entries_.count(name) != 0;
}

double RunTimes::Seconds(const std::string& name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? 0.0 : it->second.seconds;
}

double RunTimes::Counter(const std::string& name, const std::string& counter) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return 0;
  auto c = it->second.counters.find(counter);
  return c == it->second.counters.end() ? 0.0 : c->second;
}

void RunTimes::Add(const std::string& name, double seconds, std::map<std::string, double> counters,
                   bool isMedian) {
  // A new entry starts with median false, so the first result is stored. Without a median, the
  // last repetition reported stands.
  Entry& e = entries_[name];
  // A median of repetitions outranks the single repetitions it summarises.
  if (e.median && !isMedian) return;
  e = {seconds, std::move(counters), isMedian};
}

int RunWithSummary(int argc, char** argv, const Summary& summary) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv, so whatever remains is unrecognised and
  // ends the program before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter(summary);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace cs::bench
