#include "kc_workbook.h"

#include "kc_columns.h"
#include "kl_error.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Workbook", text);
}

// What a cell holds at most, in characters.
constexpr int kMaxCellCharacters = 32767;

// On a failure on the way the workbook is closed all the same, into the
// temporary folder that goes with it: closing is the one call of the library
// that also closes its own temporary files.
struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const { workbook_close(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// The edition's date at midnight UTC; without one a fixed date, never the
// clock, so that the same list gives the same bytes.
time_t creationTime(const QString &edition)
{
    static const QRegularExpression date(uR"((\d{1,2})\.(\d{1,2})\.(\d{4}))"_s);
    const QRegularExpressionMatch match = date.match(edition);
    QDate day(1980, 1, 1);
    if (match.hasMatch()) {
        const QDate found(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
        if (found.isValid() && found.year() >= 1980)
            day = found;
    }
    const time_t created = day.startOfDay(Qt::UTC).toSecsSinceEpoch();
    return created;
}

// A column as wide as its longest text, in the width of a digit, the unit
// of spreadsheets; the header also holds the filter's button.
std::array<double, ColumnCount> columnWidths(const CanView &rows)
{
    std::array<qsizetype, ColumnCount> longest{};
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        for (int column = 0; column < ColumnCount; ++column)
            longest[size_t(column)] = std::max(longest[size_t(column)], rows.cell(row, column).size());
    std::array<double, ColumnCount> widths{};
    for (int column = 0; column < ColumnCount; ++column) {
        const double header = 1.15 * double(columnHeader(column).size()) + 3;
        const double value = double(longest[size_t(column)]) + 1;
        widths[size_t(column)] = std::min(std::max(header, value), 100.0);
    }
    return widths;
}

[[noreturn]] void failIn(const QString &folder, const QString &reason)
{
    throw KvError(tr("Die Arbeitsmappe kann im Ordner für temporäre Dateien %1 nicht erstellt werden. %2")
                      .arg(QDir::toNativeSeparators(folder), reason));
}

// The system's reason where the library's error left one, else the library's.
QString reasonOf(lxw_error error, int systemError)
{
    return systemError != 0 ? qt_error_string(systemError) : QString::fromUtf8(lxw_strerror(error));
}

void writeSheet(lxw_workbook *workbook, const CanView &rows, const QString &folder)
{
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Dosen");
    if (!sheet)
        failIn(folder, qt_error_string(errno));
    // "@", the number format of text, also for what a user types later.
    lxw_format *text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    lxw_format *header = workbook_add_format(workbook);
    format_set_num_format(header, "@");
    format_set_bold(header);

    const std::array<double, ColumnCount> widths = columnWidths(rows);
    for (int column = 0; column < ColumnCount; ++column)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), widths[size_t(column)], text);
    for (int column = 0; column < ColumnCount; ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), columnHeader(column).toUtf8().constData(), header);
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows.rowCount()), ColumnCount - 1);
    // Printed as the program prints the list: A4 landscape, the ten columns
    // on the width of a page, the headers on every page.
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, 9);
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_repeat_rows(sheet, 0, 0);

    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < ColumnCount; ++column) {
            const TextView value = rows.cell(row, column);
            if (value.isEmpty())
                continue;
            const lxw_error error = worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(column),
                                                           value.toString().toUtf8().constData(), text);
            // Only an edited caption can be that long.
            if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
                throw KvError(tr("Eine Zelle fasst höchstens %1 Zeichen; der Wert in Zeile %2, Spalte „%3“ ist länger.")
                                  .arg(QLocale(QLocale::German, QLocale::Germany).toString(kMaxCellCharacters))
                                  .arg(row + 1)
                                  .arg(columnHeader(column)));
            }
            if (error != LXW_NO_ERROR)
                failIn(folder, reasonOf(error, errno));
        }
    }
}

void copyToSink(const QString &path, const QString &folder, ByteSink &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failIn(folder, file.errorString());
    constexpr qint64 kBlock = qint64(1) << 20;
    while (!file.atEnd()) {
        const QByteArray block = file.read(kBlock);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            failIn(folder, file.errorString());
        out.write(block);
    }
}

}  // namespace

void writeWorkbookFile(const CanView &rows, const QString &edition, ByteSink &out)
{
    if (rows.rowCount() > kWorkbookMaxRows) {
        const QLocale german(QLocale::German, QLocale::Germany);
        throw KvError(tr("Ein Tabellenblatt fasst höchstens %1 Dosen, es sind aber %2. Bitte weniger Dosen zeigen "
                         "(Filter) oder eine andere Dateiart wählen.")
                          .arg(german.toString(kWorkbookMaxRows), german.toString(rows.rowCount())));
    }
    QTemporaryDir temporary;
    const QString folder = QDir::tempPath();
    if (!temporary.isValid())
        failIn(folder, temporary.errorString());
    const QString path = temporary.filePath(u"dosen.xlsx"_s);
    // The library opens its files with the C library's fopen, which takes
    // a name in the system's 8-bit encoding on every platform (on Windows
    // the ANSI code page, as MinGW builds it).
    const QByteArray pathName = QFile::encodeName(path);
    QByteArray temporaryName = QFile::encodeName(temporary.path());

    // Row by row into a file of the temporary folder: the cells of a large
    // list are never all held in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = temporaryName.data();
    WorkbookPtr workbook(workbook_new_opt(pathName.constData(), &options));
    if (!workbook)
        failIn(folder, qt_error_string(errno));

    QByteArray title = QByteArrayLiteral("Davizazavadezu");
    QByteArray subject = edition.trimmed().toUtf8();
    lxw_doc_properties properties{};
    properties.title = title.data();
    properties.subject = subject.isEmpty() ? nullptr : subject.data();
    properties.created = creationTime(edition);
    workbook_set_properties(workbook.get(), &properties);

    writeSheet(workbook.get(), rows, folder);
    errno = 0;
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        failIn(folder, reasonOf(closed, errno));
    copyToSink(path, folder, out);
}
