#include "TfrmPadrGraf.h"
