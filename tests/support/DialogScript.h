// The scripted dialog service wired to GoogleTest: an unexpected dialog, a mismatch, and an
// expected dialog that never showed each fail the running test with their description.
#pragma once
#include <gtest/gtest.h>

#include "platform/ui/ScriptedDialogs.h"

namespace testsupport {

class DialogScript : public ui::ScriptedDialogs {
public:
    DialogScript() {
        OnProblem = [](const std::string& problem) { ADD_FAILURE() << problem; };
    }
    ~DialogScript() override {
        for (const std::string& p : Pending()) ADD_FAILURE() << p;
    }
};

}  // namespace testsupport
