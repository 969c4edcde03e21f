/*
 * Turns a dataset into a filterable pick list and the chosen line back into a record number. Rows
 * flow from the dataset through the table model and the filter proxy to the list, so a row number
 * in the list is a proxy row, which the filter can shift, while a RecNo is the model row plus one.
 * Methods taking a row expect the proxy kind and map it back before reading the dataset. Enter, a
 * double click and the OK button all end in pick(), which accepts only with a current row, and
 * choose() then reads the record number from the dialog.
 */
#include "host/controls/LookupDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace evolcusto::host {

namespace {

constexpr int kMinWidth = 360;
constexpr int kMaxWidth = 900;
constexpr int kHeight = 420;
// Caps only the width taken from the field: a display width of 200 counts as 70 characters, though
// a longer heading can still widen the column.
constexpr int kMaxColumnChars = 70;

bool movesInList(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

bool picks(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// A button without a data source gives the model a null dataset, which is why later uses of
// dataSet() test it first.
LookupDialog::LookupDialog(TBtnPesquisa& button, QWidget* parent)
    : QDialog(parent),
      m_model(new DataSetTableModel(button.DataSource() ? button.DataSource()->DataSet() : nullptr, this)),
      m_proxy(new DataSetFilterModel(this)), m_filter(new QLineEdit(this)), m_list(new QTableView(this)),
      m_count(new QLabel(this)) {
    setObjectName(QStringLiteral("frmPesquisa"));
    setWindowTitle(button.Title().isEmpty() ? QStringLiteral("Pesquisa") : button.Title());
    setModal(true);

    m_filter->setObjectName(QStringLiteral("edtFiltro"));
    m_filter->setPlaceholderText(QStringLiteral("Digite para filtrar a lista"));
    m_filter->setClearButtonEnabled(true);
    m_filter->installEventFilter(this);

    m_proxy->setSourceModel(m_model);
    m_list->setObjectName(QStringLiteral("grdPesquisa"));
    m_list->setModel(m_proxy);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAlternatingRowColors(true);
    m_list->setWordWrap(false);
    // Tab leaves the list for the next control instead of walking through its cells.
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->installEventFilter(this);

    // Each column as wide as its display width in average characters, as the design sizes it.
    const int charWidth = m_list->fontMetrics().averageCharWidth();
    int total = 0;
    const QList<TField*>& columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        const int chars = std::min(columns[c]->DisplayWidth(), kMaxColumnChars);
        // The wider of content and heading wins. With characters 7 pixels wide, a display width of
        // 10 gives 10 * 7 + 12 = 82, and a heading of 90 pixels gives 106, so the column gets 106.
        const int width = std::max(chars * charWidth + 12,
                                   m_list->fontMetrics().horizontalAdvance(columns[c]->DisplayLabel()) + 16);
        m_list->setColumnWidth(c, width);
        total += width;
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setAutoDefault(false);
    // Goes through pick() rather than accept(), so OK with no current row leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { pick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_count->setObjectName(QStringLiteral("lblContagem"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_filter);
    layout->addWidget(m_list, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_count, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    connect(m_filter, &QLineEdit::textChanged, this, &LookupDialog::filterChanged);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            setCurrentRow(index.row());
            pick();
        }
    });

    // The extra 40 is added before the limits apply: columns totalling 200 give 240, raised to
    // 360, and columns totalling 1000 are cut to 900.
    resize(std::clamp(total + 40, kMinWidth, kMaxWidth), kHeight);

    // The list opens on the dataset's current record, as a lookup shown again should.
    const TDataSet* dataSet = m_model->dataSet();
    // RecNo counts from 1 and model rows from 0, so record 5 opens on row 4. With no dataset or no
    // current record the first row is tried, and in an empty list setCurrentRow() clears the
    // selection.
    const int startRow = dataSet && dataSet->RecNo() > 0 ? dataSet->RecNo() - 1 : 0;
    setCurrentRow(m_proxy->mapFromSource(m_model->index(startRow, 0)).row());
    updateCount();
    m_filter->setFocus();
}

void LookupDialog::setFilterText(const QString& text) {
    m_filter->setText(text);
}

void LookupDialog::filterChanged() {
    // Must be read before the new filter is set, since filtering can move or remove the list's
    // current index. The record number survives because it refers to the dataset, not to the
    // filtered rows.
    const int keptRecNo = currentRecNo();
    m_proxy->setFilterText(m_filter->text());
    // The current row stays current while the filter keeps it, else the first row is.
    int row = keptRecNo > 0 ? m_proxy->mapFromSource(m_model->index(keptRecNo - 1, 0)).row() : -1;
    // A record that was filtered out maps to row -1 and gives way to row 0; if nothing matches, -1
    // remains and the selection is cleared.
    if (row < 0 && rowCount() > 0)
        row = 0;
    setCurrentRow(row);
    updateCount();
}

void LookupDialog::updateCount() {
    const int shown = rowCount();
    const int all = m_model->rowCount();
    m_count->setText(shown == all ? QStringLiteral("%1 registro(s)").arg(all)
                                  : QStringLiteral("%1 de %2 registro(s)").arg(shown).arg(all));
}

QStringList LookupDialog::columns() const {
    QStringList labels;
    for (const TField* field : m_model->columns())
        labels << field->DisplayLabel();
    return labels;
}

int LookupDialog::rowCount() const {
    return m_proxy->rowCount();
}

QStringList LookupDialog::rowTexts(int row) const {
    QStringList texts;
    for (int c = 0; c < m_proxy->columnCount(); ++c)
        texts << m_proxy->index(row, c).data().toString();
    return texts;
}

// Reads the value from the dataset through the source index, while rowTexts() returns the text as
// displayed. A cell outside the list, or a missing dataset, gives an empty string.
QString LookupDialog::storedText(int row, int column) const {
    const QModelIndex index = m_proxy->mapToSource(m_proxy->index(row, column));
    if (!index.isValid() || !m_model->dataSet())
        return {};
    return m_model->dataSet()->valueAt(index.row(), m_model->columns()[index.column()]).toString();
}

int LookupDialog::currentRow() const {
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void LookupDialog::setCurrentRow(int row) {
    if (row < 0 || row >= rowCount()) {
        // Clears both the current index and the selection, so no row stays highlighted that pick()
        // would refuse.
        m_list->setCurrentIndex({});
        m_list->clearSelection();
        return;
    }
    const QModelIndex index = m_proxy->index(row, 0);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

int LookupDialog::currentRecNo() const {
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return 0;
    // Maps the filtered row back to its record: if the list's row 2 is the model's row 9, the
    // result is 10. Zero is therefore free to mean none.
    return m_proxy->mapToSource(current).row() + 1;
}

bool LookupDialog::pick() {
    if (currentRecNo() <= 0)
        return false;
    accept();
    return true;
}

// Sees key presses of both the filter box and the list before they do; returning true keeps the
// key from the watched control.
bool LookupDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (picks(key->key())) {
        // Enter is consumed even when pick() finds no row, so it goes no further and the dialog
        // stays open.
        pick();
        return true;
    }
    if (watched == m_filter && movesInList(key->key())) {
        // The filter box keeps the focus; the list moves.
        if (currentRow() < 0 && rowCount() > 0)
            setCurrentRow(0);
        QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers());
        // The forwarded key passes through this filter again, now with the list as the watched
        // object, so it misses this branch and reaches the list.
        QApplication::sendEvent(m_list, &forwarded);
        return true;
    }
    // Keys whose text is not printable, such as Backspace, and Ctrl or Alt combinations stay with
    // the list.
    if (watched == m_list && !key->text().isEmpty() && key->text().at(0).isPrint() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Typing in the list goes on in the filter box.
        m_filter->setFocus(Qt::OtherFocusReason);
        QApplication::sendEvent(m_filter, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int LookupDialog::choose(TBtnPesquisa& button) {
    LookupDialog dialog(button, button.window());
    // The dialog is only hidden when exec() returns, so its current row can still be read here;
    // cancelling gives 0 whatever row was current.
    return dialog.exec() == QDialog::Accepted ? dialog.currentRecNo() : 0;
}

} // namespace evolcusto::host
