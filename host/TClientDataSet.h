#pragma once
// A dataset that holds a server data packet. SetData takes the QVariant holding a DataPacket that
// CheckResultServ returned; Data gives it back (the Set methods send it to the server).

#include "TDataSet.h"

#include <QVariant>

namespace host {

class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject* parent = nullptr);

    // Throws host::Exception when the value holds no packet or its fields do not fit the persistent fields.
    void SetData(const QVariant& packet);
    QVariant Data() const;
};

} // namespace host
