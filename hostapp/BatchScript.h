#pragma once
// A batch script: a JSON array of steps, each an object with exactly one key (the step's name) whose value
// is the step's argument object, e.g. [{"iniproc":{}},{"set":{"control":"edtSgCia","text":"ABC"}}].
// parseBatchScript() checks the whole script before anything runs; the arguments of each step are checked
// by the step itself when it runs. Every problem is a BatchError naming the step by its position (from 1).

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace evolcusto::hostapp {

class BatchError : public std::runtime_error {
public:
    explicit BatchError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct BatchStep {
    int number = 0; // position in the script, from 1
    QString name;
    QJsonObject args;
};

std::vector<BatchStep> parseBatchScript(const QByteArray& json, const QStringList& knownSteps);

// Argument readers for the steps: a missing or mistyped argument is a BatchError naming the step.
QString stepString(const BatchStep& step, const char* key);
int stepInt(const BatchStep& step, const char* key);

} // namespace evolcusto::hostapp
