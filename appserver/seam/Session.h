#pragma once
// Who is calling: taken from a verified bearer token before a method runs.

#include <string>

namespace evolcusto::appserver::seam {

struct Session {
    std::string sessionId;      // random, one per login
    std::string operatorCode;   // OPERADOR.CDOPERADOR
    std::string homeBranch;     // the operator's branch (CDFILIAL)
    bool boundToBranch = false; // true: the operator may only see homeBranch
    std::string operatorStamp;  // digest of the operator's row at login: a change to it ends the session
};

} // namespace evolcusto::appserver::seam
