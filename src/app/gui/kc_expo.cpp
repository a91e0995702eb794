#include "kc_expo.h"

#include "kc_busycursor.h"
#include "kc_conversion.h"
#include "kc_errordisplay.h"
#include "kc_inputgate.h"
#include "kc_messages.h"
#include "kl_console.h"
#include "kl_filechooser.h"
#include "kl_fonts.h"
#include "kl_msgbx.h"
#include "kl_plaintip.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A separator that is only the top edge of its rectangle: a dark line with
// a light one below it, so it looks cut into the dialog.
class TopLineBevel : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, 1, width() - 1, 1);
    }
};

// Shows the file dialog at the current path; the chosen path, or a null
// string when the user cancels.
QString chosenPath(QFileDialog *dialog, const QString &current)
{
    dialog->selectFile(current);
    const QString chosen = FileChooser::exec(dialog);
    return chosen.isNull() ? chosen : QDir::toNativeSeparators(chosen);
}

}  // namespace

TwExportList::TwExportList(QWidget *owner, TIniFile &settings, const CanListDocument &document)
    : QDialog(owner), m_settings(settings), m_document(document)
{
    createComponents();
    FormCreate();
}

void TwExportList::createComponents()
{
    setObjectName(u"wExportList"_s);
    setWindowTitle(tr("Dosenliste in List-Datenbank konvertieren"));
    setFont(fontOrDefault(u"MS Sans Serif"_s, 11));
    setFixedSize(377, 329);

    gbListDB = new QGroupBox(tr("List-Konverter (listdb.exe)"), this);
    gbListDB->setObjectName(u"gbListDB"_s);
    gbListDB->setGeometry(8, 8, 361, 49);
    txListDB = new QLabel(gbListDB);
    txListDB->setObjectName(u"txListDB"_s);
    // Both paths come from the settings file, where anything may stand.
    txListDB->setTextFormat(Qt::PlainText);
    txListDB->move(12, 20);
    btListDB = addButton(gbListDB, "btListDB", tr("&Auswählen..."), {272, 16, 75, 25}, &TwExportList::btListDBClick);

    gbPdb = new QGroupBox(tr("List-Datenbank (.pdb)"), this);
    gbPdb->setObjectName(u"gbPdb"_s);
    gbPdb->setGeometry(8, 64, 361, 49);
    txPdb = new QLabel(gbPdb);
    txPdb->setObjectName(u"txPdb"_s);
    txPdb->setTextFormat(Qt::PlainText);
    txPdb->move(12, 24);
    btPdb = addButton(gbPdb, "btPdb", tr("Aus&wählen"), {272, 16, 75, 25}, &TwExportList::btPdbClick);

    txBezeichnung = new QLabel(tr("&Bezeichnung der Datenbank:"), this);
    txBezeichnung->setObjectName(u"txBezeichnung"_s);
    txBezeichnung->move(8, 128);
    txBezeichnung->adjustSize();
    edBezeichnung = new QLineEdit(this);
    edBezeichnung->setObjectName(u"edBezeichnung"_s);
    edBezeichnung->setGeometry(176, 124, 193, 21);
    txBezeichnung->setBuddy(edBezeichnung);
    // The button follows the name as it is typed: an emptied name cannot be
    // converted, a typed one can.
    connect(edBezeichnung, &QLineEdit::textChanged, this, &TwExportList::UpdateConvertButton);

    bvLine = new TopLineBevel(this);
    bvLine->setObjectName(u"bvLine"_s);
    bvLine->setGeometry(8, 156, 361, 17);

    btClose = new QPushButton(tr("&Schließen"), this);
    btClose->setObjectName(u"btClose"_s);
    btClose->setGeometry(8, 168, 75, 25);
    btClose->setAutoDefault(false);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    btConvert = addButton(this, "btConvert", tr("&Konvertieren"), {92, 168, 75, 25}, &TwExportList::btConvertClick);

    edOutput = new QPlainTextEdit(this);
    edOutput->setObjectName(u"edOutput"_s);
    edOutput->setGeometry(8, 208, 361, 109);
    edOutput->setReadOnly(true);
    edOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    edOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    setTabOrder(btListDB, btPdb);
    setTabOrder(btPdb, edOutput);
    setTabOrder(edOutput, btClose);
    setTabOrder(btClose, btConvert);
    setTabOrder(btConvert, edBezeichnung);
    btListDB->setFocus();
}

