#include "DtmDBGeral.h"
