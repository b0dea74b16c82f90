#include "FloorReport.h"

#include <cstdio>

FloorReport::FloorReport(OutputOptions options) : ConsoleReporter(options)
{
}

void FloorReport::compare(std::string label, std::string figure, std::vector<std::string> floor,
                          std::string floorLabel)
{
    m_lines.push_back({std::move(label), std::move(figure), std::move(floor), std::move(floorLabel), {}});
}

void FloorReport::showCounter(std::string label, std::string benchmark, std::string counter)
{
    m_lines.push_back({std::move(label), std::move(benchmark), {}, {}, std::move(counter)});
}

void FloorReport::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        if (run.error_occurred)
            continue;
        // With repetitions the mean stands for the figure; otherwise the run.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean")
            continue;
        Result &result = m_results[run.run_name.function_name];
        result.milliseconds = run.GetAdjustedRealTime() * 1e3
            / benchmark::GetTimeUnitMultiplier(run.time_unit);
        result.counters.clear();
        for (const auto &[name, counter] : run.counters)
            result.counters[name] = counter.value;
    }
}

const FloorReport::Result *FloorReport::find(const std::string &name) const
{
    const auto it = m_results.find(name);
    return it == m_results.end() ? nullptr : &it->second;
}

namespace {

// Milliseconds with the digits that matter: 1522, 62.17, 0.0012.
std::string milliseconds(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, ms >= 100 ? "%.0f" : ms >= 1 ? "%.2f" : "%.4f", ms);
    return text;
}

} // namespace

void FloorReport::printSummary(std::FILE *out) const
{
    if (m_results.empty())
        return;
    std::fprintf(out, "\nEach figure against the floor measured in the same run\n");
    std::fprintf(out, "%-36s %10s %10s %8s  %s\n", "figure", "ms", "floor ms", "x floor", "floor");
    for (const Line &line : m_lines) {
        const Result *figure = find(line.figure);
        if (!figure || !line.counter.empty())
            continue;
        double floor = 0;
        bool complete = true;
        for (const std::string &name : line.floor) {
            const Result *part = find(name);
            complete = complete && part;
            if (part)
                floor += part->milliseconds;
        }
        const std::string time = milliseconds(figure->milliseconds);
        if (complete && floor > 0) {
            std::fprintf(out, "%-36s %10s %10s %8.2f  %s\n", line.label.c_str(), time.c_str(),
                         milliseconds(floor).c_str(), figure->milliseconds / floor,
                         line.floorLabel.c_str());
        } else {
            std::fprintf(out, "%-36s %10s %10s %8s  %s\n", line.label.c_str(), time.c_str(), "-",
                         "-", line.floorLabel.c_str());
        }
    }
    for (const Line &line : m_lines) {
        const Result *figure = find(line.figure);
        if (!figure || line.counter.empty())
            continue;
        const auto it = figure->counters.find(line.counter);
        if (it != figure->counters.end())
            std::fprintf(out, "%-36s %10.3f  (%s)\n", line.label.c_str(), it->second,
                         line.counter.c_str());
    }
}
