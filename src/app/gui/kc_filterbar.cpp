#include "kc_filterbar.h"

#include "kc_cancount.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Long enough to gather the keys of a burst, short enough not to be seen.
constexpr int kPauseMs = 40;

}  // namespace

FilterBar::FilterBar(QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_conditions(new QHBoxLayout), m_count(new QLabel(this)),
      m_newOnly(new QCheckBox(tr("Nur &neue"), this)), m_comparison(new QWidget(this)),
      m_compared(new QLabel(m_comparison)), m_comparisonButtons(new QHBoxLayout)
{
    setObjectName(u"pnFilter"_s);
    m_field->setObjectName(u"edFilter"_s);
    m_field->setPlaceholderText(tr("Filter (Strg+F)"));
    m_field->setClearButtonEnabled(true);
    m_field->setAccessibleName(tr("Filter"));
    m_field->setAccessibleDescription(
        tr("Zeigt nur die Dosen, in deren Spalten jedes der Wörter vorkommt, ohne Rücksicht auf "
           "Groß- und Kleinschreibung und Akzente. Spalte:Wert verlangt genau diesen Wert in einer Spalte, "
           "\"…\" sucht mehrere Wörter zusammen, ein Minus davor schließt aus. Esc leert den Filter, "
           "Pfeil nach unten führt in die Liste."));
    m_field->setToolTip(filterHelp());
    m_field->installEventFilter(this);
    // Qt's clear button has neither a name nor a tooltip of its own.
    if (auto *clear = m_field->findChild<QToolButton *>()) {
        clear->setAccessibleName(tr("Filter leeren"));
        clear->setToolTip(tr("Filter leeren"));
    }
    m_count->setObjectName(u"txCount"_s);
    // The count is what a screen reader says for the label, and says again
    // whenever it changes: a fixed name would stand in its place.
    m_count->setAccessibleDescription(tr("Anzahl der angezeigten Dosen"));
    m_count->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the count of a large list from the start, so that the field
    // keeps its width while the count changes under the user's typing.
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(cansCountText(9'999'999, 9'999'999, false)));

    m_newOnly->setObjectName(u"cbNewOnly"_s);
    m_newOnly->setAccessibleDescription(tr("Zeigt nur die Dosen, die gegenüber der älteren Ausgabe neu sind."));
    m_newOnly->hide();
    connect(m_newOnly, &QCheckBox::toggled, this, &FilterBar::newOnlyToggled);
    m_comparison->setObjectName(u"pnComparison"_s);
    m_compared->setObjectName(u"txCompared"_s);
    m_compared->setTextFormat(Qt::PlainText);
    m_compared->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *comparisonRow = new QHBoxLayout(m_comparison);
    comparisonRow->setContentsMargins(0, 0, 0, 0);
    comparisonRow->addWidget(m_compared, 1);
    comparisonRow->addLayout(m_comparisonButtons);
    m_comparison->hide();

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(m_field, 1);
    m_conditions->setSpacing(2);
    filterRow->addLayout(m_conditions);
    filterRow->addWidget(m_newOnly);
    filterRow->addWidget(m_count);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(filterRow);
    layout->addWidget(m_comparison);

    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(m_field, &QLineEdit::textEdited, &m_pause, qOverload<>(&QTimer::start));
    connect(&m_pause, &QTimer::timeout, this, [this] { Q_EMIT textEdited(m_field->text()); });
}

QString FilterBar::text() const
{
    return m_field->text();
}

void FilterBar::setText(const QString &text)
{
    m_pause.stop();
    m_field->setText(text);
}

void FilterBar::endPause()
{
    if (!m_pause.isActive())
        return;
    m_pause.stop();
    Q_EMIT textEdited(m_field->text());
}

void FilterBar::setCount(const QString &count)
{
    m_count->setText(count);
}

void FilterBar::setConditions(const QStringList &conditions)
{
    // A button that had the keys hands them to the field, not to the next
    // widget in the window.
    const auto focused = std::find_if(m_conditionButtons.cbegin(), m_conditionButtons.cend(),
                                      [](const QToolButton *b) { return b->hasFocus(); });
    const bool hadFocus = focused != m_conditionButtons.cend();
    const qsizetype focusedIndex = focused - m_conditionButtons.cbegin();
    for (QToolButton *button : std::as_const(m_conditionButtons)) {
        m_conditions->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    m_conditionButtons.clear();
    QWidget *previous = m_field;
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(u"btCondition%1"_s.arg(i));
        // The values come from the list: an ampersand in them is no shortcut.
        button->setText(tr("%1 ✕").arg(QString(conditions[i]).replace(u'&', u"&&"_s)));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAccessibleName(tr("Bedingung „%1“ entfernen").arg(conditions[i]));
        button->setAccessibleDescription(tr("Der Filter zeigt nur die Dosen mit diesem Wert; "
                                            "die Schaltfläche hebt die Bedingung auf."));
        connect(button, &QToolButton::clicked, this, [this, i] { Q_EMIT conditionRemoved(int(i)); });
        m_conditions->addWidget(button);
        // At once, not when the layout gets round to it: the keys may go to
        // it next.
        button->show();
        setTabOrder(previous, button);
        previous = button;
        m_conditionButtons.append(button);
    }
    if (hadFocus) {
        if (m_conditionButtons.isEmpty())
            m_field->setFocus(Qt::OtherFocusReason);
        else
            m_conditionButtons[std::min(focusedIndex, m_conditionButtons.size() - 1)]->setFocus(Qt::OtherFocusReason);
    }
}

QString FilterBar::filterHelp()
{
    return tr("Wörter finden die Dosen, die jedes davon in einer Spalte enthalten.\n"
              "spalte:wert verlangt genau diesen Wert in der Spalte, deren Name so beginnt:\n"
              "  land:japan   aufbew:\"büro 1\"   inv:417   anschaffung:2013\n"
              "\"…\" sucht die Wörter zusammen, mit dem Leerzeichen.\n"
              "-wort und -spalte:wert schließen diese Dosen aus.");
}

void FilterBar::focusField()
{
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FilterBar::setComparedFile(const QString &name)
{
    m_compared->setText(tr("Verglichen mit der älteren Ausgabe „%1“").arg(name));
    m_comparison->setVisible(!name.isNull());
    m_newOnly->setVisible(!name.isNull());
}

void FilterBar::addComparisonButton(QAction *action)
{
    auto *button = new QToolButton(m_comparison);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A tool button takes no keyboard focus by default; this one is reached
    // with Tab like the check box beside it.
    button->setFocusPolicy(Qt::StrongFocus);
    m_comparisonButtons->addWidget(button);
}

bool FilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && key->key() == Qt::Key_Escape) {
            // Emptied as the user would by deleting: reported like typing.
            m_field->selectAll();
            m_field->del();
            return true;
        }
        if (plain && key->key() == Qt::Key_Down) {
            Q_EMIT leftDownward();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
