#include "HelpDialog.h"
