/*
 * Moves data packets between a QVariant and the base dataset, which does the loading.
 */
#include "TClientDataSet.h"
#include "Exceptions.h"

namespace host {

using evolcusto::server::DataPacket;

TClientDataSet::TClientDataSet(QObject* parent) : TDataSet(parent) {}

void TClientDataSet::SetData(const QVariant& packet) {
    // The type must match exactly, because QVariant::value on another type would quietly give a
    // default-constructed packet.
    if (packet.metaType() != QMetaType::fromType<DataPacket>())
        throw Exception(
            QStringLiteral("Os dados recebidos para %1 não são um pacote de dados.")
                .arg(objectName().isEmpty() ? QStringLiteral("o conjunto de dados") : objectName()));
    LoadPacket(packet.value<DataPacket>());
}

QVariant TClientDataSet::Data() const {
    return QVariant::fromValue(Packet());
}

} // namespace host
