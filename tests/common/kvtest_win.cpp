#include "kvtest.h"

namespace kvtest {

// Windows has no user who may write everywhere: the test runs its checks as
// the user it is.
bool isRoot()
{
    return false;
}

int rerunUnprivileged(const char *, QString *, const QStringList &)
{
    return -1;
}

}  // namespace kvtest
