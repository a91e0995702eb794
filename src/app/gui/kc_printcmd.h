#pragma once

#include <QObject>

class ListPrinter;
class MainWindowParts;
class QFileDialog;

// "Drucken..." with a preview and "Als PDF speichern...": the table as
// shown, its rows, columns and widths, on A4 landscape pages, with a
// progress that can be cancelled while the pages take a while.
class PrintCommands : public QObject
{
    Q_OBJECT

public:
    explicit PrintCommands(MainWindowParts &parts);

private:
    void acFilePrintExecute();
    void acFilePdfExecute();
    // The rows, columns and head as the window shows them now.
    ListPrinter listPrinter() const;

    MainWindowParts &m_parts;
    QFileDialog *m_pdfDialog = nullptr;
};
