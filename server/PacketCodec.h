#pragma once
// Data packet <-> JSON as the wire protocol gives it:
// {"fields":[{"name":..,"type":"string|float|datetime|integer","size":..}],"rows":[[..],..]}.
// packetFromJson checks every row against the fields and throws ServerError(Kind::Packet) naming what is
// wrong.

#include "server/DataPacket.h"

#include <QJsonObject>
#include <QJsonValue>

namespace evolcusto::server {

QJsonObject packetToJson(const DataPacket& packet);
// The ServerError(Kind::Packet) for a result that is no valid packet, `what` saying why.
class ServerError;
ServerError packetError(const QString& what);
DataPacket packetFromJson(const QJsonValue& json);

} // namespace evolcusto::server
