#pragma once
// Rows in memory with a current record. Persistent fields (AddField, before the data comes) fix the
// layout: data whose fields lack one of them, or hold it with another type, is refused with a clear
// evolcusto::host::Exception naming the field. Without persistent fields the fields come from the data. Field
// names match case-insensitively (PostgreSQL folds them).

#include "host/data/TField.h"
#include "server/DataPacket.h"

#include <QObject>
#include <memory>
#include <vector>

namespace evolcusto::host {

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    // Declares a persistent field; the returned field lives as long as the dataset.
    TField* AddField(const QString& fieldName, FieldType type, int size = 0, const QString& displayLabel = {},
                     bool visible = true, const QString& editMask = {});

    bool Active() const { return m_active; }
    void Close();
    void First();
    void Next();
    void Last();
    bool Eof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;        // 1-based; 0 when empty
    void SetRecNo(int recNo); // 1-based

    TField*
    FieldByName(const QString& name) const; // throws evolcusto::host::Exception when there is no such field
    TField* FindField(const QString& name) const; // nullptr when there is none
    QList<TField*> Fields() const;

    // The value of a field of the current record (null when no record).
    QVariant valueAt(const TField* field) const;
    // The value of a field in the record at a 0-based row, without moving (null outside the rows).
    QVariant valueAt(int row, const TField* field) const;

    // Loads a packet (checked against the persistent fields) and moves to the first record.
    void loadPacket(const evolcusto::server::DataPacket& packet);
    // The rows as a packet (the packet's own fields, as received).
    evolcusto::server::DataPacket packet() const { return m_packet; }

signals:
    void DataChanged(); // after new data, Close and moves

private:
    std::vector<std::unique_ptr<TField>> m_fields;
    bool m_persistent = false;
    evolcusto::server::DataPacket m_packet;
    QList<int> m_columnOfField; // per field, its column in m_packet
    int m_current = 0;          // 0-based row; == row count at Eof
    bool m_eof = true;
    bool m_active = false;
};

} // namespace evolcusto::host
