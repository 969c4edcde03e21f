#include "DataPacket.h"
