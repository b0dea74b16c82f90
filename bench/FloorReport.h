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
    // A figure set against the fastest of several baselines that do the
    // same work in different ways.
    void compareFastest(std::string label, std::string figure, std::vector<std::string> floors,
                        std::string floorLabel);
    // A figure set against another program doing the same work: how many
    // times faster than the peer the figure is.
    void comparePeer(std::string label, std::string figure, std::string peer,
                     std::string peerLabel);
    // A line with one counter of a benchmark.
    void showCounter(std::string label, std::string benchmark, std::string counter);

    void ReportRuns(const std::vector<Run> &runs) override;
    // The summary table, after all benchmarks ran.
    void printSummary(std::FILE *out) const;
    // Every line of the summary as JSON: name, size, median milliseconds,
    // ratio to the floor, ratio to the peer. False when the file cannot be
    // written.
    bool writeJson(const std::string &path) const;

private:
    enum class Kind { SumOfFloors, FastestFloor, Peer, Counter };
    struct Line
    {
        Kind kind;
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
    // A line's figures once the run is over; negative where missing.
    struct Figures
    {
        double milliseconds = -1;
        double floor = -1;
        double counter = -1;
    };

    const Result *find(const std::string &name) const;
    Figures figures(const Line &line) const;

    std::vector<Line> m_lines;
    std::map<std::string, Result> m_results;
};
