#include "kl_licence.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TwLicence::TwLicence(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"wLicence"_s);
    setWindowTitle(tr("Lizenz"));
    edText = new QPlainTextEdit(this);
    edText->setObjectName(u"edText"_s);
    edText->setAccessibleName(tr("Lizenztext"));
    edText->setReadOnly(true);
    // Read-only, yet reachable with the keyboard: the cursor keys scroll it
    // and the text can be selected and copied.
    edText->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    edText->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The licence is laid out in a fixed-width font, with indented lists.
    edText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edText->setPlainText(text());
    btClose = new QPushButton(tr("&Schließen"), this);
    btClose->setObjectName(u"btClose"_s);
    btClose->setDefault(true);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edText);
    layout->addLayout(buttons);
    const QFontMetrics metrics(edText->font());
    resize(metrics.horizontalAdvance(QString(80, u'M')) + 60, metrics.lineSpacing() * 30);
    edText->setFocus();
}

QString TwLicence::text()
{
    QFile licence(u":/licence/LICENSE"_s);
    if (!licence.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(licence.readAll());
}
