/*
 * Hands out one login record per process, created on the first call.
 */
#include "LoginValues.h"

namespace host {

LoginValues& Login() {
    static LoginValues values;
    return values;
}

} // namespace host
