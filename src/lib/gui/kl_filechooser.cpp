#include "kl_filechooser.h"

#include "kl_placement.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>

namespace {

struct Answer
{
    QString path;
    QString nameFilter;
};

QQueue<Answer> &nextAnswers()
{
    static QQueue<Answer> answers;
    return answers;
}

}  // namespace

namespace FileChooser {

QString exec(QFileDialog *dialog)
{
    if (!nextAnswers().isEmpty()) {
        const Answer answer = nextAnswers().dequeue();
        if (answer.path.isNull())
            return {};
        if (!answer.nameFilter.isEmpty()) {
            dialog->selectNameFilter(answer.nameFilter);
            // What the dialog tells when the user picks a type.
            Q_EMIT dialog->filterSelected(answer.nameFilter);
        }
        const QString suffix = dialog->defaultSuffix();
        if (QFileInfo(answer.path).suffix().isEmpty() && !suffix.isEmpty())
            return answer.path + u'.' + suffix;
        return answer.path;
    }
    // The toolkit's own dialog sizes itself by its contents, at a large
    // scale factor beyond the screen's edge.
    fitIntoScreen(dialog);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

void setNextAnswer(const QString &path, const QString &nameFilter)
{
    nextAnswers().enqueue({path, nameFilter});
}

int discardAnswers()
{
    const int left = int(nextAnswers().size());
    nextAnswers().clear();
    return left;
}

}  // namespace FileChooser
