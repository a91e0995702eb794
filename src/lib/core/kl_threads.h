#pragma once

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

// The program's one way to put work on a second core. A system may refuse a
// thread (a limit on processes, memory running out): then the work runs on
// the caller's thread instead, when its result is asked for, and gives the
// same result, only later.

namespace threads {

// Whether a second thread may be started; false only while a test says so
// (setSecondThreadsAllowed), to walk the path of a system that refuses one.
bool secondThreadsAllowed();
void setSecondThreadsAllowed(bool allowed);

}  // namespace threads

// Starts work() on a thread of its own, or, where none can be had, leaves it
// for the future's get() to run on the caller's thread. An exception of the
// work reaches the caller through get(). A future of a started thread waits
// for its end when it is destroyed, also when get() was never called, so
// the work cannot outlive what it reads.
template <typename Work>
auto runAside(const Work &work) -> std::future<std::invoke_result_t<const Work &>>
{
    try {
        if (!threads::secondThreadsAllowed())
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::async(std::launch::async, work);
    } catch (const std::system_error &) {
        return std::async(std::launch::deferred, work);
    }
}
