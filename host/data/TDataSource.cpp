#include "host/data/TDataSource.h"
#include "host/data/TDataSet.h"

namespace evolcusto::host {

TDataSource::TDataSource(QObject* parent, TDataSet* dataSet) : QObject(parent), m_dataSet(dataSet) {}

TDataSet* TDataSource::DataSet() const {
    return m_dataSet;
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    m_dataSet = dataSet;
}

} // namespace evolcusto::host
