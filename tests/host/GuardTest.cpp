// The handler boundary: an abort ends silently after its one message, any other error is shown once, and
// nothing leaves a handler into Qt's event loop.
#include "qtsupport/RecordingMessageSink.h"

#include "host/controls/TBtnPesquisa.h"
#include "host/data/TClientDataSet.h"
#include "host/data/TDataSource.h"
#include "host/services/Exceptions.h"
#include "host/services/Guard.h"
#include "host/services/MessageSink.h"
#include "server/ServerError.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "server/DataPacket.h"

using namespace evolcusto::host;
using qtsupport::RecordingMessageSink;

namespace {

class Form : public QObject {
    Q_OBJECT
public:
    int runs = 0;
    void abortHandler() {
        ++runs;
        MensErro("Informe a filial.", true);
    }
    void failingHandler() {
        ++runs;
        throw Exception("Servidor fora do ar.");
    }
    void handlerWithArgument(int value) { runs += value; }
signals:
    void fired();
    void firedWith(int);
};

} // namespace

TEST(MensErro, ShowsThenAbortsOnlyWhenAsked) {
    RecordingMessageSink sink;
    MensErro("Aviso sem abortar.", false);
    EXPECT_THROW(MensErro("Data inválida.", true), EAbort);
    EXPECT_EQ(sink.texts(), QStringList({"Aviso sem abortar.", "Data inválida."}));
    EXPECT_EQ(sink.messages()[1].kind, MessageKind::Error);
}

