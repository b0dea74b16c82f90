#pragma once

#include "files/format/TransferEncoding.h"
#include "platform/core/PackedRow.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class ContactList;
class ListHistory;
class Runtime;
class StatusBarControl;
class QWidget;
class HeaderCsvSource;
class ImportJob;

// Import and export of contacts: vCard files and CSV files with a header row
// in and out, Excel workbooks out, beside the list's own file formats. An import adds to the list
// as one step of its history; an export writes every contact, or the
// selected ones, and changes nothing. Each remembers the name it last used,
// so its dialog starts there.
class TransferCommands : public QObject
{
    Q_OBJECT

public:
    // Asks how the columns of a CSV file with a header row are imported:
    // `source` is the file read in the encoding detected (the answer may
    // read it in another), `mapping` holds one HeaderTarget or field per file
    // column, as guessed, and is changed in place; false cancels the import.
    using HeaderMappingChoice = std::function<bool(HeaderCsvSource &source, std::vector<int> &mapping)>;

    // `settle` ends a pending column choice and commits an open edit before
    // the rows are read or added to.
    TransferCommands(QWidget &window, ContactList &list, ListHistory &history, StatusBarControl &statusBar,
                     Runtime &runtime, std::function<void()> settle);

    // The File menu's Import and Export.
    void importContacts();
    void exportContacts();

    // Imports the file at `path` as Import does: the file is read and parsed
    // on a worker while the window paints and shows the progress, and the
    // call returns once the contacts are in the list, or the user cancelled
    // (the list and its history then as they were). `startNewList`, when set,
    // runs once the file has been read and its columns chosen, before the
    // contacts are added: Open hands over another program's contacts so.
    void importFile(const QString &path, const std::function<void()> &startNewList = {});

    // Appends imported contacts (21 cells each) after the last row as one
    // step of the history, the cursor on the first of them; they take the
    // place of the one empty row of a new list.
    void appendImportedRows(std::vector<PackedRow> rows);

    // A note for the status bar after an import appended rows from grid row
    // `firstNewRow` on (empty: none), shown after the count of contacts.
    using ImportNote = std::function<QString(int firstNewRow)>;
    void setImportNote(ImportNote note) { m_importNote = std::move(note); }

    // Unset, the mapping dialog asks; tests answer it themselves.
    void setHeaderMappingChoice(HeaderMappingChoice choice) { m_chooseHeaderMapping = std::move(choice); }

    // The mapping dialog's reading in another encoding: on the worker, as
    // the first reading was; false when cancelled or out of memory (said).
    bool readAgain(HeaderCsvSource &source, TransferEncoding encoding, std::vector<int> &guessed);

    // The steps an import runs on the worker; tests hold them there.
    ImportJob &importJob() { return *m_importJob; }

private:
    bool chooseHeaderMapping(HeaderCsvSource &source, std::vector<int> &mapping);

    QWidget &m_window;
    ContactList &m_list;
    ListHistory &m_history;
    StatusBarControl &m_statusBar;
    Runtime &m_runtime;
    std::function<void()> m_settle;
    HeaderMappingChoice m_chooseHeaderMapping;
    ImportNote m_importNote;
    ImportJob *m_importJob; // a child of the window
    QString m_importFileName; // the name the Import dialog starts with: the last one imported
    QString m_exportFileName; // the name the Export dialog starts with: the last one exported
};
