// Settings of the order screens that belong to the installation, not to the code. Read once from
// corvanta.conf (the user's configuration folder, section "vendas"); tests install their own.
#pragma once

struct TConfiguracaoVendas {
    // A search of the order list that brings more orders than this asks before reading them.
    long limiteLinhasLista = 50000;
};

// The settings in force: those installed by DefineConfiguracaoVendas, else the file's.
const TConfiguracaoVendas& ConfiguracaoVendas();
void DefineConfiguracaoVendas(const TConfiguracaoVendas& configuracao);
// Back to the file's settings.
void RestauraConfiguracaoVendas();
