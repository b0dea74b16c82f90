#include "MainWindowFixture.h"

#include "files/PrintCommands.h"
#include "find/FilterController.h"
#include "PendingEvents.h"

#include "files/format/HeaderCsvSource.h"
#include "files/TransferCommands.h"
#include "platform/controls/StatusBarControl.h"
#include "platform/controls/TextBox.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QTest>

MainWindowFixture::MainWindowFixture() = default;

MainWindowFixture::~MainWindowFixture() = default;

void MainWindowFixture::start(const QString &commandLine, const std::function<void(ScriptedRuntime &)> &prepare)
{
    m_form.reset();
    m_runtime = std::make_unique<ScriptedRuntime>();
    m_runtime->commandLine = commandLine;
    if (prepare)
        prepare(*m_runtime);
    m_form = std::make_unique<frmMain>(*m_runtime);
    // The column mapping of a CSV import is taken as guessed, never asked in
    // a modal dialog; a test that wants another answer sets its own.
    m_form->transfers->setHeaderMappingChoice([](HeaderCsvSource &, std::vector<int> &) { return true; });
    // Printing takes the options as they stand and never shows the system's
    // print or preview dialogs; a test that prints sets its own answers.
    m_form->printing->chooseOptions = [](PrintOptions &, bool) { return true; };
    m_form->printing->choosePrinter = [](QPrinter &) { return false; };
    m_form->printing->showPreview = [](QPrinter &, const std::function<void(QPrinter &)> &) {};
    m_form->filter->chooseFilter = [](FilterChoice &, const QStringList &) { return false; };
    m_form->Form_Load();
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    if (!QTest::qWaitForWindowActive(m_form.get()))
        qWarning("the main window did not become active");
    settle();
}

bool MainWindowFixture::startInNewFolder(const QList<QStringList> &contacts)
{
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid())
        return false;
    start();
    setContacts(contacts);
    return true;
}

bool MainWindowFixture::startOnTwoContacts()
{
    if (!startInNewFolder({{QStringLiteral("张"), QStringLiteral("伟")}, {QStringLiteral("李"), QStringLiteral("娜")}}))
        return false;
    grid().setRow(2);
    grid().setCol(2);
    return true;
}

QString MainWindowFixture::filePath(const QString &name) const
{
    return m_folder->filePath(name);
}

void MainWindowFixture::setContacts(const QList<QStringList> &rows)
{
    FlexGrid &g = grid();
    g.setRows(1);
    g.setRows(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        g.setTextMatrix(r + 1, 0, QString::number(r + 1));
        for (int c = 0; c < rows[r].size(); ++c)
            g.setTextMatrix(r + 1, c + 1, rows[r][c]);
    }
    if (!rows.isEmpty()) {
        g.setRow(1);
        g.setCol(1);
    }
    g.SetFocus();
    settle();
    m_runtime->boxes.clear();
    m_runtime->dialogs.clear();
}

QStringList MainWindowFixture::contact(int row) const
{
    QStringList cells;
    for (int c = 1; c < m_form->MSFlexGrid1->Cols(); ++c)
        cells << m_form->MSFlexGrid1->TextMatrix(row, c);
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

QStringList MainWindowFixture::numbers() const
{
    return columnTexts(*m_form->MSFlexGrid1, 0);
}

QStringList columnTexts(FlexGrid &grid, int col)
{
    QStringList cells;
    for (int r = 1; r < grid.Rows(); ++r)
        cells << grid.TextMatrix(r, col);
    return cells;
}

QStringList gridTexts(FlexGrid &grid)
{
    QStringList rows;
    for (int r = 0; r < grid.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.Cols(); ++c)
            cells << grid.TextMatrix(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void MainWindowFixture::settle()
{
    processPendingEvents();
}

FlexGrid &MainWindowFixture::grid()
{
    return *m_form->MSFlexGrid1;
}

TextBox &MainWindowFixture::editor()
{
    return *m_form->Text1;
}

QString MainWindowFixture::statusText()
{
    return m_form->StatusBar->SimpleText();
}
