/*
 * Pairs each error's code with its user-facing Portuguese text, for the errors whose message is
 * fixed or composed from parts. The constructors hand both to RpcError, so what() is already the
 * finished sentence.
 */
#include "appserver/seam/Errors.h"

namespace evolcusto::appserver::seam {

namespace {
std::string argumentMessage(int index, std::string_view name, std::string_view problem) {
    std::string m =
        "Argumento " + std::to_string(index) + " (" + std::string(name) + "): " + std::string(problem);
    // The period is added only when missing: index 3, name "filial" and problem "vazia" give
    // "Argumento 3 (filial): vazia.", and so does the problem "vazia.".
    if (m.empty() || m.back() != '.')
        m += '.';
    return m;
}
} // namespace

ArgumentError::ArgumentError(int index, std::string_view name, std::string_view problem)
    : RpcError(errc::argument, argumentMessage(index, name, problem)) {}

AuthError::AuthError() : RpcError(errc::auth, "Operador ou senha inválidos. Verifique e entre de novo.") {}

DatabaseUnavailableError::DatabaseUnavailableError()
    : RpcError(errc::databaseUnavailable,
               "O banco de dados está indisponível no momento: o servidor de custos não consegue falar com ele. "
               "Tente de novo em alguns instantes; se persistir, avise o suporte.") {}

DatabaseBusyError::DatabaseBusyError()
    : RpcError(errc::databaseBusy,
               "O banco de dados está ocupado: outra operação o mantém bloqueado e a chamada passou do seu "
               "tempo limite. Nada foi feito; tente de novo em alguns instantes.") {}

RightsError::RightsError(std::string_view branch)
    : RpcError(errc::rights, "O operador não tem acesso à filial " + std::string(branch) + ".") {}

} // namespace evolcusto::appserver::seam
