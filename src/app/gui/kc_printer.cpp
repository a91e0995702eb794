/*
 * Paints a list as a paged table on a printer or PDF device. PageGeometry measures where the head,
 * table rows and foot go, in the fonts the pages use. Pagination splits the snapshot's rows, and
 * the columns fitted to the page width, into pages. print() walks those pages and draws the head,
 * the shaded header, the rows and the foot. pageCount() builds the same geometry and pagination
 * without painting, so the two agree only while they use the same fonts. The constructors take the
 * rows and, for a compared document, a flag per row saying whether it is new.
 */
#include "kc_printer.h"

#include "kc_candocument.h"
#include "kl_error.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One family for everything, in sizes only: every page then uses one
// embedded font subset. Liberation Sans is narrow enough for ten columns
// across a page; the sans fallbacks where it is missing.
QFont pageFont(double pointSize = 8)
{
    QFont font;
    // Families in order of preference; the style hint lets the system pick a sans face when none
    // of them is installed.
    font.setFamilies({u"Liberation Sans"_s, u"Arial"_s, u"DejaVu Sans"_s});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    return font;
}

// The header band is a darker grey than the alternate shaded rows.
const QColor kHeaderShade(0xd4, 0xd4, 0xd4);
const QColor kRowShade(0xee, 0xee, 0xee);

// Fits a cell into its column by cutting the text on the right with an ellipsis. The padding is
// taken from both sides: a column 100 units wide with padding 3 leaves 94 for the text.
class ElidingFitter : public CellFitter
{
public:
    ElidingFitter(const QFont &font, QPaintDevice *device, double padding) : m_metrics(font, device), m_padding(padding)
    {
    }
    QString fit(QStringView text, double width) const override
    {
        return m_metrics.elidedText(text.toString(), Qt::ElideRight, width - 2 * m_padding);
    }

private:
    QFontMetricsF m_metrics;
    double m_padding;
};

// Where things go on a page, in the device's units, measured in the fonts
// the page is printed in; the origin is the top left of the printable area.
struct PageGeometry
{
    PageGeometry(QPagedPaintDevice &device, const QFont &font, const QFont &titleFont)
    {
        const QFontMetricsF metrics(font, &device);
        const QFontMetricsF title(titleFont, &device);
        width = device.width();
        // logicalDpiY divided by 72 points per inch gives one point, and by 144 half a point; at
        // 1200 dpi that is about 8.3 device units.
        line = device.logicalDpiY() / 144.0;  // half a point
        padding = metrics.averageCharWidth() / 2;
        // A row is 30% taller than a text line, and the text is centred in it: with a text height
        // of 10, rowHeight is 13 and the baseline sits 1.5 below the row top plus the ascent.
        rowHeight = metrics.height() * 1.3;
        rowBaseline = (rowHeight - metrics.height()) / 2 + metrics.ascent();
        headBaseline = title.ascent();
        tableTop = title.height() + metrics.height() / 2;
        // The foot's descenders end on the bottom edge of the printable area.
        footBaseline = device.height() - metrics.descent();
        // Leaves one and a half text lines for the foot. One rowHeight goes to the header row, so
        // rowsPerPage counts data rows only. Example: height 700, tableTop 30, text height 10,
        // giving tableBottom 685 and rowHeight 13; then (685 - 30 - 13) / 13 = 49.4, which
        // truncates to 49, so a partial row is never drawn.
        const double tableBottom = device.height() - metrics.height() * 1.5;
        rowsPerPage = int((tableBottom - tableTop - rowHeight) / rowHeight);
    }

    double width;
    double line;
    double padding;
    double rowHeight;
    double rowBaseline;  // from a row's top
    double headBaseline;
    double tableTop;
    double footBaseline;
    int rowsPerPage;
};

}  // namespace

ListPrinter::ListPrinter(const CanListDocument &document, std::vector<ShownColumn> columns, PrintHead head)
    : ListPrinter(document, document.view(), std::move(columns), std::move(head))
{
}

ListPrinter::ListPrinter(const CanListDocument &document, const CanView &rows, std::vector<ShownColumn> columns,
                         PrintHead head)
    : m_rows(rows), m_columns(std::move(columns)), m_head(std::move(head))
{
    // For a list that is not compared, m_new stays empty, and print() checks for that before
    // indexing it.
    if (!document.isCompared())
        return;
    const CanView view = m_rows.view();
    // Indexed by the row of m_rows.view(), the same view that print() builds its Pagination from.
    m_new.resize(size_t(view.rowCount()));
    for (qsizetype row = 0; row < view.rowCount(); ++row)
        m_new[size_t(row)] = document.isNewRecord(view.recordAt(row));
}

