/*
 * Turns the script's JSON into a list of numbered steps and reads single arguments out of a step.
 * parseBatchScript throws at the first problem, so the caller gets either the complete list or
 * none. stepString and stepInt are called later, by a step that is running.
 */
#include "hostapp/BatchScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace evolcusto::hostapp {

// The base class gets the text as UTF-8 for what(), while m_message keeps the QString, so
// message() needs no conversion back.
BatchError::BatchError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

namespace {

QString stepLabel(int number) {
    return QStringLiteral("passo %1").arg(number);
}

} // namespace

std::vector<BatchStep> parseBatchScript(const QByteArray& json, const QStringList& knownSteps) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw BatchError(QStringLiteral("Roteiro inválido: JSON mal formado na posição %1 (%2).")
                             .arg(parseError.offset)
                             .arg(parseError.errorString()));
    if (!doc.isArray())
        throw BatchError(QStringLiteral("Roteiro inválido: esperava uma lista JSON de passos."));

    std::vector<BatchStep> steps;
    const QJsonArray array = doc.array();
    // An empty array is valid and gives an empty list.
    for (qsizetype i = 0; i < array.size(); ++i) {
        const int number = int(i) + 1;
        const QJsonValue value = array[i];
        if (!value.isObject() || value.toObject().size() != 1)
            throw BatchError(QStringLiteral("Roteiro inválido, %1: cada passo é um objeto com uma só chave, "
                                            "por exemplo {\"iniproc\":{}}.")
                                 .arg(stepLabel(number)));
        // The size check above guarantees one entry, so begin() is the step's name and arguments.
        const QJsonObject object = value.toObject();
        const QString name = object.begin().key();
        if (!knownSteps.contains(name))
            throw BatchError(
                QStringLiteral("Roteiro inválido, %1: passo desconhecido \"%2\". Passos válidos: %3.")
                    .arg(stepLabel(number), name, knownSteps.join(QStringLiteral(", "))));
        if (!object.begin().value().isObject())
            throw BatchError(
                QStringLiteral("Roteiro inválido, %1: os argumentos de \"%2\" devem ser um objeto.")
                    .arg(stepLabel(number), name));
        steps.push_back({number, name, object.begin().value().toObject()});
    }
    return steps;
}

// An empty string counts as present; only a missing key or a value of another type throws.
QString stepString(const BatchStep& step, const char* key) {
    const QJsonValue v = step.args.value(QLatin1String(key));
    if (!v.isString())
        throw BatchError(QStringLiteral("%1 (%2): falta o argumento de texto \"%3\".")
                             .arg(stepLabel(step.number), step.name, QLatin1String(key)));
    return v.toString();
}

// JSON has a single number type, so whole numbers are told apart by converting there and back: 3
// and 3.0 give 3, while 2.5 becomes 2, differs and is refused. A numeric string such as "3" is
// refused as well.
int stepInt(const BatchStep& step, const char* key) {
    const QJsonValue v = step.args.value(QLatin1String(key));
    const double d = v.toDouble(-1.5);
    if (!v.isDouble() || d != double(int(d)))
        throw BatchError(QStringLiteral("%1 (%2): falta o argumento inteiro \"%3\".")
                             .arg(stepLabel(step.number), step.name, QLatin1String(key)));
    return int(d);
}

} // namespace evolcusto::hostapp
