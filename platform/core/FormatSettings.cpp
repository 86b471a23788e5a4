#include "platform/core/FormatSettings.h"

namespace core {

FormatSettings& Settings() {
    static FormatSettings settings;
    return settings;
}

}  // namespace core
