#pragma once
// A dataset that holds a server data packet. SetData takes the QVariant holding a DataPacket that
// CheckResultServ returned; Data gives it back (the Set methods send it to the server).

#include "host/data/TDataSet.h"

#include <QVariant>

namespace evolcusto::host {

class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject* parent = nullptr);

    // Throws evolcusto::host::Exception when the value holds no packet or its fields do not fit the
    // persistent fields.
    void SetData(const QVariant& packet);
    QVariant Data() const;
};

} // namespace evolcusto::host
