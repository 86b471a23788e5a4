#include "platform/sheet/XlsWriter.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <unordered_map>
#include "platform/core/Exceptions.h"
#include "platform/sheet/CompoundFile.h"

namespace sheet {

namespace {

constexpr std::size_t kMaxRecordData = 8224;
constexpr int kMaxTextLength = 32767;
constexpr std::uint16_t kFirstCustomFormat = 164;
constexpr std::uint16_t kDefaultCellXf = 15;

// Record identifiers.
enum : std::uint16_t {
    rEOF = 0x000A, rCONTINUE = 0x003C, rCODEPAGE = 0x0042, rDATEMODE = 0x0022,
    rWINDOW1 = 0x003D, rFONT = 0x0031, rFORMAT = 0x041E, rXF = 0x00E0, rSTYLE = 0x0293,
    rBOUNDSHEET = 0x0085, rSST = 0x00FC, rEXTSST = 0x00FF, rBOF = 0x0809,
    rDEFCOLWIDTH = 0x0055, rCOLINFO = 0x007D, rDIMENSIONS = 0x0200, rNUMBER = 0x0203,
    rLABELSST = 0x00FD, rBOOLERR = 0x0205, rWINDOW2 = 0x023E,
};

class Bytes {
public:
    void u8(unsigned v) { s_.push_back(static_cast<char>(v & 0xFF)); }
    void u16(unsigned v) { u8(v); u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    void raw(const std::string& b) { s_ += b; }
    const std::string& str() const { return s_; }
    std::size_t size() const { return s_.size(); }

private:
    std::string s_;
};

class Stream {
public:
    void record(std::uint16_t id, const Bytes& data) { record(id, data.str()); }
    void record(std::uint16_t id, const std::string& data) {
        if (data.size() > kMaxRecordData)
            throw core::Exception("Registro BIFF grande demais (" + std::to_string(id) + ")");
        Bytes h;
        h.u16(id);
        h.u16(static_cast<unsigned>(data.size()));
        s_ += h.str();
        s_ += data;
    }
    std::size_t size() const { return s_.size(); }
    std::string& str() { return s_; }

private:
    std::string s_;
};

std::u16string Utf16(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

// XLUnicodeString with a 16-bit count, always stored as UTF-16 (high-byte flag set).
void PutUnicode16(Bytes& b, const std::u16string& text) {
    b.u16(static_cast<unsigned>(text.size()));
    b.u8(0x01);
    for (char16_t ch : text) b.u16(ch);
}

// ShortXLUnicodeString with an 8-bit count.
void PutUnicode8(Bytes& b, const std::u16string& text) {
    b.u8(static_cast<unsigned>(text.size()));
    b.u8(0x01);
    for (char16_t ch : text) b.u16(ch);
}

Bytes Bof(std::uint16_t kind) {
    Bytes b;
    b.u16(0x0600);  // BIFF8
    b.u16(kind);    // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x00000006);
    return b;
}

Bytes Font(bool bold) {
    Bytes b;
    b.u16(200);  // 10 pt in twentieths of a point
    b.u16(0);
    b.u16(0x7FFF);  // automatic colour
    b.u16(bold ? 700 : 400);
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    PutUnicode8(b, u"Arial");
    return b;
}

// Style XFs 1-14 mark every attribute as not set by the style (0xF4), as Excel's own files do;
// a cell XF marks the number format when it has its own.
Bytes Xf(std::uint16_t font, std::uint16_t format, bool style, bool plainStyle = false) {
    Bytes b;
    b.u16(font);
    b.u16(format);
    b.u16(style ? 0xFFF5 : 0x0001);   // style XF (parent none) or locked cell XF on style 0
    b.u8(0x20);                       // bottom aligned, general horizontal
    b.u8(0);
    b.u8(0);
    b.u8(style ? (plainStyle ? 0xF4 : 0) : (format ? 0x04 : 0));
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);  // automatic pattern colours
    return b;
}

void CheckLimits(const Worksheet& sh) {
    if (sh.rowCount() > kXlsMaxRows || sh.columnCount() > kXlsMaxColumns)
        throw core::Exception("A planilha '" + sh.name() + "' passa do limite do formato .xls (" +
                              std::to_string(kXlsMaxRows) + " linhas, " +
                              std::to_string(kXlsMaxColumns) + " colunas)");
}

// The shared string table: every distinct text once, in first-use order.
struct StringTable {
    std::vector<std::u16string> strings;
    std::unordered_map<std::u16string, std::uint32_t> index;
    std::uint32_t total = 0;

