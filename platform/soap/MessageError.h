// The error of a message that cannot be read or written: bad XML, a DTD, nesting too deep, a
// limit passed, an unknown enumeration text, a value XML cannot carry.
#pragma once
#include "platform/core/Exceptions.h"

namespace soap {

class MessageError : public core::Exception {
public:
    using core::Exception::Exception;
};

}  // namespace soap
