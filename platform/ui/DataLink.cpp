#include "platform/ui/DataLink.h"

#include <map>

namespace ui {
namespace {
std::map<db::DataSource*, DataSource*>& Registry() {
    static std::map<db::DataSource*, DataSource*> registry;
    return registry;
}
}  // namespace

DataSource::DataSource(Component* owner, std::string name, db::DataSet* dataSet)
    : Component(owner, std::move(name)), db::DataSource(dataSet) {
    Registry()[this] = this;
}

DataSource::~DataSource() {
    notifyFree();
    Registry().erase(this);
}

DataSource* DataSource::Of(db::DataSource* source) {
    auto it = Registry().find(source);
    return it == Registry().end() ? nullptr : it->second;
}

FieldLink::~FieldLink() {
    *alive_ = false;
    unsubscribe();
}

void FieldLink::SetDataSource(db::DataSource* source) {
    if (source == source_) return;
    unsubscribe();
    source_ = source;
    subscribe();
    if (OnDataChange) OnDataChange();
}

void FieldLink::SetFieldName(std::string name) {
    fieldName_ = std::move(name);
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

void FieldLink::subscribe() {
    if (!source_) return;
    subscription_ = source_->Subscribe([this](db::DataEvent e, db::Field* f) { event(e, f); });
    // A source that is a form's component tells us when it goes.
    if (DataSource* component = DataSource::Of(source_)) {
        std::weak_ptr<bool> alive = alive_;
        component->FreeNotification([this, alive, component] {
            if (auto a = alive.lock(); a && *a && static_cast<db::DataSource*>(component) == source_) {
                source_ = nullptr;
                subscription_ = 0;
                if (OnDataChange) OnDataChange();
            }
        });
    }
}

void FieldLink::unsubscribe() {
    if (source_ && subscription_) source_->Unsubscribe(subscription_);
    subscription_ = 0;
}

db::Field* FieldLink::Field() const {
    db::DataSet* ds = DataSet();
    if (!ds || !ds->Active() || fieldName_.empty()) return nullptr;
    return ds->FindField(fieldName_);
}

bool FieldLink::Editing() const {
    db::DataSet* ds = DataSet();
    return ds && (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert);
}

bool FieldLink::CanModify() const {
    db::Field* f = Field();
    return f && !f->ReadOnly && DataSet()->CanModify();
}

bool FieldLink::Edit() {
    if (!CanModify()) return false;
    if (!Editing()) source_->Edit();
    return Editing();
}

void FieldLink::UpdateRecord() {
    if (!modified_) return;
    if (OnUpdateData) OnUpdateData();
    modified_ = false;
}

void FieldLink::event(db::DataEvent e, db::Field* field) {
    switch (e) {
        case db::DataEvent::FieldChange:
            if (field && field != Field()) return;
            [[fallthrough]];
        case db::DataEvent::RecordChange:
        case db::DataEvent::DataSetChange:
        case db::DataEvent::DataSetScroll:
        case db::DataEvent::LayoutChange:
            modified_ = false;
            if (OnDataChange) OnDataChange();
            break;
        case db::DataEvent::UpdateRecord:
            UpdateRecord();
            break;
        case db::DataEvent::UpdateState:
            if (OnStateChange) OnStateChange();
            if (OnDataChange && !modified_) OnDataChange();
            break;
        default: break;
    }
}

}  // namespace ui
