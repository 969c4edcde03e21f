#pragma once
// "Por que mudou?" as the host sees it, for the batch mode: a chart screen that explains why its figure
// changed between two days, and the explanation it shows. The module's chart screen implements both; the
// host application reaches them through the screens it finds (dynamic_cast on a TfrmPadrGraf).

#include <QDate>
#include <QJsonObject>
#include <QString>

namespace evolcusto::host {

class ChangeExplanation {
public:
    virtual ~ChangeExplanation();
    // What the dump shows: "from", "to" (YYYY-MM-DD), "initial", "final", "change" and "rows" (each with
    // "kind", "code", "description", "level", "quantity", "initial", "final", "contribution").
    virtual QJsonObject Describe() const = 0;
    // Writes the rows shown as CSV; throws Exception with the user's message when it cannot.
    virtual void SaveCsv(const QString& file) const = 0;
};

class ChangeExplaining {
public:
    virtual ~ChangeExplaining();
    // Opens the explanation of `series` (its name, e.g. "Series53"; empty: the first series shown) between
    // the two days, by composition or by purchased item. Throws Exception with the user's message when the
    // question cannot be answered.
    virtual void ExplainChange(const QDate& from, const QDate& to, bool byItem, const QString& series) = 0;
    // The open explanation, or nullptr.
    virtual ChangeExplanation* OpenExplanation() const = 0;
};

} // namespace evolcusto::host
