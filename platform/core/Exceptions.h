// The exception family the screens rely on (the original's Exception, EAbort and the database
// engine's error). Host and libraries share this runtime, so they catch by these types.
#pragma once
#include <stdexcept>
#include <string>

namespace core {

// A plain error whose text is shown to the user (Portuguese texts).
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// The silent abort: unwinds the current operation and nothing shows it.
class Abort : public Exception {
public:
    Abort() : Exception("Operation aborted") {}
};

// A text that does not convert to the asked type ("'abc' is not a valid integer value").
class ConvertError : public Exception {
public:
    using Exception::Exception;
};

// A failure reported by a database: the server's error number and its message as the server
// wrote it ("ORA-20001: Pedido bloqueado").
class DatabaseError : public Exception {
public:
    DatabaseError(int code, const std::string& message) : Exception(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

}  // namespace core
