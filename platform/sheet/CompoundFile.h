// A minimal writer of the compound document format (OLE2 structured storage, version 3, 512-byte
// sectors) that the old .xls files are wrapped in: one root storage holding named streams.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace sheet {

struct CompoundStream {
    std::string name;   // ASCII, at most 31 characters ("Workbook")
    std::string data;   // the stream's bytes
};

// The whole file's bytes. Streams shorter than 4096 bytes are padded to that size so that none
// needs the mini stream; readers stop at the records' own end marker.
std::string BuildCompoundFile(const std::vector<CompoundStream>& streams);

}  // namespace sheet
