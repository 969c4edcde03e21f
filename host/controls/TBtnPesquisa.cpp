/*
 * Runs a lookup from a button click: prepare the data, check it, let a chooser pick a record, move
 * the dataset there and signal. The chooser is one variable shared by all the buttons, so
 * replacing it affects every later lookup.
 */
#include "host/controls/TBtnPesquisa.h"
#include "host/controls/LookupDialog.h"
#include "host/data/TDataSet.h"
#include "host/services/Exceptions.h"
#include "host/services/Guard.h"
#include "host/services/MessageSink.h"

namespace evolcusto::host {

namespace {

LookupChooser g_chooser;

int defaultChooser(TBtnPesquisa& button) {
    return LookupDialog::choose(button);
}

} // namespace

void setLookupChooser(LookupChooser chooser) {
    g_chooser = std::move(chooser);
}

TBtnPesquisa::TBtnPesquisa(QWidget* parent) : QToolButton(parent) {
    setToolTip(QStringLiteral("Pesquisar"));
    setFixedSize(21, 21);
    // A click leaves the focus where it was, so the field being edited gets no focus-out from it.
    setFocusPolicy(Qt::NoFocus);
    setText(QStringLiteral("..."));
    connect(this, &QToolButton::clicked, this, [this] { guard(this, [this] { Pesquisar(); }); });
}

void TBtnPesquisa::Pesquisar() {
    bool canSearch = true;
    if (OnBeforePesq)
        OnBeforePesq(this, canSearch);
    if (!canSearch)
        return;
    // Read after OnBeforePesq, which may have set another source.
    TDataSet* dataSet = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!dataSet)
        throw Exception(QStringLiteral("A pesquisa %1 não tem lista associada.").arg(objectName()));
    if (dataSet->IsEmpty())
        MensErro(m_emptyError.isEmpty() ? QStringLiteral("Não há registros para pesquisar.") : m_emptyError,
                 true);
    const int recNo = g_chooser ? g_chooser(*this) : defaultChooser(*this);
    if (recNo <= 0)
        return;
    // Moves before the signal, whose handlers read the current record.
    dataSet->SetRecNo(recNo);
    emit OnAfterPesq();
}

} // namespace evolcusto::host
