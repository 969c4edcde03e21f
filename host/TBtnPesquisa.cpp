#include "TBtnPesquisa.h"
