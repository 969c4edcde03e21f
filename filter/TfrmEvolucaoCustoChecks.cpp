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

#include <array>

namespace Cli_vtr51400 {

namespace {

// The widths the codes are normalised to (Ajusta) before their lookup.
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

// The answer of a server list through CheckResultServ into its dataset.
void loadAnswer(evolcusto::host::TClientDataSet* dataSet, const QVariant& answer) {
    dataSet->SetData(evolcusto::host::CheckResultServ(answer, true));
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

// The code checks, in the order the chart request runs them. Each row: the design's routine and the
// OnExit handler that runs it with Final false, the field, its gate, its messages, the width it is
// normalised to, whether the last pass looks a filled field up again when it holds the focus, the lookup
// (true when it found a row) and the description it fills.
const std::array<TfrmEvolucaoCusto::CodeCheck, TfrmEvolucaoCusto::kCodeChecks>&
TfrmEvolucaoCusto::codeChecks() {
    using F = TfrmEvolucaoCusto;
    using evolcusto::host::TEdit;
    static const std::array<CodeCheck, kCodeChecks> checks{{
        {"Vd_Filial", "edtCdFilialExit", [](F& f) -> TEdit* { return f.edtCdFilial; },
         [](const F&) { return true; }, "Filial_Inf", "Filial_N_Cad", kBranchWidth, true,
         [](F& f, const QString& code) {
             f.qryFilial->Close();
             f.qryFilial->ParamByName(QStringLiteral("P_CDFILIAL")).SetAsString(code);
             f.qryFilial->ParamByName(QStringLiteral("P_TCDFILIAL")).Clear();
             f.qryFilial->Open();
             return !f.qryFilial->IsEmpty();
         },
         [](F& f) { f.edtNmFilial->SetText(f.qryFilialNMFILIAL->AsString()); }},
        {"Vd_Companhia", "edtSgCiaExit", [](F& f) -> TEdit* { return f.edtSgCia; },
         [](const F& f) { return f.edtSgCia->isEnabled(); }, "CDCIA_ni", "CDCIA_nc", 0, true,
         [](F& f, const QString& code) {
             f.qryCompanhia->Close();
             f.qryCompanhia->ParamByName(QStringLiteral("P_SGCIA")).SetAsString(code);
             f.qryCompanhia->ParamByName(QStringLiteral("P_TSGCIA")).Clear();
             f.qryCompanhia->ParamByName(QStringLiteral("P_CDFILIAL")).SetAsString(f.edtCdFilial->Text());
             f.qryCompanhia->Open();
             return !f.qryCompanhia->IsEmpty();
         },
         [](F& f) { f.edtNmCia->SetText(f.qryCompanhiaNMCIA->AsString()); }},
        // The label is enabled together with the manual's field.
        {"Vd_Manual", "edtManualExit", [](F& f) -> TEdit* { return f.edtManual; },
         [](const F& f) { return f.lblManual->isEnabled(); }, "CDMANCIA_ni", "Manual_nao_Cad", kManualWidth,
         true,
         [](F& f, const QString& code) {
             f.qryManualCia->Close();
             f.qryManualCia->ParamByName(QStringLiteral("P_CDFILIAL")).SetAsString(f.edtCdFilial->Text());
             f.qryManualCia->ParamByName(QStringLiteral("P_CDCIA"))
                 .SetAsString(f.qryCompanhiaCDCIA->AsString());
             f.qryManualCia->ParamByName(QStringLiteral("P_CDMANCIA")).SetAsString(code);
             f.qryManualCia->ParamByName(QStringLiteral("P_TCDMANCIA")).SetAsString(QString());
             f.qryManualCia->Open();
             return !f.qryManualCia->IsEmpty();
         },
         [](F& f) { f.edtDsManual->SetText(f.qryManualCiaDSMANUAL->AsString()); }},
        // A flight picked in the lookup has its leg shown already: it is not fetched again, and the picked
        // leg stays current in cdsVoo.
        {"Vd_Voo", "edtNrVooExit", [](F& f) -> TEdit* { return f.edtNrVoo; },
         [](const F& f) {
             return f.edtNrVoo->isEnabled() && evolcusto::host::EmptyString(f.edtTrecho->Text());
         },
         "NRVOO_ni", "NRVOO_nc", 0, true,
         [](F& f, const QString& code) {
             const evolcusto::host::WaitAnimationScope wait(kLookupAnimation);
             loadAnswer(f.cdsVoo, f.netEvolCusto->AppServer().GetVoo(code, f.edtCdFilial->Text(),
                                                                     f.qryCompanhiaCDCIA->AsString()));
             return !f.cdsVoo->IsEmpty();
         },
         [](F& f) { f.edtTrecho->SetText(f.cdsVooTRECHO->AsString()); }},
        // The service check runs without the wait animation.
        {"Vd_Servico", "medCdServicoExit", [](F& f) -> TEdit* { return f.medCdServico; },
         [](const F& f) { return f.medCdServico->isEnabled(); }, "CDSERVICO_ni", "CDSERVICO_nc",
         kServiceWidth, true,
         [](F& f, const QString& code) {
             loadAnswer(f.cdsServico, f.netEvolCusto->AppServer().GetServico(f.qryCompanhiaCDCIA->AsString(),
                                                                             code, QString()));
             return !f.cdsServico->IsEmpty();
         },
         [](F& f) { f.edtDsServico->SetText(f.cdsServicoNMPRODUTO->AsString()); }},
        // ValidEx may rewrite its copy of the code; the server gets the text as read.
        {"Vd_Receita", "medCdReceitaExit", [](F& f) -> TEdit* { return f.medCdReceita; },
         [](const F& f) { return f.medCdReceita->isEnabled(); }, "CDRECEITA_ni", "CDRECEITA_nc", 0, true,
         [](F& f, const QString& code) {
             QString copy = code;
             evolcusto::host::ValidEx(f.dtsReceita, kProductPicture, copy, {}, QString(), true);
             const evolcusto::host::WaitAnimationScope wait(kLookupAnimation);
             loadAnswer(f.cdsReceita,
                        f.netEvolCusto->AppServer().GetReceita(f.productLevels(), code, QString()));
             return !f.cdsReceita->IsEmpty();
         },
         [](F& f) { f.edtDsReceita->SetText(f.cdsReceitaNMPRODUTO->AsString()); }},
        // Both product fields are checked through qryProduto, and a filled one is not looked up again in
        // the last pass. An unknown product stops here, as the other codes do, instead of reaching the
        // request.
        {"Vd_Produto", "medCdProdutoExit", [](F& f) -> TEdit* { return f.medCdProduto; },
         [](const F& f) { return f.medCdProduto->isEnabled(); }, "PRODINI_ni", "CDPRODUTO_nc", 0, false,
         &F::lookUpProduct, [](F& f) { f.edtNmProduto->SetText(f.qryProdutoNMPRODUTO->AsString()); }},
        {"Vd_Produto", "medCdProduto2Exit", [](F& f) -> TEdit* { return f.medCdProduto2; },
         [](const F& f) { return f.medCdProduto2->isEnabled(); }, "PRODFIN_ni", "CDPRODUTO_nc", 0, false,
         &F::lookUpProduct, [](F& f) { f.edtNmProduto2->SetText(f.qryProdutoNMPRODUTO->AsString()); }},
    }};
    return checks;
}

bool TfrmEvolucaoCusto::lookUpProduct(TfrmEvolucaoCusto& f, const QString& code) {
    f.openProductQuery(f.qryProduto, code);
    QString copy = code;
    evolcusto::host::ValidEx(f.dtsProduto, kProductPicture, copy, {}, QString(), true);
    return !f.qryProduto->IsEmpty();
}

void TfrmEvolucaoCusto::runCodeCheck(const CodeCheck& check, bool Final) {
    evolcusto::host::TEdit* field = check.field(*this);
    withFocusBack(*this, field, [&] {
        if (!check.takesPart(*this))
            return;
        if (evolcusto::host::EmptyString(field->Text())) {
            if (Final)
                evolcusto::host::MensErro(msgPadrao->Msg(QLatin1String(check.emptyKey)), true);
            return;
        }
        if (Final && (!check.againWhenActive || !isActiveControl(field)))
            return;
        if (check.width > 0)
            field->SetText(evolcusto::host::Ajusta(field->Text(), check.width));
        if (!check.lookUp(*this, field->Text()))
            evolcusto::host::MensErro(msgPadrao->Msg(QLatin1String(check.unknownKey)), true);
        check.fill(*this);
    });
}

void TfrmEvolucaoCusto::codeFieldExit(const CodeCheck& check) {
    if (isNoUserExit())
        return;
    runCodeCheck(check, false);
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

// Leaving a date field (depInicialExit, depFinalExit) checks only that it is a date; the focus stays where
// the user put it.
void TfrmEvolucaoCusto::dateFieldExit(evolcusto::host::TDateEditPlus* field, const char* invalidKey) {
    if (isNoUserExit())
        return;
    if (!field->IsDateValid())
        evolcusto::host::MensErro(invalidDateText(field, invalidKey), true);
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
    // The code checks are the rows of codeChecks(): Vd_Filial to Vd_Receita, then Vd_Produto for each
    // product field, with Vd_Prod between.
    const auto& checks = codeChecks();
    const auto products = checks.begin() + kFirstProductCheck;
    Vd_InicialFinal();

    for (const bool Final : {false, true}) {
        Vd_DataInicial(Final);
        Vd_DataFinal(Final);
        for (auto check = checks.begin(); check != products; ++check)
            runCodeCheck(*check, Final);
        if (!Final)
            Vd_Prod();
        for (auto check = products; check != checks.end(); ++check)
            runCodeCheck(*check, Final);
    }
}

} // namespace Cli_vtr51400
