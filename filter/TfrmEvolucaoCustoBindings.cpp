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
}

} // namespace Cli_vtr51400
