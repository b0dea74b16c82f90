#include "FloorReport.h"

#include <algorithm>
#include <cstdio>
#include <regex>

FloorReport::FloorReport(OutputOptions options) : ConsoleReporter(options)
{
}

void FloorReport::compare(std::string label, std::string figure, std::vector<std::string> floor,
                          std::string floorLabel)
{
    m_lines.push_back({Kind::SumOfFloors, std::move(label), std::move(figure), std::move(floor),
                       std::move(floorLabel), {}});
}

void FloorReport::compareFastest(std::string label, std::string figure,
                                 std::vector<std::string> floors, std::string floorLabel)
{
    m_lines.push_back({Kind::FastestFloor, std::move(label), std::move(figure), std::move(floors),
                       std::move(floorLabel), {}});
}

void FloorReport::comparePeer(std::string label, std::string figure, std::string peer,
                              std::string peerLabel)
{
    m_lines.push_back({Kind::Peer, std::move(label), std::move(figure), {std::move(peer)},
                       std::move(peerLabel), {}});
}

void FloorReport::showCounter(std::string label, std::string benchmark, std::string counter)
{
    m_lines.push_back({Kind::Counter, std::move(label), std::move(benchmark), {}, {}, std::move(counter)});
}

void FloorReport::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        if (run.error_occurred)
            continue;
        // With repetitions the median stands for the figure; otherwise the run.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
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

FloorReport::Figures FloorReport::figures(const Line &line) const
{
    Figures f;
    const Result *figure = find(line.figure);
    if (!figure)
        return f;
    f.milliseconds = figure->milliseconds;
    if (line.kind == Kind::Counter) {
        const auto it = figure->counters.find(line.counter);
        if (it != figure->counters.end())
            f.counter = it->second;
        return f;
    }
    double floor = line.kind == Kind::FastestFloor ? -1 : 0;
    for (const std::string &name : line.floor) {
        const Result *part = find(name);
        if (!part) {
            if (line.kind == Kind::FastestFloor)
                continue;
            return f;
        }
        if (line.kind == Kind::FastestFloor)
            floor = floor < 0 ? part->milliseconds : std::min(floor, part->milliseconds);
        else
            floor += part->milliseconds;
    }
    if (floor > 0)
        f.floor = floor;
    return f;
}

namespace {

// Milliseconds with the digits that matter: 1522, 62.17, 0.0012.
std::string milliseconds(double ms)
{
    if (ms < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, ms >= 100 ? "%.0f" : ms >= 1 ? "%.2f" : "%.4f", ms);
    return text;
}

// The list size a benchmark's name holds ("Open/csv/100k" -> "100k").
std::string sizeOf(const std::string &name)
{
    static const std::regex size("(^|/)([0-9]+[kM]?)(/|$)");
    std::smatch match;
    return std::regex_search(name, match, size) ? match[2].str() : std::string();
}

std::string jsonString(const std::string &text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

std::string jsonNumber(double value)
{
    if (value < 0)
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

} // namespace

void FloorReport::printSummary(std::FILE *out) const
{
    if (m_results.empty())
        return;
    std::fprintf(out, "\nEach figure against the floor measured in the same run\n");
    std::fprintf(out, "%-40s %10s %10s %8s  %s\n", "figure", "ms", "floor ms", "x floor", "floor");
    for (const Line &line : m_lines) {
        if (line.kind == Kind::Counter || line.kind == Kind::Peer)
            continue;
        const Figures f = figures(line);
        if (f.milliseconds < 0)
            continue;
        char ratio[16] = "-";
        if (f.floor > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f", f.milliseconds / f.floor);
        std::fprintf(out, "%-40s %10s %10s %8s  %s\n", line.label.c_str(),
                     milliseconds(f.milliseconds).c_str(), milliseconds(f.floor).c_str(), ratio,
                     line.floorLabel.c_str());
    }
    bool peerHeader = false;
    for (const Line &line : m_lines) {
        if (line.kind != Kind::Peer)
            continue;
        if (!peerHeader) {
            std::fprintf(out, "\nAgainst another program doing the same work in the same run\n");
            std::fprintf(out, "%-40s %10s %10s %8s  %s\n", "figure", "ms", "peer ms", "x faster",
                         "peer");
            peerHeader = true;
        }
        const Figures f = figures(line);
        if (f.milliseconds < 0)
            continue;
        if (f.floor > 0)
            std::fprintf(out, "%-40s %10s %10s %8.1f  %s\n", line.label.c_str(),
                         milliseconds(f.milliseconds).c_str(), milliseconds(f.floor).c_str(),
                         f.floor / f.milliseconds, line.floorLabel.c_str());
        else
            std::fprintf(out, "%-40s %10s %10s %8s  %s (skipped: see its benchmark line)\n",
                         line.label.c_str(), milliseconds(f.milliseconds).c_str(), "-", "-",
                         line.floorLabel.c_str());
    }
    std::fprintf(out, "\n");
    for (const Line &line : m_lines) {
        if (line.kind != Kind::Counter)
            continue;
        const Figures f = figures(line);
        if (f.counter >= 0)
            std::fprintf(out, "%-40s %10.3f  (%s)\n", line.label.c_str(), f.counter,
                         line.counter.c_str());
    }
}

bool FloorReport::writeJson(const std::string &path) const
{
    std::FILE *out = std::fopen(path.c_str(), "w");
    if (!out)
        return false;
    std::fprintf(out, "{\n  \"figures\": [");
    bool first = true;
    for (const Line &line : m_lines) {
        const Figures f = figures(line);
        if (f.milliseconds < 0)
            continue;
        std::fprintf(out, "%s\n    {\"name\": %s, \"benchmark\": %s, \"size\": %s, \"median_ms\": %s",
                     first ? "" : ",", jsonString(line.label).c_str(), jsonString(line.figure).c_str(),
                     jsonString(sizeOf(line.figure)).c_str(), jsonNumber(f.milliseconds).c_str());
        first = false;
        switch (line.kind) {
        case Kind::Counter:
            std::fprintf(out, ", \"counter\": %s, \"value\": %s", jsonString(line.counter).c_str(),
                         jsonNumber(f.counter).c_str());
            break;
        case Kind::Peer:
            std::fprintf(out, ", \"peer\": %s, \"peer_ms\": %s, \"ratio_to_peer\": %s",
                         jsonString(line.floorLabel).c_str(), jsonNumber(f.floor).c_str(),
                         jsonNumber(f.floor > 0 ? f.milliseconds / f.floor : -1).c_str());
            break;
        default:
            std::fprintf(out, ", \"floor\": %s, \"floor_ms\": %s, \"ratio_to_floor\": %s",
                         jsonString(line.floorLabel).c_str(), jsonNumber(f.floor).c_str(),
                         jsonNumber(f.floor > 0 ? f.milliseconds / f.floor : -1).c_str());
            break;
        }
        std::fprintf(out, "}");
    }
    std::fprintf(out, "\n  ],\n  \"benchmarks\": [");
    first = true;
    for (const auto &[name, result] : m_results) {
        std::fprintf(out, "%s\n    {\"benchmark\": %s, \"size\": %s, \"median_ms\": %s}",
                     first ? "" : ",", jsonString(name).c_str(), jsonString(sizeOf(name)).c_str(),
                     jsonNumber(result.milliseconds).c_str());
        first = false;
    }
    std::fprintf(out, "\n  ]\n}\n");
    return std::fclose(out) == 0;
}
