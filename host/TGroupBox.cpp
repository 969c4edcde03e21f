#include "TGroupBox.h"
