// The message of the error an action raises, or "(nenhum erro)" when it raises none: a table of
// cases can then compare messages with one EXPECT_EQ.
#pragma once
#include <functional>
#include <string>

#include "platform/core/Exceptions.h"

namespace testsupport {

inline std::string ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::Exception& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

}  // namespace testsupport
