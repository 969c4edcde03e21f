#include "TDataSource.h"
