#pragma once

#include <QObject>

class MainWindowParts;
class QAction;
class QFileDialog;
class TwChangedCans;
class TwGoneCans;

// The comparison with an older edition in the main window: "Mit älterer
// Ausgabe vergleichen...", "Entfernte Dosen...", "Geänderte Dosen..." and
// "Vergleich beenden" in the file menu, the comparison's row in the filter
// bar with its counts and "Nur neue", and the windows of the gone and the
// changed cans. The comparison itself is the document's
// (kc_compareolder.h); these only start it, end it and show it.
class CompareCommands : public QObject
{
    Q_OBJECT

public:
    explicit CompareCommands(MainWindowParts &parts);

    // Compares the list with an older edition read from the file: marks the
    // new rows and offers the gone ones. A file that is not a list is
    // reported as for Open, and the comparison stays as it was.
    void compareWithFile(const QString &olderFile);

private:
    void acFileCompareExecute();
    void acFileGoneExecute();
    void acFileChangedExecute();
    void compareAgain();
    void endComparison();
    void showComparison();

    MainWindowParts &m_parts;
    QAction *m_gone;
    QAction *m_changed;
    QAction *m_end;
    QFileDialog *m_dialog = nullptr;
    TwGoneCans *m_goneWindow = nullptr;
    TwChangedCans *m_changedWindow = nullptr;
};
