// The CNAB 400 fields every bank's return reads at the same positions.
#include <gtest/gtest.h>

#include "bankslip/gbCampos.h"
#include "platform/core/Exceptions.h"

using namespace bankslip;

namespace {

// A 400-character detail line with `texto` written from position `pos` (from 1).
std::string Linha(std::initializer_list<std::pair<int, std::string>> campos) {
    std::string l(400, ' ');
    for (const auto& [pos, texto] : campos) l.replace(pos - 1, texto.size(), texto);
    return l;
}

TEST(Campos400, ReturnAmountsComeFromTheirOwnPositionsInCents) {
    const std::string l = Linha({{153, "0000000123450"}, {176, "0000000000250"}, {215, "0000000000001"},
                                 {228, "0000000000125"}, {241, "0000000001000"}, {267, "0000000000050"},
                                 {280, "          500"}});
    TgbTitulo t;
    campos::LerValoresRetorno400(l, t);
    struct Case { core::Currency lido; const char* esperado; const char* why; };
    const Case cases[] = {
        {t.ValorDocumento, "1234,50", "153-165"},
        {t.ValorDespesaCobranca, "2,50", "176-188"},
        {t.ValorIOF, "0,01", "215-227"},
        {t.ValorAbatimento, "1,25", "228-240"},
        {t.ValorDesconto, "10,00", "241-253"},
        {t.ValorMoraJuros, "0,50", "267-279"},
        {t.ValorOutrosCreditos, "5,00", "280-292, blanks around trimmed"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.lido, core::Currency::fromString(c.esperado)) << c.why;
    EXPECT_THROW(campos::LerValoresRetorno400(Linha({{153, "00000001234x0"}}), t), core::ConvertError)
        << "an amount that is not a number is an error";
}

TEST(Campos400, InscriptionKindBothWays) {
    struct Case { TTipoInscricao tipo; const char* escrito; const char* why; };
    const Case cases[] = {
        {tiPessoaFisica, "01", "a person"},
        {tiPessoaJuridica, "02", "a company"},
        {tiOutro, "03", "any other kind"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(campos::Inscricao400(c.tipo), c.escrito) << c.why;
        EXPECT_EQ(campos::LerInscricao400(c.escrito), c.tipo) << c.why;
    }
    EXPECT_EQ(campos::LerInscricao400("  "), tiOutro) << "blank";
}

}  // namespace
