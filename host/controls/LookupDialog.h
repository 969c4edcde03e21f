#pragma once
// The lookup list of TBtnPesquisa: a modal dialog titled with the button's Title that lists the rows of
// the button's dataset, one column per shown field (display label, display width, dataset order), under a
// filter box that narrows the rows as the user types (case- and accent-insensitive, any shown column).
// Keys: arrows and Page keys move (also from the filter box), Enter or a double click picks, Esc cancels,
// typing in the list goes to the filter box. The rows are shown through a model over the dataset, so a
// long list opens at once. choose() is the lookup buttons' default chooser (see setLookupChooser): it
// returns the picked record's 1-based RecNo (0 when cancelled); the button then moves the dataset there.

#include "host/controls/TBtnPesquisa.h"
#include "host/data/DataSetTableModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableView;

namespace evolcusto::host {

class LookupDialog : public QDialog {
    Q_OBJECT
public:
    explicit LookupDialog(TBtnPesquisa& button, QWidget* parent = nullptr);

    QLineEdit* filterBox() const { return m_filter; }
    QTableView* list() const { return m_list; }

    // Types into the filter box, as the user does.
    void setFilterText(const QString& text);
    // The column headings (display labels) and the rows as offered now, after the filter.
    QStringList columns() const;
    int rowCount() const;
    QStringList rowTexts(int row) const;
    // A cell's value as the dataset stores it (a masked code without its separators).
    QString storedText(int row, int column) const;
    // The current row of the list as offered (-1 when none); setting it selects that row.
    int currentRow() const;
    void setCurrentRow(int row);
    // The 1-based RecNo in the dataset of the list's current row, 0 when none.
    int currentRecNo() const;
    // Accepts the current row, as Enter does; false (and nothing happens) when there is none.
    bool pick();

    // The button's chooser: shows the dialog modally over the button's window.
    static int choose(TBtnPesquisa& button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filterChanged();
    void updateCount();

    DataSetTableModel* m_model;
    DataSetFilterModel* m_proxy;
    QLineEdit* m_filter;
    QTableView* m_list;
    QLabel* m_count;
};

} // namespace evolcusto::host
