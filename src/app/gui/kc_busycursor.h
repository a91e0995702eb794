#pragma once

#include <QCursor>
#include <QGuiApplication>

// A cursor over all windows of the program for as long as it lives; the
// previous one comes back on every path out.
class OverrideCursor
{
public:
    explicit OverrideCursor(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;
};

// The busy cursor, during long work.
class BusyCursor : public OverrideCursor
{
public:
    BusyCursor() : OverrideCursor(Qt::WaitCursor) {}
};

// The ordinary cursor while a question waits for an answer in the middle of
// long work.
class AnswerCursor : public OverrideCursor
{
public:
    AnswerCursor() : OverrideCursor(Qt::ArrowCursor) {}
};
