#include "TDateEditPlus.h"
