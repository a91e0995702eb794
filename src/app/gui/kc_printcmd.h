#pragma once

#include <QObject>

class ListPrinter;
class MainWindowParts;
class QFileDialog;
class QPrinter;

// "Drucken..." with a preview (for a list too long for one, the offer of
// the PDF or of printing without it) and "Als PDF speichern...": the table as
// shown, its rows, columns and widths, on A4 landscape pages, with a
// progress that can be cancelled while the pages take a while. "Auswahl
// drucken..." and "Auswahl als PDF speichern..." do the same with only the
// rows selected.
class PrintCommands : public QObject
{
    Q_OBJECT

public:
    explicit PrintCommands(MainWindowParts &parts);

private:
    enum class Rows { Shown, Selected };
    void acFilePrintExecute(Rows rows);
    void acFilePdfExecute(Rows rows);
    // A list too long for the preview: the PDF, or printing without it.
    enum class WithoutPreview { Pdf, Print, Cancel };
    WithoutPreview askWithoutPreview(int pages);
    void printWithoutPreview(const ListPrinter &list, QPrinter &printer);
    // The rows, columns and head as the window shows them now.
    ListPrinter listPrinter(Rows rows) const;

    MainWindowParts &m_parts;
    QFileDialog *m_pdfDialog = nullptr;
};