    std::uint32_t add(const std::string& utf8) {
        std::u16string s = Utf16(utf8);
        if (s.size() > static_cast<std::size_t>(kMaxTextLength))
            throw core::Exception("Texto de célula maior que " + std::to_string(kMaxTextLength) +
                                  " caracteres");
        ++total;
        auto [it, added] = index.try_emplace(std::move(s), static_cast<std::uint32_t>(strings.size()));
        if (added) strings.push_back(it->first);
        return it->second;
    }
};

// Writes SST and its CONTINUE records, splitting a string's characters across records where
// needed (each continuation starts with the string's option byte again), and EXTSST with the
// stream position of every eighth string.
void WriteStringTable(Stream& out, const StringTable& sst) {
    constexpr std::uint16_t kBucket = 8;
    struct Mark { std::uint32_t streamPos; std::uint16_t recordPos; };
    std::vector<Mark> marks;

    std::string rec;  // current record's data
    std::uint16_t recId = rSST;
    auto flush = [&] {
        out.record(recId, rec);
        rec.clear();
        recId = rCONTINUE;
    };
    Bytes head;
    head.u32(sst.total);
    head.u32(static_cast<std::uint32_t>(sst.strings.size()));
    rec = head.str();

    for (std::size_t i = 0; i < sst.strings.size(); ++i) {
        const std::u16string& s = sst.strings[i];
        // The 3-byte header and at least one character must share a record.
        if (rec.size() + 3 + (s.empty() ? 0 : 2) > kMaxRecordData) flush();
        if (i % kBucket == 0)
            marks.push_back({static_cast<std::uint32_t>(out.size() + 4 + rec.size()),
                             static_cast<std::uint16_t>(4 + rec.size())});
        Bytes h;
        h.u16(static_cast<unsigned>(s.size()));
        h.u8(0x01);
        rec += h.str();
        for (std::size_t k = 0; k < s.size(); ++k) {
            if (rec.size() + 2 > kMaxRecordData) {
                flush();
                rec.push_back(0x01);  // continuation of a UTF-16 string
            }
            rec.push_back(static_cast<char>(s[k] & 0xFF));
            rec.push_back(static_cast<char>(s[k] >> 8));
        }
    }
    flush();

    Bytes ext;
    ext.u16(kBucket);
    for (const Mark& m : marks) {
        ext.u32(m.streamPos);
        ext.u16(m.recordPos);
        ext.u16(0);
    }
    out.record(rEXTSST, ext);
}

Bytes Window2(bool selected) {
    Bytes b;
    // grid lines, headers, zeros, automatic grid colour, outline symbols; the first sheet is
    // selected and shown.
    b.u16(selected ? 0x06B6 : 0x02B6);
    b.u16(0);
    b.u16(0);
    b.u32(0x40);
    b.u16(0);
    b.u16(0);
    b.u32(0);
    return b;
}

}  // namespace

std::string BuildXls(const Workbook& inBook) {
    Workbook fallback;
    const Workbook* bookPtr = &inBook;
    if (inBook.sheets().empty()) {
        fallback.addSheet("Plan1");
        bookPtr = &fallback;
    }
    const Workbook& book = *bookPtr;

    // Number formats and their cell XFs, in first-use order.
    std::map<std::string, std::uint16_t> formatIds;
    std::map<std::string, std::uint16_t> xfIds;
    std::vector<std::string> formatOrder;
    StringTable sst;
    for (const Worksheet& sh : book.sheets()) {
        CheckLimits(sh);
        for (int r = 0; r < sh.rowCount(); ++r)
            for (int c = 0; c < sh.columnCount(); ++c) {
                const Cell& cell = sh.cell(r, c);
                if (!cell.format.empty() && !formatIds.count(cell.format)) {
                    formatIds[cell.format] = static_cast<std::uint16_t>(kFirstCustomFormat + formatOrder.size());
                    xfIds[cell.format] = static_cast<std::uint16_t>(kDefaultCellXf + 1 + formatOrder.size());
                    formatOrder.push_back(cell.format);
                }
            }
    }

    // Workbook globals. Sheet offsets are patched into BOUNDSHEET once the globals' size is known.
    Stream globals;
    globals.record(rBOF, Bof(0x0005));
    { Bytes b; b.u16(1200); globals.record(rCODEPAGE, b); }  // UTF-16
    {
        Bytes b;
        b.u16(0); b.u16(0); b.u16(0x3A98); b.u16(0x2328);
        b.u16(0x0038); b.u16(0); b.u16(0); b.u16(1); b.u16(0x0258);
        globals.record(rWINDOW1, b);
    }
    { Bytes b; b.u16(0); globals.record(rDATEMODE, b); }  // 1900 date system
    // Font index 4 does not exist in the format; five records make indexes 0-3 and 5.
    for (int i = 0; i < 5; ++i) globals.record(rFONT, Font(false));
    for (const std::string& f : formatOrder) {
        Bytes b;
        b.u16(formatIds[f]);
        PutUnicode16(b, Utf16(f));
        globals.record(rFORMAT, b);
    }
    for (int i = 0; i < 15; ++i) globals.record(rXF, Xf(i == 0 ? 0 : (i < 3 ? 1 : (i < 5 ? 2 : 0)), 0, true, i > 0));
    globals.record(rXF, Xf(0, 0, false));
    for (const std::string& f : formatOrder) globals.record(rXF, Xf(0, formatIds[f], false));
    { Bytes b; b.u16(0x8000); b.u8(0); b.u8(0xFF); globals.record(rSTYLE, b); }  // "Normal"

    std::vector<std::size_t> boundsheetPos;
    for (const Worksheet& sh : book.sheets()) {
        Bytes b;
        b.u32(0);  // patched below
        b.u8(0);   // visible
        b.u8(0);   // worksheet
        std::u16string name = Utf16(sh.name().empty() ? std::string("Plan1") : sh.name());
        if (name.size() > 31) name.resize(31);
        PutUnicode8(b, name);
        boundsheetPos.push_back(globals.size() + 4);
        globals.record(rBOUNDSHEET, b);
    }

    // Worksheets are built first so the string table holds every text before it is written.
    std::vector<Stream> sheetStreams;
    for (std::size_t si = 0; si < book.sheets().size(); ++si) {
        const Worksheet& sh = book.sheets()[si];
        Stream s;
        s.record(rBOF, Bof(0x0010));
        { Bytes b; b.u16(8); s.record(rDEFCOLWIDTH, b); }
        for (int c = 0; c < sh.widthCount(); ++c) {
            double w = sh.columnWidth(c);
            if (w <= 0) continue;
            Bytes b;
            b.u16(c);
            b.u16(c);
            b.u16(static_cast<unsigned>(std::min(255.0, w) * 256));
            b.u16(kDefaultCellXf);
            b.u16(0);
            b.u16(0);
            s.record(rCOLINFO, b);
        }
        {
            Bytes b;
            b.u32(0);
            b.u32(static_cast<std::uint32_t>(sh.rowCount()));
            b.u16(0);
            b.u16(static_cast<unsigned>(sh.columnCount()));
            b.u16(0);
            s.record(rDIMENSIONS, b);
        }
        for (int r = 0; r < sh.rowCount(); ++r)
            for (int c = 0; c < sh.columnCount(); ++c) {
                const Cell& cell = sh.cell(r, c);
                std::uint16_t xf = cell.format.empty() ? kDefaultCellXf : xfIds[cell.format];
                Bytes b;
                b.u16(r);
                b.u16(c);
                b.u16(xf);
                switch (cell.type) {
                case CellType::Empty:
                    continue;
                case CellType::Number:
                case CellType::Date:
                    b.f64(cell.number);
                    s.record(rNUMBER, b);
                    break;
                case CellType::Text:
                    if (cell.text.empty()) continue;
                    b.u32(sst.add(cell.text));
                    s.record(rLABELSST, b);
                    break;
                case CellType::Boolean:
                    b.u8(cell.number != 0.0 ? 1 : 0);
                    b.u8(0);
                    s.record(rBOOLERR, b);
                    break;
                }
            }
        s.record(rWINDOW2, Window2(si == 0));
        s.record(rEOF, std::string());
        sheetStreams.push_back(std::move(s));
    }

    WriteStringTable(globals, sst);
    globals.record(rEOF, std::string());

    std::string stream = std::move(globals.str());
    for (std::size_t si = 0; si < sheetStreams.size(); ++si) {
        std::uint32_t pos = static_cast<std::uint32_t>(stream.size());
        for (int i = 0; i < 4; ++i) stream[boundsheetPos[si] + i] = static_cast<char>((pos >> (8 * i)) & 0xFF);
        stream += sheetStreams[si].str();
    }
    return BuildCompoundFile({{"Workbook", std::move(stream)}});
}

void WriteXls(const Workbook& book, const std::string& path) {
    const std::string bytes = BuildXls(book);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw core::Exception("Não foi possível criar o arquivo '" + path + "'");
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) throw core::Exception("Erro ao gravar o arquivo '" + path + "'");
}

}  // namespace sheet
