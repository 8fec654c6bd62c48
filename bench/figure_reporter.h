#pragma once
// The console table, keeping each benchmark's time per iteration and counters
// (the median when runs repeat) so the ratios the targets speak of can be
// printed after it, from the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class FigureReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double wallSeconds = 0;
        double cpuSeconds = 0;
        std::map<std::string, double> counters;
        bool median = false;
    };

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            Figures& f = figures_[nameOf(run)];
            if (f.median && !median)
                continue;
            const double n = static_cast<double>(run.iterations);
            f = Figures{run.real_accumulated_time / n, run.cpu_accumulated_time / n, {}, median};
            for (const auto& [key, counter] : run.counters)
                f.counters[key] = counter.value;
        }
    }

protected:
    // "BM_Name/args", as the ratio lines name a benchmark.
    static std::string nameOf(const Run& run)
    {
        const std::string& args = run.run_name.args;
        return run.run_name.function_name + (args.empty() ? "" : "/" + args);
    }
    const Figures* find(const std::string& name) const
    {
        const auto it = figures_.find(name);
        return it == figures_.end() ? nullptr : &it->second;
    }
    // One ratio line, `ours / reference`, with both values; nothing when either is missing.
    static void printRatio(int width, const std::string& what, double ours, double reference,
                           double scale, const char* unit, int decimals)
    {
        if (ours <= 0 || reference <= 0)
            return;
        std::printf("  %-*s %6.2fx  (%.*f %s / %.*f %s)\n", width, what.c_str(), ours / reference,
                    decimals, ours * scale, unit, decimals, reference * scale, unit);
    }
    // The time ratio of two benchmarks by name, in milliseconds.
    void timeRatio(int width, const std::string& what, const std::string& ours,
                   const std::string& reference, bool cpu, int decimals) const
    {
        const Figures* a = find(ours);
        const Figures* b = find(reference);
        if (a && b)
            printRatio(width, what, cpu ? a->cpuSeconds : a->wallSeconds,
                       cpu ? b->cpuSeconds : b->wallSeconds, 1e3, "ms", decimals);
    }

private:
    std::map<std::string, Figures> figures_;
};

} // namespace benchsupport
