// The filter screen's event bindings, all in one place: each event of a component to the handler named
// after it. Notify-only events go through evolcusto::host::bindEvent, so a handler's failure stops at the
// host's handler boundary; events whose failure must stop their component go through bindCallback, so
// the failure stops the component's call. The creation, activation and close events come through the
// base screen (TForm).

#include "filter/TfrmEvolucaoCusto.h"

#include "host/services/Guard.h"

namespace Cli_vtr51400 {

void TfrmEvolucaoCusto::bindEvents() {
    using F = TfrmEvolucaoCusto;
    using evolcusto::host::bindCallback;
    using evolcusto::host::bindEvent;
    using evolcusto::host::TBtnPesquisa;
    using evolcusto::host::TComboBox;
    using evolcusto::host::TEdit;

    bindCallback(netEvolCusto->BeforeConnect, this, &F::netEvolCustoBeforeConnect);

    bindEvent(cbbTipoGrafico, &TComboBox::OnChange, this, &F::cbbTipoGraficoChange);
    bindEvent(cbbTipoReceita, &TComboBox::OnChange, this, &F::cbbTipoReceitaChange);
    bindEvent(cbbTipoProduto, &TComboBox::OnChange, this, &F::cbbTipoProdutoChange);

    bindEvent(edtCdFilial, &TEdit::OnChange, this, &F::edtCdFilialChange);
    bindEvent(edtSgCia, &TEdit::OnChange, this, &F::edtSgCiaChange);
    bindEvent(edtManual, &TEdit::OnChange, this, &F::edtManualChange);
    bindEvent(edtNrVoo, &TEdit::OnChange, this, &F::edtNrVooChange);
    bindEvent(medCdServico, &TEdit::OnChange, this, &F::medCdServicoChange);
    bindEvent(medCdReceita, &TEdit::OnChange, this, &F::medCdReceitaChange);
    bindEvent(medCdProduto, &TEdit::OnChange, this, &F::medCdProdutoChange);
    bindEvent(medCdProduto2, &TEdit::OnChange, this, &F::medCdProduto2Change);

    bindCallback(btpFilial->OnBeforePesq, this, &F::btpFilialBeforePesq);
    bindEvent(btpFilial, &TBtnPesquisa::OnAfterPesq, this, &F::btpFilialAfterPesq);
    bindCallback(sbtCompanhia->OnBeforePesq, this, &F::sbtCompanhiaBeforePesq);
    bindEvent(sbtCompanhia, &TBtnPesquisa::OnAfterPesq, this, &F::sbtCompanhiaAfterPesq);
    bindCallback(btnManual->OnBeforePesq, this, &F::btnManualBeforePesq);
    bindEvent(btnManual, &TBtnPesquisa::OnAfterPesq, this, &F::btnManualAfterPesq);
    bindCallback(sbtVoo->OnBeforePesq, this, &F::sbtVooBeforePesq);
    bindEvent(sbtVoo, &TBtnPesquisa::OnAfterPesq, this, &F::sbtVooAfterPesq);
    bindCallback(sbtServico->OnBeforePesq, this, &F::sbtServicoBeforePesq);
    bindEvent(sbtServico, &TBtnPesquisa::OnAfterPesq, this, &F::sbtServicoAfterPesq);
    bindCallback(sbtReceita->OnBeforePesq, this, &F::sbtReceitaBeforePesq);
    bindEvent(sbtReceita, &TBtnPesquisa::OnAfterPesq, this, &F::sbtReceitaAfterPesq);
    bindCallback(sbtProduto->OnBeforePesq, this, &F::sbtProdutoBeforePesq);
    bindEvent(sbtProduto, &TBtnPesquisa::OnAfterPesq, this, &F::sbtProdutoAfterPesq);
    bindCallback(sbtProduto2->OnBeforePesq, this, &F::sbtProduto2BeforePesq);
    bindEvent(sbtProduto2, &TBtnPesquisa::OnAfterPesq, this, &F::sbtProduto2AfterPesq);

    // OnExit of the eight code fields, the design's edtCdFilialExit, edtSgCiaExit, edtManualExit,
    // edtNrVooExit, medCdServicoExit, medCdReceitaExit, medCdProdutoExit and medCdProduto2Exit: each runs
    // its row of the check table (CodeCheck::exitHandler names it).
    for (const CodeCheck& check : codeChecks())
        bindEvent(check.field(*this), &TEdit::OnExit, this,
                  [&check](F* form) { form->codeFieldExit(check); });
    // depInicialExit and depFinalExit: the date alone.
    bindEvent(depInicial, &TEdit::OnExit, this,
              [](F* form) { form->dateFieldExit(form->depInicial, "DATAINI_inv"); });
    bindEvent(depFinal, &TEdit::OnExit, this,
              [](F* form) { form->dateFieldExit(form->depFinal, "DATAFIN_inv"); });

    bindEvent(sbtGrafico, &QToolButton::clicked, this, &F::sbtGraficoClick);
}

} // namespace Cli_vtr51400
