#pragma once

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

// Runs `part(from, to)` over `first`..`last` (inclusive) split into a few parts side by side, for passes
// over a large library that wait on reading memory more than on arithmetic: one core alone reads at a
// fraction of what the memory gives. Parts hold at least `leastPerPart` items; without a thread to be had,
// a part runs on the calling thread. Returns when every part has ended.
template <typename Part> void RunInParts(int first, int last, int leastPerPart, Part&& part)
{
    constexpr int kMostParts = 4;
    const int count = last - first + 1;
    if (count <= 0)
        return;
    const int parts = std::clamp(count / std::max(leastPerPart, 1), 1,
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostParts));
    std::vector<std::thread> helpers;
    const int each = count / parts;
    int from = first;
    for (int i = 1; i < parts; ++i, from += each) {
        try {
            helpers.emplace_back(part, from, from + each - 1);
        } catch (const std::system_error&) {
            part(from, from + each - 1);
        }
    }
    part(from, last);
    for (std::thread& t : helpers)
        t.join();
}
