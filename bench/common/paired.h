#pragma once

// Paired measurement: the program's step and its anchor run alternately in the same benchmark run, each
// round in the other order, so that a busy machine slows both alike. The figure is the ratio of their
// medians; every benchmark prints its ratios again, with their targets, at the end of the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Paired {

// Seconds that `step` took.
inline double Timed(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Ratio {
    std::string what;
    double value;
    double target; // 0: shown, no target
    std::string unit; // "x" for a ratio of times
};

inline std::vector<Ratio>& Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

inline void Record(const std::string& what, double value, double target, const std::string& unit = "x")
{
    for (Ratio& r : Ratios()) {
        if (r.what == what) {
            r.value = value;
            r.target = target;
            r.unit = unit;
            return;
        }
    }
    Ratios().push_back({what, value, target, unit});
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each callable does one run and returns the seconds it measured (use Timed for plain steps). The
// benchmark should use UseManualTime() and a fixed number of iterations.
inline void Run(benchmark::State& state, const std::string& what, double target, const std::function<double()>& program,
    const std::function<double()>& anchor)
{
    std::vector<double> p;
    std::vector<double> a;
    bool programFirst = true;
    for (auto _ : state) {
        double tp = 0;
        double ta = 0;
        if (programFirst) {
            tp = program();
            ta = anchor();
        } else {
            ta = anchor();
            tp = program();
        }
        programFirst = !programFirst;
        p.push_back(tp);
        a.push_back(ta);
        state.SetIterationTime(tp);
    }
    const double mp = Median(p);
    const double ma = Median(a);
    const double ratio = ma > 0 ? mp / ma : 0;
    state.counters["program_ms"] = mp * 1e3;
    state.counters["anchor_ms"] = ma * 1e3;
    state.counters["ratio"] = ratio;
    // Google Benchmark's line for the run names the anchor too: what follows " / " in `what`.
    const std::size_t slash = what.rfind(" / ");
    if (slash != std::string::npos)
        state.SetLabel("anchor: " + what.substr(slash + 3));
    Record(what, ratio, target);
}

// The program's own time of the last Run, for figures shown as time rather than as a ratio.
inline void RecordProgramMillis(benchmark::State& state, const std::string& what)
{
    Record(what, state.counters["program_ms"], 0, " ms");
}

// The figures of the run, one line each: "ratio <what>: <value> (target <= t)".
// Runs the benchmarks the command line asks for; 1 for an argument Google Benchmark does not know.
inline int RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline void PrintSummary()
{
    if (Ratios().empty())
        return;
    std::printf("\n");
    for (const Ratio& r : Ratios()) {
        if (r.target > 0)
            std::printf("ratio %s: %.2f%s (target <= %.2f%s) %s\n", r.what.c_str(), r.value, r.unit.c_str(), r.target,
                r.unit.c_str(), r.value <= r.target ? "within" : "OVER");
        else
            std::printf("ratio %s: %.2f%s\n", r.what.c_str(), r.value, r.unit.c_str());
    }
    std::fflush(stdout);
}

} // namespace Paired
