#include "platform/report/MemoryRowSource.h"

#include "platform/core/Exceptions.h"

namespace report {

void MemoryRowSource::addRow(std::vector<core::Variant> values) {
    if (values.size() != columns_.size())
        throw core::Exception("Linha com " + std::to_string(values.size()) + " valores para " +
                              std::to_string(columns_.size()) + " colunas");
    rows_.push_back(std::move(values));
}

std::string MemoryRowSource::displayLabel(int field) const {
    const Column& c = columns_.at(field);
    return c.label.empty() ? c.name : c.label;
}

}  // namespace report
