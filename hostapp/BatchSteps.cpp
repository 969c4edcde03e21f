#include "hostapp/BatchSteps.h"

#include "hostapp/ChartDump.h"
#include "hostapp/ControlDump.h"

#include "host/controls/ControlAccess.h"
#include "host/controls/LookupDialog.h"
#include "host/controls/TBtnPesquisa.h"
#include "host/controls/TComboBox.h"
#include "host/data/TADOIBQuery.h"
#include "host/data/TClientDataSet.h"
#include "host/screens/ChangeExplaining.h"
#include "host/screens/TForm.h"
#include "host/screens/TfrmPadrGraf.h"
#include "host/services/Exceptions.h"
#include "host/services/Guard.h"
#include "host/services/TApplication.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <optional>

namespace evolcusto::hostapp {

// Only the text is kept; the kind and the parent widget are dropped, and no window opens that
// would hold up the script.
void RecordingSink::showMessage(evolcusto::host::MessageKind, const QString& text, QWidget*) {
    m_messages.append(text);
}

QJsonArray RecordingSink::takeMessages() {
    QJsonArray messages;
    // The swap leaves the sink empty, so a message is handed out once, to the first caller that
    // takes it.
    messages.swap(m_messages);
    return messages;
}

namespace {

QString windowStateName(evolcusto::host::TWindowState state) {
    switch (state) {
    case evolcusto::host::wsMaximized:
        return QStringLiteral("maximized");
    case evolcusto::host::wsMinimized:
        return QStringLiteral("minimized");
    case evolcusto::host::wsNormal:
        break;
    }
    return QStringLiteral("normal");
}

// The screens still alive, in creation order.
QList<evolcusto::host::TForm*> liveScreens() {
    QList<evolcusto::host::TForm*> screens;
    for (evolcusto::host::TForm* form : evolcusto::host::Application().Forms())
        if (form)
            screens << form;
    return screens;
}

// The named control on any live screen, the topmost (last created) first: a modal screen is on top.
QWidget* findControl(const BatchStep& step) {
    // When two screens have a control of the same name, the search from the back finds the one on
    // the newer screen.
    const QString name = stepString(step, "control");
    const QList<evolcusto::host::TForm*> screens = liveScreens();
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (QWidget* control = evolcusto::host::findControl(*it, name))
            return control;
    throw BatchError(QStringLiteral("passo %1 (%2): controle \"%3\" não existe em nenhuma tela aberta.")
                         .arg(step.number)
                         .arg(step.name, name));
}

// Unlike findControl, this goes in creation order: of two screens with the same objectName the
// older one is found.
evolcusto::host::TForm* findScreen(const BatchStep& step) {
    const QString name = stepString(step, "screen");
    if (evolcusto::host::TForm* form = evolcusto::host::Application().findForm(name))
        return form;
    throw BatchError(QStringLiteral("passo %1 (%2): a tela \"%3\" não está aberta.")
                         .arg(step.number)
                         .arg(step.name, name));
}

void stepIniProc(BatchContext& context, const BatchStep&) {
    context.module.iniProc();
}

void stepDisplay(BatchContext&, const BatchStep& step) {
    const int width = stepInt(step, "width");
    const int height = stepInt(step, "height");
    // Zero is refused because setDisplaySize takes it as a return to the real screen's size, which
    // would silently undo the override.
    if (width <= 0 || height <= 0)
        throw BatchError(
            QStringLiteral("passo %1 (display): largura e altura devem ser positivas.").arg(step.number));
    evolcusto::host::Application().setDisplaySize(width, height);
}

void stepSet(BatchContext&, const BatchStep& step) {
    QWidget* control = findControl(step);
    // The control is looked up first, so an unknown control is reported before a missing text. An
    // empty text is accepted and passed on.
    evolcusto::host::setControlText(control, stepString(step, "text"));
}

void stepExit(BatchContext&, const BatchStep& step) {
    evolcusto::host::exitControl(findControl(step));
}

void stepFocus(BatchContext&, const BatchStep& step) {
    QWidget* control = findControl(step);
    // Qt gives no focus to a disabled widget and shows no error, so without this check the step
    // would pass with no effect.
    if (!control->isEnabled() || !control->isVisible())
        throw BatchError(
            QStringLiteral("passo %1 (focus): \"%2\" está desabilitado ou oculto e não recebe o foco.")
                .arg(step.number)
                .arg(control->objectName()));
    // setFocus takes effect at once only in the active window, so the window is activated first.
    control->window()->activateWindow();
    control->setFocus(Qt::OtherFocusReason);
}

void stepSelect(BatchContext&, const BatchStep& step) {
    QWidget* control = findControl(step);
    const int index = stepInt(step, "index");
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo)
        throw BatchError(QStringLiteral("passo %1 (select): \"%2\" não é uma lista.")
                             .arg(step.number)
                             .arg(control->objectName()));
    // Indexes count from 0: a list of 3 items takes 0 to 2, and an empty list takes none.
    if (index < 0 || index >= combo->count())
        throw BatchError(QStringLiteral("passo %1 (select): \"%2\" não tem o item %3 (tem %4).")
                             .arg(step.number)
                             .arg(control->objectName())
                             .arg(index)
                             .arg(combo->count()));
    evolcusto::host::pickIndex(control, index);
}

void stepCheck(BatchContext&, const BatchStep& step) {
    evolcusto::host::checkControl(findControl(step));
}

void stepClick(BatchContext&, const BatchStep& step) {
    evolcusto::host::clickControl(findControl(step));
}

// The screen becomes the active window again, as when the user comes back to it: its FormActivate runs.
void stepActivate(BatchContext&, const BatchStep& step) {
    evolcusto::host::TForm* form = nullptr;
    // Without a "screen" argument the most recently created live screen is used. findScreen throws
    // by itself for an unknown name, so a null form below means that no screen is open.
    if (step.args.contains(QLatin1String("screen")))
        form = findScreen(step);
    else if (const QList<evolcusto::host::TForm*> screens = liveScreens(); !screens.isEmpty())
        form = screens.last();
    if (!form)
        throw BatchError(QStringLiteral("passo %1 (activate): nenhuma tela aberta.").arg(step.number));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->frame()); sub && sub->mdiArea()) {
        // An MDI child is activated by its area: leave it first, so that coming back is an activation.
        sub->mdiArea()->setActiveSubWindow(nullptr);
        sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        // Sent rather than posted, so the form has handled the activation before the step returns.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(form, &activate);
    }
}

