#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints every run as the console reporter does and keeps its time and
// counters, so that the end of the run can set each figure against the
// baselines measured in the same run.
class FloorReport : public benchmark::ConsoleReporter
{
public:
    explicit FloorReport(OutputOptions options);

    // A figure set against the sum of one or more baselines: "how many times
    // the floor". Names are the names the benchmarks were registered with;
    // `floorLabel` says in short what the floor is.
    void compare(std::string label, std::string figure, std::vector<std::string> floor,
                 std::string floorLabel);
    // A line with one counter of a benchmark.
    void showCounter(std::string label, std::string benchmark, std::string counter);

    void ReportRuns(const std::vector<Run> &runs) override;
    // The summary table, after all benchmarks ran.
    void printSummary(std::FILE *out) const;

private:
    // A comparison, or (with a counter name) a counter line.
    struct Line
    {
        std::string label;
        std::string figure;
        std::vector<std::string> floor;
        std::string floorLabel;
        std::string counter;
    };
    struct Result
    {
        double milliseconds = 0;
        std::map<std::string, double> counters;
    };

    const Result *find(const std::string &name) const;

    std::vector<Line> m_lines;
    std::map<std::string, Result> m_results;
};
