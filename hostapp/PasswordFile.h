#pragma once
// Reads an operator's password from a file: its first line, without the line end. The password is never
// logged or put into a message; a failure names only the file.

#include <QString>

namespace evolcusto::hostapp {

// Throws std::runtime_error with a Portuguese message when the file cannot be read or its first line is
// empty.
QString readPasswordFile(const QString& path);

} // namespace evolcusto::hostapp
