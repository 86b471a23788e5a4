/*
 * Keeps one set of service settings for the whole process and hands it out by reference. The
 * optional value is the only state: while it is empty, the next read loads the file; once filled,
 * the file is not read again until the value is reset.
 */
#include "services/Configuracao.h"

#include <QSettings>
#include <QStandardPaths>
#include <mutex>
#include <optional>

namespace {

std::optional<TConfiguracaoServicos> g_definida;

TConfiguracaoServicos LeArquivo() {
    TConfiguracaoServicos c;
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings config(pasta + "/corvanta/corvanta.conf", QSettings::IniFormat);
    // A missing, unreadable, zero or negative number keeps the default, so "abc" or "0" for the
    // total time-out leaves 60000.
    auto numero = [&](const char* chave, long padrao) {
        bool ok = false;
        long v = config.value(chave).toString().toLong(&ok);
        return ok && v > 0 ? v : padrao;
    };
    // A key that is present but empty replaces the default; only an absent key keeps it.
    auto texto = [&](const char* chave, const std::string& padrao) {
        return config.contains(chave) ? config.value(chave).toString().toStdString() : padrao;
    };
    c.conexaoTimeoutMs = numero("servicos/timeout_conexao_ms", c.conexaoTimeoutMs);
    c.totalTimeoutMs = numero("servicos/timeout_total_ms", c.totalTimeoutMs);
    c.sefazTimeoutMs = numero("servicos/timeout_sefaz_ms", c.sefazTimeoutMs);
    c.caFile = texto("servicos/ca_file", c.caFile);
    for (const QString& endereco : config.value("servicos/http_com_senha").toStringList())
        if (!endereco.trimmed().isEmpty()) c.enderecosHttpComSenha.push_back(endereco.trimmed().toStdString());
    c.cepEndereco = texto("servicos/cep_endereco", c.cepEndereco);
    c.cepEnderecoWsdl = texto("servicos/cep_endereco_wsdl", c.cepEnderecoWsdl);
    c.cepHashPrefixo = texto("servicos/cep_hash_prefixo", c.cepHashPrefixo);
    c.cepHashSufixo = texto("servicos/cep_hash_sufixo", c.cepHashSufixo);
    c.cepHashCodigo = texto("servicos/cep_hash_codigo", c.cepHashCodigo);
    return c;
}

}  // namespace

// The reference points into the shared value, so do not hold it across an install or a reset.
const TConfiguracaoServicos& ConfiguracaoServicos() {
    if (!g_definida) g_definida = LeArquivo();
    return *g_definida;
}

void DefineConfiguracaoServicos(const TConfiguracaoServicos& configuracao) { g_definida = configuracao; }

void RestauraConfiguracaoServicos() { g_definida.reset(); }
