#pragma once

#include "kl_threads.h"

#include <cstddef>
#include <future>
#include <type_traits>
#include <utility>

// Below this many items a second thread costs more than it saves.
inline constexpr std::size_t kTwoHalvesFrom = 20'000;

// Runs work(from, to) over [0, count): from minimum items on in two halves
// at once, the second aside (runAside: on a thread of its own where one can
// be had), else once over all (and once over the empty rest). Returns the
// two results, the first half's first. An exception of either half reaches
// the caller once both have ended, so no half outlives what it reads.
template <typename Work>
auto inTwoHalves(std::size_t count, Work &&work, std::size_t minimum = kTwoHalvesFrom)
{
    const std::size_t half = count >= minimum ? count / 2 : count;
    using Result = std::invoke_result_t<Work &, std::size_t, std::size_t>;
    // One piece: no future to make for the empty rest.
    if (half == count) {
        if constexpr (std::is_void_v<Result>) {
            work(std::size_t(0), count);
            work(count, count);
            return;
        } else {
            Result first = work(std::size_t(0), count);
            return std::pair<Result, Result>(std::move(first), work(count, count));
        }
    }
    const auto secondHalf = [&] { return work(half, count); };
    auto second = runAside(secondHalf);
    if constexpr (std::is_void_v<Result>) {
        work(std::size_t(0), half);
        second.get();
    } else {
        Result first = work(std::size_t(0), half);
        return std::pair<Result, Result>(std::move(first), second.get());
    }
}
