/*
 * Gives a marked row its mark as a small coloured circle for the decoration role and as joined
 * words for the tooltip and accessible description. The icons are painted once and reused, and the
 * words are rebuilt on each request from the row's status, grade, note and can change.
 */
#include "kc_marksign.h"

#include "kc_comparemark.h"
#include "kl_plaintip.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace {

QIcon signOf(MarkStatus status)
{
    // Built on first call only; the status's numeric value indexes the four colours, so statuses
    // and colours must stay in the same order.
    static const std::array<QIcon, 4> icons = [] {
        std::array<QIcon, 4> made;
        const std::array<QColor, 4> colours = {QColor(0x80, 0x80, 0x80), QColor(0x2e, 0x8b, 0x57),
                                               QColor(0xe0, 0x7b, 0x00), QColor(0x1f, 0x5f, 0xbf)};
        const QSize size = newRowSignSize();
        for (size_t i = 0; i < made.size(); ++i) {
            QPixmap pixmap(size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours[i]);
            // A circle two thirds of the smaller side, flush left and centred vertically: for a
            // 16×16 sign, d = 10 at x 0, y 3.
            const int d = std::min(size.width(), size.height()) * 2 / 3;
            painter.drawEllipse(QRect(0, (size.height() - d) / 2, d, d));
            painter.end();
            made[i] = QIcon(pixmap);
        }
        return made;
    }();
    return icons[size_t(status)];
}

// Only the non-empty parts are kept, joined by ", ": a grade "2" with a changed can alone gives
// "Zustand 2, Dose geändert".
QString words(const ListMarks &marks, quint32 record)
{
    QStringList parts;
    if (const QString status = marks.statusText(record); !status.isEmpty())
        parts.append(status);
    if (const QString &grade = marks.grade(record); !grade.isEmpty())
        parts.append(QCoreApplication::translate("MarkSign", "Zustand %1").arg(grade));
    if (const QString &note = marks.note(record); !note.isEmpty())
        parts.append(QCoreApplication::translate("MarkSign", "Notiz: %1").arg(note));
    if (marks.canChanged(record))
        parts.append(QCoreApplication::translate("MarkSign", "Dose geändert"));
    return parts.join(u", ");
}

}  // namespace

QVariant markSign(int role, const ListMarks &marks, quint32 record)
{
    if (!marks.isMarked(record))
        return {};
    switch (role) {
    case Qt::DecorationRole:
        return signOf(marks.status(record));
    case Qt::ToolTipRole:
        return plainToolTip(words(marks, record));
    case Qt::AccessibleDescriptionRole:
        return words(marks, record);
    default:
        return {};
    }
}
