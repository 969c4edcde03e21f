#include "PacketCodec.h"
