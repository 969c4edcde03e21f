#include "TNetConnection.h"
