#include "TClientDataSet.h"