QPageLayout ListPrinter::defaultPageLayout()
{
    // Margins in millimetres: 12 at the left and right, 10 at the top and bottom.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 10, 12, 10),
                       QPageLayout::Millimeter);
}

int ListPrinter::pageCount(QPagedPaintDevice &device) const
{
    // The same fonts and sizes as print() uses; different ones would give a count that differs
    // from the pages actually printed.
    const PageGeometry page(device, pageFont(), pageFont(12));
    return Pagination(m_rows.view(), printColumns(m_columns, page.width), page.rowsPerPage).pageCount();
}

bool ListPrinter::print(QPagedPaintDevice &device, const Progress &progress) const
{
    QPainter painter;
    if (!painter.begin(&device))
        throw KvError(QCoreApplication::translate("ListPrinter", "Die Seiten können nicht gedruckt werden."));
    const QFont font = pageFont();
    const QFont titleFont = pageFont(12);
    const PageGeometry page(device, font, titleFont);
    // The columns are fitted to the printable width before the rows are split into pages.
    const Pagination pages(m_rows.view(), printColumns(m_columns, page.width), page.rowsPerPage);
    const ElidingFitter fitter(font, &device, page.padding);
    const ElidingFitter titleFitter(titleFont, &device, 0);
    // The edition is cut to at most a third of the page width, because it is centred between the
    // title and the print date.
    const QString edition = fitter.fit(m_head.edition, page.width / 3);
    const QString printed = QCoreApplication::translate("ListPrinter", "Gedruckt am %1").arg(m_head.date);
    const QFontMetricsF metrics(font, &device);
    const QPen rule(Qt::black, page.line);
    // Each column's text starts one padding after the column's left edge. Cells are indexed by
    // column position. With a null refit, the text is drawn as the pagination fitted it.
    const auto drawCells = [&](double top, const QStringList &cells, const CellFitter *refit) {
        for (size_t c = 0; c < pages.columns().size(); ++c) {
            const PrintColumn &column = pages.columns()[c];
            const QString &cell = cells[qsizetype(c)];
            painter.drawText(QPointF(column.left + page.padding, top + page.rowBaseline),
                             refit ? refit->fit(cell, column.width) : cell);
        }
    };

    // The new rows' style, measured once: the cells were fitted in the
    // plain font, and the bold one is wider.
    QFont bold = font;
    bold.setBold(true);
    const ElidingFitter boldFitter(bold, &device, page.padding);

    // Called once with 0 before anything is drawn, so that the total can be shown; a refusal
    // returns before the first page.
    if (progress && !progress(0, pages.pageCount()))
        return false;
    for (int index = 0; index < pages.pageCount(); ++index) {
        // The device already has its first page open, so a new page is started only between pages.
        if (index > 0)
            device.newPage();
        const PrintPage content = pages.page(index, fitter);

        painter.setFont(titleFont);
        painter.drawText(QPointF(0, page.headBaseline),
                         titleFitter.fit(m_head.title, page.width / 2 - metrics.horizontalAdvance(edition) / 2));
        painter.setFont(font);
        painter.drawText(QPointF((page.width - metrics.horizontalAdvance(edition)) / 2, page.headBaseline), edition);
        painter.drawText(QPointF(page.width - metrics.horizontalAdvance(printed), page.headBaseline), printed);

        double top = page.tableTop;
        painter.fillRect(QRectF(0, top, page.width, page.rowHeight), kHeaderShade);
        drawCells(top, content.header, nullptr);
        top += page.rowHeight;
        // The rule's pen stays set after the line, so the row text below is drawn with it too.
        painter.setPen(rule);
        painter.drawLine(QPointF(0, top), QPointF(page.width, top));

        for (const PrintRow &row : content.rows) {
            if (row.shaded)
                painter.fillRect(QRectF(0, top, page.width, page.rowHeight), kRowShade);
            // The cells were fitted in the plain font, so new rows are fitted again with the bold
            // metrics before drawing.
            if (!m_new.empty() && m_new[size_t(row.viewRow)]) {
                painter.setFont(bold);
                drawCells(top, row.cells, &boldFitter);
                painter.setFont(font);
            } else {
                drawCells(top, row.cells, nullptr);
            }
            top += page.rowHeight;
        }
        painter.drawText(QPointF((page.width - metrics.horizontalAdvance(content.foot)) / 2, page.footBaseline),
                         content.foot);
        // Reports the pages done so far. A refusal returns false and leaves the pages already
        // painted on the device.
        if (progress && !progress(index + 1, pages.pageCount()))
            return false;
    }
    return true;
}
