#include "kc_rowtext.h"

namespace {

QString clean(QStringView value)
{
    QString text = value.toString();
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

}  // namespace

QString rowClipboardText(const CanView &view, qsizetype row, bool withHeadings)
{
    QStringList headings;
    QStringList values;
    for (int column = 0; column < ColumnCount; ++column) {
        headings.append(columnHeader(column));
        values.append(clean(view.cell(row, column)));
    }
    const QString line = values.join(u'\t');
    return withHeadings ? headings.join(u'\t') + u'\n' + line : line;
}
