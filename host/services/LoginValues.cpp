/*
 * Keeps one login record for the whole process, built on the first call.
 */
#include "host/services/LoginValues.h"

namespace evolcusto::host {

LoginValues& Login() {
    static LoginValues values;
    return values;
}

} // namespace evolcusto::host