TEST(Guard, AbortIsSilentOtherErrorsShowOnce) {
    struct Case {
        const char* name;
        std::function<void()> handler;
        QStringList shown;
        bool ok;
    };
    const Case cases[] = {
        {"normal end", [] {}, {}, true},
        {"abort after its message",
         [] { MensErro("Informe a filial.", true); },
         {"Informe a filial."},
         false},
        {"bare abort", [] { throw EAbort(); }, {}, false},
        {"host exception", [] { throw Exception("Banco fora do ar."); }, {"Banco fora do ar."}, false},
        {"the server's error, as the wire client words it",
         [] {
             throw evolcusto::server::ServerError::rpc(
                 1006, "A composição da receita 2010010004 contém a própria receita.", "127.0.0.1:5000");
         },
         {"Há um erro nos dados cadastrados que impede o cálculo. A composição da receita 2010010004 contém a "
          "própria receita. (servidor de custos em 127.0.0.1:5000)"},
         false},
        {"standard exception",
         [] { throw std::runtime_error("falha de memória"); },
         {"falha de memória"},
         false},
        {"anything else",
         [] { throw 42; },
         {"Erro inesperado. Tente novamente; se persistir, avise o suporte."},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageSink sink;
        QObject context;
        EXPECT_EQ(guard(&context, c.handler), c.ok);
        EXPECT_EQ(sink.texts(), c.shown);
    }
}

TEST(Guard, BoundCallbacksCallTheMethodDirectlySoItsFailureReachesTheCaller) {
    Form form;
    std::function<void(int)> withArgument;
    std::function<void()> failing;
    bindCallback(withArgument, &form, &Form::handlerWithArgument);
    bindCallback(failing, &form, &Form::failingHandler);
    std::function<void(int)> ignoringArgument;
    bindCallback(ignoringArgument, &form, &Form::abortHandler); // a method may ignore the arguments

    RecordingMessageSink sink;
    withArgument(5);
    EXPECT_EQ(form.runs, 5);
    EXPECT_THROW(failing(), Exception);
    EXPECT_THROW(ignoringArgument(1), EAbort);
    EXPECT_EQ(form.runs, 5 + 1 + 1);
    EXPECT_EQ(sink.texts(), QStringList({"Informe a filial."})) << "only the abort's own message";
}

TEST(Guard, BoundHandlersNeverLetAnExceptionReachTheEventLoop) {
    RecordingMessageSink sink;
    Form form;
    bindEvent(&form, &Form::fired, &form, &Form::abortHandler);
    bindEvent(&form, &Form::fired, &form, &Form::failingHandler);
    bindEvent(&form, &Form::firedWith, &form, &Form::handlerWithArgument);
    bindEvent(&form, &Form::firedWith, &form, &Form::failingHandler); // a handler may ignore the arguments

    // Emitted from Qt's loop by a timer: an escaping exception would end the process.
    QTimer::singleShot(0, &form, &Form::fired);
    QTimer::singleShot(0, &form, [&] { emit form.firedWith(5); });
    QTest::qWait(50);

    EXPECT_EQ(form.runs, 2 + 5 + 1);
    EXPECT_EQ(sink.texts(),
              QStringList({"Informe a filial.", "Servidor fora do ar.", "Servidor fora do ar."}));
}

namespace {

QVariant flights(int rows) {
    evolcusto::server::DataPacket p;
    p.fields = {{"NRVOO", evolcusto::server::FieldType::String, 5}};
    for (int i = 0; i < rows; ++i)
        p.rows.append({QString::number(1000 + i)});
    return QVariant::fromValue(p);
}

} // namespace

TEST(TBtnPesquisa, ListLoadedByTheFormPickedRowCurrentWhileAfterRuns) {
    RecordingMessageSink sink;
    TClientDataSet cdsVoo;
    TDataSource dtsVoo(nullptr, &cdsVoo);
    TBtnPesquisa sbtVoo;
    sbtVoo.SetDataSource(&dtsVoo);
    sbtVoo.SetEmptyError("Não há vôo cadastrado.");
    EXPECT_EQ(sbtVoo.toolTip(), "Pesquisar");
    EXPECT_EQ(sbtVoo.size(), QSize(21, 21));

    int loadedRows = 3;
    bool failLoad = false;
    QString picked;
    sbtVoo.OnBeforePesq = [&](QObject* sender, bool&) {
        EXPECT_EQ(sender, &sbtVoo);
        if (failLoad)
            throw Exception("Servidor de custos fora do ar.");
        cdsVoo.SetData(flights(loadedRows));
    };
    QObject::connect(&sbtVoo, &TBtnPesquisa::OnAfterPesq,
                     [&] { picked = cdsVoo.FieldByName("NRVOO")->AsString(); });
    int offered = 0;
    setLookupChooser([&](TBtnPesquisa& button) {
        ++offered;
        EXPECT_EQ(button.DataSource()->DataSet()->RecordCount(), loadedRows);
        return 2;
    });

    sbtVoo.click();
    EXPECT_EQ(picked, "1001");
    EXPECT_EQ(cdsVoo.RecNo(), 2);
    EXPECT_TRUE(sink.texts().isEmpty());

    // An empty list shows its text and offers nothing.
    loadedRows = 0;
    picked.clear();
    sbtVoo.click();
    EXPECT_EQ(sink.last(), "Não há vôo cadastrado.");
    EXPECT_TRUE(picked.isEmpty());

    // A list that could not be loaded: its error shows once, and the old list is not offered.
    loadedRows = 3;
    cdsVoo.SetData(flights(3));
    sink.clear();
    failLoad = true;
    const int offeredBefore = offered;
    sbtVoo.click();
    EXPECT_EQ(sink.texts(), QStringList({"Servidor de custos fora do ar."}));
    EXPECT_EQ(offered, offeredBefore);
    EXPECT_TRUE(picked.isEmpty());

    // A handler that stops with its own message (an abort): that message only, nothing offered.
    sink.clear();
    sbtVoo.OnBeforePesq = [](QObject*, bool&) { MensErro("Informe a companhia.", true); };
    sbtVoo.click();
    EXPECT_EQ(sink.texts(), QStringList({"Informe a companhia."}));
    EXPECT_EQ(offered, offeredBefore);
    setLookupChooser({});
}

#include "GuardTest.moc"
