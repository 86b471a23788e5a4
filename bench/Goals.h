// What every benchmark shares: the smoke run CI makes (CORVANTA_BENCH_SMOKE set: small sizes,
// one round, checks that the program finishes, never its times), and for the Google Benchmark
// programs a main that runs the cases in three interleaved rounds and then prints each goal
// with its figure per round. A missed goal is printed, not failed: timings belong to people.
#pragma once
#include <benchmark/benchmark.h>
#include <malloc.h>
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

// What `work` adds to the resident memory at its peak, in MB, done once in a child process:
// the child starts as a copy of this process, so what earlier cases left behind counts for none.
inline double PeakMB(const std::function<void()>& work) {
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t child = fork();
    if (child == 0) {
        // What this process freed but kept goes back first, or the work would reuse it unseen.
        malloc_trim(0);
        long pages = 0, resident = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        const double start = resident * (sysconf(_SC_PAGESIZE) / 1024.0);
        work();
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        const double grown = (use.ru_maxrss - start) / 1024.0;
        if (write(fds[1], &grown, sizeof grown) != sizeof grown) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double grown = 0;
    if (child < 0 || read(fds[0], &grown, sizeof grown) != sizeof grown) grown = 0;
    close(fds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return grown;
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
            PrintGoal(g.text, of, g.limit, g.counter.empty() ? " s" : g.counter.find("MB") != std::string::npos ? " MB" : "");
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
