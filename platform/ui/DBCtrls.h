// Data-aware controls: an edit, a check box, a combo box and a lookup combo bound to a field of
// a data source. Typing puts the dataset into edit state; the typed text goes into the field
// when the control is left, or when the dataset posts.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

class DBEdit : public Edit {
public:
    DBEdit(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TDBEdit"; }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    db::DataSource* DataSource() const { return link_.GetDataSource(); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    const std::string& DataField() const { return link_.FieldName(); }
    db::Field* Field() const { return link_.Field(); }
    void SetReadOnly(bool r);
    // Writes a typed text into the field now (the original's UpdateRecord).
    void UpdateRecord() { link_.UpdateRecord(); }
    void DoEnter() override;
    void DoExit() override;

protected:
    // A display format set after the data arrived (an after-open handler) shows from the
    // first paint, not only from the next change of the data.
    void paintEvent(QPaintEvent* e) override;

private:
    void refresh();
    FieldLink link_;
    bool readOnly_ = false;
    bool entering_ = false;
};

class DBCheckBox : public CheckBox {
public:
    DBCheckBox(Component* owner, Control* parent, std::string name, const std::string& caption = {});
    std::string ClassName() const override { return "TDBCheckBox"; }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    std::string ValueChecked = "1";
    std::string ValueUnchecked = "0";
    // A click from the user or from code writes the field at once.
    void Click() override;

private:
    void refresh();
    FieldLink link_;
    bool refreshing_ = false;
};

class DBComboBox : public ComboBox {
public:
    DBComboBox(Component* owner, Control* parent, std::string name, ComboStyle style = ComboStyle::DropDownList);
    std::string ClassName() const override { return "TDBComboBox"; }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    void DoExit() override;

private:
    void refresh();
    FieldLink link_;
    bool refreshing_ = false;
};

// A list of keys and texts taken from a list data source (KeyField, ListField); the chosen key
// is KeyValue, and goes into DataField of DataSource when one is bound.
class LookupComboBox : public ComboBox {
public:
    LookupComboBox(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TDBLookupComboBox"; }
    void SetListSource(db::DataSource* source);
    std::string KeyField;
    std::string ListField;
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    core::Variant KeyValue() const;
    void SetKeyValue(const core::Variant& key);  // from code: no OnChange
    // Re-reads the list (the list dataset opened or changed).
    void Reload();

private:
    void refresh();
    FieldLink link_;
    FieldLink list_;
    std::vector<core::Variant> keys_;
    bool refreshing_ = false;
};

// A label that shows a field's display text (the original's TDBText); it never edits.
class DBText : public Label {
public:
    DBText(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TDBText"; }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    const std::string& DataField() const { return link_.FieldName(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void refresh();
    FieldLink link_;
};

// A radio group whose items stand for the values of a field (Values, one per item). A click
// writes the item's value into the field; a change of the field selects its item without
// running OnClick, as the original's did.
class DBRadioGroup : public RadioGroup {
public:
    DBRadioGroup(Component* owner, Control* parent, std::string name, const std::string& caption = {});
    std::string ClassName() const override { return "TDBRadioGroup"; }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    std::vector<std::string> Values;
    void Click() override;

private:
    void refresh();
    FieldLink link_;
    bool refreshing_ = false;
};

// A memo bound to a text field; the typed text goes into the field when the memo is left.
class DBMemo : public Memo {
public:
    DBMemo(Component* owner, Control* parent, std::string name);
    std::string ClassName() const override { return "TDBMemo"; }
    void SetDataSource(db::DataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    void DoExit() override;

private:
    void refresh();
    FieldLink link_;
    bool refreshing_ = false;
};

}  // namespace ui
