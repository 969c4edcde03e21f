/*
 * Holds a pointer to a dataset; replacing it neither deletes the old one nor signals the change.
 */
#include "TDataSource.h"
#include "TDataSet.h"

namespace host {

TDataSource::TDataSource(QObject* parent, TDataSet* dataSet) : QObject(parent), m_dataSet(dataSet) {}

TDataSet* TDataSource::DataSet() const {
    return m_dataSet;
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    m_dataSet = dataSet;
}

} // namespace host
