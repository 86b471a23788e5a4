/*
 * Ties each control to a database field through a data link. A data change calls refresh, which
 * copies the field into the control. In the other direction a user's change first asks the link
 * for edit state with Edit(), then either writes the field at once or marks the link modified,
 * leaving the write to OnUpdateData when the control is left. If Edit() refuses, the control
 * returns to the field's value. The flags entering_ and refreshing_ keep the control's own updates
 * from being taken for the user's.
 */
#include "platform/ui/DBCtrls.h"

#include <strings.h>

#include <QTextCursor>
#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace ui {

// ---- DBEdit

DBEdit::DBEdit(Component* owner, Control* parent, std::string name) : Edit(owner, parent, std::move(name)) {
    link_.OnDataChange = [this] { refresh(); };
    link_.OnStateChange = [this] { setReadOnly(readOnly_ || !link_.CanModify()); };
    link_.OnUpdateData = [this] {
        if (db::Field* f = link_.Field()) f->SetTextByUser(Text());
    };
    // QLineEdit raises textEdited for the user's changes only, so the setText calls in this class
    // do not come back here.
    QObject::connect(this, &QLineEdit::textEdited, [this] {
        if (entering_) return;
        // Entering edit state re-reads the row: keep what the user typed.
        QString typed = text();
        int pos = cursorPosition();
        // While this is set refresh returns at once, so a data change raised by Edit() does not
        // overwrite the typed text.
        entering_ = true;
        bool ok = false;
        // An exception must not unwind through the Qt signal, so Dispatch takes it; ok then stays
        // false and a throw ends like a refusal.
        Application::Dispatch(this, [&] { ok = link_.Edit(); });
        entering_ = false;
        if (!ok) {
            refresh();
            Beep();
            return;
        }
        // setText moves the cursor to the end, so the text is put back only when it really
        // changed, and the position with it.
        if (text() != typed) {
            setText(typed);
            setCursorPosition(pos);
        }
        // The field itself is not written at each keystroke; DoExit asks for that through
        // UpdateRecord.
        link_.Modified();
    });
}

void DBEdit::SetReadOnly(bool r) {
    readOnly_ = r;
    setReadOnly(r || !link_.CanModify());
}

void DBEdit::refresh() {
    if (entering_) return;
    db::Field* f = link_.Field();
    // Signals are off while the text is replaced; OnChange is called once at the end instead, even
    // when the text comes out the same.
    QSignalBlocker block(static_cast<QLineEdit*>(this));
    if (!f) {
        setText({});
    } else {
        // Focused the field's edit text, else its display text.
        setText(QString::fromStdString(Focused() ? f->Text() : f->DisplayText()));
    }
    setReadOnly(readOnly_ || !link_.CanModify());
    if (OnChange) Application::Dispatch(this, OnChange);
}

// Compares with the field at each paint, which picks up a display text that changed without a
// refresh. It stays out while the control is focused, entering edit state or modified, since its
// text may then rightly differ. Unlike refresh it does not run OnChange.
void DBEdit::paintEvent(QPaintEvent* e) {
    db::Field* f = link_.Field();
    if (f && !entering_ && !Focused() && !link_.IsModified() && f->Dataset().Active()) {
        const QString shown = QString::fromStdString(f->DisplayText());
        if (shown != text()) {
            QSignalBlocker block(static_cast<QLineEdit*>(this));
            setText(shown);
        }
    }
    Edit::paintEvent(e);
}

void DBEdit::DoEnter() {
    // Text typed but not yet written is kept. Otherwise refresh chooses between edit and display
    // text by what Focused() answers at this moment.
    if (!link_.IsModified()) refresh();
    Edit::DoEnter();
}

void DBEdit::DoExit() {
    // A refused text raises here: the control keeps its text and the focus stays.
    link_.UpdateRecord();
    // The display text is set directly, because refresh would choose by Focused() and would also
    // run OnChange.
    if (!link_.IsModified()) {
        db::Field* f = link_.Field();
        if (f) {
            QSignalBlocker block(static_cast<QLineEdit*>(this));
            setText(QString::fromStdString(f->DisplayText()));
        }
    }
    Edit::DoExit();
}

// ---- DBCheckBox

DBCheckBox::DBCheckBox(Component* owner, Control* parent, std::string name, const std::string& caption)
    : CheckBox(owner, parent, std::move(name), caption) {
    link_.OnDataChange = [this] { refresh(); };
}

