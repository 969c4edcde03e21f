#pragma once
// A JSON-RPC answer whose result is a data packet, read straight from the body's text into the packet's
// typed columns: no JSON document is built on the way (one would take tens of times the body's size for a
// packet of small cells), so reading it takes about the packet's own size. The result is checked as
// packetFromJson checks it (same messages).

#include "server/DataPacket.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace evolcusto::server {

struct PacketAnswer {
    bool json = false;            // the body is one JSON object
    bool rpc = false;             // ... with "jsonrpc": "2.0"
    std::optional<qint64> id;     // "id", when an integer
    std::optional<int> errorCode; // "error": {"code", "message"}
    QString errorMessage;
    bool hasResult = false;             // "result" was there
    std::optional<QString> packetFault; // what is wrong with the result as a packet, when something is
    DataPacket packet;
};

/// Reads the body; never throws for its content (see the fields), only std::bad_alloc.
PacketAnswer readPacketAnswer(const QByteArray& body);

} // namespace evolcusto::server
