/*
 * Builds the statistics window: a tab per statistics kind, a status line for marks, and buttons to
 * save the current chart as a picture or to close. Row changes from the main window go to a
 * StatisticsCounter while the window is visible, and only set m_stale while it is hidden;
 * showEvent then counts at once. Each finished count arrives in showStatistics, which updates the
 * title, every tab and the status line. Conditions from the tabs pass on unchanged through the
 * window's own conditionRequested.
 */
#include "kc_statisticswindow.h"

#include "kc_busycursor.h"
#include "kc_cancount.h"
#include "kc_canmodel.h"
#include "kc_errordisplay.h"
#include "kc_germannumber.h"
#include "kc_mainparts.h"
#include "kc_statisticschart.h"
#include "kc_statisticscounter.h"
#include "kc_statisticspicture.h"
#include "kc_statisticstab.h"
#include "kl_filechooser.h"
#include "kl_fileio.h"
#include "kl_placement.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString pictureFilter(PictureFormat format)
{
    // The dialog's selected filter is later compared with this text, so both places must build it
    // through this one function.
    return format == PictureFormat::Svg ? TwStatistics::tr("SVG-Grafik (*.svg)") : TwStatistics::tr("PNG-Bild (*.png)");
}

}  // namespace

TwStatistics::TwStatistics(MainWindowParts &main) : QWidget(&main.window(), Qt::Window), m_main(main)
{
    setObjectName(u"wStatistics"_s);
    // Before the first count the title has no numbers, because titleFor returns the bare title
    // when all is zero.
    setWindowTitle(titleFor(0, 0));

    nbStatistics = new QTabWidget(this);
    nbStatistics->setObjectName(u"nbStatistics"_s);
    for (int k = 0; k < kStatisticsKinds; ++k) {
        const auto kind = StatisticsKind(k);
        m_tabs[size_t(k)] = new StatisticsTab(kind, nbStatistics);
        nbStatistics->addTab(m_tabs[size_t(k)], StatisticsTab::title(kind));
        // Connected signal to signal: a tab's request leaves the window as its own
        // conditionRequested.
        connect(m_tabs[size_t(k)], &StatisticsTab::conditionRequested, this, &TwStatistics::conditionRequested);
    }

    lbStatuses = new QLabel(this);
    lbStatuses->setObjectName(u"lbStatuses"_s);
    lbStatuses->setTextFormat(Qt::PlainText);
    lbStatuses->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lbStatuses->setFocusPolicy(Qt::TabFocus);
    lbStatuses->setAccessibleName(tr("Markierungen nach Status"));
    // Stays hidden until showStatuses finds marks.
    lbStatuses->hide();

    btSavePicture = new QPushButton(tr("Als &Bild speichern..."), this);
    btSavePicture->setObjectName(u"btSavePicture"_s);
    btSavePicture->setAutoDefault(false);
    connect(btSavePicture, &QPushButton::clicked, this, [this] { runGuarded([this] { btSavePictureClick(); }); });
    btClose = new QPushButton(tr("&Schließen"), this);
    btClose->setObjectName(u"btClose"_s);
    btClose->setAutoDefault(false);
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    // With WidgetWithChildrenShortcut, Escape closes the window from any widget inside it, but not
    // from the main window.
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btSavePicture);
    buttons->addStretch(1);
    buttons->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(nbStatistics, 1);
    layout->addWidget(lbStatuses);
    layout->addLayout(buttons);

    // The counter calls this each time it counts, so it always reads the document as it is at that
    // moment.
    m_counter = new StatisticsCounter([&main]() -> const CanListDocument & { return main.document(); }, this);
    connect(m_counter, &StatisticsCounter::counted, this, &TwStatistics::showStatistics);
    connect(&main, &MainWindowParts::shownRowsChanged, this, &TwStatistics::rowsChanged);
    // A marking changes no row shown, but the count by status.
    connect(&main.model(), &QAbstractItemModel::layoutChanged, this, [this] {
        if (isVisible())
            showStatuses();
    });

    // Room for twenty bars without scrolling, where the screen has it, and
    // beside the list, which it filters.
    placeWindow(this, QSize(900, 680));
    placeBeside(this, &main.window());
}

