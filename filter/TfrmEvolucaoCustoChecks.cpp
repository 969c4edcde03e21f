// The filter screen's entry checks. Leaving a field (Final false) looks a filled field up: it fills the
// description and leaves the lookup data on the matching row, which the cost retrieval reads. The chart
// request runs every check in a fixed order (runFinalChecks) and its last pass (Final true) reports the
// enabled fields still empty. A rejection is MensErro(text, true), which shows the text and raises; each
// routine puts the focus back on its field and lets the same exception go on.

#include "filter/TfrmEvolucaoCusto.h"

#include "host/chart/FormatFloat.h"
#include "host/services/LoginValues.h"
#include "host/services/MessageSink.h"
#include "host/services/Routines.h"
#include "host/services/ShowAvi.h"

namespace Cli_vtr51400 {

namespace {

// The wait animation of the server lists and of the flight and recipe checks.
constexpr int kLookupAnimation = 6;
constexpr int kProductPicture = 0;
constexpr int kBranchWidth = 4;
constexpr int kManualWidth = 4;
constexpr int kServiceWidth = 10;

// Runs a check; on any failure the focus goes back to its field and the failure goes on.
template <class F> void withFocusBack(TfrmEvolucaoCusto& form, QWidget* field, F&& check) {
    try {
        check();
    } catch (...) {
        form.refocusRejected(field);
        throw;
    }
}

} // namespace

QString TfrmEvolucaoCusto::productLevels() const {
    return QString::number(evolcusto::host::DBPictObj(kProductPicture).GetTtNiveis());
}

QString TfrmEvolucaoCusto::invalidDateText(evolcusto::host::TDateEditPlus* field, const char* key) const {
    return QLatin1Char('\'') + field->EditText() + QStringLiteral("' ") + msgPadrao->Msg(QLatin1String(key));
}

bool TfrmEvolucaoCusto::isActiveControl(const QWidget* control) const {
    return focusWidget() == control;
}

void TfrmEvolucaoCusto::refocusRejected(QWidget* field) {
    const bool outer = m_refocusing;
    m_refocusing = true;
    field->setFocus(Qt::OtherFocusReason);
    m_refocusing = outer;
}

bool TfrmEvolucaoCusto::isNoUserExit() const {
    return m_refocusing || !isVisible();
}

void TfrmEvolucaoCusto::Vd_Filial(bool Final) {
    withFocusBack(*this, edtCdFilial, [&] {
        const QString text = edtCdFilial->Text();
        if (evolcusto::host::EmptyString(text)) {
            if (Final)
                evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("Filial_Inf")), true);
            return;
        }
        if (Final && !isActiveControl(edtCdFilial))
            return;
        edtCdFilial->SetText(evolcusto::host::Ajusta(text, kBranchWidth));
        qryFilial->Close();
        qryFilial->ParamByName(QStringLiteral("P_CDFILIAL")).AsString(edtCdFilial->Text());
        qryFilial->ParamByName(QStringLiteral("P_TCDFILIAL")).Clear();
        qryFilial->Open();
        if (qryFilial->IsEmpty())
            evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("Filial_N_Cad")), true);
        edtNmFilial->SetText(qryFilialNMFILIAL->AsString());
    });
}

void TfrmEvolucaoCusto::Vd_Companhia(bool Final) {
    withFocusBack(*this, edtSgCia, [&] {
        const QString text = edtSgCia->Text();
        if (!edtSgCia->isEnabled())
            return;
        if (evolcusto::host::EmptyString(text)) {
            if (Final)
                evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("CDCIA_ni")), true);
            return;
        }
        if (Final && !isActiveControl(edtSgCia))
            return;
        qryCompanhia->Close();
        qryCompanhia->ParamByName(QStringLiteral("P_SGCIA")).AsString(text);
        qryCompanhia->ParamByName(QStringLiteral("P_TSGCIA")).Clear();
        qryCompanhia->ParamByName(QStringLiteral("P_CDFILIAL")).AsString(edtCdFilial->Text());
        qryCompanhia->Open();
        if (qryCompanhia->IsEmpty())
            evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("CDCIA_nc")), true);
        edtNmCia->SetText(qryCompanhiaNMCIA->AsString());
    });
}

