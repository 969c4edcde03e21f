#include "RdmEvolCusto.h"
