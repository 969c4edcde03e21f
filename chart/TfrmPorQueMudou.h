#pragma once
// "Por que mudou?": why a chart series' cost changed between two days. A window of the chart screen (it
// stays usable beside it) showing the cost at A and at B, the change in R$ and %, the split by
// composition (a tree) and by purchased item (a sorted list) as tabs, a bridge chart of the ten largest
// parts and the rest, copy and CSV export of the rows of the tab shown; a double click on an item opens that
// item's own product chart over the same period. Both dates can be edited and asked again.
//
// Callers may rely on: FormCreate asks for the first view and throws host::Exception with the server's
// message when that fails (the screen is then not made); later failures (new dates, the other tab) are
// shown and leave what was shown before.

#include "chart/BridgeChart.h"
#include "chart/ChangeQuestion.h"
#include "chart/ChangeRowsModel.h"
#include "chart/ChangeSplit.h"

#include "host/screens/ChangeExplaining.h"
#include "host/screens/TForm.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <array>
#include <functional>
#include <optional>

class QSortFilterProxyModel;

namespace Cli_vtr51401 {

class TfrmPorQueMudou : public evolcusto::host::TForm, public evolcusto::host::ChangeExplanation {
    Q_OBJECT
public:
    using Fetch = std::function<evolcusto::server::DataPacket(const ChangeQuestion&)>;
    using OpenProduct = std::function<void(const QString& product, const QDate& from, const QDate& to)>;

    // `chartScreen` owns the window; `series` is the title the header shows.
    TfrmPorQueMudou(QWidget* chartScreen, QString series, ChangeQuestion question, Fetch fetch,
                    OpenProduct openProduct);

    void FormCreate(QObject* Sender) override;
    void FormClose(QObject* Sender, evolcusto::host::TCloseAction& Action) override;
    void Show() override;

    // Asks again for the dates in the edits (both views), then shows the tab chosen.
    void btnAtualizarClick();
    // 0 by composition, 1 by purchased item.
    void SetView(int view);
    int View() const { return tabVisoes->currentIndex(); }
    const ChangeSplit& Split() const { return m_splits[static_cast<std::size_t>(View())].value(); }
    // The rows of the tab shown, to the clipboard as CSV text.
    void btnCopiarClick();
    // Asks for a file, then SaveCsv.
    void btnExportarClick();
    // Opens the product chart of the item on `row` of the tab shown (rows of other kinds: nothing).
    void OpenItemChart(int row);

    QJsonObject Describe() const override;
    void SaveCsv(const QString& file) const override;

    QLabel* lblSerie;
    QDateEdit* depDe;
    QDateEdit* depAte;
    QPushButton* btnAtualizar;
    QLabel* lblInicial;
    QLabel* lblFinal;
    QLabel* lblVariacao;
    QTabWidget* tabVisoes;
    QTreeView* tvwComposicao;
    QTreeView* lvwItens;
    BridgeChart* bchPonte;
    QPushButton* btnCopiar;
    QPushButton* btnExportar;
    QPushButton* btnFechar;

private:
    void build();
    // The split of the current dates in `view`: asked of the server once, kept until the dates change.
    const ChangeSplit& ensure(int view);
    void showSplit();
    void itemActivated(const QModelIndex& index);

    QString m_series;
    ChangeQuestion m_question;
    Fetch m_fetch;
    OpenProduct m_openProduct;
    std::array<std::optional<ChangeSplit>, 2> m_splits;
    ChangeRowsModel* m_tree = nullptr;
    ChangeRowsModel* m_list = nullptr;
    QSortFilterProxyModel* m_sortedList = nullptr;
};

} // namespace Cli_vtr51401
