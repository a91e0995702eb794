#pragma once

#include <QObject>

class MainWindowParts;

// The window's size, place, bars and columns: restored from the settings
// when the window is made, stored when it closes, and the question before
// unsaved edits are lost at closing (the window's closeEvent asks here).
class WindowState : public QObject
{
    Q_OBJECT

public:
    explicit WindowState(MainWindowParts &parts);

    void restoreWindowLayout();
    // False when the user keeps the window open.
    bool closing();

private:
    MainWindowParts *m_parts;
};
