#pragma once

#include <QString>

// A tooltip that shows its text as it is. Qt guesses rich text from a
// tooltip that holds a tag, and a file name or a collector's note may hold
// "<b>": such a text goes in escaped, inside a paragraph that keeps its
// blanks, so that it reads exactly as typed.
inline QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