// The chart screen on top (the last one opened that is still alive).
host::TfrmPadrGraf* topChartScreen(const BatchStep& step) {
    // A chart screen that is alive but hidden is passed over, so an older visible one can be
    // chosen.
    const QList<host::TForm*> screens = liveScreens();
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (auto* chart = qobject_cast<host::TfrmPadrGraf*>(*it); chart && chart->isVisible())
            return chart;
    throw BatchError(QStringLiteral("passo %1 (%2): nenhuma tela de gráfico está aberta.")
                         .arg(step.number)
                         .arg(step.name));
}

// Picks a style item of the chart screen's menu, as the user's click does.
void stepStyle(BatchContext&, const BatchStep& step) {
    host::TfrmPadrGraf* chart = topChartScreen(step);
    const QString name = stepString(step, "item");
    host::TMenuItem* item = chart->FindStyleItem(name);
    if (!item)
        throw BatchError(QStringLiteral("passo %1 (style): o menu de estilos não tem o item \"%2\".")
                             .arg(step.number)
                             .arg(name));
    // Calling Click() from code does not need the item to be on view, so the step refuses what a
    // user could not reach in the menu.
    if (!item->Visible())
        throw BatchError(QStringLiteral("passo %1 (style): o item \"%2\" está oculto nesta tela.")
                             .arg(step.number)
                             .arg(name));
    item->Click();
}

