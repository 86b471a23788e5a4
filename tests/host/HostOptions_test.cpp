#include <gtest/gtest.h>

#include "host/HostOptions.h"

namespace {

TEST(HostOptions, DefaultsOpenTheOrderList) {
    std::string erro;
    auto o = host::ParseHostOptions({}, erro);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->idioma, 1);
    EXPECT_FALSE(o->semTela);
    EXPECT_EQ(o->abrir, std::vector<std::string>{"pedidos"});
}

TEST(HostOptions, EveryOptionIsRead) {
    std::string erro;
    auto o = host::ParseHostOptions({"--biblioteca", "/x/lib.so", "--usuario", "VENDAS", "--idioma", "3",
                                     "--banco", "/tmp/b.db", "--sem-tela", "--imagens", "/tmp/i",
                                     "--abrir", "a", "--abrir", "b", "--empresa", "2"},
                                    erro);
    ASSERT_TRUE(o) << erro;
    EXPECT_EQ(o->biblioteca, "/x/lib.so");
    EXPECT_EQ(o->usuario, "VENDAS");
    EXPECT_EQ(o->idioma, 3);
    EXPECT_EQ(o->banco, "/tmp/b.db");
    EXPECT_TRUE(o->semTela);
    EXPECT_EQ(o->pastaImagens, "/tmp/i");
    EXPECT_EQ(o->abrir, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o->empresa, 2);
}

TEST(HostOptions, ACompanysServerIsNamedInsteadOfTheFile) {
    std::string erro;
    auto o = host::ParseHostOptions({"--odbc", "DSN=EMPRESA;UID=vendas01"}, erro);
    ASSERT_TRUE(o) << erro;
    EXPECT_EQ(o->odbc, "DSN=EMPRESA;UID=vendas01");
    EXPECT_TRUE(o->banco.empty());
    EXPECT_FALSE(host::ParseHostOptions({"--odbc", "DSN=EMPRESA", "--banco", "/tmp/b.db"}, erro));
    EXPECT_EQ(erro, "Use --banco ou --odbc, não os dois.");
}

TEST(HostOptions, BadOptionsAreRefusedInPortuguese) {
    struct { std::vector<std::string> args; const char* erro; } cases[] = {
        {{"--idioma", "4"}, "Valor inválido para --idioma: 4"},
        {{"--idioma", "x"}, "Valor inválido para --idioma: x"},
        {{"--usuario"}, "A opção --usuario precisa de um valor."},
        {{"--odbc"}, "A opção --odbc precisa de um valor."},
        {{"--xyz"}, "Opção desconhecida: --xyz"},
    };
    for (auto& c : cases) {
        std::string erro;
        EXPECT_FALSE(host::ParseHostOptions(c.args, erro));
        EXPECT_EQ(erro, c.erro);
    }
}

}  // namespace

TEST(HostOptions, CertificatePrintOptions) {
    struct Case {
        std::vector<std::string> args;
        std::vector<int> pedidos;
        std::string pdf;
        bool imprimir;
        std::string erro;
    };
    const Case cases[] = {
        {{"--pedidos", "3001,3002", "--pdf", "c.pdf", "--imprimir"}, {3001, 3002}, "c.pdf", true, ""},
        {{"--pedidos", "3001,x"}, {}, "", false, "Valor inválido para --pedidos: 3001,x"},
        {{"--pedidos"}, {}, "", false, "A opção --pedidos precisa de um valor."},
    };
    for (const auto& c : cases) {
        std::string erro;
        auto o = host::ParseHostOptions(c.args, erro);
        EXPECT_EQ(erro, c.erro);
        if (!o) continue;
        EXPECT_EQ(o->pedidos, c.pedidos);
        EXPECT_EQ(o->pdf, c.pdf);
        EXPECT_EQ(o->imprimir, c.imprimir);
    }
}
