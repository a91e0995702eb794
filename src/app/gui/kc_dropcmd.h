#pragma once

#include <QObject>

class MainWindowParts;
class QDragEnterEvent;
class QDropEvent;

// A list file dropped on the window is opened as "Öffnen" opens it (the
// window's dragEnterEvent and dropEvent forward here).
class DropCommand : public QObject
{
    Q_OBJECT

public:
    explicit DropCommand(MainWindowParts &parts);

    void dragEnterEvent(QDragEnterEvent *event);
    void dropEvent(QDropEvent *event);

private:
    MainWindowParts *m_parts;
};