// {"axis":{"fit":true}}: the cost axis fitted to the shown values, as "Ajustar escala aos valores" does;
// false gives it its designed scale back. Remembered for the next chart, as the click is.
void stepAxis(BatchContext&, const BatchStep& step) {
    host::TfrmPadrGraf* chart = topChartScreen(step);
    const QJsonValue fit = step.args.value(QLatin1String("fit"));
    if (!fit.isBool())
        throw BatchError(
            QStringLiteral("passo %1 (axis): informe \"fit\": true ou false.").arg(step.number));
    chart->AjustarEscala(fit.toBool());
}

// The chart screen's "Por que mudou?" explanation, when one is open.
host::ChangeExplanation* openExplanation(host::TfrmPadrGraf* chart) {
    auto* explaining = dynamic_cast<host::ChangeExplaining*>(chart);
    return explaining ? explaining->OpenExplanation() : nullptr;
}

// "Por que mudou?" on the chart screen on top: {"from","to","view":"composition"|"items","series"}.
void stepExplain(BatchContext&, const BatchStep& step) {
    host::TfrmPadrGraf* chart = topChartScreen(step);
    auto* explaining = dynamic_cast<host::ChangeExplaining*>(chart);
    if (!explaining)
        throw BatchError(
            QStringLiteral("passo %1 (explain): esta tela de gráfico não explica variações.").arg(step.number));
    auto day = [&](const char* key) {
        const QDate d = QDate::fromString(stepString(step, key), Qt::ISODate);
        if (!d.isValid())
            throw BatchError(QStringLiteral("passo %1 (explain): \"%2\" deve ser uma data AAAA-MM-DD.")
                                 .arg(step.number)
                                 .arg(QLatin1String(key)));
        return d;
    };
    const QDate from = day("from"), to = day("to");
    QString view = QStringLiteral("composition");
    if (step.args.contains(QLatin1String("view")))
        view = stepString(step, "view");
    if (view != QLatin1String("composition") && view != QLatin1String("items"))
        throw BatchError(QStringLiteral("passo %1 (explain): \"view\" é \"composition\" ou \"items\".")
                             .arg(step.number));
    const QString series = step.args.contains(QLatin1String("series")) ? stepString(step, "series") : QString();
    // A refusal (no figure on a day, the server's error) is a message the user sees, as the action shows it.
    host::guard(chart, [&] { explaining->ExplainChange(from, to, view == QLatin1String("items"), series); });
}

// The chart as a picture (.png, .svg, .pdf) or its shown series (.csv), by the file's extension; a .csv
// while a "Por que mudou?" explanation is open holds the explanation's rows.
void stepSave(BatchContext&, const BatchStep& step) {
    host::TfrmPadrGraf* chart = topChartScreen(step);
    const QString file = stepString(step, "file");
    if (host::ChangeExplanation* explanation = openExplanation(chart);
        explanation && file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        try {
            explanation->SaveCsv(file);
        } catch (const host::Exception& e) {
            throw BatchError(QStringLiteral("passo %1 (save): %2").arg(step.number).arg(e.Message()));
        }
        return;
    }
    const int width = step.args.contains(QLatin1String("width")) ? stepInt(step, "width") : 0;
    const int height = step.args.contains(QLatin1String("height")) ? stepInt(step, "height") : 0;
    try {
        chart->dchPadrao->SaveToFile(file, width, height);
    } catch (const host::Exception& e) {
        throw BatchError(QStringLiteral("passo %1 (save): %2").arg(step.number).arg(e.Message()));
    }
}

void stepClose(BatchContext&, const BatchStep& step) {
    // If closing defers the screen's deletion, the runner carries that out before it starts the
    // next step.
    findScreen(step)->Close();
}

// What a lookup step picks in the list as offered (after its filter).
struct LookupPick {
    bool cancel = false;
    // Tells which of the next two applies: code when true, row when false.
    bool byCode = false;
    QString code;
    // Counts from 0 in the list after the filter.
    int row = 0;
    QString filter;
};

