// What every benchmark shares: the smoke run CI makes (CORVANTA_BENCH_SMOKE set: small sizes,
// one round, checks that the program finishes, never its times), and for the Google Benchmark
// programs a main that runs the cases in three rounds and then prints each goal with its figure
// per round. A missed goal is printed, not failed: timings belong to people.
#pragma once
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/db/RowArena.h"

namespace bench {

inline bool Smoke() {
    const char* v = std::getenv("CORVANTA_BENCH_SMOKE");
    return v && *v && std::string(v) != "0";
}

// This machine's CPUs do not all run at one speed: a process moved between two of them in the
// middle of a pair compares the CPUs, not the cases. A measuring run's own thread stays on the
// CPU it started on, unless it was already given its CPUs (taskset). The thread that hands
// large results' memory back starts before, with every CPU: on a desk's machine it runs beside
// the screen, not in its turns.
inline void StayOnThisCpu() {
    if (Smoke()) return;
    db::StartBackgroundRelease();
    cpu_set_t given;
    CPU_ZERO(&given);
    if (sched_getaffinity(0, sizeof given, &given) != 0 || CPU_COUNT(&given) < sysconf(_SC_NPROCESSORS_ONLN)) return;
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) std::printf("Measured on CPU %d alone (both cases of every pair on it)\n", cpu);
}

// The middle one of a few figures (of an even count, the mean of the middle two).
inline double Middle(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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

// Keeps each case's last figures as the console prints them; the machine's context once.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        std::map<std::string, double> byName;  // "" -> seconds per iteration; else counters
    };
    std::map<std::string, Figures> last;  // case -> its latest run

    bool ReportContext(const Context& context) override {
        if (contextShown_) return true;
        contextShown_ = true;
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& report) override {
        ConsoleReporter::ReportRuns(report);
        for (const Run& r : report) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            Figures f;
            f.byName[""] = r.real_accumulated_time / static_cast<double>(r.iterations);
            for (const auto& [counter, value] : r.counters) f.byName[counter] = value.value;
            last[name] = f;
        }
    }

    double Value(const std::string& name, const std::string& counter) const {
        auto it = last.find(name);
        if (it == last.end()) return 0;
        auto v = it->second.byName.find(counter);
        return v == it->second.byName.end() ? 0 : v->second;
    }

private:
    bool contextShown_ = false;
};

// A filter that matches one case and nothing else, whatever the library adds to its name
// ("/iterations:2", "/real_time").
inline std::string ExactFilter(const std::string& name) {
    std::string out = "^";
    for (char c : name) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out + "(/|$)";
}

inline bool HasFilterArgument(int argc, char** argv) {
    for (int k = 1; k < argc; ++k)
        if (std::string(argv[k]).rfind("--benchmark_filter", 0) == 0) return true;
    return false;
}

// The main of a Google Benchmark program: three rounds (one short round in the smoke run), then
// the goals with each round's figure. A goal that divides one case by another takes both from
// runs made back to back in the same round, so a slow moment of the machine weighs on both
// sides of its ratio; the pair's order turns every time, so neither side always runs first. A
// round runs such a pair three times over and takes the middle of the three ratios: a CPU slowed
// for a moment under one side's run alone says nothing about the cases.
// Cases no goal names run once per round after the goals' cases. A filter given on the command
// line runs just those cases, three times each, interleaved.
inline int RunWithGoals(int argc, char** argv, const std::vector<Goal>& goals) {
    StayOnThisCpu();
    const bool ownFilter = HasFilterArgument(argc, argv);
    std::vector<std::string> extra;
    if (Smoke()) extra = {"--benchmark_min_time=0.001", "--benchmark_repetitions=1"};
    else if (ownFilter) extra = {"--benchmark_repetitions=3", "--benchmark_enable_random_interleaving=true"};
    std::vector<char*> args(argv, argv + argc);
    for (std::string& e : extra) args.push_back(e.data());
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    GoalReporter reporter;
    const int rounds = Smoke() || ownFilter ? 1 : 3;
    const int turns = Smoke() || ownFilter ? 1 : 3;
    std::vector<std::vector<double>> figures(goals.size());
    for (int round = 0; round < rounds; ++round) {
        std::map<std::string, bool> ranThisRound;
        std::map<std::string, std::vector<double>> turnRatios;  // "of/per" -> each turn's ratio
        auto run = [&](const std::string& name) {
            if (ranThisRound[name]) return;
            benchmark::RunSpecifiedBenchmarks(&reporter, ExactFilter(name));
            ranThisRound[name] = true;
        };
        if (ownFilter) benchmark::RunSpecifiedBenchmarks(&reporter);
        for (size_t g = 0; g < goals.size() && !ownFilter; ++g) {
            const Goal& goal = goals[g];
            if (goal.per.empty()) {
                run(goal.of);
                continue;
            }
            // A pair already run this round for an earlier goal keeps those runs.
            if (!ranThisRound[goal.of] || !ranThisRound[goal.per]) {
                std::vector<double>& ratios = turnRatios[goal.of + "/" + goal.per];
                ratios.clear();
                for (int turn = 0; turn < turns; ++turn) {
                    ranThisRound[goal.of] = ranThisRound[goal.per] = false;
                    if ((round * turns + turn) % 2 == 0) {
                        run(goal.of);
                        run(goal.per);
                    } else {
                        run(goal.per);
                        run(goal.of);
                    }
                    const double per = reporter.Value(goal.per, "");
                    ratios.push_back(per > 0 ? reporter.Value(goal.of, "") / per : 0);
                }
            }
        }
        if (!ownFilter && !goals.empty()) {
            std::string others = "-";
            for (const auto& [name, ran] : ranThisRound) others += (others.size() > 1 ? "|" : "") + ExactFilter(name);
            // The library complains on stderr when no other case is left; that is no news here.
            std::fflush(stderr);
            const int savedErr = dup(2);
            if (FILE* devnull = std::fopen("/dev/null", "w")) {
                dup2(fileno(devnull), 2);
                std::fclose(devnull);
            }
            benchmark::RunSpecifiedBenchmarks(&reporter, others);
            std::fflush(stderr);
            if (savedErr >= 0) {
                dup2(savedErr, 2);
                close(savedErr);
            }
        }
        for (size_t g = 0; g < goals.size(); ++g) {
            const Goal& goal = goals[g];
            const double of = reporter.Value(goal.of, goal.counter);
            if (goal.per.empty()) {
                figures[g].push_back(of);
                continue;
            }
            if (goal.counter.empty()) {
                figures[g].push_back(Middle(turnRatios[goal.of + "/" + goal.per]));
                continue;
            }
            const double per = reporter.Value(goal.per, goal.counter);
            figures[g].push_back(per > 0 ? of / per : 0);
        }
    }
    benchmark::Shutdown();
    for (size_t g = 0; g < goals.size(); ++g) {
        const Goal& goal = goals[g];
        const char* unit = !goal.per.empty() ? "x" : goal.counter.empty() ? " s" : goal.counter.find("MB") != std::string::npos ? " MB" : "";
        PrintGoal(goal.text, figures[g], goal.limit, unit);
    }
    return 0;
}

}  // namespace bench
