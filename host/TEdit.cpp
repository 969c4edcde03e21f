#include "TEdit.h"