void DBCheckBox::refresh() {
    db::Field* f = link_.Field();
    refreshing_ = true;
    if (!f || f->IsNull()) {
        // A null value shows as the third state only in a tristate box; without a field the box is
        // unchecked in either case.
        setCheckState(isTristate() && f ? Qt::PartiallyChecked : Qt::Unchecked);
    } else {
        // The comparison ignores case: with ValueChecked "S" a stored "s" checks the box, and any
        // other text unchecks it.
        setCheckState(strcasecmp(f->AsString().c_str(), ValueChecked.c_str()) == 0 ? Qt::Checked : Qt::Unchecked);
    }
    // A box without a data source stays enabled; one whose source yields no field is disabled.
    setEnabled(link_.GetDataSource() == nullptr || link_.Field() != nullptr);
    refreshing_ = false;
}

void DBCheckBox::Click() {
    if (!refreshing_) {
        // Read before Edit(), because a data change raised there runs refresh, which would set the
        // box back to the field's old value. A refusal returns without reaching CheckBox::Click.
        bool checked = isChecked();
        if (!link_.Edit()) {
            refresh();
            return;
        }
        link_.Field()->SetAsStringByUser(checked ? ValueChecked : ValueUnchecked);
    }
    CheckBox::Click();
}

// ---- DBComboBox

DBComboBox::DBComboBox(Component* owner, Control* parent, std::string name, ComboStyle style)
    : ComboBox(owner, parent, std::move(name), style) {
    link_.OnDataChange = [this] { refresh(); };
    link_.OnUpdateData = [this] {
        if (db::Field* f = link_.Field()) f->SetTextByUser(Text());
    };
    QObject::connect(this, qOverload<int>(&QComboBox::activated), [this](int) {
        if (refreshing_) return;
        Application::Dispatch(this, [this] {
            // Saved before Edit() for the same reason as in the check box: a refresh on the way
            // would replace the choice with the field's text.
            std::string chosen = Text();
            if (!link_.Edit()) {
                refresh();
                return;
            }
            link_.Field()->SetTextByUser(chosen);
        });
    });
}

void DBComboBox::refresh() {
    refreshing_ = true;
    db::Field* f = link_.Field();
    SetText(f ? f->Text() : std::string());
    refreshing_ = false;
}

void DBComboBox::DoExit() {
    // Covers text typed into an editable combo, which raises no activated signal by itself on
    // leaving. Edit() comes last in the condition, so leaving an unchanged control does not put
    // the data set into edit state.
    if (isEditable() && link_.Field() && Text() != link_.Field()->Text() && link_.Edit()) {
        link_.Modified();
        link_.UpdateRecord();
    }
    ComboBox::DoExit();
}

// ---- LookupComboBox

LookupComboBox::LookupComboBox(Component* owner, Control* parent, std::string name)
    : ComboBox(owner, parent, std::move(name), ComboStyle::DropDownList) {
    link_.OnDataChange = [this] { refresh(); };
    // Two links are at work: link_ holds the field being edited, list_ the rows to choose from. A
    // change in the rows rebuilds the items.
    list_.OnDataChange = [this] { Reload(); };
    QObject::connect(this, qOverload<int>(&QComboBox::activated), [this](int index) {
        // Without a data source for the field the choice just stays in the combo, where KeyValue
        // reads it.
        if (refreshing_ || !link_.GetDataSource() || index < 0) return;
        Application::Dispatch(this, [this, index] {
            if (!link_.Edit()) return refresh();
            link_.Field()->SetValueByUser(keys_[static_cast<size_t>(index)]);
        });
    });
}

void LookupComboBox::SetListSource(db::DataSource* source) { list_.SetDataSource(source); }

void LookupComboBox::Reload() {
    // Taken before clear() drops the selection. It is sought again only when no field source is
    // set; otherwise the field decides. If its row is gone, nothing is selected.
    core::Variant key = KeyValue();
    refreshing_ = true;
    clear();
    keys_.clear();
    db::DataSet* ds = list_.DataSet();
    if (ds && ds->Active()) {
        db::Field* k = ds->FindField(KeyField);
        db::Field* t = ds->FindField(ListField);
        if (k && t) {
            for (int row = 0; row < ds->RecordCount(); ++row) {
                // Keys and items are added in step, so keys_[i] always belongs to item i; the
                // activated handler and KeyValue index by that.
                keys_.push_back(ds->ValueAt(row, *k));
                addItem(QString::fromStdString(ds->DisplayTextAt(row, *t)));
            }
        }
    }
    // Qt selects the first item added to an empty drop-down list by itself; this undoes it before
    // the real key is looked up.
    setCurrentIndex(-1);
    refreshing_ = false;
    if (link_.GetDataSource()) refresh();
    else SetKeyValue(key);
}

core::Variant LookupComboBox::KeyValue() const {
    int i = currentIndex();
    return i < 0 || i >= static_cast<int>(keys_.size()) ? core::Variant(core::Null) : keys_[static_cast<size_t>(i)];
}