QPushButton *TwExportList::addButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry,
                                     void (TwExportList::*handler)())
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // No button of this dialog reacts to the Enter key.
    button->setAutoDefault(false);
    // Errors (a settings file or CSV file that cannot be written) reach the
    // application's error display; the dialog stays open.
    connect(button, &QPushButton::clicked, this, [this, handler] { runGuarded([&] { (this->*handler)(); }); });
    return button;
}

// The file dialogs are made when first asked for: most openings of this
// dialog convert without choosing a file, and a file dialog costs time to
// build and to tear down.
QFileDialog *TwExportList::converterDialog()
{
    if (dListDB)
        return dListDB;
    dListDB = new QFileDialog(this, tr("Auswählen"));
    dListDB->setObjectName(u"dListDB"_s);
    dListDB->setAcceptMode(QFileDialog::AcceptOpen);
    dListDB->setFileMode(QFileDialog::AnyFile);
    const QString exeFilter = tr("Ausführbare Programme (*.exe)");
    // A converter need not end in ".exe" (a program on Linux, a batch file
    // wrapping it on Windows); with "all files" chosen, the ".exe" is no
    // longer added to a name typed without one.
    dListDB->setNameFilters({exeFilter, tr("Alle Dateien (*)")});
    connect(dListDB, &QFileDialog::filterSelected, dListDB, [this, exeFilter](const QString &filter) {
        dListDB->setDefaultSuffix(filter == exeFilter ? u"exe"_s : QString());
    });
    dListDB->setDefaultSuffix(u"exe"_s);
    return dListDB;
}

QFileDialog *TwExportList::destinationDialog()
{
    if (dPdb)
        return dPdb;
    dPdb = new QFileDialog(this, tr("Zieldatei auswählen"));
    dPdb->setObjectName(u"dPdb"_s);
    dPdb->setAcceptMode(QFileDialog::AcceptSave);
    dPdb->setFileMode(QFileDialog::AnyFile);
    dPdb->setNameFilter(tr("Palmdatenbanken (*.pdb)"));
    dPdb->setDefaultSuffix(u"pdb"_s);
    dPdb->setOption(QFileDialog::DontConfirmOverwrite, false);
    return dPdb;
}

void TwExportList::FormCreate()
{
    const ConversionSettings saved = ConversionSettings::read(m_settings);
    setConverter(saved.converter);
    setDestination(saved.destination);
    setDBName(saved.name);
}

bool TwExportList::Execute()
{
    return exec() == 1;
}

