#pragma once

// The fastest time of each measured step over all repetitions of a benchmark, for the figures
// it prints at the end: the machine may be busy with other work.
#include <chrono>
#include <map>
#include <string>

inline std::map<std::string, double> g_best;

// Keeps `seconds` as the step's time when it is the fastest so far.
inline void keep(const std::string& name, double seconds)
{
    double& best = g_best[name];
    if (best == 0 || seconds < best)
        best = seconds;
}

// Seconds since t0.
inline double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
