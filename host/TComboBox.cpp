#include "TComboBox.h"