void TfrmEvolucaoCusto::Vd_Manual(bool Final) {
    withFocusBack(*this, edtManual, [&] {
        const QString text = edtManual->Text();
        // The label is enabled together with the field.
        if (!lblManual->isEnabled())
            return;
        if (evolcusto::host::EmptyString(text)) {
            if (Final)
                evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("CDMANCIA_ni")), true);
            return;
        }
        if (Final && !isActiveControl(edtManual))
            return;
        edtManual->SetText(evolcusto::host::Ajusta(text, kManualWidth));
        qryManualCia->Close();
        qryManualCia->ParamByName(QStringLiteral("P_CDFILIAL")).AsString(edtCdFilial->Text());
        qryManualCia->ParamByName(QStringLiteral("P_CDCIA")).AsString(qryCompanhiaCDCIA->AsString());
        qryManualCia->ParamByName(QStringLiteral("P_CDMANCIA")).AsString(edtManual->Text());
        qryManualCia->ParamByName(QStringLiteral("P_TCDMANCIA")).AsString(QString());
        qryManualCia->Open();
        if (qryManualCia->IsEmpty())
            evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("Manual_nao_Cad")), true);
        edtDsManual->SetText(qryManualCiaDSMANUAL->AsString());
    });
}

void TfrmEvolucaoCusto::Vd_Voo(bool Final) {
    withFocusBack(*this, edtNrVoo, [&] {
        const QString text = edtNrVoo->Text();
        // A flight picked in the lookup has its leg shown already: it is not fetched again, and the
        // picked leg stays current in cdsVoo.
        if (!edtNrVoo->isEnabled() || !evolcusto::host::EmptyString(edtTrecho->Text()))
            return;
        if (evolcusto::host::EmptyString(text)) {
            if (Final)
                evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("NRVOO_ni")), true);
            return;
        }
        if (Final && !isActiveControl(edtNrVoo))
            return;
        {
            const evolcusto::host::WaitAnimationScope wait(kLookupAnimation);
            const QVariant answer =
                netEvolCusto->AppServer().GetVoo(text, edtCdFilial->Text(), qryCompanhiaCDCIA->AsString());
            cdsVoo->SetData(evolcusto::host::CheckResultServ(answer, true, 0));
        }
        if (cdsVoo->IsEmpty())
            evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("NRVOO_nc")), true);
        edtTrecho->SetText(cdsVooTRECHO->AsString());
    });
}

void TfrmEvolucaoCusto::Vd_Servico(bool Final) {
    withFocusBack(*this, medCdServico, [&] {
        const QString text = medCdServico->Text();
        if (!medCdServico->isEnabled())
            return;
        if (evolcusto::host::EmptyString(text)) {
            if (Final)
                evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("CDSERVICO_ni")), true);
            return;
        }
        if (Final && !isActiveControl(medCdServico))
            return;
        medCdServico->SetText(evolcusto::host::Ajusta(text, kServiceWidth));
        // The service check runs without the wait animation.
        const QVariant answer = netEvolCusto->AppServer().GetServico(qryCompanhiaCDCIA->AsString(),
                                                                     medCdServico->Text(), QString());
        cdsServico->SetData(evolcusto::host::CheckResultServ(answer, true, 0));
        if (cdsServico->IsEmpty())
            evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("CDSERVICO_nc")), true);
        edtDsServico->SetText(cdsServicoNMPRODUTO->AsString());
    });
}

void TfrmEvolucaoCusto::Vd_Receita(bool Final) {
    withFocusBack(*this, medCdReceita, [&] {
        const QString text = medCdReceita->Text();
        if (!medCdReceita->isEnabled())
            return;
        if (evolcusto::host::EmptyString(text)) {
            if (Final)
                evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("CDRECEITA_ni")), true);
            return;
        }
        if (Final && !isActiveControl(medCdReceita))
            return;
        // ValidEx may rewrite its copy of the code; the server gets the text as read.
        QString code = text;
        evolcusto::host::ValidEx(dtsReceita, kProductPicture, code, {}, QString(), true);
        {
            const evolcusto::host::WaitAnimationScope wait(kLookupAnimation);
            const QVariant answer = netEvolCusto->AppServer().GetReceita(productLevels(), text, QString());
            cdsReceita->SetData(evolcusto::host::CheckResultServ(answer, true, 0));
        }
        if (cdsReceita->IsEmpty())
            evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("CDRECEITA_nc")), true);
        edtDsReceita->SetText(cdsReceitaNMPRODUTO->AsString());
    });
}

