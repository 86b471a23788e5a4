// Connects a dataset to whatever shows or follows it (the original's TDataSource): data-aware
// controls subscribe to its notifications, detail queries follow it, and several forms can
// share one (a record editor edits its list's current row through the list's data source).
#pragma once
#include <functional>
#include <vector>
#include "platform/db/DataSet.h"

namespace db {

class Query;

class DataSource {
public:
    explicit DataSource(DataSet* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    void SetDataSet(DataSet* dataSet);
    DataSet* GetDataSet() const { return dataSet_; }

    bool Enabled = true;   // a disabled source passes nothing on
    bool AutoEdit = true;  // typing into a control puts the dataset into edit state

    DataSetState State() const;
    // What a control calls before it writes: Edit() when AutoEdit allows it; raises when the
    // dataset cannot be edited.
    void Edit();

    std::function<void(DataSource&, Field*)> OnDataChange;  // row changed or moved; Field set for one field
    std::function<void(DataSource&)> OnStateChange;
    std::function<void(DataSource&)> OnUpdateData;          // before post: write pending edits

    // Every notification of the dataset, for controls and links. Returns an id to unsubscribe.
    using Listener = std::function<void(DataEvent, Field*)>;
    int Subscribe(Listener listener);
    void Unsubscribe(int id);

private:
    friend class DataSet;
    friend class Query;
    void dataEvent(DataEvent event, Field* field);

    DataSet* dataSet_ = nullptr;
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
    std::vector<Query*> details_;  // queries following this source, unlinked when it goes
};

}  // namespace db
