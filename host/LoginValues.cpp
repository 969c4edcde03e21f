#include "LoginValues.h"
