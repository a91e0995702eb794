/*
 * Turns errors into text and shows them: currentErrorText names the exception being handled by its
 * kind, and ShowApplicationError shows a text in a modal critical box over the active window.
 */
#include "kc_errordisplay.h"

#include "kc_messages.h"
#include "kl_error.h"

#include <QApplication>
#include <QMessageBox>

#include <new>

void ShowApplicationError(const QString &text)
{
    QString shown = text;
    // A last unit above '.' in code order gets a full stop, e.g. "Fehler" becomes "Fehler."; ')'
    // or '!' lie below and stay.
    if (!shown.isEmpty() && shown.back() > u'.')
        shown += u'.';
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), shown, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

QString currentErrorText()
{
    try {
        // Rethrows the exception in flight, so this is called only from within a handler; with
        // none active the program terminates.
        throw;
    } catch (const KvError &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return outOfMemoryMessage();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QCoreApplication::translate("kc_errordisplay", "Unbekannter Fehler");
    }
}
