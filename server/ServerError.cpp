#include "ServerError.h"
