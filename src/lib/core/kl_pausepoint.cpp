/*
 * Keeps one handler for the whole program; pausePoint calls it only while one is set.
 */
#include "kl_pausepoint.h"

#include <utility>

namespace {

std::function<void(const char *)> &handler()
{
    static std::function<void(const char *)> set;
    return set;
}

}  // namespace

void pausePoint(const char *name)
{
    if (handler())
        handler()(name);
}

void setPausePointHandler(std::function<void(const char *name)> handler)
{
    ::handler() = std::move(handler);
}