QString TwStatistics::titleFor(qsizetype shown, qsizetype all, bool onlyNew)
{
    // With no rows at all the title is bare; otherwise, for example with 12 of 40 shown, it
    // carries cansCountText for 12 of 40, with shown == all telling it whether every row is shown.
    if (all == 0)
        return tr("Statistik");
    return tr("Statistik – %1").arg(cansCountText(shown, all, shown == all, onlyNew));
}

bool TwStatistics::isCounting() const
{
    // True while the settle timer runs or until a started count has been reported.
    return m_counter->isBusy();
}

void TwStatistics::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_stale starts true, so the first show also starts the first count.
    if (m_stale) {
        m_stale = false;
        // countNow rather than rowsChanged: on show the count starts at once, without the settle
        // delay.
        m_counter->countNow();
    }
}

void TwStatistics::rowsChanged()
{
    // Hidden, the window only remembers to count when it is shown again.
    if (isVisible())
        m_counter->rowsChanged();
    else
        m_stale = true;
}

void TwStatistics::showStatistics(const CanStatistics &statistics)
{
    setWindowTitle(titleFor(statistics.shownRows, statistics.allRows, statistics.onlyNew));
    for (int k = 0; k < kStatisticsKinds; ++k)
        m_tabs[size_t(k)]->setEntries(statistics.tables[size_t(k)]);
    showStatuses();
}

void TwStatistics::showStatuses()
{
    const CanListDocument &document = m_main.document();
    if (document.marks().isEmpty()) {
        lbStatuses->hide();
        return;
    }
    // Counted here on the window's thread from the current view, not by the counter, so the
    // layoutChanged connection can refresh it after each marking.
    const StatusCounts counts = countStatuses(document.view(), document.marks());
    lbStatuses->setText(tr("Markierungen: %1 Habe, %2 Suche, %3 Doppelt (%4 zum Tauschen), %5 ohne Status")
                            .arg(germanNumber(counts.have), germanNumber(counts.want), germanNumber(counts.doubled),
                                 germanNumber(counts.toTrade), germanNumber(counts.none)));
    lbStatuses->show();
}

void TwStatistics::btSavePictureClick()
{
    // currentIndex matches the index into m_tabs because the tabs were added in kind order.
    const StatisticsTab *tab = m_tabs[size_t(nbStatistics->currentIndex())];
    // Made on first use: a file dialog costs tens of milliseconds to make
    // and to destroy, and most windows never save a picture.
    if (!dSavePicture) {
        dSavePicture = new QFileDialog(this, tr("Diagramm als Bild speichern"));
        dSavePicture->setObjectName(u"dSavePicture"_s);
        dSavePicture->setAcceptMode(QFileDialog::AcceptSave);
        dSavePicture->setFileMode(QFileDialog::AnyFile);
        dSavePicture->setNameFilters({pictureFilter(PictureFormat::Png), pictureFilter(PictureFormat::Svg)});
        dSavePicture->setDefaultSuffix(u"png"_s);
        // Switching the filter switches the suffix added to a name typed without one.
        connect(dSavePicture, &QFileDialog::filterSelected, this, [this](const QString &filter) {
            dSavePicture->setDefaultSuffix(filter == pictureFilter(PictureFormat::Svg) ? u"svg"_s : u"png"_s);
        });
    }
    // Each time, the suggested file name follows the title of the current tab.
    dSavePicture->selectFile(tr("Statistik %1").arg(nbStatistics->tabText(nbStatistics->currentIndex())));
    const QString path = FileChooser::exec(dSavePicture);
    // A null path returns without writing anything.
    if (path.isNull())
        return;
    // The filter decides the format only when the name's extension is neither svg nor png; see
    // pictureFormatFor.
    const PictureFormat chosen = dSavePicture->selectedNameFilter() == pictureFilter(PictureFormat::Svg)
        ? PictureFormat::Svg
        : PictureFormat::Png;
    BusyCursor busy;
    // The chart view is drawn at its own size, which showChart's minimum keeps large enough for
    // every bar, and the chart's title becomes the SVG's title.
    writeFileAtomically(path, widgetPicture(tab->chartWidget(), pictureFormatFor(path, chosen), tab->chart()->title()));
}
