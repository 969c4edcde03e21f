#include "host/services/LoginValues.h"

#include "server/RdmEvolCusto.h"

namespace evolcusto::host {

LoginValues& Login() {
    static LoginValues values;
    return values;
}

void applyLogin(LoginValues& values, const evolcusto::server::LoginResult& result,
                const ServerAddress& server) {
    values.FiliProc = result.FiliProc;
    values.NomeFiliProc = result.NomeFiliProc;
    values.ModuFili = result.ModuFili;
    values.Operador = result.Operador;
    values.WebURL = server.host;
    values.WebPort = server.port;
    values.WebTls = server.tls;
    values.WebCaFile = server.caFile;
    values.MaxDiasPeriodo = result.maxRangeDays;
    values.SetSessionToken(result.token);
}

} // namespace evolcusto::host
