#pragma once

#include <QCursor>
#include <QGuiApplication>

// Shows the busy cursor over all windows of the program for as long as it
// lives, and puts the previous cursor back on every path out.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
