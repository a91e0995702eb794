#pragma once

#include "kc_canlist.h"
#include "kc_canview.h"
#include "kc_filetypes.h"
#include "kc_filter.h"
#include "kc_filtercondition.h"
#include "kc_markslist.h"
#include "kl_textcodec.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class OlderEdition;

// The list a user works on, for the window and the command-line converter
// alike: the lines as read with their encoding, the can records made of
// them, the edition, the sort column, the filter and which rows are shown.
// Every front end loads, sorts and writes through it, so they cannot drift
// apart.
class CanListDocument
{
public:
    CanListDocument() = default;
    // One owner per list: a copy would share the older edition it is
    // compared with.
    CanListDocument(const CanListDocument &) = delete;
    CanListDocument &operator=(const CanListDocument &) = delete;
    CanListDocument(CanListDocument &&) = default;
    CanListDocument &operator=(CanListDocument &&) = default;
    ~CanListDocument() = default;

    // No list: no lines, no rows. The encoding of the last file read stays,
    // for the plain-text save of a list downloaded next.
    void clear();

    // Reads a list file (by its byte-order mark, else Windows-1252) and makes
    // its records, as Open does. The result is false when the header check
    // fails; throws KvError when the file cannot be read or is too large, and
    // std::bad_alloc when memory runs out. On every failure the open list
    // stays as it was, with its edits, sort, filter and comparison; only
    // when no list was open are the rejected lines kept (without rows), so
    // that Save can write them back.
    bool loadFile(const QString &path);
    // As loadFile, for a front end that writes the list text alone, which is
    // the lines as read: the lines are read and checked, failures included,
    // but no records are made, so the document has no rows.
    bool loadFileText(const QString &path);

    // A list read or downloaded and made beside the open one, which load()
    // puts in its place. Reading and making it throws as loadFile does and
    // leaves the document as it was, so a front end can tell what changes
    // before anything does.
    struct IncomingList
    {
        LoadedText text;
        QString path;
        CanList list;
        QString edition;
        bool listed = false;  // whether the lines passed the header check
    };
    IncomingList readList(const QString &path) const;
    IncomingList listOfLines(TextLines lines) const;
    // Whether load() changes the document: for a list, or for rejected lines
    // while no list is open.
    bool takes(const IncomingList &incoming) const { return incoming.listed || !hasText(); }
    // Puts the list in place of the open one, which goes with its edits and
    // comparison; the sort order, the filter text and the conditions stay
    // and apply to the new records. False, and nothing changed but as
    // takes() tells, when the lines failed the header check.
    bool load(IncomingList incoming);

    // The file the lines were read from; empty for a downloaded list.
    const QString &filePath() const { return m_filePath; }

    // Takes the lines of a downloaded list and makes its records, as loadFile
    // does with a file's, failures included. The encoding of the last file
    // read stays, for the plain-text save.
    bool loadLines(TextLines lines);
    const LoadedText &text() const { return m_text; }
    bool hasText() const { return !m_text.lines.isEmpty(); }

    // Adds one record per record line when the lines pass the header check
    // and sorts the rows by the sort column; false, and nothing changed, when
    // they do not.
    bool appendRecords(const ListLines &lines);

    // The edition text of the lines last appended; null when they had none.
    const QString &edition() const { return m_edition; }

    const SortOrder &sortOrder() const { return m_sortOrder; }
    int sortColumn() const { return m_sortOrder.column; }
    // Sorts the rows in the order; the shown rows stay the same. Should the
    // sort fail, the order and the rows stay as they were. A mark's column
    // (kc_marks.h) sorts by the marks, and again whenever they change.
    void setSortOrder(const SortOrder &order);
    // Sorts the rows by the column as a header click does, within the order
    // chosen.
    void sortByColumn(int column);

    const CanList &list() const { return m_list; }
    // The rows shown, in the order shown.
    CanView view() const { return showsAll() ? CanView(m_list) : CanView(m_list, m_view); }
    // The row keeps being shown, whether it matches the filter or not, until
    // the filter text changes. False, and nothing done, when the caption is
    // the same as before.
    bool setCaption(qsizetype viewRow, const QString &caption);

    // Whether a caption was changed in place since the list was read and
    // its row not yet written by a file of a type that writes the rows: the
    // list text writes the lines as read, so it does not keep a changed
    // caption, and a file of the rows shown or selected keeps only theirs.
    bool hasUnsavedCaptions() const { return !m_unsavedRecords.empty(); }
    // Tells that the rows shown were written as a file of the type.
    void markWritten(FileType type) { markWritten(type, view()); }
    // Tells that these rows of the list were written as a file of the type.
    void markWritten(FileType type, const CanView &rows);

    // The quick filter (kc_filterfold.h has the rule): only the records that
    // match its text are shown. The text stays when the records change (a
    // list loaded, downloaded or appended) and applies to the new records.
    const QString &filterText() const { return m_filter.text(); }
    void setFilterText(const QString &text);
    // False while a filter would first have to fold the values of the list,
    // a moment's work on a large one.
    bool filterIsQuick() const { return m_filter.isFolded() || m_list.recordCount() == 0; }

