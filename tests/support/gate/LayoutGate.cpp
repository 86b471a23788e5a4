// Linked into every test program: each form a test shows is checked by the layout check as it
// hides (or is freed while showing), and each finding fails the running test. A picture of the
// form as the user last saw it goes to <build>/pictures/telas/<form>.png.
//
// known-layout.txt lists the findings still waiting for their screen's fix, one key a line
// ("form fault control other"); it only ever shrinks.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "platform/ui/Form.h"
#include "platform/ui/LayoutCheck.h"

namespace {

void Picture(ui::Form& form) {
    const QString dir = QStringLiteral(CORVANTA_BINARY_DIR "/pictures/telas");
    if (!QDir().mkpath(dir)) return;
    const QString name = QString::fromStdString(form.Name().empty() ? form.ClassName() : form.Name());
    // Test programs run side by side: write aside, then rename over the last picture.
    const QString part = dir + "/." + name + "." + QString::number(getpid()) + ".png";
    if (!form.grab().save(part, "PNG")) return;
    QFile::remove(dir + "/" + name + ".png");
    QFile::rename(part, dir + "/" + name + ".png");
}

std::string Key(const ui::LayoutFinding& f) {
    const char* fault = f.fault == ui::LayoutFault::CaptionClipped ? "corta"
                        : f.fault == ui::LayoutFault::OutsideParent ? "fora"
                                                                    : "sobrepoe";
    std::string key = f.form + " " + fault + " " + f.control;
    if (!f.other.empty()) key += " " + f.other;
    return key;
}

const std::set<std::string>& Known() {
    static const std::set<std::string> known = [] {
        std::set<std::string> out;
        std::ifstream in(CORVANTA_SOURCE_DIR "/tests/support/gate/known-layout.txt");
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') out.insert(line);
        return out;
    }();
    return known;
}

void Check(ui::Form& form) {
    // One report per finding a program: a form opened by twenty tests fails the first.
    static std::set<std::string> reported;
    // Pictured as it hides; a form freed while showing is only checked: painting it then would
    // run paint handlers that may speak of a test's locals already gone.
    if (!form.isVisible()) Picture(form);
    for (const ui::LayoutFinding& f : ui::CheckLayout(&form)) {
        const std::string key = Key(f);
        if (Known().count(key) || !reported.insert(key).second) continue;
        ADD_FAILURE() << "layout: " << ui::Describe(f) << "\n  key: " << key;
    }
}

const bool kInstalled = [] {
    ui::SetLayoutObserver(Check);
    return true;
}();

}  // namespace
