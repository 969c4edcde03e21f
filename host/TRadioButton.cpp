#include "TRadioButton.h"
