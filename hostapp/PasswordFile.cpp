/*
 * Takes the first line of a file as a UTF-8 password and throws when it cannot open the file or
 * finds that line empty.
 */
#include "hostapp/PasswordFile.h"

#include <QFile>
#include <stdexcept>

namespace evolcusto::hostapp {

QString readPasswordFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo de senha %1: %2.")
                                     .arg(path, file.errorString())
                                     .toStdString());
    QByteArray line = file.readLine(4096);
    // Handles both line-end styles: "abc\r\n" loses two bytes and gives "abc". Spaces are kept as
    // part of the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        throw std::runtime_error(
            QStringLiteral("O arquivo de senha %1 está vazio: a senha deve estar na primeira linha.")
                .arg(path)
                .toStdString());
    return QString::fromUtf8(line);
}

} // namespace evolcusto::hostapp
