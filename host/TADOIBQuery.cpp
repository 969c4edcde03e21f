#include "TADOIBQuery.h"
