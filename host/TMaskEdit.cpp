#include "TMaskEdit.h"
