// The layout check: walks a form as a user would read it and reports what cannot be read or
// reached. A caption wider (or taller) than its control with the control's font, a control lying
// partly outside its parent's visible area, and two visible sibling controls that overlap.
// Controls inside a scroll box are reachable by scrolling and count as inside.
//
// Tests install an observer (SetLayoutObserver) that runs the check over every form they open;
// without one the forms pay nothing.
#pragma once
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

class Form;

enum class LayoutFault { CaptionClipped, OutsideParent, Overlap };

struct LayoutFinding {
    LayoutFault fault;
    std::string form;     // the form's name
    std::string control;  // the control's name (an inner part as "group[1]")
    std::string other;    // the parent (outside) or the sibling (overlap)
    std::string detail;   // caption and sizes, for the reader of a failed test
};

// Every finding on the widget's visible controls, the widget itself included.
std::vector<LayoutFinding> CheckLayout(QWidget* root);
std::string Describe(const LayoutFinding& finding);

// Runs on a form that has been shown, as it hides and before it is freed while still showing:
// the state the user saw last.
// Returns the observer it replaces.
using LayoutObserver = std::function<void(Form& form)>;
LayoutObserver SetLayoutObserver(LayoutObserver observer);
// Called by the form base.
void NotifyLayoutObserver(Form& form);

}  // namespace ui
