#pragma once

// How a benchmark program tells bench/run.sh which of its figures is compared with which, so
// that the runner can print each figure beside its ratio to the baseline measured in the same
// run (on a shared machine only a ratio from one run means something).
//
// Google Benchmark programs declare pairs at namespace scope:
//
//     QZ_BENCH_BASELINE("ContextLineIntoDltLibrary", "BareDltLog", "lines/s");
//
// Every run whose name starts with the subject (up to a '/' or the end) is compared with the
// run of the baseline that has the same rest of the name ("/threads:4/real_time"). The metric is
// "real_time", "cpu_time" or the name of a counter, or several of them separated by commas; the
// ratio is subject / baseline. A subject may have several baselines (one declaration each). The pairs travel in the context block of the JSON output.
//
// Programs with a main of their own print one line per figure instead, saying which way the
// figure is better (lower unless told):
//
//     qzbench::printFigure("round trip p50, 1 client", 61.2, "us", "bare echo", 55.0);
//     qzbench::printFigure("signals/s, slowest", 19.9, "1/s", "one subscriber", 20.0,
//                          qzbench::Better::HIGHER);

#include <cstdio>
#include <string>

#if __has_include(<benchmark/benchmark.h>)
#include <benchmark/benchmark.h>
#endif

namespace qzbench {

#if __has_include(<benchmark/benchmark.h>)
inline bool declareBaseline(const char* subject, const char* baseline, const char* metric) {
    benchmark::AddCustomContext(std::string("qz.baseline.") + subject + "|" + baseline, metric);
    return true;
}
#endif

// Which way a figure is better: lower, higher, or the nearer its baseline (a ratio of 1).
enum class Better { LOWER, HIGHER, NEAR_BASELINE };

// "QZBENCH<TAB>name<TAB>figure<TAB>unit<TAB>baseline name<TAB>baseline figure<TAB>better", read
// by run.sh; better is "lower", "higher" or "near".
inline void printFigure(const char* name, double figure, const char* unit, const char* baseline,
                        double baselineFigure, Better better = Better::LOWER) {
    const char* way = better == Better::HIGHER ? "higher" : better == Better::LOWER ? "lower" : "near";
    std::printf("QZBENCH\t%s\t%.6g\t%s\t%s\t%.6g\t%s\n", name, figure, unit, baseline, baselineFigure,
                way);
    std::fflush(stdout);
}

}  // namespace qzbench

#define QZ_BENCH_CONCAT_(a, b) a##b
#define QZ_BENCH_CONCAT(a, b) QZ_BENCH_CONCAT_(a, b)
// Subject and baseline are the benchmark names as they appear in the output.
#define QZ_BENCH_BASELINE(subject, baseline, metric)                                   \
    static const bool QZ_BENCH_CONCAT(qzBenchBaseline_, __LINE__) [[maybe_unused]] = \
        ::qzbench::declareBaseline(subject, baseline, metric)
