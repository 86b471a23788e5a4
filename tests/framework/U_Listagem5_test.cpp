#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>
#include "framework/U_Listagem5.h"
#include "platform/report/MemoryRowSource.h"

namespace {

using report::Align;
using report::FieldKind;
using report::MemoryRowSource;

std::unique_ptr<MemoryRowSource> Produtos(int linhas = 3) {
    auto src = std::make_unique<MemoryRowSource>(std::vector<MemoryRowSource::Column>{
        {"CODIGO", FieldKind::Integer},
        {"DESCRICAO", FieldKind::Text},
        {"PRECO", FieldKind::Float},
        {"EMISSAO", FieldKind::Date},
        {"ATIVO", FieldKind::Boolean},
    });
    for (int i = 1; i <= linhas; ++i)
        src->addRow({i, "Produto " + std::to_string(i), i * 1.5, core::EncodeDate(2026, 12, 1), true});
    return src;
}

const std::vector<ColunaGridListagem> kColunas = {
    {"Código", 60, "CODIGO", true},
    {"Descrição", 200, "DESCRICAO", false},  // hidden in the grid
    {"Preço", 80, "PRECO", true},
    {"Emissão", 80, "EMISSAO", true},
    {"Ativo", 40, "ATIVO", true},
};

struct Impresso {
    std::string caption;
    std::string field;
    Align align;
};

std::vector<Impresso> Colunas(const TF_Listagem5& l) {
    std::vector<Impresso> out;
    const auto& labels = l.ColumnHeaderBand1.elements();
    const auto& textos = l.DetailBand1.elements();
    EXPECT_EQ(labels.size(), textos.size());
    for (std::size_t i = 0; i < labels.size() && i < textos.size(); ++i) {
        auto* label = dynamic_cast<report::Label*>(labels[i].get());
        auto* texto = dynamic_cast<report::DataText*>(textos[i].get());
        EXPECT_TRUE(label && texto);
        if (!label || !texto) continue;
        EXPECT_TRUE(label->font.bold);
        EXPECT_DOUBLE_EQ(label->rect.left, texto->rect.left) << "the detail text sits under its caption";
        EXPECT_DOUBLE_EQ(label->rect.width, texto->rect.width);
        EXPECT_EQ(label->align, texto->align);
        if (i > 0) {
            EXPECT_NEAR(texto->rect.left, textos[i - 1]->rect.right(), 1e-9) << "columns side by side";
        }
        out.push_back({label->text, texto->field, texto->align});
    }
    return out;
}

bool operator==(const Impresso& a, const Impresso& b) {
    return a.caption == b.caption && a.field == b.field && a.align == b.align;
}

void PrintTo(const Impresso& c, std::ostream* os) {
    *os << "{" << c.caption << ", " << c.field << ", " << (c.align == Align::Right ? "right" : "left") << "}";
}

TEST(TF_Listagem5, ColumnsFollowTheGridKind) {
    struct Case { TipoGridListagem tipo; std::vector<Impresso> esperado; const char* why; };
    const Case cases[] = {
        {TipoGridListagem::DBGrid,
         {{"Código", "CODIGO", Align::Right}, {"Descrição", "DESCRICAO", Align::Left},
          {"Preço", "PRECO", Align::Right}, {"Emissão", "EMISSAO", Align::Left}, {"Ativo", "ATIVO", Align::Left}},
         "a DBGrid prints hidden columns too; only numbers go right"},
        {TipoGridListagem::TableView,
         {{"Código", "CODIGO", Align::Right}, {"Descrição", "DESCRICAO", Align::Right},
          {"Preço", "PRECO", Align::Right}, {"Emissão", "EMISSAO", Align::Right}, {"Ativo", "ATIVO", Align::Left}},
         "a table view prints every column; texts and dates also go right"},
        {TipoGridListagem::BandedTableView,
         {{"Código", "CODIGO", Align::Right}, {"Preço", "PRECO", Align::Right},
          {"Emissão", "EMISSAO", Align::Right}, {"Ativo", "ATIVO", Align::Left}},
         "a banded view leaves hidden columns out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        auto src = Produtos();
        TF_Listagem5 l;
        l.CriaRelatorio(c.tipo, kColunas, src.get());
        EXPECT_EQ(Colunas(l), c.esperado);
        EXPECT_EQ(l.page.orientation, report::Orientation::Portrait);
    }
}

TEST(TF_Listagem5, AWideGridTurnsThePageAndLeavesOutWhatStillDoesNotFit) {
    std::vector<ColunaGridListagem> colunas;
    auto src = std::make_unique<MemoryRowSource>();
    for (int i = 0; i < 8; ++i) {
        const std::string f = "C" + std::to_string(i);
        src->addColumn({f, FieldKind::Text});
        colunas.push_back({"Coluna " + std::to_string(i), 150, f, true});  // 39.7 mm each
    }
    src->addColumn({"ESTREITA", FieldKind::Text});
    colunas.push_back({"Estreita", 100, "ESTREITA", true});  // still fits after the dropped ones
    TF_Listagem5 l;
    const double footerLeft = l.QRLabel5->rect.left;
    const double pageLeft = l.QRSysData2->rect.left;
    l.CriaRelatorio(TipoGridListagem::DBGrid, colunas, src.get());

    EXPECT_EQ(l.page.orientation, report::Orientation::Landscape);
    std::vector<std::string> impressas;
    for (const auto& c : Colunas(l)) impressas.push_back(c.field);
    EXPECT_EQ(impressas, (std::vector<std::string>{"C0", "C1", "C2", "C3", "C4", "C5", "ESTREITA"}));
    EXPECT_NEAR(l.QRLabel5->rect.left - footerLeft, report::PixelsToMm(328), 1e-9);
    EXPECT_NEAR(l.QRSysData2->rect.left - pageLeft, report::PixelsToMm(328), 1e-9);
    EXPECT_LE(l.QRSysData2->rect.right(), l.page.usableWidth()) << "the page number stays on the page";

    const report::Document doc = l.prepare();
    EXPECT_DOUBLE_EQ(doc.pageWidthMm(), 297);
}

TEST(TF_Listagem5, WithoutADataSetTheListingIsEmptyButPrints) {
    TF_Listagem5 l;
    l.CriaRelatorio(TipoGridListagem::TableView, kColunas, nullptr);
    EXPECT_TRUE(l.ColumnHeaderBand1.elements().empty());
    l.QRLabel1->text = "Produtos";
    const report::Document doc = l.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_NE(doc.pageText(0).find("Produtos\n"), std::string::npos);
}

TEST(TF_Listagem5, TheLogoIsLoadedOncePerListingAndPrintsOnEveryPage) {
    auto src = Produtos(120);
    TF_Listagem5 l;
    int loads = 0;
    l.Logotipo = [&loads] {
        ++loads;
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        return logo;
    };
    l.CriaRelatorio(TipoGridListagem::DBGrid, kColunas, src.get());
    const report::Document doc = l.prepare();
    ASSERT_GE(doc.pageCount(), 2);
    EXPECT_EQ(loads, 1);
    for (int p = 0; p < doc.pageCount(); ++p) {
        bool picture = false;
        for (const auto& op : doc.page(p).ops) picture |= op.kind == report::Document::Op::Kind::Picture;
        EXPECT_TRUE(picture) << "page " << p + 1;
    }
}

TEST(TF_Listagem5, AFailingLogoLeavesTheHeaderWithoutAPicture) {
    auto src = Produtos(2);
    TF_Listagem5 l;
    l.Logotipo = []() -> QImage { throw std::runtime_error("sem empresa"); };
    l.CriaRelatorio(TipoGridListagem::DBGrid, kColunas, src.get());
    const report::Document doc = l.prepare();
    for (const auto& op : doc.page(0).ops) EXPECT_NE(op.kind, report::Document::Op::Kind::Picture);
    EXPECT_NE(doc.pageText(0).find("Produto 2\n"), std::string::npos);
}

}  // namespace
