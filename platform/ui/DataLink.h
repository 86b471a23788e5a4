// The link between a data-aware control and one field of a data source (the original's
// TFieldDataLink), and the data source as a component of a form (freed with its owner, so the
// controls bound to it let go first or are told when it goes).
#pragma once
#include <functional>
#include <string>

#include "platform/db/DataSource.h"
#include "platform/ui/Component.h"

namespace ui {

// A data source owned by a form ("DS_MainTable").
class DataSource : public Component, public db::DataSource {
public:
    DataSource(Component* owner, std::string name, db::DataSet* dataSet = nullptr);
    ~DataSource() override;
    std::string ClassName() const override { return "TDataSource"; }
    // The component behind a plain data source pointer, when it is one.
    static DataSource* Of(db::DataSource* source);
};

class FieldLink {
public:
    FieldLink() = default;
    ~FieldLink();
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    void SetDataSource(db::DataSource* source);
    db::DataSource* GetDataSource() const { return source_; }
    void SetFieldName(std::string name);
    const std::string& FieldName() const { return fieldName_; }

    // The bound field while the dataset is open and has it; nullptr otherwise.
    db::Field* Field() const;
    db::DataSet* DataSet() const { return source_ ? source_->GetDataSet() : nullptr; }
    bool Editing() const;
    // Puts the dataset into edit state when the source allows it; false when it cannot.
    bool Edit();
    bool CanModify() const;

    // The control marks its text as typed; UpdateRecord writes it through OnUpdateData.
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    void UpdateRecord();
    void Reset() { modified_ = false; }

    std::function<void()> OnDataChange;   // show the field's value again
    std::function<void()> OnUpdateData;   // write the control's text into the field
    std::function<void()> OnStateChange;  // the dataset's state changed

private:
    void subscribe();
    void unsubscribe();
    void event(db::DataEvent e, db::Field* field);

    db::DataSource* source_ = nullptr;
    std::string fieldName_;
    int subscription_ = 0;
    bool modified_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
