#pragma once
// A benchmark program's own main with a summary after the table: ratios between benchmarks of
// the same run (engine against reference, 200 enemies against 10), so that every report carries
// its figures against a baseline measured on the same machine at the same moment.
//
//   int main(int argc, char** argv) {
//     return cs::bench::RunWithSummary(argc, argv, [](const cs::bench::RunTimes& t, auto& out) {
//       out << "engine/reference " << t.Seconds("BM_A") / t.Seconds("BM_B") << '\n';
//     });
//   }
//
// - Seconds() is the CPU time of one iteration (the benchmarks are single-threaded, and CPU time
//   holds up better than wall time on a busy machine); with --benchmark_repetitions the median
//   of the repetitions is used. A benchmark that did not run (filtered out, skipped) reads as 0, so
//   the summary checks Has() first.
// - The table is printed by Google Benchmark's console reporter; --benchmark_out still writes
//   the machine-readable file.

#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace cs::bench {

class RunTimes {
 public:
  /// `name` as registered, with its arguments ("BM_ChasingEnemies/200"), without the
  /// "/iterations:N" suffix.
  bool Has(const std::string& name) const;
  /// CPU time per iteration. [Units: s]
  double Seconds(const std::string& name) const;
  /// A user counter of that benchmark, 0 when absent.
  double Counter(const std::string& name, const std::string& counter) const;

  void Add(const std::string& name, double seconds, std::map<std::string, double> counters,
           bool isMedian);

 private:
  struct Entry {
    double seconds = 0;
    std::map<std::string, double> counters;
    bool median = false;
  };
  std::map<std::string, Entry> entries_;
};

using Summary = std::function<void(const RunTimes&, std::ostream&)>;

/// Runs the benchmarks named on the command line, then prints `summary`. Returns the exit status.
int RunWithSummary(int argc, char** argv, const Summary& summary);

}  // namespace cs::bench