void TfrmEvolucaoCusto::Vd_Produto(bool Final, evolcusto::host::TMaskEdit* Campo) {
    withFocusBack(*this, Campo, [&] {
        const QString text = Campo->Text();
        const bool empty = evolcusto::host::EmptyString(text);
        if (!Campo->isEnabled())
            return;
        const bool isFirst = Campo == medCdProduto;
        if (Final) {
            // A filled field is not looked up again in the last pass.
            if (empty)
                evolcusto::host::MensErro(
                    msgPadrao->Msg(isFirst ? QStringLiteral("PRODINI_ni") : QStringLiteral("PRODFIN_ni")),
                    true);
            return;
        }
        if (empty)
            return;
        // Both product fields are checked through qryProduto.
        qryProduto->Close();
        qryProduto->ParamByName(QStringLiteral("P_TCDARVPROD")).Clear();
        qryProduto->ParamByName(QStringLiteral("P_CDARVPROD")).AsString(text);
        qryProduto->ParamByName(QStringLiteral("CDNVPRODUTO")).AsString(productLevels());
        qryProduto->Open();
        QString code = text;
        evolcusto::host::ValidEx(dtsProduto, kProductPicture, code, {}, QString(), true);
        // An unknown product stops here, as the other codes do, instead of reaching the request.
        if (qryProduto->IsEmpty())
            evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("CDPRODUTO_nc")), true);
        (isFirst ? edtNmProduto : edtNmProduto2)->SetText(qryProdutoNMPRODUTO->AsString());
    });
}

void TfrmEvolucaoCusto::Vd_Prod() {
    if (!medCdProduto->isEnabled() || !medCdProduto2->isEnabled())
        return;
    const QString first = medCdProduto->Text();
    const QString second = medCdProduto2->Text();
    if (evolcusto::host::EmptyString(first) || evolcusto::host::EmptyString(second))
        return;
    // Ordinal comparison: a proper prefix sorts first, equal codes pass.
    if (QString::compare(first, second, Qt::CaseSensitive) > 0) {
        refocusRejected(medCdProduto);
        evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("PRODINI>PRODFIN")), true);
    }
}

void TfrmEvolucaoCusto::Vd_InicialFinal() {
    withFocusBack(*this, depInicial, [&] {
        if (depInicial->IsEmpty() || depFinal->IsEmpty())
            return;
        // An invalid date is reported as invalid by its own check; its order means nothing.
        const QDate start = depInicial->GetDate();
        const QDate end = depFinal->GetDate();
        if (!start.isValid() || !end.isValid())
            return;
        if (end < start)
            evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("DATAINI>DATAFIN")), true);
    });
}

void TfrmEvolucaoCusto::Vd_DataInicial(bool Final) {
    withFocusBack(*this, depInicial, [&] {
        const bool startEmpty = depInicial->IsEmpty();
        const bool endEmpty = depFinal->IsEmpty();
        if (Final) {
            if ((startEmpty && endEmpty) || (depFinal->isEnabled() && startEmpty && !endEmpty))
                evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("DATAINI_ni")), true);
            return;
        }
        if (!depInicial->IsDateValid())
            evolcusto::host::MensErro(invalidDateText(depInicial, "DATAINI_inv"), true);
    });
}

void TfrmEvolucaoCusto::Vd_DataFinal(bool Final) {
    withFocusBack(*this, depFinal, [&] {
        if (Final) {
            if (depFinal->isEnabled() && !depInicial->IsEmpty() && depFinal->IsEmpty())
                evolcusto::host::MensErro(msgPadrao->Msg(QStringLiteral("DATAFIN_ni")), true);
            return;
        }
        if (!depFinal->IsDateValid())
            evolcusto::host::MensErro(invalidDateText(depFinal, "DATAFIN_inv"), true);
    });
}

