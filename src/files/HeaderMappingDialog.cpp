#include "files/HeaderMappingDialog.h"

#include "files/format/ContactFields.h"
#include "files/format/HeaderCsvFormat.h"
#include "files/format/HeaderCsvSource.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSampleCount = 3;

QString samplesOf(const HeaderTable &table, qsizetype column)
{
    QStringList samples;
    for (const QStringList &record : table.records) {
        const QString value = record.value(column).simplified();
        if (!value.isEmpty())
            samples << value;
        if (samples.size() == kSampleCount)
            break;
    }
    return samples.join(QStringLiteral(" | "));
}

} // namespace

std::vector<int> HeaderMappingDialog::targets()
{
    std::vector<int> list{HeaderTarget::Drop, HeaderTarget::Note, HeaderTarget::FullName, HeaderTarget::PhoneByType};
    for (int field = 0; field < ContactField::Count; ++field)
        list.push_back(field);
    return list;
}

QString HeaderMappingDialog::targetText(int target)
{
    switch (target) {
    case HeaderTarget::Drop: return QStringLiteral("（不导入）");
    case HeaderTarget::Note: return QStringLiteral("备注（名称: 值）");
    case HeaderTarget::FullName: return QStringLiteral("姓名（分成姓和名）");
    case HeaderTarget::PhoneByType: return QStringLiteral("电话（按旁边的类型列）");
    default: return contactFieldTitle(target);
    }
}

