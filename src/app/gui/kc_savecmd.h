#pragma once

#include "kc_filetypes.h"

#include <QObject>

class MainWindowParts;
class QFileDialog;

// "Speichern...": the list text, or the rows shown as one of the CSV files,
// in the file type chosen in the window's save dialog. The dialog opens
// with the name and type last confirmed in this run, not those of a
// cancelled dialog. The list text holds the lines as read: when captions
// were edited, the user is asked first and may save a CSV file instead.
class SaveCommand : public QObject
{
    Q_OBJECT

public:
    explicit SaveCommand(MainWindowParts &parts);

    // The command; false when nothing was written (no list, or the user
    // cancelled).
    bool save();
    // "Handyliste speichern…": the rows shown as the phone list.
    bool savePhoneList();

private:
    QFileDialog *saveDialog();
    QFileDialog *phoneListDialog();
    // A list too large for a phone's browser is said, and the filter offered;
    // false when the user would rather filter first, or stops.
    bool confirmPhoneListSize();
    void acFileSaveExecute();
    // Whether the user goes on with the list text, or chooses a CSV file
    // (csvInstead) or nothing.
    bool confirmListText(bool &csvInstead) const;

    MainWindowParts &m_parts;
    QString m_savedName;
    FileType m_savedType = FileType::ListText;
    QFileDialog *m_phoneDialog = nullptr;
    QString m_savedPhoneName;
};
