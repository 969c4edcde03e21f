#include "host/data/TClientDataSet.h"
#include "host/services/Exceptions.h"

namespace evolcusto::host {

using evolcusto::server::DataPacket;

TClientDataSet::TClientDataSet(QObject* parent) : TDataSet(parent) {}

void TClientDataSet::SetData(const QVariant& packet) {
    if (packet.metaType() != QMetaType::fromType<DataPacket>())
        throw Exception(
            QStringLiteral("Os dados recebidos para %1 não são um pacote de dados.")
                .arg(objectName().isEmpty() ? QStringLiteral("o conjunto de dados") : objectName()));
    loadPacket(packet.value<DataPacket>());
}

QVariant TClientDataSet::Data() const {
    return QVariant::fromValue(packet());
}

} // namespace evolcusto::host
