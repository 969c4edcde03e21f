#include "TBevel.h"