LookupPick lookupPick(const BatchStep& step) {
    LookupPick pick;
    pick.cancel = step.args.value(QLatin1String("cancel")).toBool(false);
    // Read before the return for cancel, so a cancelled lookup still filters the list and records
    // what was offered.
    if (step.args.contains(QLatin1String("filter")))
        pick.filter = stepString(step, "filter");
    if (pick.cancel)
        return pick;
    // The code wins when both are given: {"code":"12","row":3} looks for code 12 and ignores the
    // row.
    if (step.args.contains(QLatin1String("code"))) {
        pick.byCode = true;
        pick.code = stepString(step, "code");
    } else if (step.args.contains(QLatin1String("row"))) {
        pick.row = stepInt(step, "row");
    } else {
        throw BatchError(
            QStringLiteral("passo %1 (lookup): informe \"row\", \"code\" ou \"cancel\".").arg(step.number));
    }
    return pick;
}

// The step's lookup button, enabled; a BatchError when the control is no such button.
evolcusto::host::TBtnPesquisa* lookupButton(const BatchStep& step) {
    QWidget* control = findControl(step);
    auto* button = qobject_cast<evolcusto::host::TBtnPesquisa*>(control);
    if (!button)
        throw BatchError(QStringLiteral("passo %1 (lookup): \"%2\" não é um botão de pesquisa.")
                             .arg(step.number)
                             .arg(control->objectName()));
    // Checked here because a disabled button would show no list, and stepLookup would then report
    // that as an empty or failed one.
    if (!button->isEnabled())
        throw BatchError(QStringLiteral("passo %1 (lookup): \"%2\" está desabilitado.")
                             .arg(step.number)
                             .arg(button->objectName()));
    return button;
}

// The list's columns and every row as shown.
void recordOffer(const evolcusto::host::LookupDialog& dialog, QJsonObject& offered) {
    // Fills the caller's object in place, so the offer stays recorded even when the pick finds no
    // row afterwards.
    offered.insert(QStringLiteral("columns"), QJsonArray::fromStringList(dialog.columns()));
    QJsonArray rows;
    for (int r = 0; r < dialog.rowCount(); ++r)
        rows.append(QJsonArray::fromStringList(dialog.rowTexts(r)));
    offered.insert(QStringLiteral("rows"), rows);
}

// The row the pick names in the list as offered: its index, or the first row whose first column shows the
// code or holds it without separators. Empty, with the failure text set, when the list has no such row.
std::optional<int> pickedRow(const evolcusto::host::LookupDialog& dialog, const LookupPick& pick,
                             const BatchStep& step, const QString& buttonName, QString& failure) {
    // Either form of the code matches: a row shown as "1.02" and stored as "102" is found by both.
    // With several matches the first row wins.
    if (pick.byCode) {
        for (int r = 0; r < dialog.rowCount(); ++r)
            if (dialog.rowTexts(r).value(0) == pick.code || dialog.storedText(r, 0) == pick.code)
                return r;
        failure = QStringLiteral("passo %1 (lookup): a lista de \"%2\" não tem o código \"%3\".")
                      .arg(step.number)
                      .arg(buttonName, pick.code);
        return std::nullopt;
    }
    // With 4 rows, 0 to 3 are valid; a list that the filter left empty has no valid row, so 0
    // fails too.
    if (pick.row < 0 || pick.row >= dialog.rowCount()) {
        failure = QStringLiteral("passo %1 (lookup): a lista de \"%2\" não tem a linha %3 (tem %4).")
                      .arg(step.number)
                      .arg(buttonName)
                      .arg(pick.row)
                      .arg(dialog.rowCount());
        return std::nullopt;
    }
    return pick.row;
}

