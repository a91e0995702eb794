/*
 * Two self-painting widgets: MnemonicLabel draws its text through the style with mnemonic flags,
 * and Bevel draws a two-pixel etched line in the palette's Mid and Light colours.
 */
#include "kl_msgwidgets.h"

#include <QPainter>
#include <QStyle>

MnemonicLabel::MnemonicLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

QSize MnemonicLabel::sizeHint() const
{
    // The mnemonic flag keeps a marking ampersand out of the width; the measurement does not wrap.
    return fontMetrics().size(Qt::TextShowMnemonic, text());
}

void MnemonicLabel::paintEvent(QPaintEvent *)
{
    // The flags QLabel uses for a label with a linked control, so both kinds
    // follow the style's way of showing mnemonics alike.
    int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWordWrap | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this))
        flags |= Qt::TextHideMnemonic;
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text(), foregroundRole());
}

Bevel::Bevel(Qt::Edge edge, QWidget *parent) : QFrame(parent), m_edge(edge) {}

void Bevel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // At the bottom edge, height - 2 puts the Light line on the last pixel row.
    const int y = m_edge == Qt::TopEdge ? 0 : height() - 2;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, y, width() - 1, y);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, y + 1, width() - 1, y + 1);
}
