#include "JsonRpcClient.h"