HeaderMappingDialog::HeaderMappingDialog(HeaderCsvSource &source, const std::vector<int> &mapping, QWidget *parent,
                                         ReadAgain readAgain)
    : QDialog(parent), m_source(source), m_readAgain(std::move(readAgain))
{
    setObjectName(QStringLiteral("HeaderMappingDialog"));
    setWindowTitle(QStringLiteral("导入 CSV 文件"));
    auto *layout = new QVBoxLayout(this);

    auto *encodingRow = new QHBoxLayout;
    auto *encodingLabel = new QLabel(QStringLiteral("文件编码(&E)："), this);
    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("encoding"));
    for (TransferEncoding encoding : transferEncodings()) {
        QString text = transferEncodingName(encoding);
        if (encoding == source.detectedEncoding())
            text += QStringLiteral("（检测到的）");
        m_encoding->addItem(text, int(encoding));
    }
    m_encoding->setCurrentIndex(std::max(0, m_encoding->findData(int(source.encoding()))));
    encodingLabel->setBuddy(m_encoding);
    encodingRow->addWidget(encodingLabel);
    encodingRow->addWidget(m_encoding);
    encodingRow->addStretch(1);
    layout->addLayout(encodingRow);

    m_invalid = new QLabel(this);
    m_invalid->setObjectName(QStringLiteral("invalidBytes"));
    m_invalid->setWordWrap(true);
    m_invalid->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(m_invalid);

    m_intro = new QLabel(this);
    layout->addWidget(m_intro);
    // A list saved by this program has no header row: its first contact
    // would be taken for column titles, of which few mean anything (a 私 or a
    // 手机 in a cell may).
    m_noKnownTitle = new QLabel(QStringLiteral("第一行里认出的列名很少。如果这是本程序保存的通讯录，请用“打开”来读它。"), this);
    m_noKnownTitle->setObjectName(QStringLiteral("noKnownTitle"));
    m_noKnownTitle->setWordWrap(true);
    layout->addWidget(m_noKnownTitle);

    m_table = new QTableWidget(0, 3, this);
    m_table->setObjectName(QStringLiteral("mappingTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("文件中的列"), QStringLiteral("导入到"), QStringLiteral("前几个值")});
    m_table->verticalHeader()->setVisible(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAccessibleName(QStringLiteral("每一列导入到哪里"));
    // The table has the focus and Up and Down go from row to row; a row's
    // choice changes only when its combo box is opened or typed into, never
    // because an arrow key passed over it.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setTabKeyNavigation(false);
    m_table->installEventFilter(this);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_import = buttons->button(QDialogButtonBox::Ok);
    m_import->setText(QStringLiteral("导入"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The caller's guess: a file of many columns is not guessed twice.
    m_guessed = mapping;
    fill(mapping);
    connect(m_encoding, &QComboBox::currentIndexChanged, this, &HeaderMappingDialog::encodingChosen);
    fitToTable();
    if (m_table->rowCount() > 0)
        m_table->setCurrentCell(0, 1);
    m_table->setFocus(Qt::OtherFocusReason);
}

// Keys on the table: Alt+Down, F4 and Space open the current row's choices;
// a typed character picks the next choice starting with it; the rest move
// through the table as usual.
bool HeaderMappingDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_table || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int row = m_table->currentRow();
    if (row < 0 || size_t(row) >= m_choices.size())
        return QDialog::eventFilter(watched, event);
    QComboBox *combo = m_choices[size_t(row)];
    auto *key = static_cast<QKeyEvent *>(event);
    const bool opens = (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)
        || (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)
        || (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier);
    if (opens) {
        combo->showPopup();
        return true;
    }
    const QString typed = key->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isSpace()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QCoreApplication::sendEvent(combo, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The file read again in the encoding chosen: its titles may now read
// otherwise, so their targets are guessed anew.
void HeaderMappingDialog::encodingChosen(int index)
{
    const std::vector<int> chosen = mapping();
    const std::vector<int> guessedBefore = m_guessed;
    const auto encoding = TransferEncoding(m_encoding->itemData(index).toInt());
    std::vector<int> next;
    if (!m_readAgain) {
        m_source.setEncoding(encoding);
        next = guessHeaderMapping(m_source.table().titles);
    } else if (!m_readAgain(m_source, encoding, next)) {
        // The reading shown stays, and with it the encoding it was read in.
        const QSignalBlocker quiet(m_encoding);
        m_encoding->setCurrentIndex(std::max(0, m_encoding->findData(int(m_source.encoding()))));
        return;
    }
    m_guessed = next;
    // A column the user sent elsewhere keeps that choice, where the new
    // reading has the same columns.
    if (next.size() == chosen.size() && guessedBefore.size() == chosen.size()) {
        for (size_t i = 0; i < next.size(); ++i) {
            if (chosen[i] != guessedBefore[i])
                next[i] = chosen[i];
        }
    }
    fill(next);
    fitToTable();
}

void HeaderMappingDialog::fill(const std::vector<int> &mapping)
{
    const HeaderTable &table = m_source.table();
    const QString warning = m_source.error().isEmpty() ? m_source.invalidBytesWarning() : m_source.error();
    m_invalid->setText(warning);
    m_invalid->setVisible(!warning.isEmpty());
    m_import->setEnabled(m_source.error().isEmpty());
    m_intro->setText(QStringLiteral("文件中有 %1 个联系人。请确认每一列导入到哪里：").arg(table.recordCount()));
    const auto known = std::count_if(mapping.begin(), mapping.end(), [](int target) {
        return target >= 0 || target == HeaderTarget::FullName || target == HeaderTarget::PhoneByType;
    });
    m_noKnownTitle->setVisible(known * 4 < qsizetype(mapping.size()));

    m_table->clearContents();
    m_table->setRowCount(int(table.titles.size()));
    m_choices.clear();
    // One list of choices that every row's combo box shows: a file of ten
    // thousand columns would otherwise build a quarter of a million items
    // before the dialog appears.
    if (!m_targets) {
        m_targets = new QStandardItemModel(this);
        for (int target : targets()) {
            auto *item = new QStandardItem(targetText(target));
            item->setData(target, Qt::UserRole);
            m_targets->appendRow(item);
        }
    }
    for (int row = 0; row < table.titles.size(); ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem(table.titles[row]));
        auto *combo = new QComboBox(m_table);
        combo->setObjectName(QStringLiteral("target%1").arg(row));
        combo->setFocusPolicy(Qt::NoFocus);
        combo->setAccessibleName(table.titles[row] + QStringLiteral(" 导入到"));
        combo->setModel(m_targets);
        const int current = size_t(row) < mapping.size() ? mapping[size_t(row)] : HeaderTarget::Note;
        combo->setCurrentIndex(std::max(0, combo->findData(current)));
        m_table->setCellWidget(row, 1, combo);
        m_choices.push_back(combo);
        auto *sample = new QTableWidgetItem(samplesOf(table, row));
        sample->setToolTip(sample->text());
        m_table->setItem(row, 2, sample);
    }
    m_table->resizeColumnsToContents();
    m_table->resizeRowsToContents();
}

// As large as the table wants to show every title, choice and first values
// whole, within most of the screen; beyond that the table scrolls, and a
// cut value shows whole in its tooltip.
void HeaderMappingDialog::fitToTable()
{
    const int frame = 2 * m_table->frameWidth();
    int width = frame + m_table->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_table->columnCount(); ++column)
        width += m_table->columnWidth(column);
    int height = frame + m_table->horizontalHeader()->sizeHint().height()
        + m_table->horizontalScrollBar()->sizeHint().height();
    for (int row = 0; row < m_table->rowCount(); ++row)
        height += m_table->rowHeight(row);

    const QSize hint = sizeHint();
    const QSize tableHint = m_table->sizeHint();
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int em = fontMetrics().horizontalAdvance(u'中');
    const int w = std::clamp(hint.width() - tableHint.width() + width, std::min(36 * em, available.width()),
                             std::max(available.width() * 4 / 5, 1));
    const int h = std::clamp(hint.height() - tableHint.height() + height, hint.height(),
                             std::max(available.height() * 4 / 5, hint.height()));
    resize(w, h);
}

std::vector<int> HeaderMappingDialog::mapping() const
{
    std::vector<int> result;
    result.reserve(m_choices.size());
    for (const QComboBox *combo : m_choices)
        result.push_back(combo->currentData().toInt());
    return result;
}

bool askHeaderMapping(QWidget *parent, HeaderCsvSource &source, std::vector<int> &mapping,
                      HeaderMappingDialog::ReadAgain readAgain)
{
    HeaderMappingDialog dialog(source, mapping, parent, std::move(readAgain));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    mapping = dialog.mapping();
    return true;
}