    // Exact conditions on columns, as a click in the statistics makes them:
    // only the records that meet all of them are shown, together with the
    // filter text and "only new". One condition per column: a new one
    // replaces the column's old. They stay, as the filter text does, when
    // the records change, and apply to the new ones.
    const std::vector<ColumnCondition> &conditions() const { return m_conditions; }
    void addCondition(const ColumnCondition &condition);
    void removeCondition(qsizetype index);

    // Shows, of the records the filter lets through, only those whose flag
    // is set (one flag per record, in file order); an empty vector lets every
    // record through.
    void setShownRecords(std::vector<quint8> shown);
    // True when neither the filter, the conditions, the flags nor "only new"
    // leave a record out.
    bool showsAll() const { return m_shown.empty() && !m_onlyNew && !m_filter.isActive() && m_conditions.empty(); }

    // The comparison with an older edition (kc_compareolder.h), which the
    // document holds while it lasts: it compares the records with it at once
    // and marks the new ones; the edition's own list shows the gone ones.
    // The comparison goes with the records it was made for: a list loaded,
    // downloaded or appended ends it.
    void compareWith(std::shared_ptr<OlderEdition> older);
    // Compares the records again with the same edition, as after a caption
    // was edited; false when the new records stayed the same (the gone ones
    // may have changed even so).
    bool compareAgain();
    void endComparison();
    bool isCompared() const { return m_older != nullptr; }
    // The edition compared with; null when the list is not compared.
    const std::shared_ptr<OlderEdition> &olderEdition() const { return m_older; }
    bool isNewRecord(quint32 record) const;
    // Shows, of the records the filter lets through, only the new ones.
    void setShowsOnlyNew(bool onlyNew);
    bool showsOnlyNew() const { return m_onlyNew; }

    // The collector's marks on the records (kc_markslist.h), read from the
    // store for the list's key (listKey of its lines). A list loaded,
    // downloaded or appended drops them; the front end reads them again.
    // The filter's conditions on the marks' columns apply to them. False,
    // with no marks, when the store cannot be read (its problem() says why).
    bool loadMarks(MarkStore &store);
    const ListMarks &marks() const { return m_marks; }
    ListMarks &marks() { return m_marks; }
    QString listKey() const { return ::listKey(m_text.lines); }
    // After a command changed the marks: the view follows them.
    void marksChanged();
    // Whether the files of all columns write the marks' columns after the
    // ten (as the window shows them, or the converter is told to).
    void setWritesMarks(bool writes) { m_writesMarks = writes; }
    bool writesMarks() const { return m_writesMarks; }

    // The bytes of a file of the type, of the rows shown; dbName only counts
    // for the ListDB file. write passes them to the sink as they are made,
    // writeFile replaces the file atomically with them (both throw KvError),
    // once beforeCommit, if given, has returned without throwing; both
    // return how many characters had to be replaced by "?".
    QByteArray fileBytes(FileType type, const QString &dbName = {}) const;
    qsizetype write(FileType type, ByteSink &out, const QString &dbName = {}) const;
    qsizetype writeFile(FileType type, const QString &path, const QString &dbName = {},
                        const std::function<void()> &beforeCommit = {}) const;

    // What a file of the type tells beside the rows shown: the edition, and
    // for the phone list the time and the new cans of a comparison.
    ListFileInfo listFileInfo(FileType type) const;

private:
    enum class Records { Made, Left };
    IncomingList makeList(LoadedText text, const QString &path, Records records = Records::Made) const;
    void clearRows();
    // Drops the marks and "only new", leaving the view to the caller.
    void forgetComparison();
    void updateView();
    // Sorts the records, by a mark's column through the marks.
    void sortList(const SortOrder &order);
    void matchMarks();
    ExtraColumns extraColumns() const;
    void setConditions(std::vector<ColumnCondition> conditions);
    // Per record, whether it meets all the conditions; empty without any.
    std::vector<quint8> meeting(const std::vector<ColumnCondition> &conditions) const;

    LoadedText m_text;
    QString m_filePath;
    std::vector<quint32> m_unsavedRecords;  // ascending: the records edited and not yet written
    CanList m_list;
    QString m_edition;
    CanFilter m_filter;
    std::vector<ColumnCondition> m_conditions;
    std::vector<quint8> m_meetsConditions;  // per record; empty without conditions
    ListMarks m_marks;
    bool m_writesMarks = false;
    std::vector<quint8> m_meetsMarkTerms;  // per record; empty without conditions on the marks
    SortOrder m_sortOrder;
    std::vector<quint8> m_shown;  // per record; empty: all
    std::shared_ptr<OlderEdition> m_older;
    bool m_onlyNew = false;
    std::vector<quint32> m_view;  // the shown rows in sorted order, when not all
};
