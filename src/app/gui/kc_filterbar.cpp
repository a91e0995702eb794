#include "kc_filterbar.h"

#include "kc_cancount.h"
#include "kl_plaintip.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Long enough to gather the keys of a burst, short enough not to be seen.
constexpr int kPauseMs = 40;

// The buttons of the conditions in a row that scrolls sideways where the
// window has no room for all of them: however many there are, they never
// make the window wider than the screen. As high as the buttons, and the
// scroll bar while it is shown.
class ConditionArea : public QScrollArea
{
public:
    explicit ConditionArea(QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(u"pnConditions"_s);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidgetResizable(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override
    {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        const int bar = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->sizeHint().height() : 0;
        return {inner.width(), inner.height() + bar};
    }

    QSize minimumSizeHint() const override
    {
        // Room for the start of a button at least.
        return {std::min(sizeHint().width(), fontMetrics().averageCharWidth() * 12), sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // The scroll bar comes and goes with the width.
        setFixedHeight(sizeHint().height());
    }
};

}  // namespace

FilterBar::FilterBar(QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_conditionArea(new ConditionArea(this)),
      m_conditions(new QHBoxLayout), m_count(new QLabel(this)), m_notice(new QLabel(this)),
      m_newOnly(new QCheckBox(tr("Nur &neue"), this)), m_comparison(new QWidget(this)),
      m_compared(new QLabel(m_comparison)), m_comparisonCounts(new QLabel(m_comparison)),
      m_comparisonButtons(new QHBoxLayout)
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
    // The buttons beside it give way first: the field keeps room for a few
    // words.
    m_field->setMinimumWidth(m_field->fontMetrics().horizontalAdvance(m_field->placeholderText()) * 3 / 2);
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

    m_notice->setObjectName(u"txFilterNotice"_s);
    // It repeats what the user typed.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notice->setAccessibleName(tr("Hinweis zum Filter"));
    m_notice->hide();

    m_newOnly->setObjectName(u"cbNewOnly"_s);
    m_newOnly->setAccessibleDescription(tr("Zeigt nur die Dosen, die gegenüber der älteren Ausgabe neu sind."));
    m_newOnly->hide();
    connect(m_newOnly, &QCheckBox::toggled, this, &FilterBar::newOnlyToggled);
    m_comparison->setObjectName(u"pnComparison"_s);
    m_compared->setObjectName(u"txCompared"_s);
    m_compared->setTextFormat(Qt::PlainText);
    m_compared->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_comparisonCounts->setObjectName(u"txComparisonCounts"_s);
    m_comparisonCounts->setTextFormat(Qt::PlainText);
    m_comparisonCounts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_comparisonCounts->setAccessibleDescription(tr("Was der Vergleich gefunden hat"));
    // A long file name gives way before the counts and the buttons do.
    m_compared->setMinimumWidth(0);
    m_compared->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *comparisonRow = new QHBoxLayout(m_comparison);
    comparisonRow->setContentsMargins(0, 0, 0, 0);
    comparisonRow->addWidget(m_compared, 1);
    comparisonRow->addWidget(m_comparisonCounts);
    comparisonRow->addLayout(m_comparisonButtons);
    m_comparison->hide();

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(m_field, 1);
    auto *conditionBox = new QWidget(m_conditionArea);
    conditionBox->setLayout(m_conditions);
    m_conditions->setContentsMargins(0, 0, 0, 0);
    m_conditions->setSpacing(2);
    m_conditionArea->setWidget(conditionBox);
    m_conditionArea->hide();
    filterRow->addWidget(m_conditionArea);
    filterRow->addWidget(m_newOnly);
    filterRow->addWidget(m_count);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(filterRow);
    layout->addWidget(m_notice);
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

void FilterBar::setNotice(const QString &notice)
{
    m_notice->setText(notice);
    m_notice->setAccessibleDescription(notice);
    m_notice->setVisible(!notice.isEmpty());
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
    QWidget *box = m_conditionArea->widget();
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        auto *button = new QToolButton(box);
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
        // A button reached with Tab scrolls into sight.
        button->installEventFilter(this);
        m_conditions->addWidget(button);
        // At once, not when the layout gets round to it: the keys may go to
        // it next.
        button->show();
        setTabOrder(previous, button);
        previous = button;
        m_conditionButtons.append(button);
    }
    m_conditionArea->setVisible(!m_conditionButtons.isEmpty());
    m_conditionArea->updateGeometry();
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
    // Where the counts and buttons leave it too little room, the whole text.
    m_compared->setToolTip(plainToolTip(m_compared->text()));
    m_comparison->setVisible(!name.isNull());
    m_newOnly->setVisible(!name.isNull());
}

void FilterBar::setComparisonCounts(const QString &counts)
{
    m_comparisonCounts->setText(counts);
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
    if (event->type() == QEvent::FocusIn) {
        if (auto *button = qobject_cast<QToolButton *>(watched); button && m_conditionButtons.contains(button))
            m_conditionArea->ensureWidgetVisible(button);
    }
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
