// What every benchmark shares: the smoke run CI makes (CORVANTA_BENCH_SMOKE set: small sizes,
// one round, checks that the program finishes, never its times), and for the Google Benchmark
// programs a main that runs the cases in three interleaved rounds and then prints each goal
// with its figure per round. A missed goal is printed, not failed: timings belong to people.
#pragma once
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline bool Smoke() {
    const char* v = std::getenv("CORVANTA_BENCH_SMOKE");
    return v && *v && std::string(v) != "0";
}

// `normal` for a measuring run, `smoke` for CI's.
inline int Size(int normal, int smoke) { return Smoke() ? smoke : normal; }

// The peak resident memory in MB of a child process that does `work` once: the input is already
// there (shared with this process), so two readers of the same text compare fairly.
inline double PeakMB(const std::function<void()>& work) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage use{};
    if (child < 0 || wait4(child, &status, 0, &use) != child) return 0;
    return use.ru_maxrss / 1024.0;
}

// One goal: the case's seconds per iteration (or one of its counters), divided by another
// case's when `per` names one, at most `limit`.
struct Goal {
    std::string text;     // the goal as people say it
    std::string of;       // case name, with its argument: "BM_Read32MB/0"
    std::string per;      // empty: an absolute figure
    std::string counter;  // empty: real time in seconds
    double limit = 0;     // 0: a figure shown for comparison, with no limit
};

// Prints a goal's figures, one per round, and whether every round met it.
inline void PrintGoal(const std::string& text, const std::vector<double>& figures, double limit, const char* unit) {
    std::printf("Goal: %s\n  rounds:", text.c_str());
    bool met = !figures.empty();
    for (double f : figures) {
        std::printf(" %.3f%s", f, unit);
        met = met && f <= limit;
    }
    if (limit <= 0) std::printf("  (figure only)\n");
    else std::printf("  (limit %.3f%s) -> %s\n", limit, unit, figures.empty() ? "not measured" : met ? "met" : "NOT met");
}

// Keeps each case's figures per round as the console prints them.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        std::map<std::string, double> byName;  // "" -> seconds per iteration; else counters
    };
    std::map<std::string, std::vector<Figures>> runs;  // case -> rounds in order

    void ReportRuns(const std::vector<Run>& report) override {
        ConsoleReporter::ReportRuns(report);
        for (const Run& r : report) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            Figures f;
            f.byName[""] = r.real_accumulated_time / static_cast<double>(r.iterations);
            for (const auto& [counter, value] : r.counters) f.byName[counter] = value.value;
            runs[name].push_back(f);
        }
    }

    std::vector<double> Values(const std::string& name, const std::string& counter) const {
        std::vector<double> out;
        auto it = runs.find(name);
        if (it == runs.end()) return out;
        for (const Figures& f : it->second) {
            auto v = f.byName.find(counter);
            out.push_back(v == f.byName.end() ? 0 : v->second);
        }
        return out;
    }
};

// The main of a Google Benchmark program: three rounds with the cases interleaved at random
// (one short round in the smoke run), then the goals.
inline int RunWithGoals(int argc, char** argv, const std::vector<Goal>& goals) {
    std::vector<std::string> extra;
    if (Smoke()) {
        extra = {"--benchmark_min_time=0.001", "--benchmark_repetitions=1"};
    } else {
        extra = {"--benchmark_repetitions=3", "--benchmark_enable_random_interleaving=true",
                 "--benchmark_report_aggregates_only=false"};
    }
    std::vector<char*> args(argv, argv + argc);
    for (std::string& e : extra) args.push_back(e.data());
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Goal& g : goals) {
        std::vector<double> of = reporter.Values(g.of, g.counter);
        if (g.per.empty()) {
            PrintGoal(g.text, of, g.limit, g.counter.empty() ? " s" : "");
            continue;
        }
        std::vector<double> per = reporter.Values(g.per, g.counter);
        std::vector<double> ratio;
        for (size_t k = 0; k < of.size() && k < per.size(); ++k) ratio.push_back(per[k] > 0 ? of[k] / per[k] : 0);
        PrintGoal(g.text, ratio, g.limit, "x");
    }
    return 0;
}

}  // namespace bench
