#pragma once

#include "kc_filetypes.h"

#include <QObject>

class MainWindowParts;
class QAction;
class QFileDialog;

// Commands on the rows selected in the table, for a swap list made of a part
// of the collection: "Bearbeiten" > "Alles auswählen" and "Datei" >
// "Auswahl speichern..." in the file types that write rows. Copying them is
// a command on the table (kc_tablecommands), printing them one of printing
// (kc_printcmd).
class SelectionCommands : public QObject
{
    Q_OBJECT

public:
    explicit SelectionCommands(MainWindowParts &parts);

private:
    void saveSelection();

    MainWindowParts &m_parts;
    QFileDialog *m_dialog = nullptr;
    QString m_savedName;
    FileType m_savedType = FileType::SemicolonCsv;
};
