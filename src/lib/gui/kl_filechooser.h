#pragma once

#include <QString>

class QFileDialog;

// Every file dialog of the program is shown through here, so that tests can
// answer it as a user would without reaching into the dialog's children.
namespace FileChooser {

// Shows the dialog modally and returns the chosen file, or a null string when
// the user cancels. The chosen type is the dialog's selectedNameFilter().
QString exec(QFileDialog *dialog);

// For tests: the next exec returns path instead of showing its dialog, as if
// the user had chosen the name filter (when given) and typed path; a name
// without extension gets the dialog's default suffix, as in the dialog. A
// null path answers as a cancel. Answers queue up in the order given.
void setNextAnswer(const QString &path, const QString &nameFilter = {});
// Drops the answers not asked for and returns how many there were.
int discardAnswers();

}  // namespace FileChooser
