#include "Introspection.h"
