#include "kl_aboutbox.h"

#include "kl_fonts.h"
#include "kl_maker.h"
#include "kl_placement.h"
#include "kl_shell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

constexpr QColor kOrange(255, 166, 0);
constexpr QColor kLightGrey(204, 204, 204);

// An etched line along the top or bottom edge of its rectangle.
class Bevel : public QWidget
{
public:
    enum Edge { TopEdge, BottomEdge };
    Bevel(QWidget *parent, Edge edge) : QWidget(parent), m_edge(edge) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int y = m_edge == TopEdge ? 0 : height() - 2;
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, y, width() - 1, y);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, y + 1, width() - 1, y + 1);
    }

private:
    Edge m_edge;
};

// Labels show their text as it is: no rich text (a name such as
// "<info not available>" would vanish as an unknown tag) and no mnemonics.
QLabel *addLabel(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    if (geometry.isEmpty())
        label->adjustSize();
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QFont bannerFont(int pixelSize)
{
    QFont font(u"Trebuchet MS"_s);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

void makeLink(QLabel *label, QObject *filter)
{
    QFont font = fontOrDefault(u"Tahoma"_s, 11);
    font.setUnderline(true);
    label->setFont(font);
    setTextColor(label, Qt::blue);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(filter);
}

// The widget the box is placed against and parented to.
QWidget *ownerWidget(QObject *owner)
{
    if (owner && owner == QCoreApplication::instance())
        return applicationMainWindow();
    return qobject_cast<QWidget *>(owner);
}

}  // namespace

TwKelvraAbout::TwKelvraAbout(QObject *owner) : QDialog(ownerWidget(owner))
{
    createControls();
    FormCreate(owner);
}

void TwKelvraAbout::createControls()
{
    setObjectName(u"wKelvraAbout"_s);
    setWindowTitle(tr("Programminformation"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(440, 310);
    setFont(fontOrDefault(u"Tahoma"_s, 11));
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);
    setAutoFillBackground(true);

    Image1 = addLabel(this, "Image1", {}, {0, 0, 440, 83});
    Image1->setPixmap(QPixmap(u":/pictures/banner.png"_s));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    txName2 = addLabel(this, "txName2", tr("Soft"), {172, 4, 74, 61});
    txName2->setFont(bannerFont(48));
    setTextColor(txName2, kOrange);
    txName1 = addLabel(this, "txName1", u"kelvra"_s, {16, 4, 154, 61});
    txName1->setFont(bannerFont(48));
    setTextColor(txName1, kLightGrey);
    txVersion = addLabel(this, "txVersion", tr("Version 1.0"), {48, 54, 71, 18});
    txVersion->setFont(bannerFont(13));
    setTextColor(txVersion, kOrange);

    pnButtons = new QWidget(this);
    pnButtons->setObjectName(u"pnButtons"_s);
    pnButtons->setGeometry(0, 275, 440, 35);
    btOk = new QPushButton(tr("Ok"), pnButtons);
    btOk->setObjectName(u"btOk"_s);
    btOk->setGeometry(360, 6, 75, 25);
    btOk->setDefault(true);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);

    pnBody = new QWidget(this);
    pnBody->setObjectName(u"pnBody"_s);
    pnBody->setGeometry(0, 83, 440, 192);
    QPalette bodyPalette = pnBody->palette();
    bodyPalette.setColor(QPalette::Window, Qt::white);
    pnBody->setPalette(bodyPalette);
    pnBody->setAutoFillBackground(true);

    Bevel1 = new Bevel(pnBody, Bevel::TopEdge);
    Bevel1->setObjectName(u"Bevel1"_s);
    Bevel1->setGeometry(152, 88, 277, 9);
    txCopyright = addLabel(pnBody, "txCopyright", tr("Copyright © 2026 %1").arg(kMakerDomain), {152, 28, 258, 13});
    // The GPL asks an interactive program to show its licence; "Hilfe"
    // offers the text.
    txFreeware =
        addLabel(pnBody, "txFreeware", tr("Freie Software: GNU GPL, Version 3 oder später."), {152, 48, 253, 33});
    txFreeware->setWordWrap(true);
    txFreeware->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txEMailLabel = addLabel(pnBody, "txEMailLabel", tr("E-Mail:"), {152, 100, 0, 0});
    txEMail = addLabel(pnBody, "txEMail", kSupportEMail.toString(), {228, 100, 0, 0});
    makeLink(txEMail, this);
    txUrl = addLabel(pnBody, "txUrl", kMakerHost.toString(), {228, 120, 0, 0});
    makeLink(txUrl, this);
    imIcon = addLabel(pnBody, "imIcon", {}, {8, 28, 128, 128});
    imIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txHomepage = addLabel(pnBody, "txHomepage", tr("Homepage:"), {152, 120, 0, 0});
    bvLine1 = new Bevel(pnBody, Bevel::TopEdge);
    bvLine1->setObjectName(u"bvLine1"_s);
    bvLine1->setGeometry(0, 0, 440, 9);
    bvLine2 = new Bevel(pnBody, Bevel::BottomEdge);
    bvLine2->setObjectName(u"bvLine2"_s);
    bvLine2->setGeometry(0, 182, 440, 10);
    txUpdate = addLabel(pnBody, "txUpdate", tr("Update:"), {152, 140, 0, 0});
    txUpdate->hide();
    txCheckUpdate =
        addLabel(pnBody, "txCheckUpdate", tr("prüfen ob eine neuere Version vorliegt"), {228, 140, 184, 13});
    makeLink(txCheckUpdate, this);
    txCheckUpdate->hide();
}

void TwKelvraAbout::FormCreate(QObject *owner)
{
    // Without a reference the box keeps Qt's own placement: centred.
    if (QWidget *reference = ownerWidget(owner)) {
        QPoint place = reference->isWindow() ? reference->frameGeometry().topLeft() + QPoint(50, 50)
                                             : reference->mapToGlobal(QPoint(50, 50));
        // Before it is first shown the box has no frame of its own yet; a
        // window of the same desktop wears the same one.
        const QWidget *window = reference->window();
        const QSize outer = size() + window->frameGeometry().size() - window->geometry().size();
        const QRect workArea = primaryWorkArea();
        const int workRight = workArea.x() + workArea.width();
        const int workBottom = workArea.y() + workArea.height();
        if (place.y() + outer.height() > workBottom - 50)
            place.setY(workBottom - outer.height() - 50);
        if (place.x() + outer.width() > workRight - 50)
            place.setX(workRight - outer.width() - 50);
        move(place);
    }

    // Sizes, weight and colours stay; only the family falls back.
    if (!isFontInstalled(u"Trebuchet MS"_s)) {
        for (QLabel *label : {txName1, txName2, txVersion}) {
            QFont font = label->font();
            font.setFamily(u"Arial"_s);
            label->setFont(font);
        }
    }
}

void TwKelvraAbout::setUpdateCheck(const QString &value)
{
    FUpdateCheck = value;
    txUpdate->setVisible(!value.isEmpty());
    txCheckUpdate->setVisible(!value.isEmpty());
}

void TwKelvraAbout::showEvent(QShowEvent *event)
{
    // Labels fit their texts, as filled in by the creator; the notice keeps
    // its fixed box for word wrapping.
    for (QLabel *label :
         {txName2, txName1, txVersion, txCopyright, txEMailLabel, txEMail, txUrl, txHomepage, txUpdate, txCheckUpdate})
        label->adjustSize();
    QDialog::showEvent(event);
}

bool TwKelvraAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A press that ends outside the link is no click.
    if (mouse->button() != Qt::LeftButton
        || !static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint()))
        return QDialog::eventFilter(watched, event);
    if (watched == txEMail)
        txEMailClick();
    else if (watched == txUrl)
        txUrlClick();
    else if (watched == txCheckUpdate)
        txCheckUpdateClick();
    return QDialog::eventFilter(watched, event);
}

// Escape presses the Ok button like Enter does: the box has nothing to cancel.
void TwKelvraAbout::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btOk->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TwKelvraAbout::txEMailClick()
{
    ShellOpen(u"mailto:"_s + txEMail->text());
}

void TwKelvraAbout::txUrlClick()
{
    ShellOpen(u"http://"_s + txUrl->text());
}

// The address has no scheme; the shell opens it as a web address.
void TwKelvraAbout::txCheckUpdateClick()
{
    ShellOpen(FUpdateCheck);
}
