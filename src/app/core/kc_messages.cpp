/*
 * Builds the German texts that the program and the converter share, each through
 * QCoreApplication::translate under the context "kc_messages", so that a loaded translation can
 * replace them. Most take no input. The others fill a count, a line number, a file name or the
 * host constant into their %1 and %2 placeholders. currentErrorText alone depends on when it is
 * called: it rethrows the exception being handled, so it only works inside a catch block.
 */
#include "kc_messages.h"

#include "kc_germannumber.h"
#include "kc_hosts.h"
#include "kl_error.h"

#include <QCoreApplication>
#include <QDir>

#include <exception>
#include <new>

QString listFormatHeadline()
{
    return QCoreApplication::translate("kc_messages", "Falsches Dateiformat.");
}

QString listFormatMessage()
{
    return QCoreApplication::translate("kc_messages",
                                       "Das Dateiformat der anzuzeigenden Datei entspricht nicht dem Dateiformat von "
                                       "Ruv's Bier. Daher kann die Datei nicht geöffnet werden.");
}

QString nulCharacterWarning(qsizetype line)
{
    return QCoreApplication::translate("kc_messages",
                                       "Die Datei enthält ab Zeile %1 ein NUL-Zeichen; der Rest der Datei wurde "
                                       "nicht gelesen.")
        .arg(line);
}

// The path is shown with the platform's separators. The two-argument arg fills %1 with the file
// and %2 with the line, so the line is turned into text first.
QString nulCharacterWarning(qsizetype line, const QString &file)
{
    return QCoreApplication::translate("kc_messages",
                                       "Die Datei %1 enthält ab Zeile %2 ein NUL-Zeichen; der Rest der Datei wurde "
                                       "nicht gelesen.")
        .arg(QDir::toNativeSeparators(file), QString::number(line));
}

QString downloadFailedHeadline()
{
    return QCoreApplication::translate("kc_messages", "Fehler beim Download.");
}

QString downloadFailedMessage()
{
    return QCoreApplication::translate("kc_messages",
                                       "Beim Versuch die aktuelle Davizazavadezu von %1 herunterzuladen ist ein "
                                       "Fehler aufgetreten.")
        .arg(kListOwnerHost);
}

QString downloadFailedStatus()
{
    return QCoreApplication::translate("kc_messages", "Download fehlerhaft.");
}

// The reason comes first, as given and untranslated, with the address on a line of its own below
// it: "timeout" and "a.txt" give "timeout", a line break, then "Adresse: a.txt".
QString downloadFailureDetails(const QString &reason, const QString &address)
{
    return reason + u'\n' + QCoreApplication::translate("kc_messages", "Adresse: %1").arg(address);
}

QString outOfMemoryMessage()
{
    return QCoreApplication::translate("kc_messages", "Nicht genügend Arbeitsspeicher");
}

QString replacedCharactersMessage(qsizetype count)
{
    return QCoreApplication::translate("kc_messages",
                                       "%1 Zeichen konnten in der ListDB-Datei nicht dargestellt werden und wurden "
                                       "durch ? ersetzt.")
        .arg(count);
}

QString editedCaptionsNotInTextMessage(qsizetype count)
{
    // A count of one takes the singular sentence, which holds no number. Any other count, zero
    // included, takes the plural with the count formatted by germanNumber.
    if (count == 1)
        return QCoreApplication::translate("kc_messages",
                                           "1 geänderte Bezeichnung wird in der Textdatei nicht gespeichert.");
    return QCoreApplication::translate("kc_messages",
                                       "%1 geänderte Bezeichnungen werden in der Textdatei nicht gespeichert.")
        .arg(germanNumber(count));
}

QString currentErrorText()
{
    try {
        // A bare throw rethrows the exception now being handled; if none is active, std::terminate
        // is called. The handlers run from the most specific to the catch-all, so KvError and
        // bad_alloc are tried before std::exception.
        throw;
    } catch (const KvError &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return outOfMemoryMessage();
    } catch (const std::exception &e) {
        // what() is read as text in the local 8-bit encoding.
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QCoreApplication::translate("kc_messages", "Unbekannter Fehler");
    }
}
