#pragma once
// The program beside its baseline, measured in pairs: each pair runs both
// sides once, in an order shuffled anew for every pair, so drift in the
// machine's load falls on both alike. The figure is the ratio of the two
// medians, with a bootstrap 95% interval from resampling the pairs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace benchsupport {

struct Samples {
    std::vector<double> ours;
    std::vector<double> baseline;
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    const double upper = v[mid];
    if (v.size() % 2 == 1)
        return upper;
    return (*std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid)) + upper) / 2;
}

struct Ratio {
    double ours = 0;       // median
    double baseline = 0;   // median
    double ratio = 0;      // ours / baseline
    double low = 0, high = 0;
    size_t pairs = 0;
};

// Ratio of medians; the interval resamples whole pairs.
inline Ratio compare(const Samples& s, int resamples = 4000)
{
    Ratio r;
    r.pairs = std::min(s.ours.size(), s.baseline.size());
    if (r.pairs == 0)
        return r;
    r.ours = median(s.ours);
    r.baseline = median(s.baseline);
    r.ratio = r.baseline > 0 ? r.ours / r.baseline : 0;
    std::mt19937_64 rng(12345);
    std::uniform_int_distribution<size_t> pick(0, r.pairs - 1);
    std::vector<double> ratios, a(r.pairs), b(r.pairs);
    ratios.reserve(static_cast<size_t>(resamples));
    for (int i = 0; i < resamples; ++i) {
        for (size_t j = 0; j < r.pairs; ++j) {
            const size_t k = pick(rng);
            a[j] = s.ours[k];
            b[j] = s.baseline[k];
        }
        const double mb = median(b);
        if (mb > 0)
            ratios.push_back(median(a) / mb);
    }
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty()) {
        r.low = ratios[static_cast<size_t>(0.025 * double(ratios.size() - 1))];
        r.high = ratios[static_cast<size_t>(0.975 * double(ratios.size() - 1))];
    }
    return r;
}

// Runs `pairs` pairs of `ours` and `baseline`, each returning its figure
// (a negative figure is a failed run, which ends the measuring).
inline Samples runPairs(int pairs, const std::function<double()>& ours,
                        const std::function<double()>& baseline, unsigned seed = 1)
{
    Samples s;
    std::mt19937 rng(seed);
    for (int i = 0; i < pairs; ++i) {
        double a = 0, b = 0;
        if (rng() % 2 == 0) {
            a = ours();
            b = baseline();
        } else {
            b = baseline();
            a = ours();
        }
        if (a < 0 || b < 0)
            break;
        s.ours.push_back(a);
        s.baseline.push_back(b);
    }
    return s;
}

// One ratio line: what, both medians, the ratio and its interval.
inline void printRatio(const std::string& what, const Ratio& r, const char* unit, int decimals,
                       int width = 60)
{
    if (r.pairs == 0) {
        std::printf("  %-*s  (no figures)\n", width, what.c_str());
        return;
    }
    std::printf("  %-*s %8.*f %s / %8.*f %s  = %5.2fx  (95%% CI %.2f-%.2f, %zu pairs)\n", width,
                what.c_str(), decimals, r.ours, unit, decimals, r.baseline, unit, r.ratio, r.low,
                r.high, r.pairs);
    std::fflush(stdout);
}

// "--pairs=N" taken out of the arguments; `fallback` when absent.
inline int takePairsArgument(int& argc, char** argv, int fallback)
{
    int pairs = fallback;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--pairs=", 8) == 0)
            pairs = std::max(0, std::atoi(argv[i] + 8));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return pairs;
}

} // namespace benchsupport
