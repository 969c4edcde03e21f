#include "TfrmDadosGraf.h"