void TfrmEvolucaoCusto::edtCdFilialExit() {
    if (isNoUserExit())
        return;
    Vd_Filial(false);
}
void TfrmEvolucaoCusto::edtSgCiaExit() {
    if (isNoUserExit())
        return;
    Vd_Companhia(false);
}
void TfrmEvolucaoCusto::edtManualExit() {
    if (isNoUserExit())
        return;
    Vd_Manual(false);
}
void TfrmEvolucaoCusto::edtNrVooExit() {
    if (isNoUserExit())
        return;
    Vd_Voo(false);
}
void TfrmEvolucaoCusto::medCdServicoExit() {
    if (isNoUserExit())
        return;
    Vd_Servico(false);
}
void TfrmEvolucaoCusto::medCdReceitaExit() {
    if (isNoUserExit())
        return;
    Vd_Receita(false);
}
void TfrmEvolucaoCusto::medCdProdutoExit() {
    if (isNoUserExit())
        return;
    Vd_Produto(false, medCdProduto);
}
void TfrmEvolucaoCusto::medCdProduto2Exit() {
    if (isNoUserExit())
        return;
    Vd_Produto(false, medCdProduto2);
}

// Leaving a date field checks only that it is a date; the focus stays where the user put it.
void TfrmEvolucaoCusto::depInicialExit() {
    if (isNoUserExit())
        return;
    if (!depInicial->IsDateValid())
        evolcusto::host::MensErro(invalidDateText(depInicial, "DATAINI_inv"), true);
}
void TfrmEvolucaoCusto::depFinalExit() {
    if (isNoUserExit())
        return;
    if (!depFinal->IsDateValid())
        evolcusto::host::MensErro(invalidDateText(depFinal, "DATAFIN_inv"), true);
}

void TfrmEvolucaoCusto::Vd_Periodo() {
    // The cost server computes at most the period its login announced; a longer one is told here, in the
    // user's terms, instead of the server refusing the call with its argument numbers.
    const int maxDays = evolcusto::host::Login().MaxDiasPeriodo;
    const QDate start = depInicial->GetDate();
    const QDate end = depFinal->GetDate();
    if (maxDays <= 0 || !start.isValid() || !end.isValid() || end < start)
        return;
    const qint64 days = start.daysTo(end) + 1;
    if (days <= maxDays)
        return;
    const int years = static_cast<int>(maxDays / 365.25);
    const QString limit = years >= 1 ? QStringLiteral("%1 dias (%2 %3)")
                                           .arg(maxDays)
                                           .arg(years)
                                           .arg(years == 1 ? QStringLiteral("ano") : QStringLiteral("anos"))
                                     : QStringLiteral("%1 dias").arg(maxDays);
    withFocusBack(*this, depFinal, [&] {
        evolcusto::host::MensErro(
            QStringLiteral("O período de %1 a %2 tem %3 dias, e o servidor de custos calcula no máximo %4 "
                           "de uma vez. Escolha uma data final até %5, ou uma data inicial mais próxima.")
                .arg(evolcusto::host::DateToStr(start), evolcusto::host::DateToStr(end))
                .arg(days)
                .arg(limit, evolcusto::host::DateToStr(start.addDays(maxDays - 1))),
            true);
    });
}

void TfrmEvolucaoCusto::runFinalChecks() {
    // Every enabled, filled field is checked or looked up once, with the date and product order between,
    // then every enabled field still empty is reported; the field holding the focus is looked up again.
    Vd_InicialFinal();

    Vd_DataInicial(false);
    Vd_DataFinal(false);
    Vd_Filial(false);
    Vd_Companhia(false);
    Vd_Manual(false);
    Vd_Voo(false);
    Vd_Servico(false);
    Vd_Receita(false);

    Vd_Prod();

    Vd_Produto(false, medCdProduto);
    Vd_Produto(false, medCdProduto2);

    Vd_DataInicial(true);
    Vd_DataFinal(true);
    Vd_Filial(true);
    Vd_Companhia(true);
    Vd_Manual(true);
    Vd_Voo(true);
    Vd_Servico(true);
    Vd_Receita(true);

    Vd_Produto(true, medCdProduto);
    Vd_Produto(true, medCdProduto2);
}

} // namespace Cli_vtr51400
