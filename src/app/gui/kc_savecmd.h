#pragma once

#include "kc_filetypes.h"

#include <QObject>

class MainWindowParts;

// "Speichern...": the list text, or the rows shown as one of the CSV files,
// in the file type chosen in the window's save dialog. The dialog opens
// with the name and type last confirmed in this run, not those of a
// cancelled dialog.
class SaveCommand : public QObject
{
    Q_OBJECT

public:
    explicit SaveCommand(MainWindowParts &parts);

private:
    void acFileSaveExecute();

    MainWindowParts &m_parts;
    QString m_savedName;
    FileType m_savedType = FileType::ListText;
};