// Presses the lookup button and answers its list as the user would: types the filter, then picks the row
// the step names (see pickedRow) or cancels. The list is the real dialog's model, so what is offered is
// what a user would see.
void stepLookup(BatchContext& context, const BatchStep& step) {
    // The button and the arguments are checked before the chooser is installed, so a faulty step
    // throws with nothing to restore.
    evolcusto::host::TBtnPesquisa* button = lookupButton(step);
    const LookupPick pick = lookupPick(step);

    QJsonObject offered{{QStringLiteral("button"), button->objectName()},
                        {QStringLiteral("title"), button->Title()}};
    // Set by the chooser; if still false after the click, the button never got as far as offering
    // its list.
    bool listShown = false;
    QString failure; // a BatchError may not cross the button's handler boundary: thrown after the click
    // The chooser takes the place of the user at the dialog. It captures this function's locals by
    // reference, so it must not stay installed after the function ends.
    evolcusto::host::setLookupChooser([&](evolcusto::host::TBtnPesquisa& pressed) {
        listShown = true;
        evolcusto::host::LookupDialog dialog(pressed, pressed.window());
        // Applied before the offer is recorded and the row is looked up, so both work on the
        // filtered list.
        if (!pick.filter.isEmpty())
            dialog.setFilterText(pick.filter);
        recordOffer(dialog, offered);
        // 0 is the answer for no choice, given on cancel and also when the wanted row is missing.
        if (pick.cancel)
            return 0;
        const std::optional<int> row = pickedRow(dialog, pick, step, button->objectName(), failure);
        if (!row)
            return 0;
        // The row is a position in the filtered list, while the button expects a record number;
        // selecting the row first lets the dialog supply it.
        dialog.setCurrentRow(*row);
        return dialog.currentRecNo();
    });
    // Removes the chooser on every way out, exceptions included. It puts back an empty one, not
    // whatever was set before.
    struct RestoreChooser {
        ~RestoreChooser() { evolcusto::host::setLookupChooser({}); }
    } restore;

    // The chooser runs inside this call, so listShown, offered and failure have their final values
    // when it returns.
    evolcusto::host::clickControl(button);

    if (!listShown) {
        // No list: it was empty (the button showed its message) or could not be loaded (the error shown).
        const evolcusto::host::TDataSet* dataSet =
            button->DataSource() ? button->DataSource()->DataSet() : nullptr;
        // An open data set without records counts as empty; no source, no data set or a closed one
        // counts as failed.
        if (dataSet && dataSet->Active() && dataSet->IsEmpty())
            offered.insert(QStringLiteral("empty"), button->EmptyError());
        else
            offered.insert(QStringLiteral("failed"), true);
    }
    // Replaces the previous lookup as a whole, so a dump shows the latest one. Stored before the
    // throw, so a failed pick is kept as well.
    context.lastLookup = offered;
    if (!failure.isEmpty())
        throw BatchError(failure);
}

// Lets the screens run for a while (up to a minute) before the next step: a screenshot taken from outside,
// a window that draws itself later. The next step waits for it as for any local loop.
void stepWait(BatchContext&, const BatchStep& step) {
    const int ms = stepInt(step, "ms");
    if (ms < 0 || ms > 60000)
        throw BatchError(QStringLiteral("passo %1 (wait): \"ms\" vai de 0 a 60000.").arg(step.number));
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void stepDump(BatchContext& context, const BatchStep&) {
    // Compact JSON has no line breaks, so each dump is one line of output. The flush lets a
    // reading program see it while the script still runs.
    context.out << QJsonDocument(dumpState(context)).toJson(QJsonDocument::Compact) << '\n';
    context.out.flush();
}

} // namespace

const std::vector<StepKind>& stepTable() {
    static const std::vector<StepKind> table = {
        {"iniproc", stepIniProc},   {"display", stepDisplay}, {"set", stepSet},     {"exit", stepExit},
        {"focus", stepFocus},       {"select", stepSelect},   {"check", stepCheck}, {"click", stepClick},
        {"activate", stepActivate}, {"close", stepClose},     {"dump", stepDump},   {"lookup", stepLookup},
        {"style", stepStyle},       {"save", stepSave},       {"axis", stepAxis},
        {"explain", stepExplain},   {"wait", stepWait},
    };
    return table;
}

