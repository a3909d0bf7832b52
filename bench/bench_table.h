#pragma once

// For the Google Benchmark programs: keeps every run's figures while the console shows them as usual, so
// that main() can print its rows of the summary table (process_probe.h) from figures of the same run.

#include "process_probe.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace probe {

class KeepingReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double realNsPerIteration = 0;
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            Figures f;
            f.realNsPerIteration = run.GetAdjustedRealTime() * multiplier(run.time_unit);
            for (const auto &[name, counter] : run.counters)
                f.counters[name] = counter.value;
            m_runs[run.benchmark_name()] = f;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The run of that name (as the console shows it, without a suffix such as "/iterations:10"), or nothing.
    const Figures *find(const std::string &name) const
    {
        if (const auto it = m_runs.find(name); it != m_runs.end())
            return &it->second;
        const auto next = m_runs.lower_bound(name + '/');
        if (next != m_runs.end() && next->first.compare(0, name.size() + 1, name + '/') == 0 &&
            next->first.find('/', name.size() + 1) == std::string::npos)
            return &next->second;
        return nullptr;
    }
    double ns(const std::string &name) const { return find(name) ? find(name)->realNsPerIteration : 0; }
    double counter(const std::string &name, const std::string &counterName) const
    {
        const Figures *f = find(name);
        if (!f)
            return 0;
        const auto it = f->counters.find(counterName);
        return it == f->counters.end() ? 0 : it->second;
    }

private:
    static double multiplier(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1;
        }
    }
    std::map<std::string, Figures> m_runs;
};

inline QString ratioText(double figure, double baseline)
{
    return baseline > 0 && figure > 0 ? QString::number(figure / baseline, 'f', 2) + QLatin1Char('x') : QStringLiteral("-");
}

inline QString usText(double ns) { return QString::number(ns / 1e3, 'f', 1) + QStringLiteral(" us"); }
inline QString msText(double ns) { return QString::number(ns / 1e6, 'f', 2) + QStringLiteral(" ms"); }

} // namespace probe