void LookupComboBox::SetKeyValue(const core::Variant& key) {
    refreshing_ = true;
    int found = -1;
    // A null or empty key ends the loop at once and selects nothing, even if a row has such a key.
    // Among equal keys the first row wins.
    for (size_t i = 0; i < keys_.size() && !key.isNullOrEmpty(); ++i)
        if (keys_[i] == key) {
            found = static_cast<int>(i);
            break;
        }
    setCurrentIndex(found);
    refreshing_ = false;
}

void LookupComboBox::refresh() {
    db::Field* f = link_.Field();
    SetKeyValue(f ? f->Value() : core::Variant(core::Null));
}

// ---- DBText

DBText::DBText(Component* owner, Control* parent, std::string name) : Label(owner, parent, std::move(name)) {
    link_.OnDataChange = [this] { refresh(); };
}

void DBText::refresh() {
    db::Field* f = link_.Field();
    SetCaption(f ? f->DisplayText() : std::string());
}

void DBText::paintEvent(QPaintEvent* e) {
    db::Field* f = link_.Field();
    if (f && f->Dataset().Active()) {
        const std::string shown = f->DisplayText();
        // Setting a caption can ask for another paint, so it is done only when the text differs;
        // the next paint then finds them equal and stops.
        if (shown != Caption()) SetCaption(shown);
    }
    Label::paintEvent(e);
}

// ---- DBRadioGroup

DBRadioGroup::DBRadioGroup(Component* owner, Control* parent, std::string name, const std::string& caption)
    : RadioGroup(owner, parent, std::move(name), caption) {
    link_.OnDataChange = [this] { refresh(); };
}

void DBRadioGroup::refresh() {
    db::Field* f = link_.Field();
    int index = -1;
    if (f && !f->IsNull()) {
        const std::string v = f->AsString();
        // The match is exact, case included, and the loop runs to the end, so the last of equal
        // values wins: "A" in {"A", "B", "A"} gives 2. With no match the index stays -1 and no
        // button is selected.
        for (size_t i = 0; i < Values.size(); ++i)
            if (Values[i] == v) index = static_cast<int>(i);
    }
    refreshing_ = true;
    SetItemIndex(index);
    refreshing_ = false;
}

void DBRadioGroup::Click() {
    if (refreshing_) return;
    const int index = ItemIndex();
    // A button without an entry in Values, such as index 2 when there are two values, writes
    // nothing but still reaches RadioGroup::Click.
    if (index >= 0 && static_cast<size_t>(index) < Values.size()) {
        if (!link_.Edit()) {
            refresh();
            return;
        }
        if (db::Field* f = link_.Field()) {
            refreshing_ = true;
            try {
                f->SetAsStringByUser(Values[static_cast<size_t>(index)]);
            } catch (...) {
                // The flag must be cleared on a throw too, or the test at the top would ignore
                // later clicks.
                refreshing_ = false;
                throw;
            }
            refreshing_ = false;
        }
    }
    RadioGroup::Click();
}

// ---- DBMemo

DBMemo::DBMemo(Component* owner, Control* parent, std::string name) : Memo(owner, parent, std::move(name)) {
    link_.OnDataChange = [this] { refresh(); };
    link_.OnUpdateData = [this] {
        if (db::Field* f = link_.Field()) f->SetAsStringByUser(Text());
    };
    QObject::connect(this, &QPlainTextEdit::textChanged, [this] {
        // QPlainTextEdit raises textChanged for text set from code as well, so refresh needs this
        // flag to avoid marking the link modified.
        if (refreshing_) return;
        if (!link_.Editing()) {
            // Entering edit state re-reads the row: keep what the user typed, and where the
            // cursor stood, or the next keystroke lands at the start of the text.
            const QString typed = toPlainText();
            const int cursorAt = textCursor().position();
            refreshing_ = true;
            const bool ok = link_.Edit();
            if (ok && toPlainText() != typed) setPlainText(typed);
            if (ok && textCursor().position() != cursorAt) {
                QTextCursor c = textCursor();
                // The position is capped at the text length: a saved 12 in a text of 10 characters
                // becomes 10.
                c.setPosition(std::min(cursorAt, static_cast<int>(toPlainText().size())));
                setTextCursor(c);
            }
            refreshing_ = false;
            if (!ok) {
                refresh();
                return;
            }
        }
        link_.Modified();
    });
}

void DBMemo::refresh() {
    db::Field* f = link_.Field();
    refreshing_ = true;
    SetText(f ? f->AsString() : std::string());
    refreshing_ = false;
}

void DBMemo::DoExit() {
    // Written before Memo::DoExit, so a handler run there finds the field up to date; if the write
    // throws, that step is skipped.
    link_.UpdateRecord();
    Memo::DoExit();
}

}  // namespace ui
