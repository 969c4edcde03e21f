#include "TMessages.h"
