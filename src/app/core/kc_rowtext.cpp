#include "kc_rowtext.h"

using namespace Qt::StringLiterals;

namespace {

QString clean(TextView value)
{
    QString text = value.toString();
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

// A row of the table: its cells, each between the two tags.
void appendHtmlRow(QString &html, const QStringList &cells, QStringView open, QStringView close)
{
    html += u"<tr>";
    for (const QString &cell : cells) {
        html += open;
        html += cell.toHtmlEscaped();
        html += close;
    }
    html += u"</tr>\n";
}

QStringList headings()
{
    QStringList texts;
    for (int column = 0; column < ColumnCount; ++column)
        texts.append(columnHeader(column));
    return texts;
}

QStringList rowValues(const CanView &rows, qsizetype row)
{
    QStringList values;
    for (int column = 0; column < ColumnCount; ++column)
        values.append(clean(rows.cell(row, column)));
    return values;
}

}  // namespace

QString rowsClipboardText(const CanView &rows, bool withHeadings)
{
    QStringList lines;
    if (withHeadings)
        lines.append(headings().join(u'\t'));
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        lines.append(rowValues(rows, row).join(u'\t'));
    return lines.join(u'\n');
}

QString rowsClipboardHtml(const CanView &rows, bool withHeadings)
{
    // The charset for programs that read the bytes, the fragment marks for
    // those on Windows that paste only what lies between them.
    QString html = u"<html><head><meta charset=\"utf-8\"></head><body>\n<!--StartFragment--><table>\n"_s;
    // Every cell is text to a spreadsheet, so that an inventory number keeps
    // its leading zeros and a caption that begins with "=" is not run as a
    // formula: Excel reads its number format "@" from the cell's style,
    // LibreOffice from sdnum (language, then format), on the cell itself
    // only.
    if (withHeadings)
        appendHtmlRow(html, headings(), uR"(<th sdnum="1031;0;@" style='mso-number-format:"\@"'>)", u"</th>");
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        appendHtmlRow(html, rowValues(rows, row), uR"(<td sdnum="1031;0;@" style='mso-number-format:"\@"'>)", u"</td>");
    html += u"</table><!--EndFragment-->\n</body></html>\n"_s;
    return html;
}
