// Invokable interfaces (the original's IInvokable registered with the invokable registry): a
// service's namespace, SOAP action template, invocation style and, per operation, its result
// element and parameters in order.
#pragma once
#include <cstddef>
#include <span>
#include "platform/soap/Types.h"

namespace soap {

enum class Style : std::uint8_t {
    Document,    // document/literal: parameters qualified by the service namespace
    RpcEncoded,  // rpc with section-5 encoding: unqualified parameters carrying xsi:type
};

struct ParamInfo {
    const char* name;
    Kind kind;
    std::uint8_t flags;       // kNillable where declared
    const TypeInfo* type;     // class, enumeration or array type; else null
    const char* itemName;     // arrays
    // Arrays of message objects: the caller's vector, walked without knowing its class.
    std::size_t (*count)(const void*) = nullptr;
    const Remotable* (*item)(const void*, std::size_t) = nullptr;
};

struct OperationInfo {
    const char* name;
    const char* resultName;         // "AdicionarCargaResult"; rpc style reads the first child
    Kind resultKind;
    const TypeInfo* resultType;
    std::span<const ParamInfo> params;
};

struct ServiceInfo {
    const char* name;          // "ICargas"
    const char* ns;            // target namespace of the operation and parameter elements
    const char* soapAction;    // with %operationName%
    Style style;
    std::span<const OperationInfo> operations;
};

}  // namespace soap
