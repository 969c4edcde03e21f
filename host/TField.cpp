#include "TField.h"
