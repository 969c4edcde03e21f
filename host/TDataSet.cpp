#include "TDataSet.h"
