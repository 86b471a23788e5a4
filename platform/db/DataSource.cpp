#include "platform/db/DataSource.h"

#include <algorithm>
#include "platform/db/Query.h"

namespace db {

DataSource::DataSource(DataSet* dataSet) { SetDataSet(dataSet); }

DataSource::~DataSource() {
    std::vector<Query*> details = details_;
    for (Query* q : details) q->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

void DataSource::SetDataSet(DataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_) dataSet_->detachSource(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->attachSource(this);
    dataEvent(DataEvent::LayoutChange, nullptr);
    dataEvent(DataEvent::UpdateState, nullptr);
}

DataSetState DataSource::State() const { return dataSet_ ? dataSet_->State() : DataSetState::Inactive; }

void DataSource::Edit() {
    if (AutoEdit && dataSet_ && dataSet_->State() == DataSetState::Browse) dataSet_->Edit();
}

int DataSource::Subscribe(Listener listener) {
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
}

void DataSource::Unsubscribe(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void DataSource::dataEvent(DataEvent event, Field* field) {
    if (!Enabled) return;
    switch (event) {
    case DataEvent::FieldChange:
    case DataEvent::RecordChange:
    case DataEvent::DataSetChange:
    case DataEvent::DataSetScroll:
        if (OnDataChange) OnDataChange(*this, event == DataEvent::FieldChange ? field : nullptr);
        break;
    case DataEvent::UpdateState:
        if (OnStateChange) OnStateChange(*this);
        break;
    case DataEvent::UpdateRecord:
        if (OnUpdateData) OnUpdateData(*this);
        break;
    default: break;
    }
    // A listener may unsubscribe itself or others while we walk.
    std::vector<int> ids;
    for (const Entry& e : listeners_) ids.push_back(e.id);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == listeners_.end()) continue;
        Listener l = it->listener;  // the entry may go while it runs
        l(event, field);
    }
}

}  // namespace db
