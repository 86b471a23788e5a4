#include "sales/rules/ConfiguracaoVendas.h"

#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace {

std::optional<TConfiguracaoVendas> g_definida;

TConfiguracaoVendas LeArquivo() {
    TConfiguracaoVendas c;
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings config(pasta + "/corvanta/corvanta.conf", QSettings::IniFormat);
    bool ok = false;
    const long limite = config.value("vendas/limite_linhas_lista").toString().toLong(&ok);
    if (ok && limite > 0) c.limiteLinhasLista = limite;
    return c;
}

}  // namespace

const TConfiguracaoVendas& ConfiguracaoVendas() {
    if (!g_definida) g_definida = LeArquivo();
    return *g_definida;
}

void DefineConfiguracaoVendas(const TConfiguracaoVendas& configuracao) { g_definida = configuracao; }

void RestauraConfiguracaoVendas() { g_definida.reset(); }
