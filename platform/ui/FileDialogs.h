// The save and open dialogs as components of a form (the original's TSaveDialog and
// TOpenDialog): set the properties, Execute, read FileName. They run through the dialog service.
#pragma once
#include <string>

#include "platform/ui/Component.h"
#include "platform/ui/Dialogs.h"

namespace ui {

class FileDialog : public Component {
public:
    FileDialog(Component* owner, std::string name, bool save) : Component(owner, std::move(name)), save_(save) {}
    std::string ClassName() const override { return save_ ? "TSaveDialog" : "TOpenDialog"; }
    std::string Title;
    std::string Filter;  // "Excel (*.xls)|*.xls|Excel 2007 (*.xlsx)|*.xlsx"
    std::string DefaultExt;
    std::string InitialDir;
    std::string FileName;
    // Shows the dialog; true with FileName set when the user chose a file.
    bool Execute() {
        FileRequest r{save_, Title, Filter, DefaultExt, InitialDir, FileName};
        if (!Dialogs().ChooseFile(r)) return false;
        FileName = r.fileName;
        return true;
    }

private:
    bool save_;
};

class SaveDialog : public FileDialog {
public:
    SaveDialog(Component* owner, std::string name) : FileDialog(owner, std::move(name), true) {}
};

class OpenDialog : public FileDialog {
public:
    OpenDialog(Component* owner, std::string name) : FileDialog(owner, std::move(name), false) {}
};

}  // namespace ui
