#pragma once

#include <QString>
#include <QtGlobal>

// The folder of the generated lists: the environment's KV_BENCH_LISTS, else
// the build folder's bench/lists. Lists of a million cans and more take
// room; a run may put them on another disk, or share them between builds.
inline QString benchListsFolder()
{
    const QString named = qEnvironmentVariable("KV_BENCH_LISTS");
    return named.isEmpty() ? QStringLiteral(KV_BENCH_LISTS_DEFAULT) : named;
}