QStringList stepNames() {
    QStringList names;
    for (const StepKind& kind : stepTable())
        names << QLatin1String(kind.name);
    return names;
}

// Names are compared exactly, case included. The throw at the end is not reached for a script that
// parseBatchScript checked against stepNames().
void runStep(BatchContext& context, const BatchStep& step) {
    for (const StepKind& kind : stepTable())
        if (step.name == QLatin1String(kind.name)) {
            kind.run(context, step);
            return;
        }
    throw BatchError(QStringLiteral("passo %1: passo desconhecido \"%2\".").arg(step.number).arg(step.name));
}

namespace {

QJsonObject describeDataSet(const evolcusto::host::TDataSet& dataSet) {
    QJsonObject current;
    // With no current record the fields are not read, and "current" stays an empty object.
    if (!dataSet.IsEmpty())
        for (const evolcusto::host::TField* field : dataSet.Fields())
            current.insert(field->FieldName(), field->AsString());
    return {{QStringLiteral("active"), dataSet.Active()},
            {QStringLiteral("recordCount"), dataSet.Active() ? dataSet.RecordCount() : 0},
            {QStringLiteral("current"), current}};
}

// The lookup queries and client datasets of the live screens, by name.
QJsonObject describeDataSets() {
    // Keyed by objectName alone: if two screens hold data sets of the same name, the newer
    // screen's replaces the older's. Within one screen a client dataset replaces a query of the
    // same name.
    QJsonObject dataSets;
    for (evolcusto::host::TForm* form : liveScreens()) {
        // The state comes from the inner data set that Query() gives, but is listed under the
        // outer component's name.
        for (const evolcusto::host::TADOIBQuery* query : form->findChildren<evolcusto::host::TADOIBQuery*>())
            dataSets.insert(query->objectName(), describeDataSet(*query->Query()));
        for (const evolcusto::host::TClientDataSet* dataSet :
             form->findChildren<evolcusto::host::TClientDataSet*>())
            dataSets.insert(dataSet->objectName(), describeDataSet(*dataSet));
    }
    return dataSets;
}

} // namespace

QJsonObject dumpState(BatchContext& context) {
    RecordingSink& sink = context.sink;
    QJsonObject screens;
    QJsonObject explained; // the open "Por que mudou?" explanation of a chart screen, if any
    QWidget* focus = QApplication::focusWidget();
    for (evolcusto::host::TForm* form : liveScreens()) {
        QJsonObject screen;
        screen.insert(QStringLiteral("windowState"), windowStateName(form->WindowState()));
        screen.insert(QStringLiteral("focus"),
                      focus && form->isAncestorOf(focus) ? focus->objectName() : QString());
        screen.insert(QStringLiteral("controls"), describeControls(form));
        if (auto* chart = qobject_cast<host::TfrmPadrGraf*>(form)) {
            const QJsonObject chartState = describeChartScreen(*chart);
            for (auto it = chartState.begin(); it != chartState.end(); ++it)
                screen.insert(it.key(), it.value());
            if (host::ChangeExplanation* explanation = openExplanation(chart))
                explained = explanation->Describe();
        }
        screens.insert(form->objectName(), screen);
    }
    QJsonObject state;
    state.insert(QStringLiteral("screens"), screens);
    state.insert(QStringLiteral("messages"), sink.takeMessages());
    state.insert(QStringLiteral("cursor"),
                 evolcusto::host::Application().Cursor() == evolcusto::host::crHourGlass
                     ? QStringLiteral("hourglass")
                     : QStringLiteral("default"));
    state.insert(QStringLiteral("lookup"),
                 context.lastLookup.isEmpty() ? QJsonValue() : QJsonValue(context.lastLookup));
    state.insert(QStringLiteral("datasets"), describeDataSets());
    if (!explained.isEmpty())
        state.insert(QStringLiteral("explain"), explained);
    return state;
}

} // namespace evolcusto::hostapp
