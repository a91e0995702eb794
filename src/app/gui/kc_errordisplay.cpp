#include "kc_errordisplay.h"

#include "kc_messages.h"
#include "kl_msgbx.h"

#include <QApplication>
#include <QMessageBox>

void ShowApplicationError(const QString &text)
{
    QString shown = text;
    if (!shown.isEmpty() && shown.back() > u'.')
        shown += u'.';
    if (MessageBoxes::acknowledgeFromQueue(QCoreApplication::applicationName(), shown, mtError))
        return;
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), shown, QMessageBox::Ok,
                    QApplication::activeWindow());
    // The text names files and quotes lists: markup in them is shown, never
    // followed (an <img> would make the box read whatever it points at).
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