void TwExportList::keyPressEvent(QKeyEvent *event)
{
    // Escape answers like "Schließen" (result 1), not like the close box.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TwExportList::showPath(QLabel *label, const QString &path, const QString &shown)
{
    // The field ends before its button: a longer path keeps its start and
    // its file name, and shows whole as the tooltip.
    constexpr int kFieldWidth = 252;
    label->setText(label->fontMetrics().elidedText(shown, Qt::ElideMiddle, kFieldWidth));
    label->setToolTip(plainToolTip(path));
    label->setAccessibleName(shown);
    label->adjustSize();
}

void TwExportList::setConverter(const QString &value)
{
    FConverter = value;
    showPath(txListDB, value, value);
    UpdateConvertButton();
}

void TwExportList::setDestination(const QString &value)
{
    FDestination = value;
    showPath(txPdb, value, value.isEmpty() ? tr("(leer)") : value);
    UpdateConvertButton();
}

QString TwExportList::DBName() const
{
    return edBezeichnung->text();
}

void TwExportList::setDBName(const QString &value)
{
    edBezeichnung->setText(value);
    UpdateConvertButton();
}

bool TwExportList::CanConvert() const
{
    return conversionBlocker(FConverter, FDestination, edBezeichnung->text()).isEmpty();
}

void TwExportList::UpdateConvertButton()
{
    // A disabled button alone does not say why.
    const QString blocker = conversionBlocker(FConverter, FDestination, edBezeichnung->text());
    btConvert->setEnabled(blocker.isEmpty());
    if (!blocker.isEmpty()) {
        edOutput->setPlainText(blocker);
        m_showsBlocker = true;
    } else if (m_showsBlocker) {
        edOutput->clear();
        m_showsBlocker = false;
    }
}

void TwExportList::btListDBClick()
{
    // A converter without ".exe" is shown under "all files", so that
    // confirming it keeps its name.
    const bool withoutExe = !QFileInfo(FConverter).fileName().contains(u'.');
    QFileDialog *dialog = converterDialog();
    dialog->selectNameFilter(dialog->nameFilters().value(withoutExe ? 1 : 0));
    dialog->setDefaultSuffix(withoutExe ? QString() : u"exe"_s);
    const QString chosen = chosenPath(dialog, FConverter);
    if (chosen.isNull())
        return;
    setConverter(chosen);
    ConversionSettings::writeConverter(m_settings, FConverter);
}

void TwExportList::btPdbClick()
{
    const QString chosen = chosenPath(destinationDialog(), FDestination);
    if (chosen.isNull())
        return;
    setDestination(chosen);
    ConversionSettings::writeDestination(m_settings, FDestination);
}

void TwExportList::btConvertClick()
{
    const ListDbConversion conversion(FConverter, FDestination, DBName());
    {
        const BusyCursor busy;
        const qsizetype replaced = conversion.writeCsv(m_document);
        ConsoleRun converter(FConverter, conversion.arguments());
        // What the converter prints is shown while it runs, a few times a
        // second at most: a converter that prints without pause would
        // otherwise keep the dialog redrawing its whole text.
        m_showsBlocker = false;
        edOutput->clear();
        QTimer showOutput;
        showOutput.setSingleShot(true);
        showOutput.setInterval(100);
        connect(&showOutput, &QTimer::timeout, this, [&] {
            edOutput->setPlainText(converter.output());
            edOutput->moveCursor(QTextCursor::End);
        });
        connect(&converter, &ConsoleRun::outputRead, &showOutput, [&] {
            if (!showOutput.isActive())
                showOutput.start();
        });
        const int exitCode = runCancelable(converter);
        showOutput.stop();
        // What was lost on the way into the file comes before the converter's word.
        const QString lost = replaced ? replacedCharactersMessage(replaced) + u'\n' : QString();
        const QString output = converter.refusal().isEmpty() ? converter.output() : converter.refusal();
        edOutput->setPlainText(lost + conversion.report(exitCode, output, converter.cancelled()));
    }
    ConversionSettings::writeName(m_settings, DBName());
}

int TwExportList::runCancelable(ConsoleRun &converter)
{
    // While it runs, the windows take no input but "Schließen", which
    // becomes "Abbrechen" and asks before it ends the converter.
    const InputGate gate(btClose);
    btClose->setText(tr("&Abbrechen"));
    disconnect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    const QMetaObject::Connection asking = connect(btClose, &QPushButton::clicked, this, [&converter] {
        const AnswerCursor answering;
        if (ShowMessageDlg(tr("Konverter abbrechen?"), mtConfirmation, {mbYes, mbNo}, 0) == mrYes)
            converter.cancel();
    });
    const auto restore = qScopeGuard([&] {
        disconnect(asking);
        connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
        btClose->setText(tr("&Schließen"));
    });
    return converter.run(QEventLoop::AllEvents);
}
