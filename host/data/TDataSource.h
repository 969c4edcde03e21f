#pragma once
// Links a dataset to the components that show it (the lookup button's list).

#include "host/data/TDataSet.h"

#include <QObject>
#include <QPointer>

namespace evolcusto::host {

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr, TDataSet* dataSet = nullptr);

    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* dataSet);

private:
    QPointer<TDataSet> m_dataSet;
};

} // namespace evolcusto::host
